#pragma once

#include <functional>

class Database;

// While it lives, calls back every `steps` steps of the statements the connection runs: what a
// long statement (an index being built) has to show that it works. Called on the thread that runs
// the statement; the callback must not use the connection.
class ProgressHandler
{
public:
    ProgressHandler(Database &db, int steps, std::function<void()> tick);
    ~ProgressHandler();
    ProgressHandler(const ProgressHandler &) = delete;
    ProgressHandler &operator=(const ProgressHandler &) = delete;

private:
    Database &m_db;
    std::function<void()> m_tick;
};
