#pragma once

#include <functional>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class MessageService;

// Keeps every window of the program once, by its code name ("ord02", "Ord03"). Showing a window
// that is open brings it to the front unchanged; otherwise the window is made (its load runs in
// its constructor) and shown modeless. Windows delete themselves when closed.
class WindowRegistry
{
public:
    using Factory = std::function<QWidget *()>;

    // Declares how a window is made. A code name without a factory is "not available yet".
    void registerFactory(const QString &codeName, Factory factory);
    bool isAvailable(const QString &codeName) const;
    // The "not available yet" rule: true when the window can be opened; otherwise says so
    // ("Questa funzione non è ancora disponibile.", Information) and gives false.
    bool ensureAvailable(const QString &codeName, MessageService &messages) const;
    // Code names of every window that can be made, sorted.
    QStringList registeredNames() const;

    // Shows the window, making it when it is not open. nullptr when no factory is known.
    QWidget *show(const QString &codeName);
    // Makes the window without showing it, or returns the open one.
    QWidget *load(const QString &codeName);

    // The open window of that name, or nullptr.
    QWidget *find(const QString &codeName) const;
    template <class W> W *find(const QString &codeName) const { return qobject_cast<W *>(find(codeName)); }
    bool isOpen(const QString &codeName) const { return find(codeName) != nullptr; }

    // Code names of the open windows.
    QStringList openNames() const;

    // Unloads (closes and deletes) the window when it is open. The deletion is deferred, so a
    // window may unload itself from its own handler. False when the window refused to close.
    bool unload(const QString &codeName);
    // Closes and deletes every open window at once. Not for a window's own handler: use unload().
    void unloadAll();

    // Registers a window made elsewhere (so that find() and unload() know it).
    void adopt(const QString &codeName, QWidget *window);

private:
    QHash<QString, Factory> m_factories;
    // Marks a window as made by the registry (deleted when closed).
    static void prepare(QWidget *window);

    QHash<QString, QPointer<QWidget>> m_open;
};
