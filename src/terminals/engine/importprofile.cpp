/*
 * Gives access to the registered profiles and layouts, and holds the two helpers that families use
 * to describe windows briefly and to fill in reading files left empty.
 */
#include "terminals/engine/importprofile.h"

namespace terminals {

using namespace readings;

WindowProfile oneLayoutWindow(const QString &codeName, const QString &caption, const QString &title,
                              const QString &layout, const ui::Table &(*controls)())
{
    WindowProfile w;
    w.codeName = codeName;
    w.caption = caption;
    w.title = title;
    w.options = {{nullptr, QString(), layout}};
    w.controls = controls;
    return w;
}

const std::deque<WindowProfile> &importWindowProfiles()
{
    return profiles().windows();
}

void Profiles::completeReadingFiles()
{
    for (WindowProfile &window : m_windows) {
        for (const TerminalProfile &t : m_terminals) {
            // A window's own file is kept, and the break also ends the search once a path is
            // filled in. Among several terminals opening one window, the first registered with a
            // path wins, so all must be added before this runs.
            if (!window.readingFile.isEmpty())
                break;
            if (window.codeName == QLatin1String(t.window) && t.path)
                window.readingFile = QString::fromLatin1(t.path);
        }
    }
}

const std::deque<Tracciato> &tracciato_lettura()
{
    return profiles().layouts();
}

const Tracciato *tracciato(const QString &name)
{
    // With duplicate names the first registered layout is returned.
    for (const Tracciato &row : tracciato_lettura()) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

} // namespace terminals
