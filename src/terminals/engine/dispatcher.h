#pragma once

#include "terminals/engine/importprofile.h"

#include <vector>

class Session;

// The "Acquisizione" button: finds the shop's terminal type among the terminal profiles, checks
// that its reading file is there and opens the matching import window.
namespace dispatcher {

using Row = terminals::TerminalProfile;

// The terminal profiles of every family, in test order.
const std::vector<Row> &rows();

// Runs a press of "Acquisizione".
void acquisizione(Session &session);

// Whether "Acquisizione" can open the import window of the shop's terminal: the button is
// disabled while that window is not built.
bool disponibile(Session &session);

} // namespace dispatcher
