/*
 * Creates or extends an order from a spreadsheet, through one form class that serves several
 * windows. A table row per window gives its title, folder, layouts and column legend, and the
 * controls are computed from that row, so some pointers stay null in some windows. The list of
 * files is read at opening and again at each activation, while the file chosen lives in its text
 * box. `importa` holds off input and calls `importaFoglio`, which checks the boxes, runs the
 * import through callbacks, makes the written order the session's current one and prints the
 * barcodes not found. Only then may the window close.
 */
#include "spreadsheets/lis06.h"

#include "core/pdfoutput.h"
#include "core/session.h"
#include "core/windownames.h"
#include "orders/acquisizioni.h"
#include "orders/intestazione.h"
#include "orders/orderstore.h"
#include "platform/files/rootmap.h"
#include "platform/print/printer.h"
#include "platform/ui/busy.h"
#include "platform/vb/vb.h"
#include "platform/workbook/office.h"
#include "spreadsheets/scaricoordine.h"
#include "terminals/engine/notfoundreport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace fogli {

namespace {

using ui::Kind;

// The rows the windows are made from. An empty folder means the session's data folder. The first
// layout is the default; a second one brings up the radio choice, where "nor" takes the first and
// "vqn" the second, so their order matters. The final flag closes the window after a written
// order.
std::vector<Finestra> tabellaFinestre()
{
    using C = Finestra::Colonna;
    // A legend entry is a column letter, a caption and the name of a box. The name follows the
    // content and not the place: the quantity is "quaw" in column A of lis06b and in column E of
    // lis06d.
    return {
        {"lis06b",
         "Creazione Ordine da file Excel",
         {},
         {QStringLiteral("lis06b"), QStringLiteral("velnor")},
         {C{"Colonna  A", "Qua.tà", "quaw"}, C{"Colonna  B", "Codice Ean", "eanw"},
          C{"Colonna  C", "Descrizione Articolo", "c3w"}, C{"Colonna  D", "Cod.Art.Dr", "codartw"}},
         true},
        {"lis06c", "Importa file Excel", {}, {QStringLiteral("lis06c")}, {}, false},
        {"lis06d",
         "Creazione Ordine da file Excel Fostrica",
         {},
         {QStringLiteral("lis06d")},
         {C{"Colonna  A", "Cod.Art.Dr", "codartw"}, C{"Colonna  B", "Codice Ean", "eanw"},
          C{"Colonna  C", "Descrizione Articolo", "c3w"}, C{"Colonna  E", "Qua.tà", "quaw"}},
         true},
        {"lis06e",
         "Creazione Ordine da file Excel",
         QStringLiteral("C:\\emailcedi\\"),
         {QStringLiteral("lis06e")},
         {C{"Colonna  A", "Qua.tà", "quaw"}, C{"Colonna  B", "Descrizione Articolo", "c3w"},
          C{"Colonna  C", "Codice Ean", "eanw"}, C{"Colonna  D", "Cod.Art.Dr", "codartw"}},
         true},
        {"lis06f", "Importa file Excel", {}, {QStringLiteral("lis06f")}, {}, false},
    };
}

const std::vector<Finestra> &tutteLeFinestre()
{
    // Built once and left unchanged, because `finestra` hands out pointers into it.
    static const std::vector<Finestra> t = tabellaFinestre();
    return t;
}

// The file frame's height: the status label below the list holds a failure and a reason of a few
// lines (a server's refusal names the setting and the file to mend).
constexpr int altezzaFrame1 = 3255;
// The label starts at 2130 in its frame and so ends at 2130 + 1080 = 3210, just inside the frame's
// 3255. The two heights have to grow together.
constexpr int altezzaLabel3 = 1080;
// Where the frames below the file frame begin.
int yScelta()
{
    return 600 + altezzaFrame1 + 105;
}

int yDati(const Finestra &f)
{
    // The choice frame takes 735 and a gap of 105. The data frame begins at 3960 without it and at
    // 4800 with it.
    return yScelta() + (f.politiche.size() > 1 ? 840 : 0);
}

// The window's controls: the file frame, the layout choice when there is one, the data frame with
// the rows, the kind of import and the legend of the columns (or the description box alone).
ui::Table controlliLis06(const Finestra &f)
{
    const bool scelta = f.politiche.size() > 1;
    const bool legenda = !f.legenda.empty();
    const int yFrame3 = yDati(f);
    const int hDati = legenda ? 3000 : 1680;
    const int yBottoni = yFrame3 + hDati + 180;
    ui::Table t = {
        {"Label2", Kind::Label, 0, 0, 9000, 495, f.titolo, nullptr, ui::AlignCenter},
        {"Frame1", Kind::Group, 120, 600, 8760, altezzaFrame1, "Selezione file Excel "},
        {"Label1", Kind::Label, 240, 360, 3600, 255, "File selezionato", "Frame1"},
        {"numfatw", Kind::Edit, 240, 640, 3600, 315, "", "Frame1"},
        {"Command3", Kind::Button, 240, 1140, 1455, 495, "Elimina file", "Frame1"},
        {"File1", Kind::List, 4080, 300, 4500, 1800, "", "Frame1"},
        {"Label3", Kind::Label, 240, 2130, 8340, altezzaLabel3, "", "Frame1"}, // a failure and its reason
    };
    // Both radios are made or neither is; `importaFoglio` relies on that when it tests the two
    // pointers together.
    if (scelta) {
        t.push_back({"Frame2", Kind::Group, 120, yScelta(), 8760, 735, "Tipo elaborazione"});
        t.push_back({"nor", Kind::Radio, 240, 330, 4200, 300, "Generico come struttura in rosso", "Frame2"});
        t.push_back({"vqn", Kind::Radio, 4680, 330, 2000, 300, "Velnor", "Frame2"});
    }
    t.push_back({"Frame3", Kind::Group, 120, yFrame3, 8760, hDati, "Dati Excel"});
    t.push_back({"Label9", Kind::Label, 240, 420, 2100, 255, "Elaborazione dalla  riga", "Frame3"});
    t.push_back({"inizw", Kind::Edit, 2340, 380, 855, 315, "", "Frame3", ui::AlignRight});
    t.push_back({"artw", Kind::Edit, 3300, 380, 975, 315, "", "Frame3", ui::ReadOnly | ui::AlignRight});
    t.push_back({"Label10", Kind::Label, 4380, 420, 900, 255, "Alla riga", "Frame3"});
    t.push_back({"finew", Kind::Edit, 5280, 380, 855, 315, "", "Frame3", ui::AlignRight});
    // The two radios inside have this frame as their parent, which keeps Qt's exclusive choice
    // among them apart from the one between "nor" and "vqn".
    t.push_back({"Frame4", Kind::Group, 6300, 180, 2340, 975, "Tipo elaborazione", "Frame3"});
    t.push_back({"nuovo", Kind::Radio, 120, 300, 2100, 285, "Crea nuovo", "Frame4"});
    t.push_back({"aggiunge", Kind::Radio, 120, 600, 2100, 285, "Aggiunge a ultimo", "Frame4"});
    if (legenda) {
        t.push_back({"Label4", Kind::Label, 240, 1320, 8280, 255,
                     "La struttura del file Excel deve essere come di seguito descritto:", "Frame3"});
        static const char *lettere[] = {"Label5", "Label6", "Label7", "Label8"};
        static const char *didascalie[] = {"Label11", "Label12", "Label13", "Label14"};
        // Takes entries 0 to 3, so a window with a legend must list four columns. Each gets 2100
        // of width: the third stands at x 240 + 2 * 2100 = 4440.
        for (size_t i = 0; i < 4; ++i) {
            const int x = 240 + int(i) * 2100;
            const Finestra::Colonna &c = f.legenda[i];
            t.push_back({lettere[i], Kind::Label, x, 1680, 1980, 255, c.lettera, "Frame3", ui::AlignCenter});
            t.push_back(
                {didascalie[i], Kind::Label, x, 1950, 1980, 255, c.didascalia, "Frame3", ui::AlignCenter});
            // One of the four has to be named "c3w", because the constructor and `mostra` use that
            // box in every window.
            t.push_back({c.casella, Kind::Edit, x, 2220, 1980, 315, "", "Frame3", ui::ReadOnly});
        }
        t.push_back({"Label15", Kind::Label, 240, 2640, 8280, 255,
                     "N.B. I campi in rosso sono obbligatori(le colonne C e D possono essre anche vuote)",
                     "Frame3"});
    } else {
        // Without a legend the description box is the only one for a row's data: "quaw", "eanw"
        // and "codartw" are not made.
        t.push_back({"c3w", Kind::Edit, 240, 1200, 8280, 315, "", "Frame3", ui::ReadOnly});
    }
    t.push_back({"Command4", Kind::Button, 120, yBottoni, 1455, 495, "Importa"});
    t.push_back({"Command2", Kind::Button, 7425, yBottoni, 1455, 495, "Uscita"});
    return t;
}

// Adds up the same heights as `controlliLis06`, which must change with it. For lis06b it gives
// 4800 + 3000 + 180 + 495 + 180 = 8655, for lis06c 3960 + 1680 + 180 + 495 + 180 = 6495.
int altezza(const Finestra &f)
{
    return yDati(f) + (f.legenda.empty() ? 1680 : 3000) + 180 + 495 + 180;
}

} // namespace

// The table's row for a window code, compared with case; null for a code that is not in the table,
// which the caller has to test before building a `Lis06`.
const Finestra *finestra(const QString &codice)
{
    for (const Finestra &f : tutteLeFinestre())
        if (codice == QLatin1String(f.codice))
            return &f;
    return nullptr;
}

QStringList finestre()
{
    QStringList out;
    for (const Finestra &f : tutteLeFinestre())
        out << QString::fromLatin1(f.codice);
    return out;
}

Lis06::Lis06(Session &session, const Finestra &f, QWidget *parent)
    : Form(QString::fromLatin1(f.codice), session.messages(), parent), m_session(session), m_finestra(f)
{
    setWindowTitle(QStringLiteral("Elaborazione files Excel"));
    setClientTwips(9000, altezza(f));
    setFixedSize(size());
    // The controls fetched with `get` below are those `controlliLis06` makes for every window;
    // those looked up with `find` and a cast give null where the window lacks them.
    const ui::Controls &c = declare(controlliLis06(f));
    auto *titolo = c.get<QLabel>("Label2");
    QFont font = titolo->font();
    font.setBold(true);
    font.setPointSizeF(12);
    titolo->setFont(font);
    titolo->setStyleSheet(QStringLiteral("color: #C00000; background-color: #FFC0C0;"));
    m_file1 = c.get<QListWidget>("File1");
    m_numfatw = c.get<QLineEdit>("numfatw");
    m_inizw = c.get<QLineEdit>("inizw");
    m_finew = c.get<QLineEdit>("finew");
    m_artw = c.get<QLineEdit>("artw");
    m_artw->setStyleSheet(QStringLiteral("color: blue; background-color: #E0E0E0;"));
    m_c3w = c.get<QLineEdit>("c3w");
    m_quaw = qobject_cast<QLineEdit *>(c.find(QStringLiteral("quaw")));       // not in every form
    m_eanw = qobject_cast<QLineEdit *>(c.find(QStringLiteral("eanw")));       // with quaw
    m_codartw = qobject_cast<QLineEdit *>(c.find(QStringLiteral("codartw"))); // with quaw
    // Red marks the columns the legend's note calls mandatory: quantity and barcode, and in lis06d
    // the article code as well. Null entries are windows or boxes without the mark.
    for (QLineEdit *rossa : {m_quaw, m_eanw, qstrcmp(m_finestra.codice, "lis06d") == 0 ? m_codartw : nullptr})
        if (rossa)
            rossa->setStyleSheet(QStringLiteral("background-color: #FF8080;"));
    if (auto *nota = qobject_cast<QLabel *>(c.find(QStringLiteral("Label15"))))
        nota->setStyleSheet(QStringLiteral("color: #C00000;"));
    m_label3 = c.get<QLabel>("Label3");
    m_label3->setWordWrap(true);
    m_label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_nuovo = c.get<QRadioButton>("nuovo");
    m_nor = qobject_cast<QRadioButton *>(c.find(QStringLiteral("nor"))); // not in every form
    m_vqn = qobject_cast<QRadioButton *>(c.find(QStringLiteral("vqn"))); // not in every form

    onFileChosen(m_file1, [this](const QString &nome) { scegliFile(nome); });
    on(c.get<QPushButton>("Command3"), &QPushButton::clicked, [this] { eliminaFile(); });
    on(c.get<QPushButton>("Command4"), &QPushButton::clicked, [this] { importa(); });
    auto *uscita = c.get<QPushButton>("Command2");
    uscita->setShortcut(Qt::Key_Escape);
    connect(uscita, &QPushButton::clicked, this, &QWidget::close);
    setCentreOnActivate(true);

    // The load: the pending order first, so that it is listed.
    guarded([this] {
        scarico_ordine(m_session, [this](const QString &testo) {
            m_label3->setText(testo);
            m_label3->repaint();
        });
    });
    m_nuovo->setChecked(true);
    aggiornaElenco();
    m_inizw->setText(QStringLiteral("1"));
    // The first layout's own limit is offered as last row, and choosing the other radio later does
    // not change it. The result of `politica` is used without a test, so each layout named in the
    // table must be one it knows.
    m_finew->setText(QString::number(politica(m_finestra.politiche.front())->ultimaRiga));
    centre();
}

Lis06::~Lis06() = default;

// The folder the window works in. It has to end with a backslash, since the callers append a
// pattern or a file name to it directly.
QString Lis06::cartella() const
{
    return m_finestra.cartella.isEmpty() ? QStringLiteral("C:") + m_session.cartella_dati
                                         : m_finestra.cartella;
}

bool Lis06::event(QEvent *event)
{
    // Back from the file manager: the list shows the folder as it is now.
    if (event->type() == QEvent::WindowActivate)
        guarded([this] { aggiornaElenco(); });
    // The event always goes on to the form: the refresh is an addition and must not replace what
    // the form does on activation.
    return Form::event(event);
}

void Lis06::aggiornaElenco()
{
    // The pattern "*.xls" lists the .xlsx workbooks too, as on the original platform; a workbook
    // is also known by its content, whatever its name ends with ("VOLANTINO CASSA MARZO"), and a
    // downloaded archive is none. The program's own templates are never an order.
    QStringList nomi;
    for (const QString &path : m_session.rootMap().matches(cartella() + QStringLiteral("*"))) {
        const QString nome = QFileInfo(path).fileName();
        const bool modello = RootMap::wildcardMatch(QStringLiteral("origine.xls"), nome) ||
                             RootMap::wildcardMatch(QStringLiteral("origine.xlsx"), nome);
        // The test on the content stands last, so a file already accepted by its name is not
        // examined for it.
        if (!modello && (RootMap::wildcardMatch(QStringLiteral("*.xls"), nome) ||
                         RootMap::wildcardMatch(QStringLiteral("*.xlsx"), nome) ||
                         workbookKind(path) != WorkbookKind::Other))
            nomi << nome;
    }
    std::sort(nomi.begin(), nomi.end(), RootMap::nameLess);
    // Refilling drops the highlighted row of the list. The choice is not lost with it, because it
    // is read from the text box.
    m_file1->clear();
    m_file1->addItems(nomi);
    // A file chosen and gone from the folder since is no longer the window's choice.
    const QString scelto = m_numfatw->text();
    // Only a plain name is looked up in the folder; any other typed text is left in the box as it
    // is.
    if (!scelto.isEmpty() && RootMap::isPlainName(scelto) && !m_session.rootMap().exists(cartella() + scelto))
        m_numfatw->clear();
}

QStringList Lis06::elencoFile() const
{
    QStringList out;
    for (int i = 0; i < m_file1->count(); ++i)
        out << m_file1->item(i)->text();
    return out;
}

void Lis06::scegliFile(const QString &nome)
{
    m_numfatw->setText(nome);
    m_numfatw->repaint();
}

void Lis06::eliminaFile()
{
    MessageService &messages = m_session.messages();
    // Only a workbook of the list, inside the window's folder, is deleted; never a typed path.
    const QString nome = m_numfatw->text();
    // All three must hold: a name is there, it is plain, and it is in the list as last read.
    // Otherwise `path` stays empty and nothing can be removed.
    const bool elencato = !nome.isEmpty() && RootMap::isPlainName(nome) && elencoFile().contains(nome);
    // The listed name as it is: of two names differing only in case, the one chosen goes.
    const QString path = elencato ? QDir(m_session.local(cartella())).filePath(nome) : QString();
    // The question names the file that goes.
    if (messages.show({QStringLiteral("Attenzione  !!  Sei sicuro di voler Eliminare il file selezionato ?") +
                           (elencato ? QStringLiteral("\n") + path : QString()),
                       msg::Icon::Information, msg::Buttons::YesNo, msg::Answer::No,
                       QStringLiteral("Elimina file")},
                      this) != msg::Answer::Yes)
        return;
    // Checked only after the question: with no listed file chosen the question shows no path, and
    // a Yes leads to this second box, whose answer is not used.
    if (!elencato) {
        messages.show({QStringLiteral("Attenzione !!! Devi prima selezionare il file ..."), msg::Icon::None,
                       msg::Buttons::YesNo, msg::Answer::Yes, QString()},
                      this);
        return;
    }
    if (!QFile::remove(path)) {
        messages.inform(QStringLiteral("Il file %1 non si può eliminare.").arg(path), msg::Icon::Critical);
        return;
    }
    // Reached only when the file is gone. After a failed removal the choice and the list stay, so
    // the clerk can try again.
    m_numfatw->clear();
    m_numfatw->repaint();
    aggiornaElenco();
}

// Called by the import for a row it shows. It only fills the boxes and never touches the order.
void Lis06::mostra(const RigaMostrata &riga)
{
    m_artw->setText(QString::number(riga.conteggio));
    // The three boxes come with the legend, all or none, so testing one pointer covers the others.
    if (m_quaw) {
        // VB's Str puts a space before a number that is not negative, as in " 12"; trimming
        // removes it.
        m_quaw->setText(vb::str(riga.quantita).trimmed());
        m_eanw->setText(riga.barcode);
        m_codartw->setText(QString::number(riga.codice));
    }
    // A row without a description leaves the previous one on screen.
    if (!riga.descrizione.isEmpty())
        m_c3w->setText(riga.descrizione);
    // A repaint per row would cost more than the import itself: every hundredth row shows.
    if (riga.conteggio % 100 == 1) {
        m_artw->repaint();
        m_c3w->repaint();
    }
}

void Lis06::importa()
{
    bool scritto = false;
    {
        // A click or key made while the workbook is read goes nowhere, until its last message or
        // print; the window closes once they are dropped.
        BusyScope busy;
        scritto = importaFoglio();
    }
    // A run that wrote nothing leaves the window open for another try, and so does any run in
    // lis06c and lis06f, whose flag is false. By now the session already points at the written
    // order, before the next window opens.
    if (scritto && m_finestra.chiude) {
        close();
        m_session.windows().show(win::Ord03);
    }
}

// True only when an order was written. Each failed check, refusal, cancelled run or run without
// usable rows tells the clerk what it has to and returns false, which keeps the window open.
bool Lis06::importaFoglio()
{
    MessageService &messages = m_session.messages();
    if (vb::val(m_finew->text()) == 0) {
        messages.inform(
            QStringLiteral("ATTENZIONE !!!! Inserire il numero della riga finale da elaborare ..."),
            msg::Icon::Critical);
        return false;
    }
    if (m_numfatw->text().isEmpty()) {
        messages.inform(QStringLiteral("ATTENZIONE !!!! Non è stato selezionato un file da elaborare ..."),
                        msg::Icon::Critical);
        return false;
    }
    QString nomePolitica = m_finestra.politiche.front();
    // Where the window offers two layouts, one must be ticked: with neither, the run ends here
    // without a message. The index follows the order of the table, "nor" 0 and "vqn" 1.
    if (m_nor && m_vqn) {
        if (!m_nor->isChecked() && !m_vqn->isChecked())
            return false;
        nomePolitica = m_finestra.politiche.at(m_vqn->isChecked() ? 1 : 0);
    }
    const Politica &p = *politica(nomePolitica);

    const QString nome = m_numfatw->text();
    // A typed name stays a name of the window's folder; messages name it where the clerk finds it.
    const RootMap::Found found =
        RootMap::isPlainName(nome) ? m_session.rootMap().find(cartella() + nome) : RootMap::Found{};
    if (found.isAmbiguous()) {
        messages.inform(RootMap::ambiguousText(found.ambiguous), msg::Icon::Critical);
        return false;
    }
    Richiesta r;
    r.percorso = found.path;
    // When nothing was found, the messages still need a name, so they get the folder with the text
    // as typed.
    r.mostrato = r.percorso.isEmpty() ? cartella() + nome : QDir::toNativeSeparators(r.percorso);
    r.prima = vb::cLng(vb::val(m_inizw->text()));
    r.ultima = vb::cLng(vb::val(m_finew->text()));
    r.aggiunge = !m_nuovo->isChecked();
    r.testata.anno = m_session.today().year();
    r.quando = m_session.now();
    orders::intesta(r.testata, orders::intestazione(m_session));
    // Has to follow `intesta`, so that this value wins over whatever the heading brought.
    r.testata.fl1ts = QString();
    if (!m_office)
        m_office = std::make_shared<Office>();
    r.office = m_office;
    r.mostra = [this](const RigaMostrata &riga) { mostra(riga); };
    // The import decides when to ask and which answers to offer; this only shows the box over the
    // window and passes the answer back.
    r.ancora = [this, &messages](const QString &domanda, msg::Buttons risposte) {
        Message m{domanda, msg::Icon::Exclamation, risposte, msg::Answer::No, QStringLiteral("Importa")};
        m.part = orders::pulsanteSoloCioCheManca;
        return messages.show(m, this);
    };
    // Kept in the member and not in a local, because `esito` callers aside, `stampaNonTrovati`
    // reads the order's year and number from it.
    m_esito = fogli::importa(m_session.dati, p, r);
    // Every row of the range was read, the skipped ones too.
    m_artw->setText(QString::number(m_esito.lette));
    m_artw->repaint();
    m_c3w->repaint();

    switch (m_esito.stato) {
    case Esito::Stato::Errore:
    case Esito::Stato::Rifiutato:
        messages.inform(m_esito.messaggio, msg::Icon::Critical);
        return false;
    case Esito::Stato::Annullato:
        messages.inform(m_esito.messaggio, msg::Icon::Information);
        return false;
    case Esito::Stato::Niente:
        messages.inform(QStringLiteral("Nessuna riga importata: nessun ordine scritto.\n") +
                            m_esito.resoconto(),
                        msg::Icon::Exclamation);
        return false;
    // The only case that goes on past the switch, so everything below can count on an order that
    // exists.
    case Esito::Stato::Scritto:
        break;
    }
    m_session.orderHandOver().makeCurrent(m_esito.anno, m_esito.numero,
                                          orders::dataTestata(m_session.dati, m_esito.anno, m_esito.numero),
                                          this);
    m_session.numero_riga = m_esito.ultimaRiga;
    // Gives "Ordine n. 14 creato." for a new order, or "Ordine n. 14 aggiornato, " and `diChi`
    // when that is set. The last two texts go in with one `arg` call, so a "%1" inside a client's
    // name is not taken for a place to fill. Refused rows, rows in another unit or `oltre` turn
    // the icon into an exclamation.
    messages.inform(QStringLiteral("Ordine n. %1 %2%3.\n")
                            .arg(m_esito.numero)
                            .arg(m_esito.nuovo ? QStringLiteral("creato") : QStringLiteral("aggiornato"),
                                 m_esito.diChi.isEmpty() ? QString() : QStringLiteral(", ") + m_esito.diChi) +
                        m_esito.resoconto(),
                    m_esito.scartate.empty() && m_esito.inAltraUnita.empty() && !m_esito.oltre
                        ? msg::Icon::Information
                        : msg::Icon::Exclamation);
    // The order is already written, so the result stays true and does not depend on how the print
    // went.
    if (!m_esito.nonPresenti.isEmpty())
        stampaNonTrovati(m_esito.nonPresenti);
    return true;
}

void Lis06::stampaNonTrovati(const QStringList &barcode)
{
    // With no system printer the list is a PDF of its own in the data folder, named in a message.
    std::vector<terminals::ReportLine> righe;
    for (const QString &ean : barcode)
        righe.push_back({{codiceNonPresente + ean, QString(), 0}});
    // The list's name carries the order's year and number, as in "NonPresenti_2026_14", so the
    // lists of two different orders do not share a name.
    terminals::printList(m_session, m_session.printers().defaultName(),
                         QStringLiteral("NonPresenti_%1_%2").arg(m_esito.anno).arg(m_esito.numero), righe,
                         QStringLiteral("Stampa dei codici non presenti non riuscita"));
}

} // namespace fogli
