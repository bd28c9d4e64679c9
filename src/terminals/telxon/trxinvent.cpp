/*
 * Runs the Telxon inventory window, from finding the reading file to importing it and opening the
 * print. create builds the window and keeps it only if load succeeds; load proposes today's year
 * and month and settles m_readingFile, which the import later reads. creaInventario checks the
 * period, reads the file, opens the inventory database and imports, and a failure at any of these
 * steps ends it with a message. Success replaces the import button with the print button, which
 * leads to stampaInventario.
 */
#include "terminals/telxon/trxinvent.h"

#include "core/session.h"
#include "platform/db/database.h"
#include "platform/files/rootmap.h"
#include "printing/inventario.h"
#include "readings/readingtext.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/sources.h"
#include "terminals/telxon/inventario.h"
#include "terminals/telxon/record.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace terminals::telxon {

using namespace readings;

namespace {

using ui::Kind;

const QString dataMancante = QStringLiteral(" Attenzione !!     Devi Inserire la data dell' Ordine ");

const ui::Table &controlliTrxInvent()
{
    // Built at first use and shared by later windows. Positions and sizes are in the unit of
    // setClientTwips: Line1 spans the whole client width of 7080. The constructor finds controls
    // by these names, so a renamed entry must be changed there too.
    static const ui::Table table = {
        {"Label3", Kind::Label, 120, 840, 6735, 855,
         "Programma di acquisizione Dati inventario da terminalino Telxon", nullptr, ui::WordWrap},
        {"Line1", Kind::Line, 0, 1920, 7080, 15},
        {"Label1", Kind::Label, 2520, 2640, 975, 240, "Anno"},
        {"Label2", Kind::Label, 3600, 2640, 975, 240, "Mese"},
        {"Label10", Kind::Label, 120, 2880, 2265, 375, "Data Inventario"},
        {"annow", Kind::Edit, 2400, 2880, 1095, 360, "", nullptr, ui::AlignCenter, 10},
        {"mesew", Kind::Edit, 3600, 2880, 975, 360, "", nullptr, ui::AlignCenter, 10},
        {"Command1", Kind::Button, 4920, 4080, 1815, 975, "Crea Inventario"},
        {"Command4", Kind::Button, 360, 4080, 1815, 975, "Stampa Inventario", nullptr, ui::Hidden},
        // The program has no window to change an inventory: never shown.
        {"Command5", Kind::Button, 2640, 4080, 1815, 975, "Modifica Inventario", nullptr, ui::Hidden},
        {"Annulla", Kind::Button, 5640, 120, 1215, 720, "Annulla"},
    };
    return table;
}

// Sets bold as well as italic, and builds the font afresh, so nothing of the widget's former font
// is kept.
void italic(QWidget *w, qreal points)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(true);
    font.setItalic(true);
    w->setFont(font);
}

// A path set in the session wins over datinv.db in the data folder. The result is a program path:
// it goes through m_session.local before the file is opened.
QString inventarioPath(const Session &s)
{
    return s.percorso_inventario.isEmpty()
               ? s.unita_disco.text() + s.cartella_dati + QStringLiteral("datinv.db")
               : s.percorso_inventario;
}

} // namespace

// Null means that load has refused and already told the user why, so a caller needs no message of
// its own.
Trxinvent *Trxinvent::create(Session &session, QWidget *parent)
{
    auto *window = new Trxinvent(session, parent);
    if (!window->load()) {
        delete window;
        return nullptr;
    }
    return window;
}

Trxinvent::Trxinvent(Session &session, QWidget *parent)
    : Form(QStringLiteral("Trxinvent"), session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Trasferimento Dati inventario da Telxon "));
    setClientTwips(7080, 5340);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // The controls are declared first; the fonts, member pointers and connections below all look
    // them up by name.
    const ui::Controls &c = declare(controlliTrxInvent());
    ui::styleTitle(c.get<QLabel>("Label3"), 13.5);
    for (const char *label : {"Label1", "Label2"})
        italic(c.get(QLatin1String(label)), 9.75);
    for (const char *big : {"Label10", "annow", "mesew"})
        italic(c.get(QLatin1String(big)), 12);
    m_annow = c.get<QLineEdit>("annow");
    // Here the table does declare "mesew", and load, creaInventario and stampaInventario use the
    // pointer without a null test, so that entry has to stay an edit field.
    m_mesew = qobject_cast<QLineEdit *>(c.find(QStringLiteral("mesew"))); // not in every form
    m_command1 = c.get<QPushButton>("Command1");
    m_command4 = c.get<QPushButton>("Command4");
    on(m_command1, &QPushButton::clicked, [this] { creaInventario(); });
    on(m_command4, &QPushButton::clicked, [this] { stampaInventario(); });
    auto *annulla = c.get<QPushButton>("Annulla");
    connect(annulla, &QPushButton::clicked, this, &QWidget::close);
    // Escape goes through the button's click, so it closes the window by the same path as the
    // mouse.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, annulla, &QPushButton::click);
    m_command1->setFocus();
}

bool Trxinvent::load()
{
    // Only a proposal: both fields stay editable, and creaInventario reads them again at the
    // click.
    const QDate today = m_session.today();
    m_annow->setText(QString::number(today.year()));
    m_mesew->setText(QString::number(today.month()));
    // The shop code is the first field of the shop data record (blanks when the file is missing,
    // which names no Telxon file).
    const QString azienda =
        m_session.file_azienda.isEmpty()
            ? m_session.unita_disco.text() + m_session.cartella_dati + QStringLiteral("datiazi.txt")
            : m_session.file_azienda;
    // A name that answers two files (differing only in case) takes neither: the shop record's,
    // then the readings'.
    const RootMap::Found record = m_session.rootMap().find(azienda);
    if (record.isAmbiguous()) {
        m_session.messages().inform(RootMap::ambiguousText(record.ambiguous), msg::Icon::Critical);
        return false;
    }
    const QString codice = printing::leggiAzienda(record.path).codice;
    // The code comes from the shop record here, whereas fileOrdineTelxon takes codice_cedi from
    // the session. A blank code gives "00   .DAT", which the existence test below then has to
    // find.
    m_readingFile = m_session.unita_disco.text() + m_session.cartella_dati + nomeFileTelxon(codice);
    if (const RootMap::Found found = m_session.rootMap().find(m_readingFile); found.isAmbiguous()) {
        m_session.messages().inform(RootMap::ambiguousText(found.ambiguous), msg::Icon::Critical);
        return false;
    }
    if (!QFile::exists(m_session.local(m_readingFile))) {
        m_session.messages().inform(fileMancante, msg::Icon::Critical);
        return false;
    }
    return true;
}

void Trxinvent::creaInventario()
{
    MessageService &messages = m_session.messages();
    // Catches empty fields only. A field of blanks goes on to periodoInventario, which trims it
    // and refuses it with the other message.
    if (m_annow->text().isEmpty() || m_mesew->text().isEmpty()) {
        messages.inform(dataMancante);
        return;
    }
    const auto periodo = periodoInventario(m_annow->text(), m_mesew->text());
    if (!periodo) {
        messages.inform(
            QStringLiteral(" Attenzione !!     L'anno va scritto con 4 cifre e il mese da 1 a 12 "),
            msg::Icon::Exclamation);
        return;
    }
    // Read at the click, not in load: the file may have gone since the window opened, hence the
    // same missing-file message again.
    const ReadingText text = readReadingFile(m_session.local(m_readingFile));
    if (!text.readable) {
        messages.inform(fileMancante, msg::Icon::Critical);
        return;
    }
    // Either condition stops the import before the database is opened, so nothing is written from
    // a refused text. When both hold, the message about the two encodings is the one shown.
    if (text.refusal != ReadingText::Refusal::None || !text.bothEncodings.empty()) {
        const QString local = m_session.local(m_readingFile);
        messages.inform(QStringLiteral("Acquisizione annullata: ") +
                            (text.bothEncodings.empty() ? readingRefused(text, local)
                                                        : bothEncodingsRefused(text, local)),
                        msg::Icon::Critical);
        return;
    }
    const QString percorso = inventarioPath(m_session);
    // The inventory has its own database, local to this call; the catalogue is read from
    // m_session.dati.
    Database inventario;
    QString error;
    if (!inventario.open(m_session.local(percorso), &error)) {
        messages.inform(QStringLiteral("Attenzione ... l'archivio inventario ") + m_session.local(percorso) +
                            QStringLiteral(" non si può aprire: ") + error,
                        msg::Icon::Critical);
        return;
    }
    const EsitoInventario esito =
        importaInventario(inventario, m_session.dati, sources::rowsOf(text), *periodo);
    if (!esito.ok) {
        QString text = QStringLiteral("Acquisizione annullata: nessuna riga scritta.\nFile: ") +
                       m_session.local(m_readingFile);
        // 0 means that the failure came before the first reading, so no line is named.
        if (esito.failedLine > 0)
            text += QStringLiteral("\nRiga: %1").arg(esito.failedLine);
        messages.inform(text + u'\n' + esito.reason, msg::Icon::Critical);
        return;
    }
    // Once per opening: the file is not read again until the window opens again.
    m_command1->hide();
    // Starts hidden in the table and appears only after a successful import, when there is a
    // period to print.
    m_command4->show();
    // These lines do not undo the import: the other rows are already committed. Articles not found
    // are not among them, since they did get a row.
    if (const QString text = esito.scartate.skippedMessage(); !text.isEmpty())
        messages.inform(text, msg::Icon::Exclamation);
}

void Trxinvent::stampaInventario()
{
    // The print opens on the year and month just imported.
    m_session.windows().show(QStringLiteral("prt01a"));
    // Sent after show, so that the print window can be there to receive it. The period travels as
    // trimmed text taken from the fields at this click.
    emit m_session.links().periodoInventario(m_annow->text().trimmed(), m_mesew->text().trimmed());
}

} // namespace terminals::telxon
