#include "platform/db/tablestamp.h"

#include <sqlite3.h>
#include <vector>

namespace {

// The rows written through the connection, by table, from the first stamp asked on. SQLite tells
// every row it writes to a rowid table except those a DELETE without WHERE clears at once; the
// count of all rows written against the rows told says when any went by unnamed.
class TableWrites
{
public:
    TableWrites() = default;
    TableWrites(const TableWrites &) = delete;
    TableWrites &operator=(const TableWrites &) = delete;
    // What the connection keeps goes before it closes.
    ~TableWrites()
    {
        if (m_handle)
            sqlite3_update_hook(m_handle, nullptr, nullptr);
    }

    TableStamp stamp(Database &db, const std::string &table)
    {
        TableStamp s;
        s.connection = db.changeStamp();
        sqlite3 *handle = db.handle();
        if (m_handle != handle) {
            m_handle = handle;
            m_counts.clear();
            m_told = 0;
            m_base = sqlite3_total_changes64(handle);
            sqlite3_update_hook(handle, &TableWrites::told, this);
        }
        s.tableRows = countOf(table);
        s.unseen = s.connection.rows - m_base - m_told;
        s.connection.rows = 0;
        return s;
    }

private:
    static void told(void *self, int, const char *, const char *table, sqlite3_int64)
    {
        auto *writes = static_cast<TableWrites *>(self);
        ++writes->m_told;
        for (auto &[name, count] : writes->m_counts)
            if (name == table)
                ++count;
    }

    qint64 &countOf(const std::string &table)
    {
        for (auto &[name, count] : m_counts)
            if (name == table)
                return count;
        return m_counts.emplace_back(table, 0).second;
    }

    sqlite3 *m_handle = nullptr;
    std::vector<std::pair<std::string, qint64>> m_counts;
    qint64 m_told = 0;
    qint64 m_base = 0;
};

} // namespace

TableStamp tableStamp(Database &db, const std::string &table)
{
    return db.kept<TableWrites>().stamp(db, table);
}
