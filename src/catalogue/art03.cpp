/*
 * Builds and runs the article card in two variants that share one control table with a few
 * differences. The constructor lays out the boxes, wires the handlers and then loads the article
 * whose code another window left in the session's articolo_scelto, so that value must be set
 * before the card is created. The texts arrive in one Scheda and are copied into the boxes by
 * name. From then on the handlers read code and unit back from the boxes, and only the alternative
 * unit is written to the database, on OK.
 */
#include "catalogue/art03.h"

#include "catalogue/aggean.h"
#include "catalogue/catalog_cattools.h"
#include "core/session.h"
#include "core/windownames.h"
#include "database/unita.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace {

using ui::Kind;

// Both tables are built on the first call, whichever is asked for, and live as long as the
// program. Positions are in twips, and a control that names a frame is placed from that frame's
// corner: mag at 120, 300 stands inside Frame1, which itself starts at 5040, 2160.
const ui::Table &controlliArt03(bool card)
{
    static const auto tabella = [](bool c) {
        const int ro = c ? ui::ReadOnly : ui::None; // boxes art03a lets the user type into
        ui::Table t = {
            {"Label1", Kind::Label, 240, 240, 1430, 375, "Codice Articolo"},
            {"codarw", Kind::Edit, 1680, 240, 1455, 375, "", nullptr, ro},
            {"Label2", Kind::Label, 240, 720, 1430, 375, "Descrizione "},
            {"desarw", Kind::Edit, 1680, 720, 6075, 405, "", nullptr, ro},
            {"Label3", Kind::Label, 240, 1200, 1430, 375, "Fornitore"},
            {"desfow", Kind::Edit, 1680, 1200, 6075, 405, "", nullptr, ui::ReadOnly},
            {"Label4", Kind::Label, 240, 1680, 1430, 375, "Gruppo Merc."},
        };
        // Only the card shows the group code, and the group name gives way to it: codgruw ends at
        // 1680 + 720 = 2400, where desgrw then starts. The width of desgrw shrinks by the same
        // 720, from 3975 to 3255, so its right edge stays at 5655 in both variants.
        if (c)
            t.push_back({"codgruw", Kind::Edit, 1680, 1680, 720, 405, "", nullptr, ui::ReadOnly});
        t.push_back(
            {"desgrw", Kind::Edit, c ? 2400 : 1680, 1680, c ? 3255 : 3975, 405, "", nullptr, ui::ReadOnly});
        // In the card Frame2 is 2640 high and ends at 5940, exactly where Frame3 begins; art03a
        // has no Frame3, so there Frame2 grows to 3300.
        const ui::Table resto = {
            {"Label5", Kind::Label, 240, 2160, 1430, 375, "Unità di misura"},
            {"umarw", Kind::Edit, 1680, 2160, 720, 375, "", nullptr, ro},
            {"Label6", Kind::Label, 240, 2640, 1430, 600, "Prezzo consigliato al pubblico (incluso Iva)",
             nullptr, ui::WordWrap},
            {"przpubw", Kind::Edit, 1680, 2640, 1215, 420, "", nullptr, ui::AlignRight},
            {"Label7", Kind::Label, 3000, 2640, 780, 375, "Margine"},
            {"Margw", Kind::Edit, 3780, 2640, 1020, 420, "", nullptr, ui::AlignRight},
            {"Label8", Kind::Label, 240, 3360, 1430, 375, "Imballo"},
            {"imbarw", Kind::Edit, 1680, 3360, 720, 375, "", nullptr, ui::ReadOnly},
            {"Label9", Kind::Label, 240, 3840, 1430, 375, "Prezzo di Cessione"},
            {"przarw", Kind::Edit, 1680, 3840, 1455, 420, "", nullptr, ro | ui::AlignRight},
            {"Label10", Kind::Label, 240, 4320, 1430, 375, "Iva %"},
            {"ivaarw", Kind::Edit, 1680, 4320, 720, 375, "", nullptr, ro},
            {"Label11", Kind::Label, 240, 4800, 1430, 375, "Prezzo Ivato"},
            {"Przivw", Kind::Edit, 1680, 4800, 1455, 420, "", nullptr, ui::AlignRight},
            {"Label12", Kind::Label, 240, 5280, 1430, 375, "Codice EAN"},
            {"eanw1", Kind::Edit, 1680, 5280, 2160, 375, "", nullptr, c ? ui::ReadOnly : ui::None, 13},
            {"Label13", Kind::Label, 240, 5760, 1430, 375, "Stato"},
            {"Stato", Kind::Edit, 1680, 5760, 3120, 375},
            {"Frame1", Kind::Group, 5040, 2160, 2715, 1080, "Stato Prodotto"},
            {"mag", Kind::Radio, 120, 300, 2400, 300, "Magazzino", "Frame1"},
            {"del", Kind::Radio, 120, 660, 2400, 300, "Delivery", "Frame1"},
            {"Frame2", Kind::Group, 5040, 3300, 2715, c ? 2640 : 3300, "Prezzo Promozione"},
            {"Label14", Kind::Label, 120, 300, 1260, 375, "Prezzo offerta", "Frame2"},
            {"przoffw", Kind::Edit, 1380, 300, 1215, 420, "", "Frame2", ui::ReadOnly | ui::AlignRight},
            {"Label15", Kind::Label, 120, 780, 1260, 375, "% Variazione", "Frame2"},
            {"variaw", Kind::Edit, 1380, 780, 1215, 420, "", "Frame2", ui::ReadOnly | ui::AlignRight},
            {"Label16", Kind::Label, 120, 1260, 1260, 375, "Sellin Dal", "Frame2"},
            {"data1w", Kind::Edit, 1380, 1260, 1215, 375, "", "Frame2", ui::ReadOnly},
            {"Label17", Kind::Label, 120, 1680, 1260, 375, "Al", "Frame2"},
            {"data2w", Kind::Edit, 1380, 1680, 1215, 375, "", "Frame2", ui::ReadOnly},
            {"flag1w", Kind::Check, 120, 2100, 1260, 300, "In Offerta", "Frame2"},
            {"Label19", Kind::Label, 1380, 2100, 1275, 450, "", "Frame2", ui::WordWrap},
        };
        t.insert(t.end(), resto.begin(), resto.end());
        if (c) {
            t.push_back({"Frame3", Kind::Group, 5040, 5940, 2715, 720, "Unità di misura alternativa"});
            t.push_back(
                {"umaltw", Kind::Edit, 960, 270, 720, 375, "", "Frame3", ui::ReadOnly | ui::AlignCenter});
            t.push_back({"Command1", Kind::Button, 120, 6720, 1215, 855, "Altri Ean"});
            t.push_back({"Command2", Kind::Button, 3330, 6720, 1215, 855, "", nullptr, ui::None, 0, "OK"});
            t.push_back({"Cmdann", Kind::Button, 6540, 6720, 1215, 855, "", nullptr, ui::None, 0, "Uscita"});
        } else {
            t.push_back({"Command1", Kind::Button, 120, 6720, 1215, 855, "Altri Ean"});
            t.push_back({"Command3", Kind::Button, 2160, 6720, 1215, 855, "Nuovo"});
            t.push_back({"Cmdann", Kind::Button, 6600, 6720, 1215, 855, "", nullptr, ui::None, 0, "Uscita"});
        }
        return t;
    };
    static const ui::Table cardTable = tabella(true);
    static const ui::Table extraTable = tabella(false);
    return card ? cardTable : extraTable;
}

void stile(QWidget *w, const char *famiglia, qreal punti, bool grassetto, const QColor &colore)
{
    QFont f(QString::fromLatin1(famiglia));
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    w->setFont(f);
    QPalette p = w->palette();
    p.setColor(QPalette::Text, colore);
    w->setPalette(p);
}

} // namespace

art03::art03(Session &session, Variante variante, QWidget *parent)
    : Form(variante == Variante::Card ? win::art03 : catalogo::finestre::art03a, session.messages(), parent),
      m_session(session), m_variante(variante)
{
    const bool card = variante == Variante::Card;
    setWindowTitle(QStringLiteral("Visualizzazione Articoli"));
    setClientTwips(7875, 7665);
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, QColor(255, 224, 192));
    setPalette(fondo);
    setAutoFillBackground(true);
    const ui::Controls &c = declare(controlliArt03(card));

    const QColor rosso(Qt::red), blu(Qt::blue), bluScuro(0, 0, 192);
    for (const char *n : {"przarw", "przoffw", "variaw"})
        stile(c.get(QLatin1String(n)), "MS Sans Serif", 13.5, true, rosso);
    for (const char *n : {"przpubw", "Margw"})
        stile(c.get(QLatin1String(n)), "MS Sans Serif", 13.5, true, blu);
    stile(c.get(QStringLiteral("Przivw")), "MS Sans Serif", 13.5, false, rosso);
    stile(c.get(QStringLiteral("desarw")), "Times New Roman", 12, true, rosso);
    for (const char *n : {"desfow", "desgrw", "codgruw"})
        if (QWidget *w = c.find(QLatin1String(n)))
            stile(w, "Times New Roman", 12, false, bluScuro);

    m_eanw1 = c.get<QLineEdit>("eanw1");
    // QLineEdit has no double-click signal, so the event filter is what catches one here.
    m_eanw1->installEventFilter(this);
    m_label19 = c.get<QLabel>("Label19");
    m_flag1w = c.get<QCheckBox>("flag1w");
    // The tick reports the article's offer state, so mouse clicks pass through the box instead of
    // changing it.
    m_flag1w->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_flag1w->setFocusPolicy(Qt::TabFocus);
    m_mag = c.get<QRadioButton>("mag");
    m_del = c.get<QRadioButton>("del");

    on(c.get<QPushButton>("Command1"), &QPushButton::clicked, [this] { altriEan(); });
    auto *cmdann = c.get<QPushButton>("Cmdann");
    cmdann->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    cmdann->setIconSize(QSize(twips(480), twips(480)));
    on(cmdann, &QPushButton::clicked, [this] { close(); });
    if (card) {
        // m_umaltw stays null in art03a; cliccaUnita and salvaUnita test for that before using it.
        m_umaltw = qobject_cast<QLineEdit *>(c.find(QStringLiteral("umaltw"))); // not in every form
        QFont f = m_umaltw->font();
        f.setPointSize(12);
        f.setBold(true);
        m_umaltw->setFont(f);
        m_umaltw->installEventFilter(this);
        auto *ok = c.get<QPushButton>("Command2");
        ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
        ok->setIconSize(QSize(twips(480), twips(480)));
        on(ok, &QPushButton::clicked, [this] { salvaUnita(); });
    } else {
        // The Cancel button: Esc presses it.
        auto *nuovoButton = c.get<QPushButton>("Command3");
        nuovoButton->setShortcut(QKeySequence(Qt::Key_Escape));
        on(nuovoButton, &QPushButton::clicked, [this] { nuovo(); });
    }
    // These zeros remain on screen when carica finds no article, because mostra does not run then.
    for (const char *n : {"przpubw", "Margw", "variaw"})
        box(n)->setText(QStringLiteral("0"));
    m_eanw1->setText(QStringLiteral("0"));
    carica();
}

QLineEdit *art03::box(const char *name) const
{
    return controls().get<QLineEdit>(QLatin1String(name));
}

// Reads the whole card at once and shows it only when the article was found. Otherwise the clerk
// gets a message and the form stays open with its starting texts. It has to run after the
// constructor has set the member pointers, since mostra writes through them.
void art03::carica()
{
    Session &s = m_session;
    // A database that cannot be read is no missing article: the failure reaches the handler's guard.
    m_scheda = catalogo::leggiScheda(s.dati, s.articolo_scelto);
    if (m_scheda.trovato)
        mostra(m_scheda);
    else
        // The card cannot create an article: the question of old offered nothing to choose.
        s.messages().inform(QStringLiteral("Attenzione Articolo non esiste."), msg::Icon::Information);
    // The hand-over serves one opening: a card loaded later without a new choice finds 0, not this
    // article again.
    s.articolo_scelto = 0;
}

// The list pairs each box name with its field in the Scheda, so a new text box needs a row here as
// well as one in the control table. codgruw and umaltw exist in the card alone, which is why each
// box is tested before it is written. Ticking one radio button releases the other, as they share
// Frame1.
void art03::mostra(const catalogo::Scheda &s)
{
    const std::pair<const char *, const QString *> testi[] = {
        {"codarw", &s.codarw}, {"desarw", &s.desarw}, {"desfow", &s.desfow},   {"codgruw", &s.codgruw},
        {"desgrw", &s.desgrw}, {"umarw", &s.umarw},   {"przpubw", &s.przpubw}, {"Margw", &s.Margw},
        {"imbarw", &s.imbarw}, {"przarw", &s.przarw}, {"ivaarw", &s.ivaarw},   {"Przivw", &s.Przivw},
        {"eanw1", &s.eanw1},   {"Stato", &s.Stato},   {"przoffw", &s.przoffw}, {"variaw", &s.variaw},
        {"data1w", &s.data1w}, {"data2w", &s.data2w}, {"umaltw", &s.umaltw},
    };
    for (const auto &[nome, testo] : testi)
        if (QLineEdit *b = box(nome)) {
            b->setText(*testo);
            b->setCursorPosition(0); // a long description shows its start
        }
    m_label19->setText(s.Label19);
    m_flag1w->setChecked(s.flag1w);
    (s.magazzino ? m_mag : m_del)->setChecked(true);
}

// The code is taken from the box, not from m_scheda, so in art03a a typed code counts too. aggean
// is filled only when it was not open yet; otherwise it is just shown with the list it has.
void art03::altriEan()
{
    // Without an article code there is nothing to list.
    const auto codice = catalogo::codiceArticolo(box("codarw")->text());
    if (!codice)
        return;
    WindowRegistry &windows = m_session.windows();
    if (!windows.isOpen(win::aggean))
        if (auto *alias = qobject_cast<aggean *>(windows.load(win::aggean)))
            alias->carica(*codice);
    windows.show(win::aggean);
}

// Each click moves the box on to the unit that unita::seguente gives for the present text. Nothing
// is stored until OK is pressed, so leaving through Uscita drops the change.
void art03::cliccaUnita()
{
    if (m_umaltw)
        m_umaltw->setText(unita::seguente(m_umaltw->text()));
}

// Stores the unit under the code in codarw, which is read-only in the card and so still holds what
// mostra put there. The confirmation appears only when salvaUnitaAlternativa reports success.
void art03::salvaUnita()
{
    if (!m_umaltw)
        return;
    if (catalogo::salvaUnitaAlternativa(m_session.dati, box("codarw")->text(), m_umaltw->text()))
        m_session.messages().inform(QStringLiteral("Modifica effettuata"), msg::Icon::Information);
}

// In the card eanw1 starts read-only and this unlocks it; nothing in this class locks it again. In
// art03a the box is writable from the start, so the call changes nothing.
void art03::eanDoppioClick()
{
    m_eanw1->setReadOnly(false);
}

void art03::nuovo()
{
    WindowRegistry &windows = m_session.windows();
    windows.unload(codeName());
    windows.show(codeName());
}

// Both handlers run before the box itself sees the event, which then goes on to Form. They are
// wrapped in guarded here because Qt calls the filter directly, not through on as with the button
// handlers.
bool art03::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_umaltw && event->type() == QEvent::MouseButtonPress)
        guarded([this] { cliccaUnita(); });
    else if (watched == m_eanw1 && event->type() == QEvent::MouseButtonDblClick)
        guarded([this] { eanDoppioClick(); });
    return Form::eventFilter(watched, event);
}

// altriEan opens aggean for this card's article, so it goes away with the card.
void art03::closeEvent(QCloseEvent *event)
{
    m_session.windows().unload(win::aggean);
    Form::closeEvent(event);
}
