#pragma once

#include "platform/ui/controls.h"
#include "readings/tracciato.h"
#include "terminals/engine/readingimport.h"

#include <array>
#include <deque>
#include <optional>
#include <QColor>
#include <QString>
#include <vector>

class Session;

// The profiles of the terminal families: one terminal profile per terminal-type code (read by the
// dispatcher), one window profile per import window (read by the one window class), and the
// layouts they name. Each family registers its own in its folder (see groups.cpp).
namespace terminals {

using namespace readings;

inline const QString fileMancante = QStringLiteral("File Dati Terminalino non esiste ...");
// The same, naming the file looked for.
inline const QString fileMancanteNominato = QStringLiteral("File  {file} Dati Terminalino non esiste ...");

// Messages of the dispatcher for a missing reading file.
enum class MessageKind
{
    A,
    B,
    C,
    D,
    AOnSecond
};

// What the dispatcher looks for and, when it is there, the window it shows.
struct ReadingLookup
{
    QString path;   // program path, wildcards allowed; empty: nothing can be found
    QString window; // code name
};

// A terminal-type code of the "Acquisizione" dispatcher and the window it opens.
struct TerminalProfile
{
    int number = 0;             // place among the dispatcher's tests, from 1
    const char *code = nullptr; // compared with the start of tipo_terminale
    const char *window = nullptr;
    // Reading file looked for, after unita_disco (wildcards allowed); "{anno}" stands for the
    // current year, "{cartella}" for the data folder, "{file_terminale}" for the shop's file.
    const char *path = nullptr;
    MessageKind message = MessageKind::B;
    bool wholeSetting = false; // the trimmed setting must be the code itself
    // Looked for only when the path above is missing (the message then names it).
    const char *secondPath = nullptr;
    // The terminal's own steps before the look-up, and its own reading file or window where
    // they are not the ones above. False: it stopped, its failure shown.
    bool (*locate)(Session &, ReadingLookup &) = nullptr;
    // A window that locate may show instead of the one above.
    const char *otherWindow = nullptr;
};

// An option of the window's choice of layout (a radio button) and the layout it chooses.
struct LayoutOption
{
    const char *control = nullptr; // the radio button's code name; nullptr: no button
    QString caption;
    QString layout; // a layout name of tracciato_lettura()
    bool visible = true;
    // What this option reads, writes and keeps, where it differs from the window's.
    std::optional<ReadingSource> source;
    std::optional<TargetRule> target;
    std::optional<DeletionRule> deletion;
    QString appendLayout; // what "Aggiunge a Ordine" reads under this option (empty: the window's)
};

// When the report of the readings not found prints.
enum class ReportGate
{
    Ask, // the question that opens the import
    Always,
    WhenSetting, // only when stampa_non_trovati is 1
    Never
};

// What the window does when its reading file is not there at load.
enum class MissingAtLoad
{
    Close,   // the message, and the window is not shown
    StayOpen // the message, and the window stays with "Uscita" only
};

// The window's own texts; an empty one takes the family's usual text. In the missing-file texts
// "{file}" stands for the reading file looked for.
struct WindowMessages
{
    QString fileMissing = fileMancante;
    QString noMatch; // a wildcard that matches no file (empty: fileMissing)
    QString question = QStringLiteral(" Vuoi Stampare gli articoli non trovati ?");
    QString questionTitle = QStringLiteral("Stampa articoli non trovati");
    QString missingDate = QStringLiteral(" Attenzione !!     Devi Inserire la data dell' Ordine ");
    QString missingNumber = QStringLiteral(" Attenzione !!     Devi Inserire il numero dell' Ordine ");
    QString completed; // shown before the order editor opens; empty: nothing
};

// A change of one control of the family's table: its place, caption, flags or colour.
struct ControlChange
{
    const char *name = nullptr;
    std::optional<std::array<int, 4>> place; // left, top, width, height in twips
    const char *caption = nullptr;
    int addFlags = 0;
    int removeFlags = 0;
    std::optional<QColor> background; // a button's own colour; none: the system's
};

// The font of the blue heading (always bold, 12 points).
struct HeadingFont
{
    QString family = QStringLiteral("MS Sans Serif");
    bool italic = true;
};

struct WindowProfile
{
    QString codeName;
    QString caption;
    QString title; // the blue label at the top
    // The reading file after unita_disco; "{anno}" stands for the current year,
    // "{file_terminale}" for the shop record's terminal file, and a wildcard takes the first match
    // in name order. Empty: the path of the terminal profile opening it.
    QString readingFile;
    // Looked for when the reading file is not there; when it is the one found, the option of that
    // index is chosen at load (-1: the first).
    QString fallbackFile;
    int fallbackOption = -1;
    // A reading file whose place is an installation setting: its whole program path (replaces
    // unita_disco and readingFile); none when the place cannot be learnt, the clerk told why.
    std::optional<QString> (*readingPath)(const Session &) = nullptr;
    std::vector<LayoutOption> options; // the first is chosen at load
    // The option the shop's settings choose, where no button offers the choice.
    int (*optionOf)(const Session &) = nullptr;
    // The family's control table; nullptr: the engine's own (with the frame "Tipo Terminalino").
    const ui::Table &(*controls)() = nullptr;
    std::vector<ControlChange> changes;
    ui::Table extraControls; // controls of this window only
    // Controls of the window itself (none inside a frame) that take the focus first, in this tab
    // order; the others follow in table order.
    std::vector<const char *> tabOrder;
    HeadingFont heading;
    // A label (code name) that shows the reading file once it is found. nullptr: none.
    const char *fileLabel = nullptr;
    // The maker text the description box `desclw` receives at load, where the window has one.
    QString maker = QStringLiteral("HAVRIMON").leftJustified(35);
    WindowMessages messages;
    MissingAtLoad missingAtLoad = MissingAtLoad::Close;
    bool exportButton = false; // "Creo file": the readings export
    DeletionRule deletion = DeletionRule::DeleteFileRead;
    // A shop whose reading file stays in place whatever the deletion rule (nullptr: none).
    bool (*keepsReadingFile)(const Session &) = nullptr;
    ReportGate gate = ReportGate::Ask;
    std::optional<ReadingSource> source; // none: the text file
    std::optional<TargetRule> target;    // none: a new order
    // "Ultimo ordine" usable: "Aggiunge a Ordine" adds the readings of the layout (empty: the
    // chosen option's) to the order that "Ultimo ordine" names, through the target.
    struct Append
    {
        QString layout;
        TargetRule target;
    };
    std::optional<Append> append;
    // After the commit: "Sono stati creati Nr. " ... " Ordini dal Nr." ... " al Nr." ...
    bool ordersMessage = false;
    // The database of the shop's other program (a program path): its `codean` lends a description
    // to the codes not found in the catalogue. Empty: none.
    QString externalCatalogue;
    bool reportToPdf = false; // the report is a PDF of its own, whatever the system printer
    int clientHeight = 6315;  // the window's height in twips (its width is 7080)
    bool centred = false;     // centred on the screen, not at the family's fixed place
    int progressMaximum = 1200;
    // A button (code name) that takes the year's next free number again, in a window without the
    // two number boxes. nullptr: none.
    const char *primoLiberoButton = nullptr;
    // A file (program path; "{cartella}" the data folder) emptied at load that receives, after the
    // commit, the record of every reading not found, one a line. Empty: none; then the gate above
    // says whether they print.
    QString notFoundFile;
};

using ImportWindowProfile = WindowProfile;

// A window of one layout (no choice shown) on the family's control table.
WindowProfile oneLayoutWindow(const QString &codeName, const QString &caption, const QString &title,
                              const QString &layout, const ui::Table &(*controls)());

// Every profile of every family. Families add theirs through their registration function.
class Profiles
{
public:
    void add(Tracciato layout) { m_layouts.push_back(std::move(layout)); }
    void add(WindowProfile window) { m_windows.push_back(std::move(window)); }
    // Gives the windows without a reading file of their own the path of the terminal opening them.
    void completeReadingFiles();
    void add(TerminalProfile terminal) { m_terminals.push_back(terminal); }

    const std::deque<Tracciato> &layouts() const { return m_layouts; }
    const std::deque<WindowProfile> &windows() const { return m_windows; }
    const std::deque<TerminalProfile> &terminals() const { return m_terminals; }

private:
    std::deque<Tracciato> m_layouts;
    std::deque<WindowProfile> m_windows;
    std::deque<TerminalProfile> m_terminals;
};

// The profiles of every family, registered once on first use.
const Profiles &profiles();

const std::deque<WindowProfile> &importWindowProfiles();

// Every layout of every family.
const std::deque<Tracciato> &tracciato_lettura();
// The layout of that name, or nullptr.
const Tracciato *tracciato(const QString &name);

// The profiles of the engine's own terminals (PDT3100, MOTOC, Top Sistemi).
void registerEngineProfiles(Profiles &profiles);

} // namespace terminals
