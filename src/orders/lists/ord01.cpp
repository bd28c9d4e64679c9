/*
 * Runs the quick entry window of an order, where a code and a quantity become an order line with
 * few keystrokes. Enter in the code box looks the article up and fills the other boxes; the
 * quantity box, a unit button, the keypad or the confirm button then leads to the window's carica,
 * which hands the texts to orders::veloce::carica and acts on the outcome. An optional open line,
 * bound to its order, decides whether the entry rewrites that line, so it is dropped after a
 * write, a deletion or a change of order.
 */
#include "orders/lists/ord01.h"

#include "core/session.h"
#include "core/windownames.h"
#include "database/barcode.h"
#include "database/catalogue.h"
#include "orders/dainviare.h"
#include "orders/lists/ord01editor.h"
#include "orders/orderstore.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStyle>
#include <QTimer>

using namespace orders::veloce;

namespace {

// Indexed by option number less one, so the order must follow Option1 to Option5 in the table
// below: Option3, captioned Forma, gives "FR".
const char *const unitaOpzioni[] = {"CT", "PZ", "FR", "BS", "PD"};

using ui::Kind;

// The controls both variants have.
const ui::Table &controlliOrd01()
{
    static const ui::Table table = {
        {"Label1", Kind::Label, 120, 120, 8700, 360, "Inserire Codice Articolo e Quantità"},
        {"Label2", Kind::Label, 120, 600, 2895, 240, "Codice/Ean/Riga"},
        {"codarw", Kind::Edit, 120, 840, 2895, 375, "", nullptr, ui::AlignCenter, 0,
         "Inserire codice articolo o codice Ean"},
        {"Label3", Kind::Label, 3120, 600, 1095, 240, "Quantità"},
        {"colliw", Kind::Edit, 3120, 840, 1095, 375, "", nullptr, ui::AlignCenter},
        {"Label4", Kind::Label, 4320, 600, 615, 240, "UM"},
        {"umw", Kind::Edit, 4320, 840, 615, 375, "", nullptr, ui::AlignCenter | ui::ReadOnly, 0,
         "Facendo doppio click si cambia unità di misura "},
        {"Label5", Kind::Label, 5040, 600, 1455, 240, "Stato"},
        {"dispw", Kind::Edit, 5040, 840, 1455, 375, "", nullptr, ui::AlignCenter},
        {"descrw", Kind::Edit, 120, 1320, 6375, 375, "", nullptr, ui::ReadOnly},
        {"Label6", Kind::Label, 120, 1800, 600, 375, "Note"},
        {"Notew", Kind::Edit, 720, 1800, 5775, 375, "", nullptr, ui::None, 0,
         "Inserire codice articolo o codice Ean"},
        {"Frame1", Kind::Group, 6600, 480, 2295, 1095, "Inserimento"},
        {"zado", Kind::Radio, 120, 300, 2055, 315, "Codice/Ean", "Frame1"},
        {"Sorv", Kind::Radio, 120, 660, 2055, 315, "Nr.Riga", "Frame1"},
        {"Frame2", Kind::Group, 120, 2280, 4215, 1095, "U.M."},
        {"Option1", Kind::Radio, 120, 300, 1275, 315, "Cartoni", "Frame2"},
        {"Option2", Kind::Radio, 1455, 300, 1275, 315, "Pezzzi", "Frame2"},
        {"Option3", Kind::Radio, 2790, 300, 1275, 315, "Forma", "Frame2"},
        {"Option4", Kind::Radio, 120, 660, 1275, 315, "Blister", "Frame2"},
        {"Option5", Kind::Radio, 1455, 660, 1275, 315, "Pedana", "Frame2"},
        {"DBCombo2", Kind::Combo, 4440, 2400, 2055, 315},
        {"Command1", Kind::Button, 6600, 2280, 2295, 615},
        {"Command2", Kind::Button, 6600, 3000, 2295, 615},
    };
    return table;
}

// Ord01's own: the deletion and the keypad.
const ui::Table &tastiera()
{
    static const ui::Table table = [] {
        ui::Table t = {
            {"Command3", Kind::Button, 6600, 3720, 2295, 615, "ELIMINA"},
            {"Frame3", Kind::Group, 120, 3480, 6375, 1095, "Quantità"},
        };
        static const char *const nomi[] = {"tasto1", "tasto2", "tasto3", "tasto4",  "tasto5",  "tasto6",
                                           "tasto7", "tasto8", "tasto9", "tasto10", "tasto11", "tasto12"};
        // The captions are whole quantities, not digits to be joined: the button "12" enters
        // twelve, as tasto receives the button's number.
        static const char *const cifre[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
        for (int n = 0; n < 12; ++n)
            t.push_back({nomi[n], Kind::Button, 120 + n * 510, 360, 495, 495, cifre[n], "Frame3"});
        return t;
    }();
    return table;
}

} // namespace

Ord01::Ord01(Session &session, Variante variante, QWidget *parent)
    : Form(variante == Variante::Ord01 ? win::Ord01 : win::Ord01b, session.messages(), parent),
      OrderEntry(session), m_session(session), m_variante(variante)
{
    setWindowTitle(QStringLiteral("Gestione Ordini"));
    // The height follows the lowest control: Command2 ends at 3000 + 615 = 3615, while Ord01 also
    // has to fit the keypad frame, which ends at 3480 + 1095 = 4575.
    setClientTwips(9015, variante == Variante::Ord01 ? 4800 : 3615);
    // The editor that opens it places it beside its grid.

    const ui::Controls &c = declare(controlliOrd01());
    m_codarw = c.get<QLineEdit>("codarw");
    m_colliw = c.get<QLineEdit>("colliw");
    m_umw = c.get<QLineEdit>("umw");
    m_dispw = c.get<QLineEdit>("dispw");
    m_descrw = c.get<QLineEdit>("descrw");
    m_notew = c.get<QLineEdit>("Notew");
    m_zado = c.get<QRadioButton>("zado");
    m_dbcombo2 = c.get<QComboBox>("DBCombo2");
    {
        QPalette p = m_descrw->palette();
        p.setColor(QPalette::Text, Qt::blue);
        p.setColor(QPalette::Base, palette().color(QPalette::Button));
        m_descrw->setPalette(p);
    }
    // The clicked signal answers the user only: the setChecked on zado further down does not call
    // sceltaModo, so the state box keeps its "..." until a mode is picked.
    on(m_zado, &QRadioButton::clicked, [this] { sceltaModo(Modo::CodiceEan); });
    on(c.get<QRadioButton>("Sorv"), &QRadioButton::clicked, [this] { sceltaModo(Modo::NrRiga); });
    // Each unit button goes into two lists: m_unita lets svuota uncheck it, m_conferme lets the
    // event filter drop the second press of a double click, since one click already confirms the
    // line.
    for (int i = 0; i < 5; ++i) {
        auto *o = c.get<QRadioButton>(QStringLiteral("Option%1").arg(i + 1));
        on(o, &QRadioButton::clicked, [this, i] { sceltaUnita(i + 1); });
        m_unita << o;
        m_conferme << o;
    }
    m_dbcombo2->installEventFilter(this);
    on(m_dbcombo2, &QComboBox::activated,
       [this](int i) { m_umw->setText(m_dbcombo2->itemData(i).toString()); });

    auto *command1 = c.get<QPushButton>("Command1");
    auto *command2 = c.get<QPushButton>("Command2");
    on(command1, &QPushButton::clicked, [this] { carica(); });
    m_conferme << command1;
    for (QObject *conferma : std::as_const(m_conferme))
        conferma->installEventFilter(this);
    connect(command2, &QPushButton::clicked, this, &QWidget::close);

    if (variante == Variante::Ord01) {
        command1->setText(QStringLiteral("CONFERMA"));
        command2->setText(QStringLiteral("USCITA"));
        const ui::Controls &k = declare(tastiera());
        on(k.get<QPushButton>("Command3"), &QPushButton::clicked, [this] { elimina(); });
        for (int n = 1; n <= 12; ++n)
            on(k.get<QPushButton>(QStringLiteral("tasto%1").arg(n)), &QPushButton::clicked,
               [this, n] { tasto(n); });
    } else {
        // Pictures only, no captions.
        command1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
        command2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    }

    on(m_codarw, &QLineEdit::returnPressed, [this] { invioCodice(); });
    // After the quantity, the cursor goes back where the next scan goes.
    on(m_colliw, &QLineEdit::returnPressed, [this] {
        carica();
        m_codarw->setFocus();
    });
    m_colliw->installEventFilter(this);
    m_umw->installEventFilter(this);
    on(&session.orderHandOver(), &CurrentOrderHandOver::currentOrderChanged,
       [this](qint32 anno, qint32 numero) { seguiOrdine(anno, numero); });
    on(&session.links(), &WindowLinks::catalogoCambiato, [this] { rileggiArticolo(); });

    // Loading.
    Session &s = m_session;
    // Only Ord01 can get true here, and only when the session's line number names a line that
    // exists in this order; the window then starts on that line.
    if (inizializzaRiga(s, ordine(), variante)) {
        apriRiga(s.numero_riga);
    }
    m_zado->setChecked(true);
    m_dispw->setText(QStringLiteral("..."));
    QSqlQuery unita = s.dati.exec(QStringLiteral("SELECT codice, descrizione FROM unita"));
    while (unita.next())
        m_dbcombo2->addItem(unita.value(QStringLiteral("descrizione")).toString(),
                            unita.value(QStringLiteral("codice")));
    m_dbcombo2->setCurrentIndex(-1);
    m_colliw->clear();
}

void Ord01::ordineCambiato()
{
    // The line opened belonged to the order before: nothing of it may be rewritten now.
    fineRiga();
    svuota();
}

void Ord01::fineRiga()
{
    // With no open line rigaDaCambiare returns nothing, so the next confirmation adds a line, or
    // rewrites one held back for the same article.
    m_rigaAperta.reset();
    setWindowTitle(QStringLiteral("Gestione Ordini"));
}

void Ord01::apriRiga(qint32 bns, const std::optional<RigaMostrata> &mostrata)
{
    Session &s = m_session;
    // Set before the line is looked up, so the session points at this number even when the line is
    // not found or the variant is Ord01b; in both cases the boxes stay as they are.
    s.numero_riga = bns;
    const OrderKey k = ordine();
    const std::optional<orders::Line> line = orders::rigaIntera(s.dati, k.anno, k.numero, bns);
    if (!line || m_variante != Variante::Ord01)
        return;
    m_rigaAperta = RigaAperta{k.anno, k.numero, bns};
    // The title says which line a confirmation replaces, until it is written, deleted or dropped.
    setWindowTitle(QStringLiteral("Gestione Ordini - Modifica riga %1").arg(bns));
    // The line's barcode as its 13-character field holds it, so that CONFERMA seeks that very
    // barcode (a shorter code typed is read as an article code or filled with zeros).
    m_codarw->setText(barcode::stampato(line->eanrig));
    m_colliw->setText(QString::number(line->quantita, 'g', QLocale::FloatingPointShortest));
    m_descrw->setText(line->descrizione);
    m_umw->setText(line->unitam);
    if (mostrata) {
        m_codarw->setText(barcode::stampato(mostrata->codice));
        m_colliw->setText(mostrata->colli);
        m_descrw->setText(mostrata->descrizione);
        m_umw->setText(mostrata->um);
    }
    // A line whose code now names another product shows what CONFERMA makes of it.
    if (const std::optional<QString> ora = orders::articoloOra(s.dati, k, bns))
        m_descrw->setText(*ora);
    m_codarw->setFocus();
}

std::optional<qint32> Ord01::rigaDaCambiare() const
{
    // Only the line the editor opened, and only in its own order; a click on another cell of the
    // editor does not turn the change into a new line.
    if (m_rigaAperta && OrderKey{m_rigaAperta->anno, m_rigaAperta->numero} == ordine())
        return m_rigaAperta->bns;
    return std::nullopt;
}

void Ord01::sceltaModo(Modo modo)
{
    // classificaInvio reads the code by this mode: "12" is article 12 under Nr.Riga, but under
    // Codice/Ean it becomes the barcode 0000000000012.
    m_modo = modo;
    m_dispw->setText(modo == Modo::CodiceEan ? QStringLiteral("Codice/Ean") : QStringLiteral("Nr.Riga"));
    m_dispw->repaint();
}

void Ord01::mostraArticolo(const Articolo &a)
{
    m_descrw->setText(a.desart);
    m_umw->setText(a.umart);
    // One is the quantity written when Enter goes straight on to carica; a quantity typed before
    // the lookup is replaced.
    m_colliw->setText(QStringLiteral("1"));
}

void Ord01::rileggiArticolo()
{
    // The article shown is the one the next Enter writes: after an import, as the catalogue holds
    // it now (nothing shown when the code left it).
    if (m_modo != Modo::CodiceEan || m_descrw->text().isEmpty() || m_codarw->text().isEmpty())
        return;
    const auto a = trovaArticolo(m_session.dati, classificaInvio(m_codarw->text(), m_modo));
    m_descrw->setText(a ? a->desart : QString());
    m_umw->setText(a ? a->umart : QString());
}

void Ord01::invioCodice()
{
    Session &s = m_session;
    const QString testo = m_codarw->text();
    if (testo.isEmpty())
        return;
    // In code mode a number between 999999999 and 99999999999 is an in-store code, with the
    // article in nine characters from the third: "20012345678" gives 012345678, article 12345678.
    // Other numbers are barcodes, filled with zeros to 13 digits when 12 characters or shorter;
    // text that is no number becomes article 0.
    Codice codice = classificaInvio(testo, m_modo);
    if (codice.tipo == Codice::Tipo::Barcode) {
        // Stored before the lookup, so the session keeps the scanned barcode even when no article
        // has it.
        s.ean_corrente = codice.chiave;
        if (!catalogo::articoloDelBarcode(s.dati, codice.chiave)) {
            m_codarw->clear();
            if (m_variante == Variante::Ord01) {
                s.messages().inform(msgArticoloInesistente, msg::Icon::Critical);
                return;
            }
            // Ord01b goes on with code 0.
            m_codarw->setFocus();
            codice = {Codice::Tipo::Articolo, {}, 0};
        }
    }
    const auto a = trovaArticolo(s.dati, codice);
    if (!a) {
        s.messages().inform(msgArticoloInesistente, msg::Icon::Critical);
        return;
    }
    mostraArticolo(*a);
    // Ord01b writes at once in code mode and waits for a quantity in Nr.Riga mode; Ord01 writes at
    // once only when inserimento_automatico is 1.
    const bool scrivi =
        m_variante == Variante::Ord01b ? m_modo == Modo::CodiceEan : s.inserimento_automatico == 1;
    if (scrivi) {
        m_codarw->setFocus();
        carica();
    } else {
        m_colliw->setFocus();
    }
}

void Ord01::clickQuantita()
{
    Session &s = m_session;
    const QString testo = m_codarw->text();
    if (testo.isEmpty())
        return;
    bool barcodeMancante = false;
    // A click goes by length, not by mode: 8 characters are padded to a 13-digit barcode, longer
    // texts are cut to 13, shorter ones are an article code. "1234" is article 1234 here, while
    // Enter in code mode seeks the barcode 0000000001234.
    const auto a = trovaArticolo(s.dati, classificaClick(testo), &barcodeMancante);
    if (!a) {
        s.messages().inform(msgArticoloInesistente, msg::Icon::Critical);
        return;
    }
    mostraArticolo(*a);
}

void Ord01::carica()
{
    Session &s = m_session;
    const Voce voce{m_codarw->text(), m_colliw->text(), m_umw->text(), m_notew->text(), m_modo};
    // The order is fixed before anything is written: the one the editor handed.
    const OrderKey k = ordine();
    const Esito esito = orders::veloce::carica(s, k, voce, m_variante, rigaDaCambiare());
    // Only an unknown article empties the quantity. A barcode without an article has its own
    // outcome, BarcodeInesistente, and leaves it.
    if (esito.stato == Esito::Stato::ArticoloInesistente)
        m_colliw->clear();
    const bool scritto = esito.stato == Esito::Stato::Scritto;
    if (!esito.messaggio.isEmpty())
        s.messages().inform(esito.messaggio, scritto ? msg::Icon::Information : msg::Icon::Critical);
    // After a refusal the code and the open line stay, so the entry can be corrected and confirmed
    // again.
    if (!scritto)
        return;
    fineRiga();
    svuota();
    chiaro();
}

void Ord01::svuota()
{
    // Clearing an empty box still lays its text out again: only the boxes that hold text.
    for (QLineEdit *e : {m_codarw, m_colliw, m_descrw, m_umw, m_notew})
        if (!e->text().isEmpty())
            e->clear();
    m_dbcombo2->setCurrentIndex(-1);
    for (QRadioButton *o : m_unita) {
        if (!o->isChecked())
            continue;
        // An auto-exclusive radio button cannot be unchecked while it is the checked one of its
        // group, so the rule is lifted for this one call. Without that the old unit would still
        // look chosen beside an empty unit box.
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
}

void Ord01::sceltaUnita(int n)
{
    if (n < 1 || n > 5)
        return;
    m_umw->setText(QLatin1String(unitaOpzioni[n - 1]));
    carica();
    m_codarw->setFocus();
}

void Ord01::tasto(int n)
{
    // Button 7 asks for 7 "CT" of the article in the code box, whatever unit the lookup had shown.
    m_colliw->setText(QString::number(n));
    m_umw->setText(QStringLiteral("CT"));
    carica();
    m_codarw->setFocus();
}

void Ord01::elimina()
{
    Session &s = m_session;
    // No current line: the boxes keep what is being typed.
    if (s.numero_riga == 0)
        return;
    const OrderKey k = ordine();
    // Only the line opened for change can go. With none open the call deletes nothing and just
    // moves prima_riga to the page of numero_riga.
    orders::veloce::elimina(s, k, rigaDaCambiare());
    fineRiga();
    svuota();
}

void Ord01::doppioClickUm()
{
    // A unit other than "CT" turns into "CT" first: "BS" needs two double clicks to reach "PZ".
    m_umw->setText(m_umw->text() == QLatin1String("CT") ? QStringLiteral("PZ") : QStringLiteral("CT"));
}

void Ord01::closeEvent(QCloseEvent *event)
{
    Form::closeEvent(event);
    guarded([this] { lasciaOrdine(); });
}

bool Ord01::eventFilter(QObject *watched, QEvent *event)
{
    // A double click confirms once: its second press would confirm the boxes the first emptied.
    if (event->type() == QEvent::MouseButtonDblClick && m_conferme.contains(watched))
        return true;
    if (watched == m_colliw && event->type() == QEvent::MouseButtonPress) {
        // The base filter's answer is kept and returned after the lookup, so the press still
        // reaches the box unless the base filter takes it.
        const bool handled = Form::eventFilter(watched, event);
        guarded([this] { clickQuantita(); });
        return handled;
    }
    // Selecting is put off to the next turn of the event loop, because the mouse press that gave
    // the focus would otherwise clear the selection when the box handles it.
    if (watched == m_colliw && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_colliw, &QLineEdit::selectAll);
    if (watched == m_umw && event->type() == QEvent::MouseButtonDblClick) {
        doppioClickUm();
        return true;
    }
    if (watched == m_dbcombo2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { carica(); });
            m_codarw->setFocus();
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}
