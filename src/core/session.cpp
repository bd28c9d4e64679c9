#include "core/session.h"

#include "platform/files/readfile.h"
#include "platform/print/printer.h"
#include "platform/process/processservice.h"

#include <ctime>
#include <QLockFile>

Session::Session(const QString &root, std::unique_ptr<MessageService> messages,
                 std::unique_ptr<PrinterList> printers)
    : m_root(root), m_messages(std::move(messages)), m_printers(std::move(printers)),
      m_processes(std::make_unique<ProcessService>()), m_printing(std::make_unique<PrinterFactory>()),
      m_handOver(std::make_unique<CurrentOrderHandOver>(static_cast<CurrentOrder &>(*this))),
      m_links(std::make_unique<WindowLinks>())
{
    if (!m_messages)
        m_messages = std::make_unique<WidgetMessageService>();
    if (!m_printers)
        m_printers = std::make_unique<PrinterList>();
    // What the order store writes or deletes in the main database, the windows learn after the
    // commit, whichever window wrote it.
    dati.setChangeListener([this](const Database::Change &c) {
        m_handOver->announceStored(c.kind, qint32(c.a), qint32(c.b), qint32(c.from));
    });
}

bool Session::holdInstanceLock(const QString &lockPath)
{
    if (m_instanceLock && m_instanceLock->fileName() == lockPath)
        return true;
    auto lock = std::make_unique<QLockFile>(lockPath);
    // Held for the whole run, however long: only a lock left by an ended program is stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_instanceLock = std::move(lock);
        m_heldLock = std::make_unique<files::HeldFile>(lockPath, files::HeldFile::Kind::Lock);
    }
    // A folder where no lock can be made is told by the databases' opening, not here.
    return lock == nullptr || lock->error() != QLockFile::LockFailedError;
}

Session::~Session()
{
    // Windows refer to the session: they go first.
    m_windows.unloadAll();
}

void Session::setPrinterFactory(std::unique_ptr<PrinterFactory> factory)
{
    if (factory)
        m_printing = std::move(factory);
}

void Session::setProcessService(std::unique_ptr<ProcessService> processes)
{
    if (processes)
        m_processes = std::move(processes);
}

QDate Session::today() const
{
    if (m_clock)
        return m_clock().date();
    // The local date alone: a local date and time reads the zone's file again at every call,
    // and a line entered asks for the day.
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return QDateTime::currentDateTime().date();
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}
