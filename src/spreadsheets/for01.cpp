/*
 * Runs the supplier price list window: one tab maps each field of the list to a spreadsheet
 * column, the other imports a workbook that replaces the catalogue. Static tables describe the
 * controls; the constructor builds them and keeps pointers by field number, and that number ties a
 * field's tick, its column letter and its result box together. The import takes the mapping from
 * the screen, so ticks not yet saved count too. `importa` packs the boxes and two callbacks into a
 * request; the callback that asks the clerk also begins the catalogue import, which is closed
 * afterwards whatever the outcome.
 */
#include "spreadsheets/for01.h"

#include "catalogue/importcatalogo.h"
#include "core/session.h"
#include "core/windownames.h"
#include "platform/files/rootmap.h"
#include "platform/ui/busy.h"
#include "platform/ui/progress.h"
#include "platform/vb/vb.h"
#include "platform/workbook/office.h"

#include <deque>
#include <optional>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>

namespace {

using ui::Kind;

const QString cartella = QStringLiteral("C:\\tarvek\\");

// Names made at run time live as long as the program (the tables point at them).
const char *nome(const QString &text)
{
    // A deque leaves its elements in place when it grows at the end, and no entry is changed or
    // removed here, so each pointer handed out stays valid.
    static std::deque<QByteArray> nomi;
    nomi.push_back(text.toUtf8());
    return nomi.back().constData();
}

// The caption of field `k`, counted from 1; the empty first entry lets `k` index the array
// directly. The array ends at 12, so it has to grow together with `campiListino`.
const char *etichetta(int k)
{
    static const char *campi[] = {"",
                                  "Codice Ean",
                                  "Descrizione articolo",
                                  "Unità di Misura",
                                  "Aliquota Iva",
                                  "Imballo",
                                  "Prezzo",
                                  "Codice Articolo",
                                  "Gruppo Merceologico",
                                  "Sottogruppo Merc.",
                                  "Fornitore",
                                  "Prezzo consigliato",
                                  nullptr};
    // Field 12 has no caption: it gets 34 dashes, and its null entry is never read.
    if (k == 12)
        return nome(QString(34, u'-') + QStringLiteral(" :"));
    // Decoded before it is padded, so that the accented letter of "Unità" counts as one of the 24
    // characters and not as two bytes.
    return nome(QString::fromUtf8(campi[k]).leftJustified(24, u' ') + QStringLiteral(":"));
}

// The name of the result box of a field: "c3w" for field 3, "C9W" for field 9. The table and the
// constructor's look-up both ask here, so the change of case after 6 cannot differ between them.
QString risultato(int k)
{
    return k <= 6 ? QStringLiteral("c%1w").arg(k) : QStringLiteral("C%1W").arg(k);
}

const ui::Table &testata()
{
    static const ui::Table t = {
        {"Frame0", Kind::Group, 120, 60, 9360, 795, "Fornitore"},
        {"codfow", Kind::Edit, 240, 330, 615, 315, "", "Frame0", ui::ReadOnly | ui::AlignRight},
        {"desforw", Kind::Edit, 960, 330, 6255, 315, "", "Frame0", ui::None, 45},
    };
    return t;
}

const ui::Table &parametri()
{
    // The lambda fills the table at the first call only, so the names made with `nome` are stored
    // once, however many times the window is opened.
    static const ui::Table t = [] {
        ui::Table t = {{"Frame1", Kind::Group, 120, 120, 9000, 4560,
                        "Impostazione dati foglio Excel per l'importazione"}};
        for (int k = 1; k <= fogli::campiListino; ++k) {
            // Six fields to a column: field 8 goes into the second one, at x 4560, on its second
            // line, at y 360 + 1 * 420 = 780.
            const int x = k <= 6 ? 120 : 4560;
            const int y = 360 + ((k - 1) % 6) * 420;
            t.push_back(
                {nome(QStringLiteral("Check1(%1)").arg(k)), Kind::Check, x, y, 255, 255, "", "Frame1"});
            t.push_back({nome(QStringLiteral("Label1(%1)").arg(k)), Kind::Label, x + 300, y, 3060, 255,
                         etichetta(k), "Frame1"});
            t.push_back({nome(QStringLiteral("posiz(%1)").arg(k)), Kind::Combo, x + 3420, y - 30, 840, 315,
                         "", "Frame1"});
        }
        t.push_back({"Label2", Kind::Label, 120, 3000, 2460, 255, "Posizioni decimali prezzi", "Frame1"});
        t.push_back({"decw", Kind::Edit, 2640, 2970, 615, 315, "", "Frame1", ui::AlignRight, 2});
        t.push_back({"Command4", Kind::Button, 120, 3540, 855, 735, "", "Frame1", ui::None, 0,
                     "Conferma dati modificati"});
        t.push_back(
            {"Command3", Kind::Button, 1080, 3540, 855, 735, "", "Frame1", ui::None, 0, "Elimina Fornitore"});
        t.push_back(
            {"Command6", Kind::Button, 2040, 3540, 855, 735, "", "Frame1", ui::None, 0, "Uscita programma"});
        return t;
    }();
    return t;
}

const ui::Table &importaListino()
{
    static const ui::Table t = [] {
        ui::Table t = {
            {"Frame2", Kind::Group, 120, 120, 4200, 3060, "Selezione file Excel "},
            {"Label3", Kind::Label, 120, 300, 3960, 255, "File selezionato", "Frame2"},
            {"numfatw", Kind::Edit, 120, 570, 3960, 315, "", "Frame2"},
            {"File1", Kind::List, 120, 1000, 3960, 1900, "", "Frame2"},
            {"Frame3", Kind::Group, 120, 3300, 4200, 1380, "Elaborazioni"},
            {"Label4", Kind::Label, 120, 360, 1200, 255, "Dalla Riga", "Frame3"},
            {"inizw", Kind::Edit, 1380, 330, 855, 315, "", "Frame3", ui::AlignRight},
            {"Label5", Kind::Label, 120, 840, 1200, 255, "Alla Riga", "Frame3"},
            {"finew", Kind::Edit, 1380, 810, 855, 315, "", "Frame3", ui::AlignRight},
            {"Label6", Kind::Label, 2520, 360, 1200, 255, "Elaborati", "Frame3"},
            {"artw", Kind::Edit, 2520, 810, 1200, 315, "", "Frame3", ui::ReadOnly | ui::AlignRight},
            {"Frame4", Kind::Group, 4440, 120, 4680, 4560, "Dati Excel"},
        };
        for (int k = 1; k <= fogli::campiListino; ++k) {
            const int x = k <= 6 ? 120 : 2400;
            const int y = 360 + ((k - 1) % 6) * 450;
            t.push_back({nome(QStringLiteral("Label7(%1)").arg(k)), Kind::Label, x, y + 30, 330, 255,
                         nome(QString::number(k)), "Frame4", ui::AlignRight});
            t.push_back({nome(risultato(k)), Kind::Edit, x + 390, y, 1740, 315, "", "Frame4", ui::ReadOnly});
        }
        t.push_back(
            {"Command2", Kind::Button, 120, 3360, 1455, 495, "Importa", "Frame4", ui::None, 0, "Stampa"});
        t.push_back(
            {"Command5", Kind::Button, 1740, 3240, 855, 735, "", "Frame4", ui::None, 0, "Uscita programma"});
        return t;
    }();
    return t;
}

} // namespace

for01::for01(Session &session, QWidget *parent)
    : Form(QStringLiteral("for01"), session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Iportazione Listino Fornitore"));
    setClientTwips(9600, 6480);
    setFixedSize(size());
    const ui::Controls &c = declare(testata());
    m_codfow = c.get<QLineEdit>("codfow");
    m_desforw = c.get<QLineEdit>("desforw");

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    placeTwips(tabs, 120, 960, 9360, 5400);
    auto *pagina1 = new QWidget;
    auto *pagina2 = new QWidget;
    tabs->addTab(pagina1, QStringLiteral("Parametri"));
    tabs->addTab(pagina2, QStringLiteral("Importa Listino "));
    // The controls of the two tabs must be children of their pages, so each page is built from its
    // own table, apart from the header that `declare` made.
    const ui::Controls p1 = ui::build(pagina1, parametri());
    declareBuilt(parametri(), p1);
    const ui::Controls p2 = ui::build(pagina2, importaListino());
    declareBuilt(importaListino(), p2);

    // A letter's place in the list is the column index itself: "A" is 0, "B" is 1. `colonne` and
    // `anagr` pass that index on without converting it.
    QStringList lettere;
    for (int i = 0; i < fogli::colonneListino; ++i)
        lettere << QString(QChar(u'A' + i));
    // Fields count from 1 up to and including `campiListino`; the arrays have one slot more, and
    // slot 0 stays null.
    for (int k = 1; k <= fogli::campiListino; ++k) {
        m_check[k] = p1.get<QCheckBox>(QStringLiteral("Check1(%1)").arg(k));
        m_posiz[k] = p1.get<QComboBox>(QStringLiteral("posiz(%1)").arg(k));
        m_posiz[k]->addItems(lettere);
        m_posiz[k]->setCurrentIndex(0);
        m_risultato[k] = p2.get<QLineEdit>(risultato(k));
    }
    m_decw = p1.get<QLineEdit>("decw");
    m_numfatw = p2.get<QLineEdit>("numfatw");
    m_inizw = p2.get<QLineEdit>("inizw");
    m_finew = p2.get<QLineEdit>("finew");
    m_artw = p2.get<QLineEdit>("artw");
    m_artw->setStyleSheet(QStringLiteral("color: blue; background-color: #E0E0E0;"));
    m_file1 = p2.get<QListWidget>("File1");

    const QStyle *st = style();
    auto *conferma = p1.get<QPushButton>("Command4");
    conferma->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    auto *elimina = p1.get<QPushButton>("Command3");
    elimina->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    for (auto *uscita : {p1.get<QPushButton>("Command6"), p2.get<QPushButton>("Command5")}) {
        uscita->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
        connect(uscita, &QPushButton::clicked, this, &QWidget::close);
    }
    on(conferma, &QPushButton::clicked, [this] { this->conferma(); });
    on(elimina, &QPushButton::clicked, [this] { eliminaFornitore(); });
    on(p2.get<QPushButton>("Command2"), &QPushButton::clicked, [this] { importa(); });
    onFileChosen(m_file1, [this](const QString &nome) { scegliFile(nome); });
    // Enter in the name goes on to the mapping.
    connect(m_desforw, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });

    m_inizw->setText(QStringLiteral("1"));
    m_finew->setText(QStringLiteral("10000"));
    // Only the bare name is listed, because `importa` puts the folder in front again. The list is
    // read once, here: for a workbook copied in later the name has to be typed, or the window
    // opened again.
    for (const QString &path : m_session.rootMap().matches(cartella + QStringLiteral("*.xls*")))
        m_file1->addItem(QFileInfo(path).fileName());
    // Must come after the combos have their letters, since an index set on an empty combo would
    // not hold.
    guarded([this] { anagr(); });
    // The name is not saved here: the cursor starts on the mapping, which is.
    tabs->setCurrentIndex(0);
    m_check[1]->setFocus();
    centre();
}

for01::~for01() = default;

void for01::anagr()
{
    chiaro();
    showFocusColour(m_desforw);
    m_codfow->setText(QStringLiteral("1"));
    const fogli::Mappatura m = fogli::leggiMappatura(m_session.dati);
    // With no shop behind the mapping the window stops at code 1: no name, no decimals and no
    // ticks are filled in.
    if (!m.negozio)
        return;
    m_desforw->setText(m.nome);
    if (m.decimali)
        m_decw->setText(QString::number(*m.decimali));
    for (int k = 1; k <= fogli::campiListino; ++k) {
        // Tests whether a column is there, not its value: column "A" is index 0 and must still be
        // ticked.
        if (!m.colonne[k])
            continue;
        m_check[k]->setChecked(true);
        // A column past "Y" (only an outside edit makes one) shows as "A".
        const int i = *m.colonne[k];
        m_posiz[k]->setCurrentIndex(i >= 0 && i < fogli::colonneListino ? i : 0);
    }
}

// An unticked field is left without a value although its combo still shows a letter. That is how
// the mapping tells "not in the workbook" from column "A".
fogli::Colonne for01::colonne() const
{
    fogli::Colonne out;
    for (int k = 1; k <= fogli::campiListino; ++k)
        if (m_check[k]->isChecked())
            out[k] = m_posiz[k]->currentIndex();
    return out;
}

void for01::conferma()
{
    if (m_desforw->text().isEmpty()) {
        // The window stays open with what was typed.
        m_session.messages().inform(QStringLiteral("La descrizione del Fornitore non puo essere blanks...."),
                                    msg::Icon::Critical);
        return;
    }
    // The description is only required to be there; what is handed over is the ticked columns and
    // the number of decimals.
    fogli::salvaMappatura(m_session.dati, colonne(), vb::cLng(vb::val(m_decw->text())));
    close();
}

void for01::eliminaFornitore()
{
    if (m_session.messages().show({QStringLiteral("Sei sicuro di voler cancellare tutti i dati ..."),
                                   msg::Icon::None, msg::Buttons::YesNo, msg::Answer::Yes, QString()},
                                  this) != msg::Answer::Yes)
        return;
    // The window closes with the deletion: left open, it would go on showing the name and ticks
    // just removed, and "Conferma" would write them back.
    fogli::eliminaFornitore(m_session.dati);
    close();
}

void for01::scegliFile(const QString &nome)
{
    m_numfatw->setText(nome);
    m_numfatw->repaint();
}

// Reads the boxes into a request, lets `fogli::importaListino` do the work through the callbacks,
// then reports. The callbacks refer to locals of this method, so the request must not be kept
// beyond the call.
void for01::importa()
{
    // A click or key made while the workbook is read goes nowhere, until its last message.
    BusyScope busy;
    MessageService &messages = m_session.messages();
    fogli::RichiestaListino r;
    const QString nome = m_numfatw->text();
    // Messages name the file where it is on this machine; a name that answers two files reads neither.
    const RootMap::Found found = m_session.rootMap().find(cartella + nome);
    if (found.isAmbiguous()) {
        messages.inform(RootMap::ambiguousText(found.ambiguous), msg::Icon::Critical);
        return;
    }
    r.mostrato = found.path;
    // Only a plain name gives a path to read. For an empty name, or one that is not plain, the
    // path stays empty while `mostrato` still holds what the messages show.
    r.percorso = !nome.isEmpty() && RootMap::isPlainName(nome) ? r.mostrato : QString();
    r.prima = vb::cLng(vb::val(m_inizw->text()));
    r.ultima = vb::cLng(vb::val(m_finew->text()));
    r.colonne = colonne();
    r.decimali = vb::cLng(vb::val(m_decw->text()));
    // Made at the first import and kept for the next ones run from the same window.
    if (!m_office)
        m_office = std::make_shared<Office>();
    r.office = m_office;
    // The workbook replaces the catalogue: it ends as every catalogue import does, from the
    // clerk's Yes on.
    std::optional<ImportCatalogo> import;
    // The answer decides whether `import` exists: anything but Yes leaves it empty, and the code
    // after the run takes that as "no import began".
    r.conferma = [this, &messages, &import](const QString &domanda) {
        if (messages.show({domanda, msg::Icon::Exclamation, msg::Buttons::YesNo, msg::Answer::No, QString()},
                          this) != msg::Answer::Yes)
            return false;
        // The box is gone: the windows paint what it covered before the long write begins.
        repaint();
        // Paint events are handled here while clicks and keys are held back, so none of them can
        // start something between the Yes and the write.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        import.emplace(m_session);
        return true;
    };
    r.mostra = [this](int conteggio, const fogli::ValoriListino &v) {
        m_artw->setText(QString::number(conteggio));
        // A null value leaves its box alone, so the box may still show an earlier row's text; an
        // empty value that is not null clears it.
        for (int k = 1; k <= fogli::campiListino; ++k)
            if (!v[k].isNull())
                m_risultato[k]->setText(v[k]);
        // Forces the counter onto the screen at rows 1, 101, 201 and so on; painting it at each
        // row would slow the import.
        if (conteggio % 100 == 1)
            m_artw->repaint();
    };
    m_esito = fogli::importaListino(m_session.dati, r);
    // Whatever the outcome, once the import began: the quantities go back, the lists read again.
    // The window has no bar: it keeps painting while the lines still to send are looked over.
    const QString quantita = import ? import->fine([](int) { ui::keepPainting(); }) : QString();
    // Every row of the range was read, the blank and refused ones too.
    m_artw->setText(QString::number(m_esito.lette));
    m_artw->repaint();
    switch (m_esito.stato) {
    case fogli::EsitoListino::Stato::Errore:
        messages.inform(m_esito.messaggio, msg::Icon::Critical);
        break;
    case fogli::EsitoListino::Stato::Annullato:
        break;
    // The information icon needs both an empty `scartate` and `oltre` unset; either one turns it
    // into the exclamation, so that the clerk reads the report.
    case fogli::EsitoListino::Stato::Scritto:
        messages.inform(QStringLiteral("Listino importato.\n") + m_esito.resoconto(),
                        m_esito.scartate.empty() && !m_esito.oltre ? msg::Icon::Information
                                                                   : msg::Icon::Exclamation);
        break;
    }
    if (!quantita.isEmpty())
        messages.inform(quantita, msg::Icon::Exclamation);
}
