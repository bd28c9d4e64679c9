#pragma once

class Session;
class WindowRegistry;

// Windows of the order archive: range deletion, files of other points of sale, sent order
// against the invoice.
void registerArchiveWindows(WindowRegistry &windows, Session &session);
