/*
 * Opens an Access database through mdbtools and hands out its table names, column names and rows
 * as text. open loads the catalog before an AccessFile exists, so the other methods rely on a
 * usable handle. columns and rows each read the table definition anew through readTable and
 * release it on return; rows then binds a buffer to every column and copies the requested ones out
 * after each fetch.
 */
#include "platform/db/accessfile.h"

#include <mdbtools.h>
#include <QFileInfo>

// Owns the mdbtools handle. The null test matters because open creates this object before mdb_open
// has succeeded.
struct AccessFile::Handle
{
    MdbHandle *mdb = nullptr;
    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

namespace {

// A table definition that frees itself.
struct Table
{
    MdbTableDef *def = nullptr;
    ~Table()
    {
        if (def)
            mdb_free_tabledef(def);
    }
};

// Finding the table does not load its columns, so mdb_read_columns has to run before columnNames
// or any binding. On false, def stays null and Table frees nothing.
bool readTable(MdbHandle *mdb, const QString &name, Table &table)
{
    QByteArray utf8 = name.toUtf8();
    table.def = mdb_read_table_by_name(mdb, utf8.data(), MDB_TABLE);
    if (!table.def)
        return false;
    mdb_read_columns(table.def);
    return true;
}

QStringList columnNames(MdbTableDef *def)
{
    QStringList names;
    for (guint i = 0; i < def->num_cols; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i));
        names << QString::fromUtf8(col->name);
    }
    return names;
}

} // namespace

AccessFile::AccessFile(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}

AccessFile::~AccessFile() = default;

std::unique_ptr<AccessFile> AccessFile::open(const QString &localPath, QString *error)
{
    if (!QFileInfo(localPath).isFile()) {
        if (error)
            *error = QStringLiteral("il file %1 non esiste").arg(localPath);
        return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    handle->mdb = mdb_open(QFile::encodeName(localPath).constData(), MDB_NOFLAGS);
    if (!handle->mdb || !mdb_read_catalog(handle->mdb, MDB_ANY)) {
        if (error)
            *error = QStringLiteral("il file %1 non è un database Access leggibile").arg(localPath);
        return nullptr;
    }
    mdb_set_date_fmt(handle->mdb, "%Y-%m-%d %H:%M:%S");
    return std::unique_ptr<AccessFile>(new AccessFile(std::move(handle)));
}

QStringList AccessFile::tables() const
{
    QStringList names;
    MdbHandle *mdb = m_handle->mdb;
    for (guint i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        // The catalog was read with MDB_ANY and so lists other kinds of object too.
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        names << QString::fromUtf8(entry->object_name);
    }
    return names;
}

QStringList AccessFile::columns(const QString &table) const
{
    Table t;
    if (!readTable(m_handle->mdb, table, t))
        return {};
    return columnNames(t.def);
}

std::optional<std::vector<QStringList>> AccessFile::rows(const QString &table, const QStringList &fields,
                                                         QString *error) const
{
    Table t;
    if (!readTable(m_handle->mdb, table, t)) {
        if (error)
            *error = QStringLiteral("la tabella %1 non esiste").arg(table);
        return std::nullopt;
    }
    const QStringList names = columnNames(t.def);
    // One bound buffer per column of the table: mdbtools converts every value to text there.
    std::vector<QByteArray> buffers(names.size(), QByteArray(MDB_BIND_SIZE, '\0'));
    std::vector<int> lengths(names.size(), 0);
    // mdbtools keeps these raw pointers and writes through them at each fetch, so neither vector
    // may be resized afterwards. The arrays start as shared copies of one; data() detaches each,
    // giving every column its own memory. Column numbers start at 1 here.
    for (qsizetype i = 0; i < names.size(); ++i)
        mdb_bind_column(t.def, int(i + 1), buffers[i].data(), &lengths[i]);
    // Positions of the requested fields, resolved before any row is fetched. With columns Id,
    // Name, Price, asking for "price" and "ID" gives 2 and 0, and each row follows that order.
    std::vector<int> picked;
    for (const QString &field : fields) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < names.size() && at < 0; ++i)
            if (names[i].compare(field, Qt::CaseInsensitive) == 0)
                at = i;
        if (at < 0) {
            if (error)
                *error = QStringLiteral("la tabella %1 non ha il campo %2").arg(table, field);
            return std::nullopt;
        }
        picked.push_back(int(at));
    }
    std::vector<QStringList> out;
    mdb_rewind_table(t.def);
    while (mdb_fetch_row(t.def)) {
        QStringList row;
        row.reserve(qsizetype(picked.size()));
        // The buffers are reused by the next fetch, so the text is copied here. It ends at the
        // first zero byte or at the reported length, whichever comes first; a length of 0 gives
        // the null text.
        for (int c : picked)
            row << (lengths[c] > 0 ? QString::fromUtf8(buffers[c].constData(),
                                                       qstrnlen(buffers[c].constData(), lengths[c]))
                                   : QString());
        out.push_back(std::move(row));
    }
    return out;
}
