#include "core/main_window.h"

#include "core/dispatcher.h"
#include "core/helpers.h"
#include "core/session.h"
#include "core/startup.h"
#include "platform/files/fileops.h"

#include <exception>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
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

const std::vector<FrameEntry> &frames()
{
    static const std::vector<FrameEntry> list = {
        {"Ordini", 120, 480, 2490, 4305},
        {"Listino", 9360, 360, 2535, 4215},
        {"Aggiornamenti", 2760, 4800, 6495, 1815},
    };
    return list;
}

const std::vector<ButtonEntry> &buttons()
{
    static const std::vector<ButtonEntry> list = {
        {"Ordini", "Command1", "Ricezione", 480, 600, 1455, 975, A::Ricezione, "Ord06"},
        {"Ordini", "Command2", "Acquisizione", 480, 1800, 1455, 975, A::Acquisizione, nullptr},
        {"Ordini", "Command3", "Gestione", 480, 3000, 1455, 975, A::Show, "Ord03"},
        {"Listino", "Command9", "Listino", 600, 600, 1455, 975, A::Listino, "art06b"},
        {"Listino", "Command10", "Variazioni Prezzi", 600, 1800, 1455, 975, A::Show, "art08"},
        {"Listino", "Command4", "Offerte", 600, 3000, 1455, 975, A::Show, "art16t"},
        {"Aggiornamenti", "Command7", "Agg.Listino Via Internet", 120, 480, 2055, 1095, A::Show, "TrxLis"},
        {"Aggiornamenti", "Command6", "Importa Listino da Excel", 2280, 480, 2055, 1095, A::Show, "for01"},
        {"Aggiornamenti", "Command5", "Aggiorna Software", 4440, 480, 1935, 1095, A::AggiornaSoftware,
         "agg_software"},
    };
    return list;
}

QString requiredWindow(const char *window)
{
    return window ? QString::fromLatin1(window) : QString();
}

int cancellaLetture(Session &session)
{
    // That shop keeps its terminal files.
    if (session.codice_cedi == 604352)
        return 0;
    return files::removeMatching(session.rootMap(), session.unita_disco.text() + "\\meteor\\eacq*.*");
}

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
    p.fillRect(pixmap.rect(), gradient);
    QFont font = p.font();
    font.setPixelSize(qMax(12, size.height() / 8));
    font.setItalic(true);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x50, 0x64, 0x78));
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Gestione Ordini"));
    return pixmap;
}

QLineEdit *statusBox(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEnabled(false);
    Form::placeTwips(box, left, top, width, height);
    return box;
}

} // namespace

Main::Main(Session &session, QWidget *parent) : Form(QStringLiteral("Main"), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Gestione Ordini "));
    // No maximise and no minimise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowSystemMenuHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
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

    load();
    adjustSize();
    centre();
    m_timer1->start();
}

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
        const QString window = mainwindow::requiredWindow(e.window);
        // Entries whose window the program does not have yet stay visible but disabled.
        item->setEnabled(window.isEmpty() || m_session.windows().isAvailable(window));
        const Action action = e.action;
        connect(item, &QAction::triggered, this, [this, action, window] { run(action, window); });
    }
}

void Main::buildClient(QWidget *client)
{
    auto *line1 = new QFrame(client);
    line1->setObjectName(QStringLiteral("Line1"));
    line1->setFrameShape(QFrame::HLine);
    line1->setGeometry(0, 0, twips(9600), 1);

    // Picture boxes: tessal with Picture2 inside, Picture1 over them.
    m_tessal = new QLabel(client);
    m_tessal->setObjectName(QStringLiteral("tessal"));
    placeTwips(m_tessal, 2760, 600, 6495, 3975);
    m_tessal->setAutoFillBackground(true);
    QPalette tessalPalette = m_tessal->palette();
    tessalPalette.setColor(QPalette::Window, QColor(0x90, 0xA4, 0xB8));
    m_tessal->setPalette(tessalPalette);
    m_tessal->setVisible(false);
    auto *picture2 = new QLabel(m_tessal);
    picture2->setObjectName(QStringLiteral("Picture2"));
    placeTwips(picture2, 360, 720, 5655, 2295);
    auto *picture1 = new QLabel(client);
    picture1->setObjectName(QStringLiteral("Picture1"));
    placeTwips(picture1, 2760, 600, 6495, 3855);
    picture1->setPixmap(neutralPicture(picture1->size()));

    QHash<QString, QGroupBox *> frameOf;
    for (const mainwindow::FrameEntry &f : mainwindow::frames()) {
        auto *box = new QGroupBox(QString::fromUtf8(f.caption), client);
        placeTwips(box, f.left, f.top, f.width, f.height);
        frameOf.insert(box->title(), box);
    }
    for (const mainwindow::ButtonEntry &b : mainwindow::buttons()) {
        auto *button =
            new QPushButton(QString::fromUtf8(b.caption), frameOf.value(QString::fromUtf8(b.frame)));
        button->setObjectName(QString::fromLatin1(b.control));
        placeTwips(button, b.left, b.top, b.width, b.height);
        const QString window = mainwindow::requiredWindow(b.window);
        button->setEnabled(window.isEmpty() || m_session.windows().isAvailable(window));
        const mainwindow::Action action = b.action;
        connect(button, &QPushButton::clicked, this, [this, action, window] { run(action, window); });
        if (b.action == mainwindow::Action::Listino)
            m_listino = button;
    }

    // Who to call for help; neutral texts of this program.
    auto *assistenza = new QGroupBox(QStringLiteral("Assistenza"), client);
    placeTwips(assistenza, 9360, 4800, 2535, 2415);
    const QStringList lines = {QStringLiteral("Tarvek"), QStringLiteral("Via dell'Esempio, 1"),
                               QStringLiteral("00000 Città"), QStringLiteral("assistenza@example.org"),
                               QStringLiteral("www.example.org")};
    for (int i = 0; i < lines.size(); ++i) {
        auto *label = new QLabel(lines.at(i), assistenza);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 2));
        placeTwips(label, 120, 360 + i * 390, 2295, 330);
    }

    auto *label1 = new QLabel(QStringLiteral("FTP"), client);
    label1->setObjectName(QStringLiteral("Label1"));
    placeTwips(label1, 5760, 240, 495, 255);
    QFont bold = label1->font();
    bold.setBold(true);
    label1->setFont(bold);
    QPalette yellow = label1->palette();
    yellow.setColor(QPalette::WindowText, Qt::yellow);
    label1->setPalette(yellow);

    // Lies over Label1.
    m_shape1 = new QWidget(client);
    m_shape1->setObjectName(QStringLiteral("Shape1"));
    placeTwips(m_shape1, 5640, 120, 615, 375);
    m_shape1->setAutoFillBackground(true);
    QPalette red = m_shape1->palette();
    red.setColor(QPalette::Window, Qt::red);
    m_shape1->setPalette(red);
    m_shape1->setVisible(false);

    m_file1 = new QListWidget(client);
    m_file1->setObjectName(QStringLiteral("File1"));
    placeTwips(m_file1, 120, 4800, 2535, 1590);

    m_percorso = new QLabel(client);
    m_percorso->setObjectName(QStringLiteral("percorso"));
    placeTwips(m_percorso, 120, 6720, 9135, 495);

    m_codazw = statusBox(client, "codazw", 0, 7320, 1215, 510);
    m_desazw = statusBox(client, "desazw", 1200, 7320, 4935, 495);
    m_indirw = statusBox(client, "indirw", 6120, 7320, 3255, 495);
    statusBox(client, "Text1", 9360, 7320, 2535, 495)->setText(QStringLiteral("Tarvek - Città"));
}

void Main::load()
{
    MainWindowState state;
    try {
        startup::run(m_session, state);
    } catch (const std::exception &e) {
        // The window still opens, showing what the sequence got to.
        m_session.messages().inform(QStringLiteral("Errore all'avvio: ") + QString::fromUtf8(e.what()),
                                    msg::Icon::Critical);
    }
    showState(state);
}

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
    case Action::Ricezione:
        mainwindow::cancellaLetture(m_session);
        m_session.windows().show(window);
        break;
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
        m_session.windows().show(window);
        uscita();
        break;
    case Action::Acquisizione:
        dispatcher::acquisizione(m_session);
        break;
    }
}

void Main::listino()
{
    m_listino->setText(QStringLiteral("Attendere"));
    m_listino->setStyleSheet(QStringLiteral("background-color: #FFFF00;"));
    m_listino->repaint();
    // A new order: the quantities chosen in the list do not go into the open one.
    m_session.numero_ordine = 0;
    m_session.windows().show(QStringLiteral("art06b"));
}

void Main::ripristinaListino()
{
    m_listino->setText(QStringLiteral("Listino"));
    m_listino->setStyleSheet(QString());
}

void Main::pulisceMemoria()
{
    // Ends only what this program started, then quits in order.
    helpers::chiudo_processo(m_session, QStringLiteral("tarvek.exe"));
    for (const QString &name : m_session.windows().openNames())
        m_session.windows().unload(name);
    QApplication::quit();
}

void Main::timer1Tick()
{
    if (m_session.modo_invio == 3)
        m_shape1->setVisible(m_shape1->isHidden());
}

void Main::uscita()
{
    WindowRegistry &windows = m_session.windows();
    if (windows.find(codeName()) == this)
        windows.unload(codeName());
    else
        close();
    for (const char *name : {"Trxtelex", "trxordM", "Ord01"})
        windows.unload(QString::fromLatin1(name));
}
