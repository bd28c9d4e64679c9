#include "orders/lists/art07.h"

#include "core/session.h"
#include "core/windownames.h"
#include "orders/lists/ord01editor.h"
#include "orders/lists/ord01logic.h"
#include "orders/orderstore.h"
#include "orders/quantita.h"
#include "platform/ui/sqlgridmodel.h"

#include <QCloseEvent>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

using namespace orders::articoli;

namespace {

// The list with the colours of vedo: an article on an unsent line has a bold red description and
// a bold red "Ord" on yellow; an article on offer has bold blue code, description and price.
class ArticoliModel : public ui::SqlGridModel
{
public:
    using SqlGridModel::SqlGridModel;

protected:
    ui::CellStyle cellStyle(int row, int c) const override
    {
        const bool ord = valore(row, ColOrd) != 0;
        const bool off = valore(row, ColOff) != 0;
        const bool blu = off && (c == ColCodice || c == ColDescrizione || c == ColPrezzo);
        const bool rosso = ord && (c == ColOrd || c == ColDescrizione);
        ui::CellStyle style;
        if (blu)
            style.foreground = QColor(0, 0, 255);
        else if (rosso)
            style.foreground = QColor(255, 0, 0);
        if (ord && c == ColOrd)
            style.background = QColor(255, 255, 0);
        style.bold = blu || rosso;
        return style;
    }

private:
    double valore(int row, int column) const { return queried(row, column).toDouble(); }
};

const QString nomeCard = win::art03;
const QString nomeAlias = win::aggean;

using ui::Kind;

// The list and the picker differ in the widths of some controls and columns.
const ui::Table &controlliArt07(bool lista)
{
    static const auto tabella = [](bool l) {
        ui::Table t = {
            {"Label1", Kind::Label, 0, 0, 2280, 480, "Listino  Articoli"},
            // A locked box: never typed in, so it keeps its colours when the search boxes change theirs.
            {"deslisw", Kind::Label, 2280, 0, l ? 9480 : 11040, 480},
        };
        if (l) {
            // The quantity box lies under the buttons: it only takes the keys after a click in "Colli".
            t.push_back({"Frame1", Kind::Group, 12600, 0, 1455, 840, "", nullptr, ui::Overlay});
            t.push_back({"quanw", Kind::Edit, 240, 360, 735, 375, "", "Frame1"});
            t.push_back({"Command1", Kind::Button, 11760, 0, 1560, 840, "Confermi ", nullptr, ui::Overlay});
        }
        t.push_back(
            {"Command2", Kind::Button, 13320, 0, 1440, 840, "Uscita", nullptr, l ? ui::Overlay : ui::None});
        t.push_back({"Label2", Kind::Label, 0, 480, 2280, 360, "Ricerca  alfabetica"});
        t.push_back({"ricw", Kind::Edit, 2280, 480, 5040, 360});
        t.push_back({"Label3", Kind::Label, 7320, 480, 2400, 360, "Ricerca x EAN "});
        t.push_back({"codw", Kind::Edit, 9720, 480, l ? 2040 : 3600, 360, "", nullptr, ui::None, 20});
        t.push_back({"flex1", Kind::Grid, 0, 840, 14760, 9375});
        return t;
    };
    static const ui::Table listaTable = tabella(true);
    static const ui::Table pickerTable = tabella(false);
    return lista ? listaTable : pickerTable;
}

// Twips of the columns; the others keep the default width.
ui::Columns colonneArt07(bool lista)
{
    using ui::Cell;
    return {{"Colli", lista ? 600 : 0, Cell::Number},
            {"Ord", lista ? 600 : 0, Cell::Number},
            {"Codice", lista ? 1200 : 1300, Cell::Number},
            {"Descrizione", lista ? 4500 : 5000},
            {"UnitaM", 700},
            {"Imballo", 800, Cell::Number},
            {"Prezzo", 900, Cell::Amount, "#,##0.00##"},
            {"Iva", 600, Cell::Number},
            {"Gruppo", lista ? 2600 : 3100},
            {"Ean", 1500}};
}

} // namespace

art07::art07(Session &session, QWidget *parent) : art07(session, Tipo::Lista, parent) {}

art07::art07(Session &session, Tipo tipo, QWidget *parent)
    : Form(tipo == Tipo::Lista ? win::art07 : win::art07b, session.messages(), parent), OrderEntry(session),
      m_session(session), m_tipo(tipo)
{
    const bool lista = tipo == Tipo::Lista;
    aspetto();
    const ui::Controls &c = declare(controlliArt07(lista));
    titoli(c);
    pulsanti(c, lista);
    caselleDiRicerca(c);
    grigliaArticoli(c, lista);
    seguiAvvisi(lista);
    apertura(lista);
}

void art07::aspetto()
{
    setWindowTitle(QStringLiteral("Immissione Ordine"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setClientTwips(14760, 10500);
    move(twips(75), twips(420));
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(192, 255, 255));
    setPalette(p);
    setAutoFillBackground(true);
}

// The title and the price list's name, red on yellow.
void art07::titoli(const ui::Controls &c)
{
    QPalette titoloPal;
    titoloPal.setColor(QPalette::WindowText, QColor(255, 0, 0));
    titoloPal.setColor(QPalette::Text, QColor(255, 0, 0));
    titoloPal.setColor(QPalette::Window, QColor(255, 255, 192));
    titoloPal.setColor(QPalette::Base, QColor(255, 255, 192));
    QFont titoloFont(QStringLiteral("Times New Roman"));
    titoloFont.setPointSizeF(14.25);
    titoloFont.setBold(true);
    titoloFont.setItalic(true);
    auto *label1 = c.get<QLabel>("Label1");
    m_deslisw = c.get<QLabel>("deslisw");
    m_deslisw->setFrameShape(QFrame::Panel);
    m_deslisw->setFrameShadow(QFrame::Sunken);
    for (QLabel *l : {label1, m_deslisw}) {
        l->setFont(titoloFont);
        l->setPalette(titoloPal);
        l->setAutoFillBackground(true);
    }
}

// The list's quantity box and "Confermi ", and "Uscita" of both.
void art07::pulsanti(const ui::Controls &c, bool lista)
{
    if (lista) {
        m_quanw = c.get<QLineEdit>("quanw");
        orders::casellaQuantita(m_quanw, m_session.messages());
        on(m_quanw, &QLineEdit::textChanged, [this](const QString &t) { quantitaDigitata(t); });
        auto *command1 = c.get<QPushButton>("Command1");
        command1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
        on(command1, &QPushButton::clicked, [this] { conferma(); });
    }
    auto *command2 = c.get<QPushButton>("Command2");
    command2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    command2->setShortcut(QKeySequence(Qt::Key_Escape));
    on(command2, &QPushButton::clicked, [this] { uscita(); });
    command2->raise();
}

// The search by description and by barcode, with their labels.
void art07::caselleDiRicerca(const ui::Controls &c)
{
    QFont etichettaFont(QStringLiteral("MS Sans Serif"), 12);
    QPalette etichettaPal;
    etichettaPal.setColor(QPalette::Window, QColor(255, 192, 192));
    for (const char *name : {"Label2", "Label3"}) {
        auto *label = c.get<QLabel>(name);
        label->setFont(etichettaFont);
        label->setPalette(etichettaPal);
        label->setAutoFillBackground(true);
    }
    QFont casellaFont(QStringLiteral("MS Sans Serif"));
    casellaFont.setPointSizeF(9.75);
    m_ricw = c.get<QLineEdit>("ricw");
    m_ricw->setFont(casellaFont);
    m_codw = c.get<QLineEdit>("codw");
    m_codw->setFont(casellaFont);
    on(m_ricw, &QLineEdit::returnPressed, [this] { cercaDescrizione(); });
    on(m_codw, &QLineEdit::returnPressed, [this] { cercaEan(); });
}

void art07::grigliaArticoli(const ui::Controls &c, bool lista)
{
    m_model = new ArticoliModel(colonneArt07(lista), this);
    m_flex1 = c.get<ui::GridView>("flex1");
    m_flex1->setModel(m_model);
    m_flex1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_flex1->setWordWrap(true);
    m_flex1->setFixedColumnTwips(250);
    m_flex1->setRowTwips(240);
    on(m_flex1, &QTableView::pressed, [this](const QModelIndex &i) { clickCella(i.row(), i.column()); });
    if (lista) {
        on(m_flex1->horizontalHeader(), &QHeaderView::sectionClicked, [this](int section) {
            if (section == ColPrezzo)
                ordinaPrezzo();
        });
    }
}

// The list writes into the editor's order and follows it; the picker holds no order. Both read
// the catalogue again when it changes, and show a quantity typed elsewhere.
void art07::seguiAvvisi(bool lista)
{
    if (lista)
        on(&m_session.orderHandOver(), &CurrentOrderHandOver::currentOrderChanged,
           [this](qint32 anno, qint32 numero) { seguiOrdine(anno, numero); });
    else
        affidaOrdine(std::nullopt);
    on(&m_session.links(), &WindowLinks::catalogoCambiato, [this] { rileggiCatalogo(); });
    on(&m_session.links(), &WindowLinks::quantitaOrdinate, [this] { rileggiCatalogo(); });
    on(&m_session.links(), &WindowLinks::quantitaDigitata, [this](qint32 codart) {
        orders::articoli::mostraColli(m_session.dati, *m_model, ColCodice, ColColli, codart);
    });
}

// The opening list of the warehouse articles, under the price list's name.
void art07::apertura(bool lista)
{
    Session &s = m_session;
    s.tipo_gestione = QStringLiteral("M");
    if (lista)
        s.numero_riga = orders::ultimaRiga(s.dati, ordine().anno, ordine().numero);
    elenca(Lista::apertura(s.tipo_gestione));
    vedo();
    if (const auto listino =
            s.dati.seek(QStringLiteral("listini"), QStringLiteral("codlis"), {s.codice_listino.text()}))
        m_deslisw->setText(listino->value(QStringLiteral("dsclistino")).toString());
}

void art07::elenca(const Lista &lista)
{
    m_lista = lista;
    m_model->run(m_session.dati, lista.sql(), lista.valori(m_session.anno_ordine));
}

void art07::vedo()
{
    m_flex1->layColumns();
}

qint32 art07::codiceRiga(int row) const
{
    return m_model->value(row, ColCodice).toInt();
}

void art07::cercaDescrizione()
{
    // The typed text is searched literally and left as typed.
    elenca(Lista::descrizione(m_ricw->text(), m_session.tipo_gestione));
    vedo();
}

void art07::cercaEan()
{
    const qint32 codart = cercaBarcode(m_session.dati, m_codw->text());
    elenca(Lista::codice(codart));
    if (codart == 0 || m_model->rowCount() == 0) {
        m_session.messages().inform(msgEanNonEsiste, msg::Icon::Critical);
        return;
    }
    vedo();
}

void art07::ordinaPrezzo()
{
    elenca(orders::articoli::ordinaPrezzo(m_session, m_lista));
    vedo();
}

void art07::clickCella(int row, int column)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    Session &s = m_session;
    if (column >= ColCodice) {
        s.windows().unload(nomeCard);
        s.articolo_scelto = codiceRiga(row);
        s.windows().show(nomeCard);
    } else if (column == ColColli && m_quanw) {
        m_rigaGriglia = -1; // emptying the box must not touch the quantity
        m_quanw->clear();
        m_articolo = codiceRiga(row);
        s.articolo_scelto = m_articolo;
        m_rigaGriglia = row;
        m_quanw->setFocus();
    }
}

void art07::quantitaDigitata(const QString &testo)
{
    if (testo.isEmpty() || m_rigaGriglia < 0)
        return;
    // Whatever brought the text (a key, a paste, a drop), a fraction is refused aloud, never cut.
    if (!orders::quantitaIntera(testo)) {
        m_session.messages().inform(orders::msgQuantitaIntera, msg::Icon::Exclamation);
        return;
    }
    // The cell shows only what is stored: nothing when the database refuses the write (told
    // through the handler's guard) or the article is no longer there (told).
    if (quantitaScritta(m_session.dati, m_session.messages(), m_articolo, testo)) {
        m_model->setCellValue(m_rigaGriglia, ColColli, testo);
        emit m_session.links().quantitaDigitata(m_articolo);
    }
}

void art07::rileggiCatalogo()
{
    m_rigaGriglia = -1;
    m_articolo = 0;
    if (m_quanw)
        m_quanw->clear();
    elenca(m_lista);
    vedo();
}

void art07::conferma()
{
    Session &s = m_session;
    elenca(Lista::selezionati());
    vedo();
    const QStringList avvisi = avvisiConferma(s.dati);
    if (m_model->rowCount() == 0) {
        s.messages().inform(msgNessunProdotto);
        close();
        return;
    }
    for (const QString &a : avvisi)
        s.messages().inform(a);
    const OrderKey k = ordine();
    // The editor moved to another order since the list was opened for one: its quantities go there
    // only on the clerk's word.
    if (const auto aperto = ordineAperto(); aperto && aperto->numero != 0 && k.numero != 0 && *aperto != k) {
        if (!s.messages().askYesNo(orders::articoli::domandaOrdineCambiato(*aperto, k)))
            return;
        affidaOrdine(k);
    }
    const Conferma esito = orders::articoli::conferma(s, k);
    if (esito.senzaOrdine)
        s.messages().inform(orders::veloce::msgNessunCliente, msg::Icon::Critical);
    close();
    if (esito.righe > 0)
        orders::editore::aggiorna(s, k);
}

void art07::uscita()
{
    close();
}

void art07::closeEvent(QCloseEvent *event)
{
    if (m_tipo == Tipo::Lista)
        orders::editore::ripristina(m_session);
    m_session.windows().unload(nomeAlias);
    Form::closeEvent(event);
    guarded([this] { lasciaOrdine(); });
}

art07b::art07b(Session &session, QWidget *parent) : art07(session, Tipo::Picker, parent) {}

void art07b::clickCella(int row, int /*column*/)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    Session &s = m_session;
    s.windows().unload(nomeCard);
    s.articolo_scelto = codiceRiga(row);
    s.ean_corrente = eanCorrente(m_model->text(row, ColEan));
    close();
    // The card fills its boxes; closed meanwhile, nobody listens.
    emit s.links().articoloScelto(s.articolo_scelto, s.ean_corrente);
}
