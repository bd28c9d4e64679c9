#pragma once

#include "core/currentorder.h"
#include "core/sessionpaths.h"
#include "core/shopsettings.h"
#include "core/windowlinks.h"
#include "platform/db/database.h"
#include "platform/files/rootmap.h"
#include "platform/print/printerlist.h"
#include "platform/ui/messages.h"
#include "platform/ui/windowregistry.h"

#include <functional>
#include <memory>
#include <QDate>
#include <QDateTime>
#include <QHash>

class ProcessService;
class QLockFile;
namespace files {
class HeldFile;
}
class PrinterFactory;

// The program's one shared state: the open databases, the services (messages, printers, clock,
// windows, processes) and the module variables, kept in parts by area (paths, shop settings,
// current order, shared values) so that logic can take only the part it uses.
// The program makes one; every test makes its own on a temporary root.
class Session : public SessionPaths, public ShopSettings, public CurrentOrder, public SharedValues
{
public:
    explicit Session(const QString &root, std::unique_ptr<MessageService> messages = nullptr,
                     std::unique_ptr<PrinterList> printers = nullptr);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Services.
    const RootMap &rootMap() const { return m_root; }
    MessageService &messages() const { return *m_messages; }
    const PrinterList &printers() const { return *m_printers; }
    WindowRegistry &windows() { return m_windows; }
    ProcessService &processes() { return *m_processes; }
    // Tests put a process service here that starts nothing.
    void setProcessService(std::unique_ptr<ProcessService> processes);
    // Makes the printer objects of reports; tests put a recording factory here.
    PrinterFactory &printing() { return *m_printing; }
    void setPrinterFactory(std::unique_ptr<PrinterFactory> factory);

    // The local path of a program path such as unita_disco + "\tarvek\dati.db".
    QString local(const QString &programPath) const { return m_root.local(programPath); }

    // The clock; tests may fix it.
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }
    QDate today() const;
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Databases: the main one (percorso_database) and the settings one (percorso_client).
    Database dati;
    Database client;

    // The current order's hand-over: windows that show an order follow its signal.
    CurrentOrderHandOver &orderHandOver() { return *m_handOver; }
    // What windows tell each other.
    WindowLinks &links() { return *m_links; }

    // One program works on a root: the lock file at that local path is held while the session
    // lives. False only when another program holds it.
    bool holdInstanceLock(const QString &lockPath);

    // The passwords typed during the sending or download under way, by account (servers::Giro
    // keeps them for its run); null outside one.
    QHash<QString, QString> *passwordDelGiro() const { return m_passwordDelGiro; }
    void setPasswordDelGiro(QHash<QString, QString> *passwords) { m_passwordDelGiro = passwords; }

private:
    RootMap m_root;
    std::unique_ptr<MessageService> m_messages;
    std::unique_ptr<PrinterList> m_printers;
    std::unique_ptr<ProcessService> m_processes;
    std::unique_ptr<PrinterFactory> m_printing;
    WindowRegistry m_windows;
    std::function<QDateTime()> m_clock;
    std::unique_ptr<CurrentOrderHandOver> m_handOver;
    std::unique_ptr<WindowLinks> m_links;
    std::unique_ptr<QLockFile> m_instanceLock;
    std::unique_ptr<files::HeldFile> m_heldLock;
    QHash<QString, QString> *m_passwordDelGiro = nullptr;
};
