/*
 * Prints the inventory of the year and month typed into a PDF. The button leads to stampa, which
 * keeps input blocked while stampaPeriodo works and closes the window only when that returns true.
 * stampaPeriodo checks the period, opens the archive and looks up the shop record before it
 * creates a printer, and each refusal shows a message and leaves the window open for another try.
 */
#include "printing/prt01a.h"

#include "core/pdfoutput.h"
#include "core/session.h"
#include "platform/db/database.h"
#include "platform/print/printer.h"
#include "platform/ui/busy.h"
#include "printing/inventario.h"
#include "printing/paths.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
using ui::Kind;
// The names are the keys the constructor looks its controls up by, so a name changed here must
// change there too.
const ui::Table &controlliPrt01a()
{
    static const ui::Table table = {
        {"Label2", Kind::Label, 360, 360, 1095, 255, "Anno"},
        {"Annow", Kind::Edit, 1560, 300, 1095, 375, "", nullptr, ui::AlignCenter, 4},
        {"Label3", Kind::Label, 360, 840, 1095, 255, "Mese"},
        {"mesew", Kind::Edit, 1560, 780, 1095, 375, "", nullptr, ui::AlignCenter, 2},
        {"Command1", Kind::Button, 3000, 300, 1455, 855, "Stampa"},
        {"Label1", Kind::Label, 360, 1380, 4095, 255, "Stampa In Corso...", nullptr, ui::Hidden},
    };
    return table;
}
} // namespace

prt01a::prt01a(Session &session, QWidget *parent)
    : Form(QStringLiteral("prt01a"), session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Stampanti"));
    // An inventory import opens the print on the period it read.
    on(&session.links(), &WindowLinks::periodoInventario,
       [this](const QString &anno, const QString &mese) { periodo(anno, mese); });
    setClientTwips(4815, 1815);
    setFixedSize(size());
    const ui::Controls &c = declare(controlliPrt01a());
    m_annow = c.get<QLineEdit>("Annow");
    m_mesew = c.get<QLineEdit>("mesew");
    m_command1 = c.get<QPushButton>("Command1");
    m_label1 = c.get<QLabel>("Label1");
    // The current month is only a proposal: the user or a periodoInventario signal can replace it.
    const QDate oggi = session.today();
    m_annow->setText(QString::number(oggi.year()));
    m_mesew->setText(QString::number(oggi.month()));
    on(m_command1, &QPushButton::clicked, [this] { stampa(); });
    centre();
}

// The texts go in unchecked, because leggiPeriodo judges them when the print starts.
void prt01a::periodo(const QString &anno, const QString &mese)
{
    m_annow->setText(anno);
    m_mesew->setText(mese);
}

void prt01a::stampa()
{
    // Declared outside the block so that the result outlives BusyScope, which must end before
    // close() runs.
    bool stampato = false;
    {
        // A click or key made while the inventory prints goes nowhere, until its last message; the
        // window closes once they are dropped.
        BusyScope busy;
        stampato = stampaPeriodo();
    }
    if (stampato)
        close();
}

bool prt01a::stampaPeriodo()
{
    Session &s = m_session;
    QString messaggio;
    const auto periodo = printing::leggiPeriodo(m_annow->text(), m_mesew->text(), &messaggio);
    if (!periodo) {
        s.messages().inform(messaggio, msg::Icon::Exclamation);
        return false;
    }
    // A path set in the session wins over datinv.db in the data folder.
    const QString percorso = s.percorso_inventario.isEmpty()
                                 ? printing::suUnita(s, QStringLiteral("datinv.db"))
                                 : s.percorso_inventario;
    Database inventario;
    QString error;
    if (!inventario.open(s.local(percorso), &error)) {
        s.messages().inform(QStringLiteral("Attenzione ... l'archivio inventario ") + percorso +
                                QStringLiteral(" non si può aprire: ") + error,
                            msg::Icon::Critical);
        return false;
    }
    const QString azienda =
        s.file_azienda.isEmpty() ? printing::suUnita(s, QStringLiteral("datiazi.txt")) : s.file_azienda;
    // Of two shop records whose names differ only in case neither heads the print.
    const RootMap::Found record = s.rootMap().find(azienda);
    if (record.isAmbiguous()) {
        s.messages().inform(RootMap::ambiguousText(record.ambiguous), msg::Icon::Critical);
        return false;
    }
    // From here on a failure has to hide the label and enable the button again, or the window
    // could not print a second time. Success needs neither, since the window closes.
    m_label1->show();
    m_command1->setEnabled(false);
    const QString pdf = pdfoutput::nuovoFile(s, QStringLiteral("inventario"));
    std::unique_ptr<Printer> printer = s.printing().create(Printer::pdfDeviceName, pdf);
    printing::stampaInventario(*printer, inventario, printing::leggiAzienda(record.path), *periodo);
    // The result of endDoc is the one check made on the print, so the file is handed over only
    // after it succeeds.
    if (!printer->endDoc()) {
        m_label1->hide();
        m_command1->setEnabled(true);
        s.messages().inform(QStringLiteral("La stampa non è riuscita: ") + printer->errorString(),
                            msg::Icon::Critical);
        return false;
    }
    pdfoutput::consegna(s, pdf, true);
    return true;
}
