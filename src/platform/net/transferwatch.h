#pragma once

#include <functional>
#include <QtGlobal>

namespace net {

// Keeps the user in the picture while a transfer runs: it runs the blocking transfer (on another
// thread, so the windows stay alive), is told the bytes moved and may stop the transfer.
class TransferWatch
{
public:
    virtual ~TransferWatch() = default;
    // Runs the transfer to its end before returning.
    virtual void run(const std::function<void()> &transfer) = 0;
    // Called on the transfer's thread: bytes moved so far and expected (0: not known). False stops
    // the transfer (it fails as cancelled).
    virtual bool progress(qint64 done, qint64 total) = 0;
};

} // namespace net
