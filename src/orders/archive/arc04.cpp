#include "orders/archive/arc04.h"

#include "core/session.h"
#include "orders/archive/arc03files.h"
#include "orders/archive/arc04import.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/files/takeninput.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

arc04::arc04(Session &session, QWidget *parent) : Form(QStringLiteral("arc04"), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Acquisizione Ordini da altri Punti Vendita"));
    setClientTwips(5445, 6015);
    setFixedSize(size());

    auto *label1 = new QLabel(QStringLiteral("Elenco ordini "), this);
    label1->setObjectName(QStringLiteral("Label1"));
    placeTwips(label1, 240, 120, 2535, 315);

    m_file1 = new QListWidget(this);
    m_file1->setObjectName(QStringLiteral("File1"));
    m_file1->setStyleSheet(QStringLiteral("color: blue; background-color: white; font-weight: bold;"));
    placeTwips(m_file1, 240, 480, 2535, 4335);
    connect(m_file1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { scegliFile(item->text()); });

    auto box = [this](const QString &labelName, const QString &caption, const QString &boxName, int top,
                      int maxLength) {
        auto *label = new QLabel(caption, this);
        label->setObjectName(labelName);
        placeTwips(label, 3000, top, 2175, 255);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(boxName);
        edit->setReadOnly(true);
        edit->setMaxLength(maxLength);
        placeTwips(edit, 3000, top + 270, 1215, 315);
        return edit;
    };
    m_annow = box(QStringLiteral("Label3"), QStringLiteral("Anno"), QStringLiteral("annow"), 480, 4);
    m_annow->setAlignment(Qt::AlignRight);
    m_numulw =
        box(QStringLiteral("Label4"), QStringLiteral("Ultimo Ordine"), QStringLiteral("numulw"), 1200, 5);
    m_numerow =
        box(QStringLiteral("Label5"), QStringLiteral("Primo Libero"), QStringLiteral("numerow"), 1920, 5);

    auto *label2 = new QLabel(QStringLiteral("Selezionare un ordine e cliccare su OK..."), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setWordWrap(true);
    placeTwips(label2, 3000, 2760, 2175, 735);

    m_command1 = new QPushButton(this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    placeTwips(m_command1, 3000, 3720, 975, 735);
    connect(m_command1, &QPushButton::clicked, this, &arc04::command1Click);

    auto *command2 = new QPushButton(this);
    command2->setObjectName(QStringLiteral("Command2"));
    command2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    placeTwips(command2, 4200, 3720, 975, 735);
    connect(command2, &QPushButton::clicked, this, &QWidget::close);

    m_progressBar1 = new QProgressBar(this);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setRange(0, 1200);
    placeTwips(m_progressBar1, 240, 5040, 4935, 375);
    m_progressBar1->hide();

    aggiornaElenco();

    // The number shown is a proposal: the writing takes the next free one if it was taken since.
    const qint32 anno = session.today().year();
    m_annow->setText(QString::number(anno));
    session.anno_ordine = anno;
    qint32 primoLibero = 1;
    try {
        primoLibero = orders::nextNumber(session.dati, anno);
    } catch (const std::exception &) {
        // An unreadable order table shows the first number; the import reports the failure.
    }
    session.numero_ordine = primoLibero;
    m_numerow->setText(QString::number(primoLibero));
    m_numulw->setText(QString::number(primoLibero - 1));
    centre();
}

void arc04::aggiornaElenco()
{
    // Order files that an interrupted take-over left aside are listed again.
    try {
        files::TakenInput::settle(m_session.dati,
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

void arc04::command1Click()
{
    if (m_nomeScelto.isEmpty()) {
        m_session.messages().inform(QStringLiteral("Selezionare un ordine dall'elenco."),
                                    msg::Icon::Information);
        return;
    }
    m_progressBar1->setValue(0);
    m_progressBar1->show();
    m_command1->hide();

    const orders::AcquisizionePuntoVendita esito = orders::acquisisciOrdinePuntoVendita(
        m_session, m_nomeScelto, m_session.numero_ordine,
        [this](int valore) { m_progressBar1->setValue(qMin(valore, m_progressBar1->maximum())); });

    if (!esito.scritto) {
        // Nothing was written: the file stays, and another try is possible.
        m_progressBar1->hide();
        m_command1->show();
        m_session.messages().inform(esito.messaggio, msg::Icon::Exclamation);
        return;
    }
    aggiornaElenco();
    if (!esito.fileCancellato) {
        m_session.messages().inform(esito.messaggio, msg::Icon::Exclamation);
        return;
    }
    close();
    m_session.windows().show(QStringLiteral("ord02"));
}
