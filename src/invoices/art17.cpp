/*
 * Checks a supplier invoice line by line against costs and sale prices, and lets the user mark,
 * delete, reprice and export its rows. The invoice in hand is m_fattura and the current filter is
 * m_vista; nearly every action changes one of them or the database, then calls leggi to run the
 * query again. apri is the common starting point: it resets the filter, reads the rows and
 * computes the totals. Row actions find their record by the rowid column, not by barcode, and
 * generaFile turns the rows into a file for one of two partners.
 */
#include "invoices/art17.h"

#include "core/session.h"
#include "core/windownames.h"
#include "platform/files/fileops.h"
#include "platform/ui/gridview.h"
#include "platform/ui/sqlgridmodel.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
using ui::Kind;

// Positions in the list built by colonneArt17, counted from 0: CostoV is the sixth entry, so 5,
// and rowid the twenty-ninth, so 28. A column added or moved there shifts these numbers, and
// clicks, colours and deletions would then read the wrong cell.
enum Colonna
{
    ColSel = 0,
    ColEan = 1,
    ColCostoV = 5,
    ColCostoN = 6,
    ColPVar = 7,
    ColPrezzoV = 11,
    ColPrezzoN = 12,
    ColRowid = 28
};

// Positions are relative to the parent named in the row, and parents can nest. pricw lies in
// Frame4 inside ricalcola, so its left edge in the window is 3600 + 120 + 120 = 3840. The groups
// ricalcola and Frame2 start hidden and are opened by Command9 and Command4.
const ui::Table &controlliArt17()
{
    static const ui::Table table = {
        {"deslisw", Kind::Edit, 120, 60, 11655, 375, "", nullptr, ui::ReadOnly},
        {"Label2", Kind::Label, 120, 480, 3615, 255, "Ricerca alfabetica"},
        {"ricw", Kind::Edit, 120, 750, 3615, 345},
        {"Label4", Kind::Label, 3840, 480, 2655, 255, "Ricerca x Codice Ean"},
        {"gruw", Kind::Edit, 3840, 750, 2655, 345},
        {"Label5", Kind::Label, 6600, 480, 3135, 255, "Ricerca per Fornitore"},
        {"forw", Kind::Edit, 6600, 750, 3135, 345},
        {"Label3", Kind::Label, 9840, 480, 1935, 255, "Per Codice"},
        {"codw", Kind::Edit, 9840, 750, 1935, 345},
        {"flex1", Kind::Grid, 120, 1200, 11655, 5055},
        {"Label6", Kind::Label, 120, 6360, 1815, 255, "Imponibile Costo"},
        {"imponibile", Kind::Edit, 120, 6630, 1815, 345, "", nullptr, ui::ReadOnly | ui::AlignRight},
        {"Label7", Kind::Label, 2040, 6360, 1815, 255, "Imposta"},
        {"imposta", Kind::Edit, 2040, 6630, 1815, 345, "", nullptr, ui::ReadOnly | ui::AlignRight},
        {"Label8", Kind::Label, 3960, 6360, 1815, 255, "Totale Fattura"},
        {"totale", Kind::Edit, 3960, 6630, 1815, 345, "", nullptr, ui::ReadOnly | ui::AlignRight},
        {"Label9", Kind::Label, 5880, 6360, 1815, 255, "Imponibile Vendita"},
        {"impovw", Kind::Edit, 5880, 6630, 1815, 345, "", nullptr, ui::ReadOnly | ui::AlignRight},
        {"Label10", Kind::Label, 7800, 6360, 1815, 255, "Q.tà"},
        {"quantiw", Kind::Edit, 7800, 6630, 1815, 345, "", nullptr, ui::ReadOnly | ui::AlignRight},
        {"Label11", Kind::Label, 9720, 6360, 1815, 255, "Margine in %"},
        {"margw", Kind::Edit, 9720, 6630, 1815, 345, "", nullptr, ui::ReadOnly | ui::AlignRight},
        {"Command1", Kind::Button, 120, 7080, 3615, 555, "Seleziona o  Deseleziona tutti prodotti"},
        {"Command6", Kind::Button, 3840, 7080, 1575, 555, "Vedi selezioni"},
        {"Command9", Kind::Button, 5520, 7080, 1575, 555, "Ricalcolo PV"},
        {"Command3", Kind::Button, 7200, 7080, 1575, 555, "Invia Barcode"},
        {"Command5", Kind::Button, 8880, 7080, 1215, 555, "Carico"},
        {"Command7", Kind::Button, 10200, 7080, 1575, 555, "Elimina Dati"},
        {"Command4", Kind::Button, 120, 7740, 1575, 555, "Genera File "},
        {"Command2", Kind::Button, 1800, 7740, 1215, 555, "Stampa", nullptr, ui::Disabled},
        {"Command11", Kind::Button, 3120, 7740, 2535, 555, "Importa altri Documenti"},
        {"Command12", Kind::Button, 5760, 7740, 2175, 555, "Controlla ordine"},
        {"Frame3", Kind::Group, 120, 8400, 11655, 615, "Prodotti selezionati", nullptr, ui::Disabled},
        {"meno", Kind::Check, 120, 270, 2535, 255, "Prodotti diminuiti", "Frame3"},
        {"tutti", Kind::Check, 2760, 270, 2535, 255, "Tutti", "Frame3"},
        {"piu", Kind::Check, 5400, 270, 2535, 255, "Prodotti aumentati", "Frame3"},
        {"nuo", Kind::Check, 8040, 270, 2535, 255, "Nuovi prodotti", "Frame3"},
        {"ricalcola", Kind::Group, 3600, 2400, 4455, 1935, "Ricalcolo Prezzi Vendita", nullptr, ui::Hidden},
        {"Frame4", Kind::Group, 120, 300, 1695, 735, "% Margine", "ricalcola"},
        {"pricw", Kind::Edit, 120, 300, 1455, 345, "", "Frame4", ui::AlignRight},
        {"Label12", Kind::Label, 1920, 360, 2415, 495, "Inserire la ricarica e cliccare su OK", "ricalcola",
         ui::WordWrap},
        {"Command8", Kind::Button, 120, 1200, 1695, 495, "Elabora", "ricalcola"},
        {"Command10", Kind::Button, 2640, 1200, 1695, 495, "Annulla", "ricalcola"},
        {"Frame2", Kind::Group, 3000, 1800, 5895, 3255, "Impostazioni Aggiornamenti", nullptr, ui::Hidden},
        {"kcos", Kind::Check, 240, 300, 2775, 300, "Costo prodotto", "Frame2"},
        {"kric", Kind::Check, 240, 660, 2775, 300, "Ricarica", "Frame2"},
        {"kpre", Kind::Check, 240, 1020, 5415, 300, "Prezzo Publico Ivato(solo selezionati)", "Frame2"},
        {"kcrea", Kind::Check, 240, 1380, 2775, 300, "Crea Articoli nuovi", "Frame2"},
        {"ksep", Kind::Check, 240, 1740, 5415, 300, "Reg.Costi prod. in off. separati", "Frame2"},
        {"kdes", Kind::Check, 240, 2100, 2775, 300, "Descrizione Articoli", "Frame2"},
        {"Command13", Kind::Button, 240, 2580, 1695, 495, "Elabora", "Frame2"},
        {"Command15", Kind::Button, 2040, 2580, 2535, 495, "Elabora(Rode Gualtresi)", "Frame2"},
        {"Command14", Kind::Button, 4680, 2580, 1095, 495, "Annulla", "Frame2"},
    };
    return table;
}

ui::Columns colonneArt17()
{
    // Costs keep their 4 decimals, without the float's trailing digits.
    const char *amount = "###,##0.00";
    // At least two and at most four decimals: 1.5 is shown with two, 1.2345 with all four.
    const char *cost = "#0.00##";
    const char *perc = "##0.00";
    return {{"sel", 300},
            {"Ean", 1300},
            {"Descrizione", 3500},
            {"Q_ta", 500, ui::Cell::Number},
            {"UM", 400},
            {"CostoV", 700, ui::Cell::Amount, cost},
            {"CostoN", 700, ui::Cell::Amount, cost},
            {"P_Var", 900, ui::Cell::Amount, perc},
            {"MargV", 700, ui::Cell::Amount, amount},
            {"RicV", 600, ui::Cell::Number},
            {"Iva", 350, ui::Cell::Number},
            {"PrezzoV", 700, ui::Cell::Amount, amount},
            {"PrezzoN", 700, ui::Cell::Amount, "##0.00"},
            {"Offerta", 900},
            {"PrezOff", 700, ui::Cell::Amount, amount},
            {"CodiceF", 1200},
            {"MargC", -1, ui::Cell::Amount, perc},
            {"Fornitore", -1},
            {"desgru", -1},
            {"codart", -1, ui::Cell::Number},
            {"dessot", -1},
            {"bns", -1, ui::Cell::Number},
            {"numero", -1, ui::Cell::Number},
            {"datval", -1, ui::Cell::Date},
            {"imbart", -1, ui::Cell::Number},
            {"quantità", -1, ui::Cell::Amount, "#,##0.##"},
            {"fl1art", -1},
            {"codfor", -1, ui::Cell::Number},
            {"rowid", 0}};
}

// The colours of the check: costs and prices tinted, the change in percent green when down,
// red otherwise, the whole row red above 100; a marked row bold.
class ControlloModel : public ui::SqlGridModel
{
public:
    using SqlGridModel::SqlGridModel;

protected:
    // The foreground is settled by the first test that matches, the background separately. With
    // P_Var at 120 all text in the row is red, yet the cost and price cells keep their tints. At
    // -3 only the P_Var cell turns green; at 0 it is red, because green needs a value below zero.
    // Exactly 100 does not colour the whole row.
    ui::CellStyle cellStyle(int row, int c) const override
    {
        const double pvar = value(row, ColPVar).toDouble();
        const QColor blu(0, 0, 192), azzurro(0, 232, 255), rosso(247, 0, 25), giallino(250, 255, 169);
        ui::CellStyle style;
        if (pvar > 100)
            style.foreground = QColor(255, 0, 0);
        else if (c == ColPVar)
            style.foreground = pvar < 0 ? QColor(0, 202, 0) : QColor(255, 0, 0);
        else if (c == ColCostoV || c == ColPrezzoV)
            style.foreground = rosso;
        else if (c == ColCostoN || c == ColPrezzoN)
            style.foreground = blu;
        if (c == ColCostoV || c == ColPrezzoV)
            style.background = giallino;
        else if (c == ColCostoN || c == ColPrezzoN)
            style.background = azzurro;
        // PrezzoN is bold in every row. The other cells follow the "X" in column sel, the same
        // mark that clickCella writes.
        style.bold = c == ColPrezzoN || value(row, ColSel).toString() == QLatin1String("X");
        return style;
    }
};

// virgola_decimale: the first 10 characters with "." as ",", blank-filled to 10.
QString virgola(const QString &text)
{
    // "12.5" becomes "12,5" and six blanks. The cut comes first, and the replacement swaps one
    // character for one, so the length stays within 10.
    return vb::fixed(text.left(10).replace(QLatin1Char('.'), QLatin1Char(',')), 10);
}
} // namespace

art17::art17(Session &session, QWidget *parent)
    : Form(QStringLiteral("art17"), session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Controllo Prezzi di Vendita da Documento Elettronico"));
    setClientTwips(11895, 9135);
    setFixedSize(size());
    const ui::Controls &c = declare(controlliArt17());
    m_model = new ControlloModel(colonneArt17(), this);
    m_grid = c.get<ui::GridView>("flex1");
    m_grid->setModel(m_model);
    m_grid->setFixedColumnTwips(300);
    // The Delete key on the grid is caught in eventFilter through this.
    m_grid->installEventFilter(this);
    m_ricalcola = c.get<QGroupBox>("ricalcola");
    m_impostazioni = c.get<QGroupBox>("Frame2");
    // The two frames open over the grid: drawn on their own background, not over its rows.
    for (QGroupBox *frame : {m_ricalcola, m_impostazioni}) {
        frame->setAutoFillBackground(true);
        frame->raise();
    }
    m_pricw = c.get<QLineEdit>("pricw");
    m_kcos = c.get<QCheckBox>("kcos");
    m_kric = c.get<QCheckBox>("kric");
    m_kpre = c.get<QCheckBox>("kpre");
    const std::pair<const char *, invoices::Ricerca> boxes[] = {{"ricw", invoices::Ricerca::Descrizione},
                                                                {"gruw", invoices::Ricerca::Ean},
                                                                {"forw", invoices::Ricerca::Fornitore},
                                                                {"codw", invoices::Ricerca::Codice}};
    // Each edit runs cerca at once. In the description and supplier boxes Enter also runs
    // restringi, which calls contiene on the view instead; the EAN and code boxes have no such
    // second step. The enum value is copied by "box = box", since C++17 cannot capture a
    // structured binding by name.
    for (const auto &[name, box] : boxes) {
        auto *edit = c.get<QLineEdit>(QString::fromLatin1(name));
        on(edit, &QLineEdit::textEdited, [this, box = box](const QString &t) { cerca(box, t); });
        if (box == invoices::Ricerca::Descrizione || box == invoices::Ricerca::Fornitore)
            on(edit, &QLineEdit::returnPressed, [this, box = box, edit] { restringi(box, edit->text()); });
    }
    on(m_grid, &QTableView::clicked, [this](const QModelIndex &i) { clickCella(i.row(), i.column()); });
    on(c.get<QPushButton>("Command1"), &QPushButton::clicked, [this] { invertiTutti(); });
    on(c.get<QPushButton>("Command6"), &QPushButton::clicked, [this] { vediSelezioni(); });
    // Only opens the frame; the prices are recalculated by Command8, after a confirmation.
    on(c.get<QPushButton>("Command9"), &QPushButton::clicked, [this] { m_ricalcola->show(); });
    on(m_pricw, &QLineEdit::returnPressed, [this] { virgolaDecimale(); });
    on(c.get<QPushButton>("Command8"), &QPushButton::clicked, [this] { ricalcola(); });
    on(c.get<QPushButton>("Command10"), &QPushButton::clicked, [this] { m_ricalcola->hide(); });
    on(c.get<QPushButton>("Command3"), &QPushButton::clicked, [this] { inviaBarcode(); });
    on(c.get<QPushButton>("Command5"), &QPushButton::clicked, [this] { carico(); });
    on(c.get<QPushButton>("Command7"), &QPushButton::clicked, [this] { eliminaDati(); });
    on(c.get<QPushButton>("Command4"), &QPushButton::clicked, [this] { m_impostazioni->show(); });
    on(c.get<QPushButton>("Command14"), &QPushButton::clicked, [this] { m_impostazioni->hide(); });
    on(c.get<QPushButton>("Command13"), &QPushButton::clicked, [this] { generaFile(1); });
    on(c.get<QPushButton>("Command15"), &QPushButton::clicked, [this] { generaFile(2); });
    on(c.get<QPushButton>("Command11"), &QPushButton::clicked,
       [this] { m_session.windows().show(QStringLiteral("lis09")); });
    auto *ord16 = c.get<QPushButton>("Command12");
    // Availability is asked once, while the window is built, so a later change does not alter the
    // button.
    ord16->setEnabled(m_session.windows().isAvailable(QString::fromLatin1(win::ord16)));
    on(ord16, &QPushButton::clicked, [this] { m_session.windows().show(QString::fromLatin1(win::ord16)); });
    // Ticking either box ticks kric as well. Unticking kcos while kpre is still ticked leaves kric
    // alone; only when both are off is it cleared. The user can still change kric by hand, as
    // setChecked does not emit clicked and kric has no handler of its own.
    for (QCheckBox *k : {m_kcos, m_kpre})
        on(k, &QCheckBox::clicked, [this](bool on) {
            if (on)
                m_kric->setChecked(true);
            else if (!m_kcos->isChecked() && !m_kpre->isChecked())
                m_kric->setChecked(false);
        });
    // Needs the model, the grid and the frames in place, because apri hides one frame and fills
    // the grid.
    apri(m_fattura);
    centre();
}

// Puts an invoice in hand and starts from a clean view. The argument may be m_fattura itself, as
// the constructor and ricalcola pass it, so the assignment must work on the same object.
void art17::apri(const invoices::FatturaInMano &fattura)
{
    m_fattura = fattura;
    // The filter is dropped before the read, otherwise a search made on the previous invoice would
    // still narrow the new one.
    m_vista.azzera();
    m_ricalcola->hide();
    // Not made redundant by the read inside totali: when caltot yields no totals, totali returns
    // early, and this call is what fills the grid.
    leggi();
    totali();
    // The supplier name is padded to 45 and then cut to 20 characters, so the invoice number
    // starts at the same position: "ABC" is followed by 17 blanks. An invalid date leaves nothing
    // after "Del".
    controls().get<QLineEdit>("deslisw")->setText(
        QStringLiteral("Fornitore:") + vb::left(vb::fixed(m_fattura.descrizioneFornitore, 45), 20) +
        QStringLiteral(" Fattura Nr. ") + QString::number(m_fattura.numero) + QStringLiteral("  Del ") +
        (m_fattura.data.isValid() ? m_fattura.data.toString(QStringLiteral("dd/MM/yyyy")) : QString()));
    // The year in the title is the session's current one, not that of the invoice.
    setWindowTitle(QStringLiteral("Controllo Articoli da Fattura Fornitore  ") +
                   QString::number(invoices::codiceUtente) + QStringLiteral("  ") +
                   QString::number(m_session.today().year()));
}

// Runs the control query with the conditions and parameters of m_vista. Both come from the same
// view object and have to be passed together, so that the placeholders match their values.
void art17::leggi()
{
    m_model->run(m_session.dati, m_vista.sql(invoices::selectControllo()), m_vista.params());
    m_model->fetchAll();
    m_grid->layColumns();
    // The cursor goes to the first row, in the Ean column rather than the mark column. This
    // happens on every read, so any action that calls leggi loses the user's place. An empty
    // result has no cell to select.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 1));
}

QString art17::totale(const char *box) const
{
    // Returns the text as displayed, with the mask applied, not a number to calculate with. The
    // name has to be one of the controls in the table.
    return controls().get<QLineEdit>(QString::fromLatin1(box))->text();
}

// Asks caltot for the sums of the current view and writes them into the read-only boxes. Without a
// result the boxes and the grid are left as they are.
void art17::totali()
{
    const auto e = invoices::caltot(m_session.dati, m_vista);
    if (!e)
        return;
    const invoices::Totali &t = e->totali;
    // Groups the thousands and fixes two decimals; zero is shown with one digit before the
    // decimals.
    const QString mask = QStringLiteral("###,###,##0.00");
    const auto set = [this](const char *box, const QString &text) {
        controls().get<QLineEdit>(QString::fromLatin1(box))->setText(text);
    };
    if (t.haMargine)
        set("margw", vb::numberText(t.margine));
    set("imponibile", t.costo.format(mask));
    set("impovw", t.venditaNetta.format(mask));
    set("imposta", t.imposta.format(mask));
    set("totale", t.totale().format(mask));
    set("quantiw", vb::format(t.quantita, QStringLiteral("###,##0.00")));
    leggi(); // the margins written
}

// Changes the filter and the grid only. The totals boxes are not recalculated by a search, but the
// next call to totali hands the filtered view to caltot.
void art17::cerca(invoices::Ricerca box, const QString &text)
{
    m_vista.cerca(box, text);
    leggi();
}

void art17::restringi(invoices::Ricerca box, const QString &text)
{
    m_vista.contiene(box, text);
    leggi();
}

void art17::vediSelezioni()
{
    // The restriction is kept in m_vista, so it outlives this read; apri clears it through azzera.
    m_vista.soloSelezionati();
    leggi();
}

void art17::invertiTutti()
{
    // The marks are changed in the database, not in the model, so the grid must be read again to
    // show them.
    invoices::invertiSelezioni(m_session.dati, m_vista);
    leggi();
}

// Handles a click on a grid cell. Whatever the column, the row's barcode is stored in the session
// as the current EAN; only a click in column sel also flips the mark.
void art17::clickCella(int row, int column)
{
    if (m_model->rowCount() == 0) {
        leggi();
        return;
    }
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_session.ean_corrente = m_model->value(row, ColEan).toString();
    if (column != ColSel)
        return;
    // invertiSelezione returns the new state, which is written straight into the one cell. Calling
    // leggi here would take the cursor back to the first row after each mark.
    const bool marcato =
        invoices::invertiSelezione(m_session.dati, m_model->value(row, ColRowid).toLongLong());
    m_model->setCellValue(row, ColSel, marcato ? QStringLiteral("X") : QString());
}

// Removes the current row from the invoice after a question whose default answer is Yes, so Enter
// confirms it. The grid is read before the totals, since totali does not read it when there is
// nothing to sum.
void art17::eliminaRigaCorrente()
{
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid())
        return;
    const QString ean = m_model->value(i.row(), ColEan).toString();
    Message m;
    m.text = QStringLiteral("ATTENZIONE!!! Sei sicuro di voler togliere dalla fattura l'EAN ") + ean +
             QStringLiteral("?");
    m.buttons = msg::Buttons::YesNo;
    m.defaultButton = msg::Answer::Yes;
    if (m_session.messages().show(m, this) != msg::Answer::Yes)
        return;
    // The row shown, not the first one with that barcode.
    invoices::eliminaRiga(m_session.dati, m_model->value(i.row(), ColRowid).toLongLong());
    leggi();
    totali();
}

void art17::virgolaDecimale()
{
    // The converted text goes both to the session and back into the box. It runs only on Enter in
    // pricw, so ricalcola can also meet text that has not been converted.
    m_session.numero_testo = virgola(m_pricw->text());
    m_pricw->setText(m_session.numero_testo);
}

void art17::ricalcola()
{
    if (!m_session.messages().askYesNo(QStringLiteral("Attenzione  !!  Sei sicuro di voler ricalcolare i "
                                                      "Prezzi di Vendita dei prodotti selezionati ?"),
                                       msg::Icon::Question, true, QStringLiteral("Ricalcolo P.V.")))
        return;
    // The recalculation comes first because it needs the view as the user left it; apri then
    // clears the filter, hides the frame and shows the new prices and totals. Answering no leaves
    // the frame open with its value.
    invoices::ricalcolaPrezzi(m_session.dati, m_vista, invoices::leggiNumero(m_pricw->text()));
    apri(m_fattura);
}

void art17::inviaBarcode()
{
    if (!m_session.messages().askYesNo(
            QStringLiteral("Attenzione!!! Sei sicuro di voler inviare gli articoli nel barcode"),
            msg::Icon::Question, true, QStringLiteral("Invia articoli nel Barcode")))
        return;
    // Takes the view in its current state, including a search or restriction still in force.
    invoices::inviaBarcode(m_session.dati, m_vista);
    m_session.messages().inform(QStringLiteral("Tutti i prodotti sono stati inviati nel barcode ..."),
                                msg::Icon::Information);
}

void art17::carico()
{
    if (!m_session.messages().askYesNo(
            QStringLiteral("Attenzione  !!  Sei sicuro di voler voler creare questo carico ?"),
            msg::Icon::Question, true, QStringLiteral("Creazione Carico")))
        return;
    if (invoices::giaCaricato(m_session.dati, invoices::codiceUtente, m_fattura.numero, m_fattura.data.year(),
                              m_fattura.codiceFornitore))
        m_session.messages().inform(QStringLiteral("ATTENZIONE !!! Questo documento è già stato caricato .."),
                                    msg::Icon::Critical);
}

void art17::eliminaDati()
{
    if (!m_session.messages().askYesNo(
            QStringLiteral("Attenzione!!! Sei sicuro di voler cancellare questi dati?"), msg::Icon::Question,
            true, QStringLiteral("Cancellazione Dati Fattura")))
        return;
    // The deletion is given the current view, as the other actions are. No new read follows,
    // because the window closes.
    invoices::eliminaVista(m_session.dati, m_vista);
    close();
}

// Writes the export file for partner 1 (Command13) or 2 (Command15). All checks and the building
// of the content come before the disk is touched, so a refusal creates no file. With no rows the
// window closes; the other refusals leave it open, so the user can correct the settings and try
// again.
void art17::generaFile(int quale)
{
    Session &s = m_session;
    const std::vector<invoices::RigaFA> righe = invoices::righeFA(s.dati, m_vista);
    if (righe.empty()) {
        s.messages().inform(QStringLiteral("ATTENZIONE !!! Non è stato selezionato alcun prodotto .."),
                            msg::Icon::Critical);
        close();
        return;
    }
    // Written on a partner's behalf: never with a code or VAT number nobody set.
    const invoices::Partner partner = invoices::partner(s, quale);
    // Tested before impostato, so that a specific reason for refusing is shown instead of the
    // general request to set the data.
    if (!partner.rifiuto.isEmpty()) {
        s.messages().inform(partner.rifiuto + QStringLiteral("\nIl file non è stato creato."),
                            msg::Icon::Critical);
        return;
    }
    if (!partner.impostato()) {
        s.messages().inform(QStringLiteral("ATTENZIONE !!! Codice mittente e Partita IVA del partner %1 non "
                                           "sono impostati: impostarli in Gestione Clienti. Il file non è "
                                           "stato creato.")
                                .arg(quale),
                            msg::Icon::Critical);
        return;
    }
    // A blank VAT number of the shop only gives a warning and the file is still made, unlike
    // missing partner data, which stops it.
    if (s.partita_iva.text().trimmed().isEmpty())
        s.messages().inform(QStringLiteral("ATTENZIONE !!! La Partita IVA del negozio è vuota: il file la "
                                           "riporta in bianco. Impostarla in Gestione Clienti."),
                            msg::Icon::Exclamation);
    // The header combines the invoice's number and date with the shop's codes from the session.
    // t.data is the invoice date, t.scritto the day the file is written.
    invoices::TestataFA t;
    t.numero = m_fattura.numero;
    t.data = m_fattura.data;
    t.codiceCedi = s.codice_cedi;
    t.partitaIva = s.partita_iva.text();
    t.scritto = s.today();
    t.partner = partner;
    QString errore;
    // The whole content is built in memory first. An empty result means it could not be built, and
    // errore then holds the text for the user.
    const auto bytes = invoices::fileFA(t, righe, &errore);
    if (!bytes) {
        s.messages().inform(errore, msg::Icon::Critical);
        return;
    }
    // An output name carried by the invoice wins; only when it is empty is one derived from the
    // supplier and the invoice number. Either way s.local turns it into the path used.
    const QString path =
        s.local(m_fattura.fileUscita.isEmpty() ? invoices::fileUscita(m_fattura.fornitore, m_fattura.numero)
                                               : m_fattura.fileUscita);
    // Creates the folder with any missing parents, and does nothing if it already exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!files::writeWhole(path, *bytes, &errore)) {
        s.messages().inform(files::notWritten(path, errore), msg::Icon::Critical);
        return;
    }
    // Success has no message of its own; the closing window is the only sign.
    close();
}

bool art17::eventFilter(QObject *watched, QEvent *event)
{
    // Delete is consumed here, so the grid does not act on it as well. guarded wraps the call, as
    // it runs from an event filter and not from a handler connected with on. Other keys go to the
    // base class.
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        guarded([this] { eliminaRigaCorrente(); });
        return true;
    }
    return Form::eventFilter(watched, event);
}
