#pragma once

class Session;
class WindowRegistry;

// The spreadsheet order windows (lis06b..lis06f) and the supplier price list (for01), as the window
// catalogue registers them.
void registerSpreadsheetWindows(WindowRegistry &registry, Session &session);
