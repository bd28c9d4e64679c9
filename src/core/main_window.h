#pragma once

#include "platform/ui/form.h"

#include <QStringList>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPushButton;
class QTimer;
class Session;
struct MainWindowState;

namespace mainwindow {

// What a button or menu item does.
enum class Action
{
    Menu,             // a menu or submenu header
    Show,             // shows its window
    Ricezione,        // deletes the Meteor readings, then shows Ord06
    Listino,          // new order from the price list
    MemorX3,          // deletes the old article file, then shows Ord06a
    PulisceMemoria,   // ends our own children and quits
    Uscita,           // the exit
    AggiornaSoftware, // shows the update window, then the exit
    Acquisizione,     // the terminal-type dispatcher
    Nessuna,          // no window of its own
};

// A menu header or item; parent is the control name of its menu (nullptr: the menu bar).
struct MenuEntry
{
    const char *parent;
    const char *control; // may be empty: the item has no name of its own
    const char *caption;
    Action action;
    const char *window; // the window it shows, if any
};

struct FrameEntry
{
    const char *control;
    const char *caption;
    int left, top, width, height;
};

// Positions in twips relative to the frame (its control name).
struct ButtonEntry
{
    const char *frame;
    const char *control;
    const char *caption;
    int left, top, width, height;
    Action action;
    const char *window;
};

const std::vector<MenuEntry> &menuEntries();
const std::vector<FrameEntry> &frames();
const std::vector<ButtonEntry> &buttons();
// The controls of the client area: the frames and buttons above, and the rest.
const ui::Table &controls();

// The window an entry needs, or empty when it runs without one.
QString requiredWindow(const char *window);

// "Ricezione": unless the shop keeps its reading files, deletes the "\meteor\eacq*.*" readings. Returns how
// many were deleted; those that could not be are added to *rimaste.
int cancellaLetture(Session &session, QStringList *rimaste = nullptr);
// The message that names the old readings left: the reception would bring them in again.
QString lettureRimaste(const QStringList &rimaste);

// Whether an entry (its Action as int) still works after a failed start-up.
bool worksWithoutDatabases(int action);

// "&Crea File x Terminalino MemorX3": deletes the old article file when there is one and sets the
// title of the configuration window. True when a file was deleted.
bool preparaMemorX3(Session &session);

// What "Acquisizione" runs: the terminal engine's dispatcher, given by whoever makes the window.
// Without it the button stays disabled.
struct Acquisizione
{
    bool (*disponibile)(Session &) = nullptr; // whether the shop's terminal window can open
    void (*premi)(Session &) = nullptr;       // a press
};

// What the work areas do once the start-up sequence opened the databases (no window holds an
// order yet), given by whoever makes the window.
using DopoAvvio = void (*)(Session &);

} // namespace mainwindow

// Main "Gestione Ordini ": the main window, the hub that opens every work window. Its load is the
// start-up sequence.
class Main : public Form
{
    Q_OBJECT
public:
    explicit Main(Session &session, mainwindow::Acquisizione acquisizione = {},
                  mainwindow::DopoAvvio dopoAvvio = nullptr, QWidget *parent = nullptr);

public slots:
    // The exit: unloads this window and the windows that depend on it.
    void uscita();

private:
    // Tick of Timer1: blinks the FTP mark while orders go by FTP to the order server.
    void timer1Tick();
    // The price list gives the "Listino" button back its caption and colour.
    void ripristinaListino();

    void buildMenus(QMenuBar *bar);
    void buildClient(QWidget *client);
    void load();
    void disableWork();
    void showState(const MainWindowState &state);
    void run(mainwindow::Action action, const QString &window);
    void listino();
    void pulisceMemoria();

    Session &m_session;
    const mainwindow::Acquisizione m_acquisizione;
    const mainwindow::DopoAvvio m_dopoAvvio;
    QWidget *m_shape1 = nullptr;
    QWidget *m_tessal = nullptr;
    QLineEdit *m_codazw = nullptr;
    QLineEdit *m_desazw = nullptr;
    QLineEdit *m_indirw = nullptr;
    QLabel *m_percorso = nullptr;
    QListWidget *m_file1 = nullptr;
    QPushButton *m_listino = nullptr;
    QTimer *m_timer1 = nullptr;
};
