/*
 * Makes C++ function pointers callable from SQL. Each define() hands its pointer to SQLite as user
 * data, together with the adapter that knows its type: call for a Function, callTest for a
 * TextTest. At run time the adapter takes the pointer back, converts the arguments, calls it and
 * passes the answer to SQLite. Both go through create(), which remembers per connection what is
 * already defined.
 */
#include "platform/db/sqlfunction.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <QSet>
#include <sqlite3.h>

namespace sqlfunction {
namespace {

QVariant argumentValue(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
    default: {
        // The text is asked for before its length: the first call may convert the value, and the
        // length must be that of the UTF-8 it gives.
        const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(value));
        return data ? QString::fromUtf8(data, sqlite3_value_bytes(value)) : QString();
    }
    }
}

void call(sqlite3_context *context, int count, sqlite3_value **values)
{
    // The type must be the one define() cast from; calling through another is undefined.
    const auto function = reinterpret_cast<Function>(sqlite3_user_data(context));
    QVariantList arguments;
    arguments.reserve(count);
    for (int i = 0; i < count; ++i)
        arguments << argumentValue(values[i]);
    // No exception may cross SQLite's C frames.
    try {
        const QVariant result = function(arguments);
        switch (result.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_result_null(context);
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            sqlite3_result_int64(context, result.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_result_double(context, result.toDouble());
            break;
        // Only a QVariant without a type becomes NULL above: a null QString has one, and comes out
        // here as an empty text.
        default: {
            const QByteArray text = result.toString().toUtf8();
            // SQLite must copy the bytes, as this buffer ends with the block.
            sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    } catch (const std::exception &e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

void callTest(sqlite3_context *context, int count, sqlite3_value **values)
{
    const auto test = reinterpret_cast<TextTest>(sqlite3_user_data(context));
    constexpr int most = 8;
    // Views on the stack, so a row costs no allocation. They point into SQLite's values and hold
    // only during this call.
    std::string_view arguments[most];
    for (int i = 0; i < count && i < most; ++i) {
        const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(values[i]));
        arguments[i] =
            data ? std::string_view(data, std::size_t(sqlite3_value_bytes(values[i]))) : std::string_view();
    }
    sqlite3_result_int(context, test(arguments, count < most ? count : most) ? 1 : 0);
}

// The functions this connection has, by name and number of arguments: a statement that defines
// its function at every run asks here, not SQLite's list of functions.
struct Defined
{
    QSet<QByteArray> names;
};

void create(Database &db, const char *name, int argumentCount, void *function,
            void (*call)(sqlite3_context *, int, sqlite3_value **))
{
    QSet<QByteArray> &defined = db.kept<Defined>().names;
    // The count is part of the key, as SQLite tells functions apart by it too: "f/1" and "f/2" are
    // two entries.
    const QByteArray key = QByteArray(name) + '/' + QByteArray::number(argumentCount);
    if (defined.contains(key))
        return;
    // Redefining a function while statements run is refused by SQLite: define it only once.
    Statement known(db, QStringLiteral("SELECT 1 FROM pragma_function_list WHERE name = ? AND narg = ?"));
    known.bind(0, QString::fromLatin1(name));
    known.bind(1, argumentCount);
    // SQLite's list names its built-in functions too, so one with this name and count stays in
    // place.
    if (known.step()) {
        defined.insert(key);
        return;
    }
    known.reset();
    // Deterministic promises the same answer for the same arguments, so SQLite may call once and
    // reuse it: the function must not depend on changing state.
    if (sqlite3_create_function_v2(db.handle(), name, argumentCount, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   function, call, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DbError(QStringLiteral("SQL function %1: %2")
                          .arg(QString::fromLatin1(name), QString::fromUtf8(sqlite3_errmsg(db.handle())))
                          .toStdString());
    defined.insert(key);
}

} // namespace

void define(Database &db, const char *name, int argumentCount, Function function)
{
    create(db, name, argumentCount, reinterpret_cast<void *>(function), call);
}

void define(Database &db, const char *name, int argumentCount, TextTest test)
{
    create(db, name, argumentCount, reinterpret_cast<void *>(test), callTest);
}

} // namespace sqlfunction
