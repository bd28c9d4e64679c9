/*
 * Runs a C++ callback from SQLite's progress hook, set on the connection in the constructor and
 * cleared in the destructor.
 */
#include "platform/db/progresshandler.h"

#include "platform/db/database.h"

#include <sqlite3.h>

ProgressHandler::ProgressHandler(Database &db, int steps, std::function<void()> tick)
    : m_db(db), m_tick(std::move(tick))
{
    if (sqlite3 *handle = m_db.handle())
        sqlite3_progress_handler(
            handle, steps,
            [](void *self) {
                static_cast<ProgressHandler *>(self)->m_tick();
                // Zero lets the statement go on; nonzero would interrupt it.
                return 0;
            },
            this);
}

ProgressHandler::~ProgressHandler()
{
    if (sqlite3 *handle = m_db.handle())
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
}
