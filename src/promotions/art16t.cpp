/*
 * Imports the offers when the window opens, lists the promotions found in the database and acts on
 * the one selected. A click on a row puts year and number into m_promozione and the dates into the
 * two boxes. Visualizza passes that promotion to the lines window, while Conferma Offerte exports
 * it with the dates in the boxes. Typed dates are checked through text fields of the session, and
 * m_valida1 and m_valida2 remember the last accepted text of each box.
 */
#include "promotions/art16t.h"

#include "catalogue/importcatalogo.h"
#include "core/helpers.h"
#include "core/session.h"
#include "core/windownames.h"
#include "platform/files/rootmap.h"
#include "platform/ui/busy.h"
#include "platform/ui/progress.h"
#include "platform/ui/sqlgridmodel.h"
#include "platform/vb/dates.h"
#include "promotions/art19.h"
#include "promotions/esportaofferte.h"
#include "promotions/importofferte.h"
#include "promotions/offerte.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

using namespace promozioni;

namespace {

using ui::Kind;

// Grey is the resting colour of the three boxes, green that of the date box in use.
const QColor grigio(0xE0, 0xE0, 0xE0);
const QColor verde(0x80, 0xFF, 0x80);

// The progress bar lies over the grid, at 3360 within its span of 1920 to 5295. It is hidden here
// and elabora shows it only during the import.
const ui::Table &controlliArt16t()
{
    static const ui::Table table = {
        {"Label1", Kind::Label, 0, 0, 13935, 615, "Gestione articoli in offerta", nullptr, ui::AlignCenter},
        {"Frame1", Kind::Group, 0, 720, 5535, 975, "Tipo offerta"},
        {"DBCombo1", Kind::Combo, 120, 360, 5295, 420, "", "Frame1", ui::Editable},
        {"Frame2", Kind::Group, 5640, 720, 8295, 975, "Tipo Selezione"},
        {"sorv", Kind::Radio, 120, 240, 1815, 495, "Da Volantino ", "Frame2"},
        {"griglia", Kind::Radio, 2280, 240, 1335, 495, "Da Griglia ", "Frame2"},
        {"flex1", Kind::Grid, 0, 1920, 13935, 3375},
        {"ProgressBar1", Kind::Progress, 120, 3360, 5415, 375, "", nullptr, ui::Hidden | ui::Overlay},
        {"Frame3", Kind::Group, 120, 5400, 2055, 1095, "Codice Cedi"},
        {"codcliw", Kind::Edit, 480, 480, 1215, 330, "", "Frame3", ui::AlignCenter},
        {"Frame4", Kind::Group, 2280, 5400, 5535, 1095, "Date validità Sell-out"},
        {"Label2", Kind::Label, 840, 360, 1575, 240, "Data inizio offerta", "Frame4"},
        {"data1w", Kind::Edit, 840, 600, 1452, 405, "", "Frame4", ui::AlignCenter, 10},
        {"Label3", Kind::Label, 3480, 360, 1575, 240, "Data fine offerta", "Frame4"},
        {"data2w", Kind::Edit, 3480, 600, 1452, 405, "", "Frame4", ui::AlignCenter, 10},
        {"Frame5", Kind::Group, 7920, 5400, 6015, 1095, ""},
        {"Command2", Kind::Button, 120, 6600, 1455, 855, "Visualizza "},
        {"Command1", Kind::Button, 7080, 6600, 2415, 855, "Conferma Offerte"},
        {"Command6", Kind::Button, 12360, 6600, 1575, 855, "Uscita"},
    };
    return table;
}

// clickRiga reads Anno and Numero by name but the two dates by position, as columns 2 and 3. Names
// and order must therefore stay in step with queryTestate.
ui::Columns colonneArt16t()
{
    using ui::Cell;
    return {{"Anno", 800, Cell::Number},
            {"Numero", 0, Cell::Number},
            {"Sell_OutI", 1500, Cell::Date},
            {"Sell_outF", 1500, Cell::Date},
            {"Descrizione", 6500},
            {"Sell_InI", -1, Cell::Date},
            {"Sell_InF", -1, Cell::Date},
            {"codutente", -1, Cell::Number},
            {"dataor", -1, Cell::Date},
            {"cliente", -1, Cell::Number},
            {"tipo", -1}};
}

// The list comes by promotion number, and the aliases match the names in colonneArt16t.
const QString queryTestate = QStringLiteral(
    "SELECT [Anno] as Anno,[Numero] as Numero,[Data1] as Sell_OutI,[Data2] as Sell_outF,[dsccliente] as "
    "Descrizione,[data1i] "
    "as "
    "Sell_InI,[data2I] as Sell_InF,[codutente],[dataor],[cliente],[tipo] FROM locte ORDER BY [numero] ");

void sfondo(QLineEdit *box, const QColor &colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colour);
    box->setPalette(p);
}

void testoBlu(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Text, Qt::blue);
    p.setColor(QPalette::WindowText, Qt::blue);
    w->setPalette(p);
}

} // namespace

// The import runs inside the constructor, as its last big step, because elabora needs the model,
// the grid, the progress bar and the boxes already in place. pagine is kept just to be passed on
// to the lines window.
art16t::art16t(Session &session, std::shared_ptr<qint32> pagine, QWidget *parent)
    : Form(win::art16t, session.messages(), parent), m_session(session), m_pagine(std::move(pagine))
{
    setWindowTitle(QStringLiteral("Gestione Articoli"));
    setClientTwips(13995, 7515);
    const ui::Controls &c = declare(controlliArt16t());

    auto *titolo = c.get<QLabel>("Label1");
    ui::styleTitle(titolo);
    // The title style's transparent background would hide the band's own colour.
    titolo->setStyleSheet(QStringLiteral("color: blue; background-color: #FFE0C0;"));
    testoBlu(c.get("Frame1"));
    {
        QPalette p = c.get("Frame4")->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        c.get("Frame4")->setPalette(p);
    }

    m_model = new ui::SqlGridModel(colonneArt16t(), this);
    m_flex1 = c.get<ui::GridView>("flex1");
    m_flex1->setModel(m_model);
    m_flex1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_flex1->setFixedColumnTwips(250);
    on(m_flex1, &QTableView::pressed, [this](const QModelIndex &i) { clickRiga(i.row()); });
    m_progress = c.get<QProgressBar>("ProgressBar1");
    // Both phases of the import stay within 0 to 20000: the first counts n % 20001 and starts
    // over, the second scales thousandths, so 500 gives 10000.
    m_progress->setRange(0, 20005);
    m_codcliw = c.get<QLineEdit>("codcliw");
    m_data1w = qobject_cast<QLineEdit *>(c.find(QStringLiteral("data1w"))); // not in every form
    m_data2w = c.get<QLineEdit>("data2w");
    for (QLineEdit *box : {m_codcliw, m_data1w, m_data2w}) {
        testoBlu(box);
        sfondo(box, grigio);
    }
    for (QLineEdit *box : {m_data1w, m_data2w}) {
        box->installEventFilter(this);
        // A text of exactly four characters is checked at once, without waiting for Enter.
        // controllaData writes the box and so fires this signal again, and the length test ends
        // the chain once the text has another length.
        on(box, &QLineEdit::textChanged, [this, box](const QString &text) {
            if (text.size() == 4)
                controllaData(box);
        });
        on(box, &QLineEdit::returnPressed, [this, box] { invioData(box); });
    }
    m_sorv = c.get<QRadioButton>("sorv");
    auto *combo = c.get<QComboBox>("DBCombo1");
    combo->setEditText(QStringLiteral("OFFERTE PROMOZIONALI"));
    on(c.get<QPushButton>("Command2"), &QPushButton::clicked, [this] { visualizza(); });
    on(c.get<QPushButton>("Command1"), &QPushButton::clicked, [this] { confermaOfferte(); });
    auto *esci = c.get<QPushButton>("Command6");
    connect(esci, &QPushButton::clicked, this, &QWidget::close);

    // Load.
    m_session.codice_fornitore = 0;
    // The grid stays hidden until elabora has filled it, so a failed import leaves no empty table
    // on view.
    m_flex1->hide();
    m_sorv->setChecked(true);
    elabora();
    c.get<QPushButton>("Command2")->setFocus();
}

// Runs the import and then fills the window from its result. Each failure returns before the grid
// is filled and shown, and the messages about skipped lines come last, when the list is already
// there.
void art16t::elabora()
{
    // A click or key made while the offers are imported goes nowhere, until the last message.
    BusyScope busy;
    Session &s = m_session;
    // Both names are resolved and tested for ambiguity before the import starts, so an unclear
    // name changes nothing in the database.
    const RootMap::Found offerte =
        s.rootMap().find(s.unita_disco + s.cartella_dati + QString::fromLatin1(fileOfferte));
    const RootMap::Found adesioni =
        s.rootMap().find(s.unita_disco + s.cartella_dati + QString::fromLatin1(fileAdesioni));
    for (const RootMap::Found *found : {&offerte, &adesioni}) {
        if (found->isAmbiguous()) {
            s.messages().inform(RootMap::ambiguousText(found->ambiguous), msg::Icon::Critical);
            return;
        }
    }
    m_progress->setValue(0);
    m_progress->show();
    // Offer prices and promoted articles change under the open windows, as in a list import.
    EsitoImport esito;
    // Two separate texts: the reason of a failure, and what fine reports about the catalogue,
    // which is shown even when the import failed.
    QString errore;
    QString cambiate;
    // The inner try catches a failure of the import itself, so that fine still runs after it. The
    // outer one covers the constructor of ImportCatalogo and fine, and an error from there
    // replaces the earlier text.
    try {
        ImportCatalogo import(s);
        try {
            esito = promozioni::elabora(s.dati, offerte.path, adesioni.path, s.ricarico_sede, s.today(),
                                        [this](int n) { ui::showProgress(m_progress, n % 20001); });
        } catch (const DbError &e) {
            // The tables stay as they were.
            errore = QString::fromUtf8(e.what());
        }
        // Whatever the outcome: the typed quantities go back and the lists read the catalogue again.
        cambiate =
            import.fine([this](int millesimi) { ui::showProgress(m_progress, millesimi * 20000 / 1000); });
    } catch (const DbError &e) {
        errore = QString::fromUtf8(e.what());
    }
    // Runs in the window's load: a failure is shown here.
    m_progress->hide();
    // One message is chosen, in order of weight: a database error first, then the missing file,
    // then the unreadable content.
    if (errore.isEmpty() && esito.fileMancante)
        errore = QString::fromUtf8(msgOfferteMancanti);
    if (errore.isEmpty())
        errore = esito.illeggibile;
    if (!errore.isEmpty()) {
        s.messages().inform(errore, msg::Icon::Critical);
        if (!cambiate.isEmpty())
            s.messages().inform(cambiate, msg::Icon::Exclamation);
        return;
    }
    m_codcliw->setText(QString::number(esito.negozio));
    // The last promotion of the import becomes the selection, so Visualizza has one to open before
    // any row is clicked. The date boxes stay empty until then.
    if (esito.ultima)
        m_promozione = *esito.ultima;
    s.codice_cliente = 1;
    m_model->run(s.dati, queryTestate);
    m_flex1->show();
    m_flex1->layColumns();
    // Rejected lines do not undo the import: the others are in the list and the user is told about
    // the rest.
    if (!esito.scartate.empty())
        s.messages().inform(esito.messaggioScarti(QDir::toNativeSeparators(offerte.path)),
                            msg::Icon::Exclamation);
    if (!cambiate.isEmpty())
        s.messages().inform(cambiate, msg::Icon::Exclamation);
}

// Takes only year and number into m_promozione. Its dates follow later, when visualizza reads them
// from the boxes, so that changes typed there count.
void art16t::clickRiga(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_promozione.anno = m_model->value(row, QStringLiteral("Anno")).toInt();
    m_promozione.numero = m_model->value(row, QStringLiteral("Numero")).toInt();
    // A cell without a date leaves the box empty.
    for (auto [box, col] : {std::pair{m_data1w, 2}, std::pair{m_data2w, 3}}) {
        // 5 March 2024 becomes 05/03/2024. With ten characters it does not start the check made at
        // four, so the text is stored as accepted right here.
        const auto d = vb::fromDbText(m_model->value(row, col).toString());
        box->setText(d ? d->date().toString(QStringLiteral("dd/MM/yyyy")) : QString());
        (box == m_data1w ? m_valida1 : m_valida2) = box->text();
    }
}

// The check works through the session: the typed text goes in as data_digitata and the accepted
// form comes back in data_controllata. A refused text is replaced by the last accepted one, or by
// nothing when there was none, so the box never keeps a date that failed.
void art16t::controllaData(QLineEdit *box)
{
    Session &s = m_session;
    QString &valida = box == m_data1w ? m_valida1 : m_valida2;
    s.data_digitata = box->text();
    const bool ok = helpers::controllo_data(s);
    if (ok)
        valida = QString(s.data_controllata).trimmed();
    box->setText(valida);
}

// Ten blanks stand for no date in the session. They remain when the box is empty, while
// controllaData overwrites them otherwise.
void art16t::invioData(QLineEdit *box)
{
    m_session.data_digitata = QString(10, u' ');
    if (!box->text().isEmpty())
        controllaData(box);
}

// Turns the text of a box into a day number. giorno is written only on success, so after a false
// the caller's value is unchanged and the user has already seen the message.
bool art16t::giornoDelBox(QLineEdit *box, const QString &errore, qint32 *giorno)
{
    const auto d = vb::cDate(box->text().trimmed(), m_session.today());
    if (!d) {
        m_session.messages().inform(errore, msg::Icon::Information);
        return false;
    }
    *giorno = numeroGiorno(*d);
    return true;
}

void art16t::visualizza()
{
    // Each box is checked first, which may change its text or empty it, so the tests below must
    // read the boxes afterwards. The session field is left blank after each one.
    for (QLineEdit *box : {m_data1w, m_data2w}) {
        if (!box->text().isEmpty())
            controllaData(box);
        m_session.data_digitata = QString(10, u' ');
    }
    // p receives the day numbers, and each is copied to m_promozione only once its box has passed.
    // An empty box leaves the date the promotion already had.
    Promozione p = m_promozione;
    if (!m_data1w->text().isEmpty() &&
        !giornoDelBox(m_data1w, QStringLiteral("La data iniziale inserita non è corretta !!!"), &p.inizio))
        return;
    m_promozione.inizio = p.inizio;
    if (!m_data2w->text().isEmpty() &&
        !giornoDelBox(m_data2w, QStringLiteral("La data finale inserita non è corretta !!!"), &p.fine))
        return;
    m_promozione.fine = p.fine;

    // The promotion travels to the lines window as one value; an open one stays as it is.
    WindowRegistry &w = m_session.windows();
    if (!w.isOpen(win::art19))
        w.adopt(win::art19, new art19(m_session, m_promozione, m_pagine));
    w.show(win::art19);
}

// Needs a usable date in both boxes, and a start box without one is answered as if no offer had
// been selected. Nothing is looked up or exported before both dates are known.
void art16t::confermaOfferte()
{
    const auto inizio = vb::cDate(m_data1w->text().trimmed(), m_session.today());
    if (!inizio) {
        m_session.messages().inform(QStringLiteral("ATTENZIONE... Devi prima selezionare una offerta"),
                                    msg::Icon::Critical);
        return;
    }
    const auto fine = vb::cDate(m_data2w->text().trimmed(), m_session.today());
    if (!fine) {
        m_session.messages().inform(QStringLiteral("La data finale inserita non è corretta !!!"),
                                    msg::Icon::Critical);
        return;
    }
    Session &s = m_session;
    // Looks up the same name that elabora imports the offers from.
    const RootMap::Found file =
        s.rootMap().find(s.unita_disco + s.cartella_dati + QString::fromLatin1(fileOfferte));
    if (file.isAmbiguous()) {
        s.messages().inform(RootMap::ambiguousText(file.ambiguous), msg::Icon::Critical);
        return;
    }
    // m_promozione tells which promotion is meant, while the dates come from the boxes, since its
    // own are brought up to date only by visualizza.
    const EsitoEsporta esito = esportaOfferte(s.dati, file.path, m_promozione, *inizio, *fine, s.today());
    if (!esito.ok) {
        s.messages().inform(esito.errore, msg::Icon::Critical);
        return;
    }
    s.messages().inform(QStringLiteral("Offerta selezionata confermata con successo..."),
                        msg::Icon::Information);
}

// The base class handles the event first, so the colours set here have the last word. Its result
// is returned unchanged, which leaves the colouring without effect on how the event is treated.
bool art16t::eventFilter(QObject *watched, QEvent *event)
{
    const bool r = Form::eventFilter(watched, event);
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)) {
        // The boxes of this window are grey; the date box being typed in turns light green.
        chiaroDate();
        if (edit == m_data1w || edit == m_data2w)
            sfondo(edit, verde);
        else if (edit == m_codcliw)
            sfondo(edit, focusColour());
    }
    return r;
}

// Resets all three boxes, so the one coloured next is the only one that stands out.
void art16t::chiaroDate()
{
    for (QLineEdit *box : {m_codcliw, m_data1w, m_data2w})
        sfondo(box, grigio);
}
