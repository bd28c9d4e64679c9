#pragma once

class Session;
class WindowRegistry;

// Registers the order list, quick line entry and the article lists: "Ord03", "Ord01", "Ord01b",
// "art07", "art07b".
void registerListWindows(WindowRegistry &windows, Session &session);
