/*
 * Builds the program's main window from tables of menus, frames, buttons and other controls, and
 * carries out what a press asks for. The constructor creates the widgets first; load() then runs
 * the startup sequence and copies the resulting state into them, so that order must stay. Menu
 * entries and buttons both lead to run(), which gets the action and window name of their table
 * row. When startup does not succeed, only the actions that need no database stay enabled.
 */
#include "core/main_window.h"

#include "core/helpers.h"
#include "core/orderentry.h"
#include "core/session.h"
#include "core/startup.h"
#include "core/windownames.h"
#include "platform/files/fileops.h"
#include "platform/ui/backgroundjob.h"

#include <exception>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace mainwindow {

using A = Action;

// Each row gives parent menu, control name, caption, action and window. A menu must stand above
// the rows that name it as parent, because buildMenus() looks the parent up among the menus made
// so far. A row without a parent goes on the menu bar and has to be a Menu itself.
const std::vector<MenuEntry> &menuEntries()
{
    static const std::vector<MenuEntry> entries = {
        {nullptr, "mnuarticoli", "&Articoli", A::Menu, nullptr},
        {"mnuarticoli", "mnuins", "&Gestione Listino", A::Show, "art06b"},
        {"mnuarticoli", "conv_ean", "Tabella Conversione codici Ean", A::Show, "ali02"},
        {"mnuarticoli", "mnust", "&Stampe/Esporta", A::Menu, nullptr},
        {"mnust", "mnustlis", "&Listino", A::Show, "prt02"},
        {"mnuarticoli", "mnurr", "Pulisce memoria", A::PulisceMemoria, nullptr},
        {"mnuarticoli", "mnuext", "&Uscita", A::Uscita, nullptr},

        {nullptr, "mnuordini", "&Ordini", A::Menu, nullptr},
        {"mnuordini", "mnugestord", "&Gestione", A::Show, "Ord03"},
        {"mnuordini", "mnurot", "&Ricezione Terminalino", A::Show, "Ord06"},
        {"mnuordini", "trxtlx", "&Acquisizione ", A::Show, "Trxtelex"},
        {"mnuordini", "ctrord", "&Controllo ordini per la trasmissione", A::Show, "arc03"},
        {"mnuordini", "imp_ord_ex", "Importa Ordine da file Excel", A::Show, "lis06b"},
        {"mnuordini", "fostr", "Importo ordine da file Excel Fostrica", A::Show, "lis06d"},
        {"mnuordini", "imp_pan", "Importo ordini da Listino L3", A::Show, "lis06c"},
        {"mnuordini", "imp_cash", "Importo Ordine da Volantino Cash", A::Show, "lis06f"},
        {"mnuordini", "zepa_email", "Importa Ordini ZEPA/EMAIL", A::Show, "lis06e"},
        {"mnuordini", "cancord", "&Cancellazione Ordini", A::Show, "ord04"},
        {"mnuordini", "ges_tab_fil", "Gestione Tabella filtro", A::Show, "ali01"},

        {nullptr, "mnuagc", "Ag&giornamenti", A::Menu, nullptr},
        {"mnuagc", "mnupcsart", "Aggiornamento Listini Magazzino/Delivery/Offerte", A::Show, "TrxLis"},
        {"mnuagc", "agsw", "Aggiornamento software", A::AggiornaSoftware, "agg_software"},
        {"mnuagc", "sca_vund", "Scarico Manuale Vund", A::Show, "trxManuale"},

        {nullptr, "mnuinv", "&Inventario", A::Menu, nullptr},
        {"mnuinv", "nmuruinr", "Inserimento Articoli Extra", A::Show, "art03a"},
        {"mnuinv", "mnacqconinv", "Acquisizione e Controllo", A::Show, "Trxinvent"},
        // The program has no window for it.
        {"mnuinv", "mnstna", "Modifica ", A::Nessuna, nullptr},
        {"mnuinv", "mnuinvst", "Stampa ", A::Show, "prt01a"},

        {nullptr, "mnuuti", "&Utiliy", A::Menu, nullptr},
        {"mnuuti", "mnudb", "&Crea File x Terminalino MemorX3", A::MemorX3, "Ord06a"},
        {"mnuuti", "creamet", "&Crea file per terminalino PDT3100 da Letture.csv", A::Show, "crtpdt3100"},
        {"mnuuti", "mnuven", "&Acquisizione dati altri Punti Vendita", A::Show, "arc04"},
        {"mnuuti", "ricr_fat", "Trasformo fatture in formato FilConad(Rode)", A::Show, "lis09"},
        {"mnuuti", "mnubak", "&Crea Backup", A::Show, "back01"},
        {"mnuuti", "datiazi", "&Dati Punto vendita", A::Show, "cli01"},

        {nullptr, "mnuper", "&Controlli", A::Menu, nullptr},
        {"mnuper", "", "&Controllo ordini Trasmessi", A::Show, "Trxvar"},
    };
    return entries;
}

// Each row gives control name, caption, left, top, width and height, on the client area of 12000
// by 7875 twips. The frames just fit side by side: Frame3 ends at 2760 + 6495 = 9255, before
// Frame2 starts at 9360, and Frame2 ends at 11895.
const std::vector<FrameEntry> &frames()
{
    static const std::vector<FrameEntry> list = {
        {"Frame1", "Ordini", 120, 480, 2490, 4305},
        {"Frame2", "Listino", 9360, 360, 2535, 4215},
        {"Frame3", "Aggiornamenti", 2760, 4800, 6495, 1815},
    };
    return list;
}

// Positions count from the button's own frame: Command5 ends at 4440 + 1935 = 6375, inside the
// 6495 of Frame3. A null window means that nothing has to be available for the button to be
// enabled. One row must have the Listino action, since buildClient() takes from it the button that
// listino() recolours.
const std::vector<ButtonEntry> &buttons()
{
    static const std::vector<ButtonEntry> list = {
        {"Frame1", "Command1", "Ricezione", 480, 600, 1455, 975, A::Ricezione, "Ord06"},
        {"Frame1", "Command2", "Acquisizione", 480, 1800, 1455, 975, A::Acquisizione, nullptr},
        {"Frame1", "Command3", "Gestione", 480, 3000, 1455, 975, A::Show, "Ord03"},
        {"Frame2", "Command9", "Listino", 600, 600, 1455, 975, A::Listino, "art06b"},
        {"Frame2", "Command10", "Variazioni Prezzi", 600, 1800, 1455, 975, A::Show, "art08"},
        {"Frame2", "Command4", "Offerte", 600, 3000, 1455, 975, A::Show, "art16t"},
        {"Frame3", "Command7", "Agg.Listino Via Internet", 120, 480, 2055, 1095, A::Show, "TrxLis"},
        {"Frame3", "Command6", "Importa Listino da Excel", 2280, 480, 2055, 1095, A::Show, "for01"},
        {"Frame3", "Command5", "Aggiorna Software", 4440, 480, 1935, 1095, A::AggiornaSoftware,
         "agg_software"},
    };
    return list;
}

// Joins the fixed controls with the rows of frames() and buttons(), so a frame or button is
// changed in its own table only. buildClient() and load() find controls by these names; a name
// changed here must change there too.
const ui::Table &controls()
{
    using ui::Kind;
    static const ui::Table table = [] {
        ui::Table t = {
            {"Line1", Kind::Line, 0, 0, 9600, 15},
            // Picture boxes: tessal with Picture2 inside, Picture1 over them.
            {"tessal", Kind::Panel, 2760, 600, 6495, 3975, "", nullptr, ui::Hidden | ui::Overlay},
            {"Picture2", Kind::Picture, 360, 720, 5655, 2295, "", "tessal"},
            {"Picture1", Kind::Picture, 2760, 600, 6495, 3855, "", nullptr, ui::Overlay},
        };
        for (const FrameEntry &f : frames())
            t.push_back({f.control, Kind::Group, f.left, f.top, f.width, f.height, f.caption});
        for (const ButtonEntry &b : buttons())
            t.push_back({b.control, Kind::Button, b.left, b.top, b.width, b.height, b.caption, b.frame});
        // Who to call for help; neutral texts of this program.
        t.push_back({"Frame4", Kind::Group, 9360, 4800, 2535, 2415, "Assistenza"});
        static const char *const names[] = {"Label2", "Label3", "Label4", "Label5", "Label6"};
        static const char *const lines[] = {"Tarvek", "Via dell'Esempio, 1", "00000 Città",
                                            "assistenza@example.org", "www.example.org"};
        // The labels start at 360, 750, 1140, 1530 and 1920, and the last ends at 2250, inside the
        // frame's height of 2415. The limit 5 is the length of both arrays above, so a line added
        // to one needs a name in the other and a higher limit.
        for (int i = 0; i < 5; ++i)
            t.push_back({names[i], Kind::Label, 120, 360 + i * 390, 2295, 330, lines[i], "Frame4"});
        // Shape1 reaches from 5640 to 6255 across and from 120 to 495 down, with the same right
        // and bottom edge as Label1, so it covers the label whole when shown. Moving one means
        // moving the other.
        t.insert(t.end(),
                 {
                     {"Label1", Kind::Label, 5760, 240, 495, 255, "FTP"},
                     // Lies over Label1 while orders go by FTP.
                     {"Shape1", Kind::Panel, 5640, 120, 615, 375, "", nullptr, ui::Hidden | ui::Overlay},
                     {"File1", Kind::List, 120, 4800, 2535, 1590},
                     {"percorso", Kind::Label, 120, 6720, 9135, 495},
                     {"codazw", Kind::Edit, 0, 7320, 1200, 510, "", nullptr, ui::Disabled},
                     {"desazw", Kind::Edit, 1200, 7320, 4920, 495, "", nullptr, ui::Disabled},
                     {"indirw", Kind::Edit, 6120, 7320, 3240, 495, "", nullptr, ui::Disabled},
                     {"Text1", Kind::Edit, 9360, 7320, 2535, 495, "Tarvek - Città", nullptr, ui::Disabled},
                 });
        return t;
    }();
    return table;
}

// Turns a row's null window into an empty name, which the callers read as "no window needed" when
// they decide whether an entry is enabled.
QString requiredWindow(const char *window)
{
    return window ? QString::fromLatin1(window) : QString();
}

// Takes an int because the action is kept on menu entries and buttons as an integer property,
// which disableWork() reads back. An action not listed here counts as needing the databases, so a
// new one is disabled after a failed start until it is added.
bool worksWithoutDatabases(int action)
{
    switch (Action(action)) {
    case Action::PulisceMemoria:
    case Action::Uscita:
    case Action::AggiornaSoftware:
        return true;
    default:
        return false;
    }
}

// Clears old readings before a new reception and puts into rimaste the files that could not be
// removed. For a shop that keeps its files it returns 0 and leaves rimaste as it was, so run()
// goes on to open the reception window.
int cancellaLetture(Session &session, QStringList *rimaste)
{
    // That shop keeps its terminal files.
    if (session.conservaLetture())
        return 0;
    // The pattern takes in \meteor\eacq.dat, one of the files the dispatcher looks for with the
    // ECO486 terminal, as well as any other file whose name starts with eacq.
    return files::removeMatching(session.rootMap(), session.unita_disco.text() + "\\meteor\\eacq*.*",
                                 rimaste);
}

QString lettureRimaste(const QStringList &rimaste)
{
    QStringList nomi;
    for (const QString &file : rimaste)
        nomi << QDir::toNativeSeparators(file);
    return QStringLiteral("Ricezione non avviata: le letture vecchie non si possono eliminare e verrebbero "
                          "acquisite di nuovo insieme alle nuove:\n") +
           nomi.join(u'\n') + QStringLiteral("\nToglierle a mano e riprovare.");
}

// Returns true only when the file was there and has been removed; false covers both a file that
// was absent and one that could not be deleted. The title is set in every case, and run() calls
// this before it shows the window.
bool preparaMemorX3(Session &session)
{
    bool deleted = false;
    const QString file = session.local(QStringLiteral("c:\\Telxon\\dati\\articoli.dat"));
    if (QFileInfo(file).isFile())
        deleted = QFile::remove(file);
    session.titolo_configurazione = QStringLiteral("Configurazione del terminalino per la Gestione Ordini..");
    return deleted;
}

} // namespace mainwindow

namespace {

// A quiet picture for the picture boxes.
QPixmap neutralPicture(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, QColor(0xE8, 0xEE, 0xF4));
    gradient.setColorAt(1, QColor(0xB8, 0xC8, 0xD8));
    // A new pixmap starts with undefined content, so the gradient has to fill it whole before the
    // text is drawn.
    p.fillRect(pixmap.rect(), gradient);
    QFont font = p.font();
    // The letters are an eighth of the picture's height but never under 12 pixels: a height of 240
    // gives 30, and anything below 96 gives 12.
    font.setPixelSize(qMax(12, size.height() / 8));
    font.setItalic(true);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x50, 0x64, 0x78));
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Gestione Ordini"));
    return pixmap;
}

} // namespace

Main::Main(Session &session, mainwindow::Acquisizione acquisizione, mainwindow::DopoAvvio dopoAvvio,
           QWidget *parent)
    : Form(win::Main, session.messages(), parent), m_session(session), m_acquisizione(acquisizione),
      m_dopoAvvio(dopoAvvio)
{
    setWindowTitle(QStringLiteral("Gestione Ordini "));
    // No maximise and no minimise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowSystemMenuHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window takes the size its layout asks for and cannot be resized by the user, which suits
    // controls placed at fixed positions.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(twips(12000), twips(7875));
    layout->addWidget(client);

    buildMenus(bar);
    buildClient(client);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, this, &Main::timer1Tick);
    // The price list that "Listino" opened is in use or closed: the button shows its caption again.
    connect(&session.links(), &WindowLinks::listinoPronto, this, &Main::ripristinaListino);

    // Comes after buildMenus() and buildClient(), because showState() writes into their widgets
    // and disableWork() searches for them. The window is sized and centred once this has returned.
    load();
    adjustSize();
    centre();
    m_timer1->start();
}

// Goes through the table once, keeping each menu under its control name so that later rows can
// hang below it. Entries that are not menus are connected to run().
void Main::buildMenus(QMenuBar *bar)
{
    using mainwindow::Action;
    QHash<QString, QMenu *> menus;
    for (const mainwindow::MenuEntry &e : mainwindow::menuEntries()) {
        const QString caption = QString::fromUtf8(e.caption);
        const QString control = QString::fromLatin1(e.control);
        if (e.action == Action::Menu) {
            QMenu *menu = e.parent ? menus.value(QString::fromLatin1(e.parent))->addMenu(caption)
                                   : bar->addMenu(caption);
            menu->setObjectName(control);
            menu->menuAction()->setObjectName(control);
            menus.insert(control, menu);
            continue;
        }
        QAction *item = menus.value(QString::fromLatin1(e.parent))->addAction(caption);
        item->setObjectName(control);
        // Lets disableWork() tell later what the entry does, without going back to the table.
        // Menus get no such property and are skipped there.
        item->setProperty("action", int(e.action));
        const QString window = mainwindow::requiredWindow(e.window);
        // Entries whose window the program does not have yet stay visible but disabled.
        item->setEnabled(e.action != Action::Nessuna &&
                         (window.isEmpty() || m_session.windows().isAvailable(window)));
        const Action action = e.action;
        // Action and window name are captured by value, since the press comes long after this
        // loop's variables are gone.
        on(item, &QAction::triggered, [this, action, window] { run(action, window); });
    }
}

// Creates the controls from the table, then sets what the table does not carry: colours, pictures,
// the connections to run() and the member pointers. Those pointers are used without a check by
// showState(), listino() and timer1Tick(), so this must run before any of them.
void Main::buildClient(QWidget *client)
{
    const ui::Controls c = ui::build(client, mainwindow::controls());
    // The generic window test reads the declaration back from the window.
    declareBuilt(mainwindow::controls(), c);

    m_tessal = c.get(QStringLiteral("tessal"));
    // A plain child widget lets its parent show through; without this the background colour set
    // below would not be painted. Shape1 needs the same further down.
    m_tessal->setAutoFillBackground(true);
    QPalette tessalPalette = m_tessal->palette();
    tessalPalette.setColor(QPalette::Window, QColor(0x90, 0xA4, 0xB8));
    m_tessal->setPalette(tessalPalette);
    auto *picture1 = c.get<QLabel>(QStringLiteral("Picture1"));
    picture1->setPixmap(neutralPicture(picture1->size()));

    for (const mainwindow::ButtonEntry &b : mainwindow::buttons()) {
        auto *button = c.get<QPushButton>(QString::fromLatin1(b.control));
        button->setProperty("action", int(b.action));
        const QString window = mainwindow::requiredWindow(b.window);
        // Acquisizione names no window and so starts out enabled here; load() decides on it again
        // once the shop's terminal is known.
        button->setEnabled(window.isEmpty() || m_session.windows().isAvailable(window));
        const mainwindow::Action action = b.action;
        on(button, &QPushButton::clicked, [this, action, window] { run(action, window); });
        if (b.action == mainwindow::Action::Listino)
            m_listino = button;
    }

    auto *label1 = c.get<QLabel>(QStringLiteral("Label1"));
    QFont bold = label1->font();
    bold.setBold(true);
    label1->setFont(bold);
    // Dark on the grey window, so the mark reads at a glance.
    QPalette mark = label1->palette();
    mark.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    label1->setPalette(mark);

    m_shape1 = c.get(QStringLiteral("Shape1"));
    m_shape1->setAutoFillBackground(true);
    QPalette red = m_shape1->palette();
    red.setColor(QPalette::Window, Qt::red);
    m_shape1->setPalette(red);

    m_file1 = c.get<QListWidget>(QStringLiteral("File1"));
    m_percorso = c.get<QLabel>(QStringLiteral("percorso"));
    m_codazw = c.get<QLineEdit>(QStringLiteral("codazw"));
    m_desazw = c.get<QLineEdit>(QStringLiteral("desazw"));
    m_indirw = c.get<QLineEdit>(QStringLiteral("indirw"));
}

void Main::load()
{
    // Declared outside the try so that whatever startup filled in before an exception can still be
    // shown.
    MainWindowState state;
    bool started = false;
    // An exception from startup::run() leaves started false and the work entries are disabled. One
    // from m_dopoAvvio comes when started is already true, so the user gets the message but the
    // window stays usable.
    try {
        // An older database is brought up to date on a thread of its own while a window says so.
        started = startup::run(m_session, state, &ui::runInBackground);
        if (started && m_dopoAvvio)
            m_dopoAvvio(m_session);
    } catch (const std::exception &e) {
        // The window still opens, showing what the sequence got to.
        m_session.messages().inform(QStringLiteral("Errore all'avvio: ") + QString::fromUtf8(e.what()),
                                    msg::Icon::Critical);
    }
    showState(state);
    // Returning here also skips the check below, which could enable the Acquisizione button again
    // after disableWork() had turned it off.
    if (!started) {
        disableWork();
        return;
    }
    // The terminal is known only now, from the shop record.
    if (QPushButton *acquisizione = findChild<QPushButton *>(QStringLiteral("Command2")))
        acquisizione->setEnabled(m_acquisizione.disponibile && m_acquisizione.disponibile(m_session));
}

void Main::disableWork()
{
    // Without its databases only the entries that need none stay usable.
    for (QAction *item : findChildren<QAction *>()) {
        // Entries that open a menu are left alone, otherwise the usable ones below them, such as
        // Uscita, could not be reached. Nothing is switched on here: an entry already disabled
        // because its window is not available stays so.
        if (!item->menu() && !mainwindow::worksWithoutDatabases(item->property("action").toInt()))
            item->setEnabled(false);
    }
    for (QPushButton *button : findChildren<QPushButton *>()) {
        if (!mainwindow::worksWithoutDatabases(button->property("action").toInt()))
            button->setEnabled(false);
    }
}

// Copies the result of startup into the controls. The file list is emptied first, so an empty
// pattern leaves it blank; otherwise it shows the names of the matching files without their
// folder.
void Main::showState(const MainWindowState &state)
{
    m_shape1->setVisible(state.shape1Visible);
    m_codazw->setText(state.codazw);
    m_desazw->setText(state.desazw);
    m_indirw->setText(state.indirw);
    m_percorso->setText(state.percorso);
    m_tessal->setVisible(state.tessalVisible);
    m_file1->clear();
    if (!state.filePattern.isEmpty()) {
        for (const QString &file : m_session.rootMap().matches(state.filePattern))
            m_file1->addItem(QFileInfo(file).fileName());
    }
}

// The single place where menu entries and buttons turn into work. The window name is empty for
// rows that have none, and the actions that show a window rely on their row naming one.
void Main::run(mainwindow::Action action, const QString &window)
{
    using mainwindow::Action;
    switch (action) {
    case Action::Menu:
    case Action::Nessuna:
        break;
    case Action::Show:
        m_session.windows().show(window);
        break;
    case Action::Ricezione: {
        QStringList rimaste;
        mainwindow::cancellaLetture(m_session, &rimaste);
        // Even one old file left behind stops the reception: the window is not opened and the
        // message lists the files to remove by hand.
        if (!rimaste.isEmpty()) {
            m_session.messages().inform(mainwindow::lettureRimaste(rimaste), msg::Icon::Critical);
            break;
        }
        m_session.windows().show(window);
        break;
    }
    case Action::Listino:
        listino();
        break;
    case Action::MemorX3:
        mainwindow::preparaMemorX3(m_session);
        m_session.windows().show(window);
        break;
    case Action::PulisceMemoria:
        pulisceMemoria();
        break;
    case Action::Uscita:
        uscita();
        break;
    case Action::AggiornaSoftware:
        // The update window is shown before uscita() closes this one, so the program is not left
        // without a window in between.
        m_session.windows().show(window);
        uscita();
        break;
    case Action::Acquisizione:
        if (m_acquisizione.premi)
            m_acquisizione.premi(m_session);
        break;
    }
}

void Main::listino()
{
    m_listino->setText(QStringLiteral("Attendere"));
    // Yellow through the palette: a style sheet would also reset the button's font when cleared.
    QPalette giallo = m_listino->palette();
    giallo.setColor(QPalette::Button, QColor(0xFF, 0xFF, 0x00));
    m_listino->setPalette(giallo);
    // Paints the button at once. An ordinary update would wait for the event loop, which gets
    // control back only after the price list has been opened, and "Attendere" would come too late.
    m_listino->repaint();
    // A new order: the quantities chosen in the list do not go into the open one.
    caricaPerOrdine(m_session.windows(), win::art06b, std::nullopt);
    m_session.windows().show(win::art06b);
}

// Undoes listino(). The caption must match the one in buttons(), and an empty palette drops the
// yellow so that the button takes its inherited colours again.
void Main::ripristinaListino()
{
    m_listino->setText(QStringLiteral("Listino"));
    m_listino->setPalette(QPalette());
}

void Main::pulisceMemoria()
{
    // Ends only what this program started, then quits in order.
    helpers::chiudo_processo(m_session, QStringLiteral("tarvek.exe"));
    // Each open window is unloaded by name before the application is told to quit.
    for (const QString &name : m_session.windows().openNames())
        m_session.windows().unload(name);
    QApplication::quit();
}

// While modo_invio is 3 the red panel appears and disappears at each tick of a second, so the FTP
// mark under it blinks. In other modes the panel keeps the state it has.
void Main::timer1Tick()
{
    // isHidden() looks at the panel's own state. isVisible() would also be false whenever the main
    // window is not on screen, and the panel would then stop alternating.
    if (m_session.modo_invio == 3)
        m_shape1->setVisible(m_shape1->isHidden());
}

void Main::uscita()
{
    // Taken before the unload so that the loop at the end works through this local reference and
    // needs no member of a window that has just been unloaded.
    WindowRegistry &windows = m_session.windows();
    // The registry unloads this window only if it is the one registered under its code name; a
    // Main created outside the registry closes itself instead.
    if (windows.find(codeName()) == this)
        windows.unload(codeName());
    else
        close();
    for (const char *name : {win::Trxtelex, win::trxordM, win::Ord01})
        windows.unload(QString::fromLatin1(name));
}
