#include "platform/db/tablestamp.h"

#include <algorithm>
#include <cstring>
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
        s.tableRows = countOf(table).count;
        s.unseen = s.connection.rows - m_base - m_told;
        s.connection.rows = 0;
        return s;
    }

    std::optional<std::vector<qint64>> rowsSince(Database &db, const std::string &table,
                                                 const TableStamp &since, size_t most)
    {
        const TableStamp now = stamp(db, table);
        Count &count = countOf(table);
        if (!count.named) {
            count.named = true;
            count.namedFrom = count.count;
        }
        const qint64 written = now.tableRows - since.tableRows;
        if (now.connection != since.connection || now.unseen != since.unseen ||
            since.tableRows < count.namedFrom || written < 0 || size_t(written) > std::min(most, namedRows))
            return std::nullopt;
        std::vector<qint64> rows;
        rows.reserve(size_t(written));
        for (qint64 n = since.tableRows; n < now.tableRows; ++n)
            rows.push_back(count.rowids[size_t(n - count.namedFrom) % namedRows]);
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    }

private:
    // The rows written to one table, and the rowids of the last of them once they are asked for.
    struct Count
    {
        std::string table;
        qint64 count = 0;
        bool named = false;
        qint64 namedFrom = 0;       // the first write whose rowid is kept
        std::vector<qint64> rowids; // the write numbered n at (n - namedFrom) modulo namedRows
    };
    static constexpr size_t namedRows = size_t(1) << 16;

    static void told(void *self, int, const char *database, const char *table, sqlite3_int64 rowid)
    {
        auto *writes = static_cast<TableWrites *>(self);
        ++writes->m_told;
        for (Count &count : writes->m_counts) {
            if (count.table != table)
                continue;
            if (count.named && std::strcmp(database, "main") != 0) {
                // A temporary table of that name: its rows are not the table's.
                count.namedFrom = count.count + 1;
                count.rowids.clear();
            } else if (count.named) {
                const size_t at = size_t(count.count - count.namedFrom);
                if (at < namedRows)
                    count.rowids.push_back(rowid);
                else
                    count.rowids[at % namedRows] = rowid;
            }
            ++count.count;
        }
    }

    Count &countOf(const std::string &table)
    {
        for (Count &count : m_counts)
            if (count.table == table)
                return count;
        return m_counts.emplace_back(Count{table});
    }

    sqlite3 *m_handle = nullptr;
    std::vector<Count> m_counts;
    qint64 m_told = 0;
    qint64 m_base = 0;
};

} // namespace

TableStamp tableStamp(Database &db, const std::string &table)
{
    return db.kept<TableWrites>().stamp(db, table);
}

std::optional<std::vector<qint64>> rowsWrittenSince(Database &db, const std::string &table,
                                                    const TableStamp &since, size_t most)
{
    return db.kept<TableWrites>().rowsSince(db, table, since, most);
}
