/*
 * Edits one conversion row with its four alternative barcodes. The form holds no data of its own:
 * the texts live in m_scheda.b, and m_scheda does the loading, calculating, saving and deleting. A
 * handler stores what was typed in b, calls the matching m_scheda method and then mostra(), which
 * copies b back into the boxes. The outcome goes to other windows through session.links(): one
 * signal when the card closes, another after a row was saved or deleted.
 */
#include "catalogue/ali03.h"

#include "catalogue/catalog_cattools.h"
#include "core/session.h"
#include "core/windownames.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

using ui::Kind;

// Built once, on first use: the fixed controls are listed, then the four alternative blocks are
// appended in a loop. The constructor looks the boxes up by these names, so a renamed control must
// be changed there too.
const ui::Table &controlliAli03()
{
    static const ui::Table t = [] {
        ui::Table t = {
            {"Frame1", Kind::Group, 120, 120, 10200, 735, "Fornitore"},
            {"codforw", Kind::Edit, 120, 300, 600, 315, "", "Frame1", ui::ReadOnly},
            {"desfow", Kind::Edit, 840, 300, 4200, 315, "", "Frame1", ui::ReadOnly, 35},
            {"Frame2", Kind::Group, 120, 960, 10200, 1800, "Articolo"},
            {"Label1", Kind::Label, 120, 240, 1695, 255, "Codice Ean", "Frame2"},
            {"eanw", Kind::Edit, 120, 495, 1695, 315, "", "Frame2", ui::None, 13},
            {"Label2", Kind::Label, 1920, 240, 4200, 255, "Descrizione", "Frame2"},
            {"desarw", Kind::Edit, 1920, 495, 4200, 315, "", "Frame2", ui::ReadOnly, 35},
            {"Label3", Kind::Label, 6240, 240, 600, 255, "U.M.", "Frame2"},
            {"umw", Kind::Edit, 6240, 495, 600, 315, "", "Frame2", ui::ReadOnly},
            {"Label4", Kind::Label, 6960, 240, 800, 255, "Imballo", "Frame2"},
            {"imbw", Kind::Edit, 6960, 495, 800, 315, "", "Frame2", ui::ReadOnly},
            {"Label5", Kind::Label, 7880, 240, 600, 255, "Iva", "Frame2"},
            {"ivaw", Kind::Edit, 7880, 495, 600, 315, "", "Frame2", ui::ReadOnly},
            {"Label6", Kind::Label, 8600, 240, 1300, 255, "Prezzo Listino", "Frame2"},
            {"prezzow", Kind::Edit, 8600, 495, 1300, 315, "", "Frame2", ui::ReadOnly | ui::AlignRight},
            {"Label7", Kind::Label, 120, 960, 4200, 255, "Sostituire  il codice Ean con il seguente",
             "Frame2"},
            {"eansostiw", Kind::Edit, 120, 1215, 1695, 315, "", "Frame2", ui::None, 13},
            {"Label8", Kind::Label, 4440, 960, 1500, 255, "Codice Articolo", "Frame2"},
            {"codartw", Kind::Edit, 4440, 1215, 1500, 315, "", "Frame2", ui::ReadOnly},
            {"Frame3", Kind::Group, 120, 2880, 10200, 3240, "Codici EAN alternativi "},
            {"Label9", Kind::Label, 5880, 150, 1000, 420, "Prezzo Listino", "Frame3", ui::WordWrap},
            {"Label10", Kind::Label, 7000, 300, 600, 255, "+/-%", "Frame3"},
            {"Label11", Kind::Label, 7720, 300, 500, 255, "M/D", "Frame3"},
            {"Label12", Kind::Label, 8340, 300, 800, 255, "Fatt.M/D", "Frame3"},
            {"Label13", Kind::Label, 9180, 300, 960, 255, "Prezzo Calc.", "Frame3"},
        };
        static const char *const frames[] = {"FrameC1", "FrameC2", "FrameC3", "FrameC4"};
        static const char *const caps[] = {"Codice 1", "Codice 2", "Codice 3", "Codice 4"};
        // Each row lists its names in the order the loop reads them by index, 0 for the barcode up
        // to 6 for the calculated price.
        static const char *const nomi[][7] = {
            {"eanaltw1", "des1w", "przca1", "perc1", "MoDi1", "fatconvw1", "przc1"},
            {"eanaltw2", "des2w", "przca2", "perc2", "MoDi2", "fatconvw2", "przc2"},
            {"eanaltw3", "des3w", "przca3", "perc3", "MoDi3", "fatconvw3", "przc3"},
            {"eanaltw4", "des4w", "przca4", "perc4", "MoDi4", "fatconvw4", "przc4"},
        };
        for (int k = 0; k < 4; ++k) {
            // Blocks start at 600, 1260, 1920 and 2580; the last ends at 2580 + 600 = 3180, just
            // inside the 3240 of Frame3. A fifth block would need a taller frame.
            const int y = 600 + k * 660;
            t.push_back({frames[k], Kind::Group, 120, y, 1935, 600, caps[k], "Frame3"});
            // The barcode box sits in its own small frame at 240, the others directly in Frame3 at
            // y + 240, which puts all seven on one line.
            t.push_back({nomi[k][0], Kind::Edit, 90, 240, 1755, 300, "", frames[k], ui::AlignRight, 13});
            t.push_back({nomi[k][1], Kind::Edit, 2160, y + 240, 3600, 315, "", "Frame3", ui::ReadOnly, 35});
            t.push_back({nomi[k][2], Kind::Edit, 5880, y + 240, 1000, 315, "", "Frame3",
                         ui::ReadOnly | ui::AlignRight});
            t.push_back({nomi[k][3], Kind::Edit, 7000, y + 240, 600, 315, "", "Frame3",
                         ui::ReadOnly | ui::AlignRight});
            t.push_back({nomi[k][4], Kind::Edit, 7720, y + 240, 500, 315, "", "Frame3",
                         ui::ReadOnly | ui::AlignCenter});
            t.push_back({nomi[k][5], Kind::Edit, 8340, y + 240, 720, 315, "", "Frame3", ui::AlignRight});
            t.push_back({nomi[k][6], Kind::Edit, 9180, y + 240, 960, 315, "", "Frame3",
                         ui::ReadOnly | ui::AlignRight});
        }
        t.push_back({"Command1", Kind::Button, 120, 6300, 1455, 615, "Conferma"});
        t.push_back({"Command3", Kind::Button, 1800, 6300, 1455, 615, "Elimina"});
        t.push_back({"Cmdann", Kind::Button, 8865, 6300, 1455, 615, "", nullptr, ui::None, 0, "Uscita"});
        return t;
    }();
    return t;
}

} // namespace

// m_scheda receives the supplier and barcode from the session here, so whoever opens the card must
// set both beforehand, as ali02 does.
ali03::ali03(Session &session, QWidget *parent)
    : Form(win::ali03, session.messages(), parent), m_session(session),
      m_scheda(session.dati, session.messages(), session.codice_fornitore, session.ean_corrente)
{
    setWindowTitle(QStringLiteral("Visualizzazione Articoli"));
    setClientTwips(10440, 7035);
    on(&session.links(), &WindowLinks::articoloScelto,
       [this](qint32 codice, const QString &ean) { articoloScelto(codice, ean); });
    const ui::Controls &c = declare(controlliAli03());
    conversione::Boxes &b = m_scheda.b;
    // Pairs each box with the address of its text in m_scheda.b. mostra() reads through these
    // pointers, so b and its alternatives must stay in place for as long as the form lives.
    m_boxes = {{c.get<QLineEdit>("eanw"), &b.eanw},
               {c.get<QLineEdit>("desarw"), &b.desarw},
               {c.get<QLineEdit>("umw"), &b.umw},
               {c.get<QLineEdit>("imbw"), &b.imbw},
               {c.get<QLineEdit>("ivaw"), &b.ivaw},
               {c.get<QLineEdit>("prezzow"), &b.prezzow},
               {c.get<QLineEdit>("eansostiw"), &b.eansostiw},
               {c.get<QLineEdit>("codartw"), &b.codartw},
               {c.get<QLineEdit>("codforw"), &b.codforw},
               {c.get<QLineEdit>("desfow"), &b.desfow}};
    for (int k = 0; k < 4; ++k) {
        conversione::Alternativa &a = b.alt[k];
        // Control names count from 1 and the alternatives from 0: k = 2 belongs to eanaltw3, des3w
        // and fatconvw3.
        const QString n = QString::number(k + 1);
        m_boxes.push_back({box(QStringLiteral("eanaltw") + n), &a.eanalt});
        m_boxes.push_back({box(QStringLiteral("des%1w").arg(n)), &a.des});
        m_boxes.push_back({box(QStringLiteral("przca") + n), &a.przca});
        m_boxes.push_back({box(QStringLiteral("perc") + n), &a.perc});
        m_boxes.push_back({box(QStringLiteral("MoDi") + n), &a.modi});
        m_boxes.push_back({box(QStringLiteral("fatconvw") + n), &a.fatconv});
        m_boxes.push_back({box(QStringLiteral("przc") + n), &a.przc});
    }
    // Read-only boxes are grey, the action boxes stay white: a double-click changes them.
    for (const auto &[w, testo] : m_boxes) {
        if (!w->isReadOnly() || w->objectName().startsWith(QLatin1String("MoDi")))
            continue;
        QPalette p = w->palette();
        p.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
        w->setPalette(p);
    }

    m_eanw = box(QStringLiteral("eanw"));
    // textEdited is emitted for the user's typing only, so a text set by mostra() does not come
    // back here as input.
    on(m_eanw, &QLineEdit::textEdited, [this](const QString &t) { eanDigitato(t); });
    on(m_eanw, &QLineEdit::returnPressed, [this] { invioEan(); });
    m_eanw->installEventFilter(this);
    on(box(QStringLiteral("eansostiw")), &QLineEdit::textEdited,
       [this](const QString &t) { m_scheda.b.eansostiw = t; });
    for (int k = 0; k < 4; ++k) {
        const QString n = QString::number(k + 1);
        QLineEdit *alt = box(QStringLiteral("eanaltw") + n);
        on(alt, &QLineEdit::textEdited, [this, k](const QString &t) { m_scheda.b.alt[k].eanalt = t; });
        on(alt, &QLineEdit::returnPressed, [this] { invioAlternativo(); });
        QLineEdit *f = box(QStringLiteral("fatconvw") + n);
        on(f, &QLineEdit::textEdited, [this, k](const QString &t) { fattoreDigitato(k, t); });
        on(f, &QLineEdit::returnPressed, [this, k] {
            m_scheda.calcPrezzo(k);
            mostra();
        });
        m_modi[k] = box(QStringLiteral("MoDi") + n);
        // The box is read-only, so a double-click, caught in eventFilter(), is the way to change
        // the action.
        m_modi[k]->installEventFilter(this);
        on(m_modi[k], &QLineEdit::returnPressed, [this, k] {
            m_scheda.calcPrezzo(k);
            mostra();
        });
    }
    on(c.get<QPushButton>("Command1"), &QPushButton::clicked, [this] { conferma(); });
    on(c.get<QPushButton>("Command3"), &QPushButton::clicked, [this] { elimina(); });
    auto *cmdann = c.get<QPushButton>("Cmdann");
    cmdann->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    // Esc presses the button from any box of the window and closes the card without saving.
    cmdann->setShortcut(QKeySequence(Qt::Key_Escape));
    on(cmdann, &QPushButton::clicked, [this] { close(); });

    // A failed load is told and the card still opens; an exception leaving the constructor would
    // mean no window at all.
    try {
        m_scheda.carica();
    } catch (const std::exception &e) {
        session.messages().inform(QString::fromUtf8(e.what()), msg::Icon::Critical);
    }
    mostra();
    m_eanw->setFocus();
}

QLineEdit *ali03::box(const QString &name) const
{
    return controls().get<QLineEdit>(name);
}

// Brings the boxes in line with m_scheda.b. salvo is the box being typed in: setText() would move
// its cursor to the end, so it is left alone. Boxes that already show the right text are skipped
// for the same reason, and the blocker keeps the change from emitting signals.
void ali03::mostra(QLineEdit *salvo)
{
    for (const auto &[w, testo] : m_boxes) {
        if (w == salvo || w->text() == *testo)
            continue;
        const QSignalBlocker blocca(w);
        w->setText(*testo);
    }
}

// The text is stored first because cambioEan() gets no argument and works on b. The other boxes
// then show what it changed.
void ali03::eanDigitato(const QString &testo)
{
    m_scheda.b.eanw = testo;
    m_scheda.cambioEan();
    mostra(m_eanw);
}

// Needs no text: each keystroke has already put it in b.eanw. All boxes are refreshed, eanw
// included, as the typing is over.
void ali03::invioEan()
{
    m_scheda.invioEan();
    mostra();
}

// One handler for the four boxes; it passes no index, and the typed codes are already in b.alt.
void ali03::invioAlternativo()
{
    m_scheda.invioAlternativo();
    mostra();
}

// Recalculates alternative k at each keystroke, so the factor must be in b before calcPrezzo()
// runs. k counts from 0 and the box name from 1: k = 0 spares fatconvw1.
void ali03::fattoreDigitato(int k, const QString &testo)
{
    m_scheda.b.alt[k].fatconv = testo;
    m_scheda.calcPrezzo(k);
    mostra(box(QStringLiteral("fatconvw%1").arg(k + 1)));
}

void ali03::azioneDoppioClick(int k)
{
    m_scheda.cambiaAzione(k);
    mostra();
}

// The boxes are refreshed whether or not the save succeeded, and before chiudi(), which unloads
// the form. When it was not saved the card stays open for correction.
void ali03::conferma()
{
    const bool salvata = m_scheda.conferma();
    mostra();
    if (salvata)
        chiudi();
}

// If nothing was deleted the card stays open with its boxes as they were.
void ali03::elimina()
{
    if (m_scheda.elimina())
        chiudi();
}

// Reached only after a successful save or deletion, and the one place that emits
// schedaBarcodeScritta. Closing by Cmdann sends only schedaBarcodeChiusa, so ali02 enables its
// buttons without running its query again.
void ali03::chiudi()
{
    m_session.windows().unload(codeName());
    emit m_session.links().schedaBarcodeScritta();
}

// Takes an article chosen elsewhere and announced through the session's links. Here eanw is
// refreshed as well, unlike in eanDigitato(), since the code did not come from typing.
void ali03::articoloScelto(qint32 codice, const QString &ean)
{
    m_eanw->setFocus();
    m_scheda.articoloScelto(codice, ean);
    mostra();
}

bool ali03::eventFilter(QObject *watched, QEvent *event)
{
    // Double-clicks on eanw open art07b, those on an action box change that action. The event is
    // not stopped: it goes on to Form::eventFilter() below like the others.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_eanw)
            guarded([this] { m_session.windows().show(win::art07b); });
        for (int k = 0; k < 4; ++k)
            if (watched == m_modi[k])
                guarded([this, k] { azioneDoppioClick(k); });
    }
    return Form::eventFilter(watched, event);
}

void ali03::closeEvent(QCloseEvent *event)
{
    // The base class handles the closing first; the signal then lets ali02 enable the buttons it
    // disabled when it opened the card.
    Form::closeEvent(event);
    emit m_session.links().schedaBarcodeChiusa();
}
