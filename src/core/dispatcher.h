#pragma once

#include <QString>
#include <vector>

class Session;

// The "Acquisizione" button: finds the shop's terminal type among the known codes, checks that
// its reading file is there and opens the matching import window.
namespace dispatcher {

// Messages of a missing reading file.
enum class MessageKind
{
    A,
    B,
    C,
    D,
    AOnSecond
};

struct Row
{
    int number;         // 1..58, the order of the tests
    const char *code;   // compared with the start of tipo_terminale
    bool wholeSetting;  // "MOBY", "HONEY": the trimmed setting must be the code itself
    const char *path;   // reading-file path after unita_disco (wildcards allowed); may be empty
                        // when the row builds it (ECO486, MOBY, NIVELA, FRIMO, DOLPHIN, C8200)
    const char *window; // code name of the import window
    MessageKind message;
};

// The 58 rows in test order.
const std::vector<Row> &rows();

// Runs a press of "Acquisizione".
void acquisizione(Session &session);

// Whether "Acquisizione" can open the import window of the shop's terminal: the button is
// disabled while that window is not built.
bool disponibile(Session &session);

} // namespace dispatcher
