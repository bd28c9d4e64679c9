#include "orders/archive/arc04.h"

#include "core/session.h"
#include "core/windownames.h"
#include "orders/archive/arc03files.h"
#include "orders/archive/arc04import.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/db/takeninput.h"
#include "platform/ui/busy.h"
#include "platform/ui/progress.h"

#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

namespace {
using ui::Kind;
const ui::Table &controlliArc04()
{
    static const ui::Table table = {
        {"Label1", Kind::Label, 240, 120, 2535, 315, "Elenco ordini "},
        {"File1", Kind::List, 240, 480, 2535, 4335},
        {"Label3", Kind::Label, 3000, 480, 2175, 255, "Anno"},
        {"annow", Kind::Edit, 3000, 750, 1215, 315, "", nullptr, ui::ReadOnly | ui::AlignRight, 4},
        {"Label4", Kind::Label, 3000, 1200, 2175, 255, "Ultimo Ordine"},
        {"numulw", Kind::Edit, 3000, 1470, 1215, 315, "", nullptr, ui::ReadOnly, 5},
        {"Label5", Kind::Label, 3000, 1920, 2175, 255, "Primo Libero"},
        {"numerow", Kind::Edit, 3000, 2190, 1215, 315, "", nullptr, ui::ReadOnly, 5},
        {"Label2", Kind::Label, 3000, 2760, 2175, 735, "Selezionare un ordine e cliccare su OK...", nullptr,
         ui::WordWrap},
        {"Command1", Kind::Button, 3000, 3720, 975, 735},
        {"Command2", Kind::Button, 4200, 3720, 975, 735},
        {"ProgressBar1", Kind::Progress, 240, 5040, 4935, 375, "", nullptr, ui::Hidden},
    };
    return table;
}
} // namespace

arc04::arc04(Session &session, QWidget *parent)
    : Form(win::arc04, session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Acquisizione Ordini da altri Punti Vendita"));
    setClientTwips(5445, 6015);
    setFixedSize(size());

    const ui::Controls &c = declare(controlliArc04());
    m_file1 = c.get<QListWidget>("File1");
    m_file1->setStyleSheet(QStringLiteral("color: blue; background-color: white; font-weight: bold;"));
    onFileChosen(m_file1, [this](const QString &nome) { scegliFile(nome); });
    m_annow = c.get<QLineEdit>("annow");
    m_numulw = c.get<QLineEdit>("numulw");
    m_numerow = c.get<QLineEdit>("numerow");
    m_command1 = c.get<QPushButton>("Command1");
    m_command1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    on(m_command1, &QPushButton::clicked, [this] { command1Click(); });
    auto *command2 = c.get<QPushButton>("Command2");
    command2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(command2, &QPushButton::clicked, this, &QWidget::close);
    m_progressBar1 = c.get<QProgressBar>("ProgressBar1");
    m_progressBar1->setRange(0, 1200);

    aggiornaElenco();

    // The number shown is a proposal: the writing takes the next free one if it was taken since.
    const qint32 anno = session.today().year();
    m_annow->setText(QString::number(anno));
    qint32 primoLibero = 1;
    try {
        primoLibero = orders::nextNumber(session.dati, anno);
    } catch (const std::exception &) {
        // An unreadable order table shows the first number; the import reports the failure.
    }
    m_proposta = {anno, primoLibero};
    m_numerow->setText(QString::number(primoLibero));
    m_numulw->setText(QString::number(primoLibero - 1));
    centre();
}

void arc04::aggiornaElenco()
{
    // Order files that an interrupted take-over left aside are listed again.
    try {
        TakenInput::settle(m_session.dati,
                           m_session.local(m_session.unita_disco + QStringLiteral("\\tarvek")));
    } catch (const DbError &) {
        // The take-over itself reports a database that cannot be used.
    }
    m_file1->clear();
    m_file1->addItems(orders::elencoFileOrdini(m_session.rootMap(), m_session.unita_disco));
}

bool arc04::scegliFile(const QString &name)
{
    const QList<QListWidgetItem *> items = m_file1->findItems(name, Qt::MatchExactly);
    if (items.isEmpty())
        return false;
    // A later click simply replaces the choice: the file is read only by the import.
    m_file1->setCurrentItem(items.first());
    m_nomeScelto = name;
    m_fileIngresso = m_session.unita_disco + QStringLiteral("\\tarvek\\") + name;
    return true;
}

bool arc04::acquisisci()
{
    m_progressBar1->setValue(0);
    m_progressBar1->show();
    m_command1->hide();

    const orders::AcquisizionePuntoVendita esito =
        orders::acquisisciOrdinePuntoVendita(m_session, m_nomeScelto, m_proposta, [this](int valore) {
            ui::showProgress(m_progressBar1, valore);
        });

    if (!esito.scritto) {
        // Nothing was written: the file stays, and another try is possible.
        m_progressBar1->hide();
        m_command1->show();
        m_session.messages().inform(esito.messaggio, msg::Icon::Exclamation);
        return false;
    }
    // The order written is the current one, whatever the session held meanwhile.
    m_session.codice_cliente = esito.cliente;
    m_session.codice_sede = esito.sede;
    m_session.orderHandOver().makeCurrent(esito.anno, esito.numero, esito.dataOrdine, this);
    aggiornaElenco();
    if (!esito.fileCancellato) {
        m_session.messages().inform(esito.messaggio, msg::Icon::Exclamation);
        return false;
    }
    return true;
}

void arc04::command1Click()
{
    if (m_nomeScelto.isEmpty()) {
        m_session.messages().inform(QStringLiteral("Selezionare un ordine dall'elenco."),
                                    msg::Icon::Information);
        return;
    }
    {
        // A click or key made while the order is read goes nowhere, until its last message; the
        // window closes once they are dropped.
        BusyScope busy;
        if (!acquisisci())
            return;
    }
    close();
    m_session.windows().show(win::ord02);
}
