#pragma once

#include "platform/net/transferwatch.h"

#include <atomic>
#include <QString>

// Runs a transfer on a worker thread while the window thread goes on (painting, the other
// windows' timers). After a short while a modal window shows the bytes moved and "Annulla",
// which stops the transfer; until then the user's input waits, so nothing starts meanwhile.
// Once given up, every later transfer of the same job stops at once.
class TransferDialog : public net::TransferWatch
{
public:
    explicit TransferDialog(QString server) : m_server(std::move(server)) {}

    void run(const std::function<void()> &transfer) override;
    bool progress(qint64 done, qint64 total) override;

private:
    QString m_server;
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
    std::atomic<bool> m_cancelled{false};
};
