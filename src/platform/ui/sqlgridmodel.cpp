#include "platform/ui/sqlgridmodel.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <algorithm>
#include <optional>
#include <QFont>
#include <QSqlField>
#include <QSqlQuery>

namespace ui {

namespace {

// The first page fills a screen or more; each one after reads as many rows as were read before,
// up to a bound, so that reading far down a long list costs about what its rows cost.
constexpr qsizetype firstPage = 256;
constexpr qsizetype largestPage = 4096;
// The rows a page reads again before its own: a write of the window that moved a row from one
// side of the rows read to the other shifts them, and the page goes on from the last row shown.
constexpr qsizetype overlap = 16;

// Whether the statement has a LIMIT of its own, outside parentheses and quotes.
bool hasOwnLimit(const QString &sql)
{
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'[' || c == u'`')
            quote = c == u'[' ? QChar(u']') : c;
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && (i == 0 || !sql.at(i - 1).isLetterOrNumber()) &&
                 QStringView(sql).sliced(i).startsWith(QLatin1String("LIMIT"), Qt::CaseInsensitive) &&
                 (i + 5 == sql.size() || !sql.at(i + 5).isLetterOrNumber()))
            return true;
    }
    return false;
}

// The query a page at a time: its own rows from an offset.
QString pageOf(const QString &sql)
{
    if (hasOwnLimit(sql))
        return QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") LIMIT ? OFFSET ?");
    return sql + QStringLiteral(" LIMIT ? OFFSET ?");
}

} // namespace

SqlGridModel::SqlGridModel(Columns columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{}

void SqlGridModel::empty(Database *db)
{
    m_cells.clear();
    m_rows.clear();
    m_names.clear();
    m_db = db;
    m_atEnd = !db;
}

bool SqlGridModel::run(Database &db, const QString &sql, const QVariantList &params, QString *error)
{
    beginResetModel();
    empty(&db);
    m_pageSql = pageOf(sql);
    m_params = params;
    QString reason;
    const bool ok = readPage(&reason);
    if (!ok)
        empty(nullptr);
    endResetModel();
    if (!ok && error)
        *error = reason;
    return ok;
}

void SqlGridModel::setQuery(QSqlQuery query)
{
    beginResetModel();
    empty(nullptr);
    const QSqlRecord fields = query.record();
    for (int c = 0; c < fields.count(); ++c)
        m_names << fields.fieldName(c);
    while (query.next()) {
        QVariantList row;
        row.reserve(m_names.size());
        for (int c = 0; c < m_names.size(); ++c)
            row << query.value(c);
        m_rows.push_back(std::move(row));
    }
    query.finish();
    endResetModel();
}

void SqlGridModel::clear()
{
    beginResetModel();
    empty(nullptr);
    endResetModel();
}

bool SqlGridModel::readPage(QString *error)
{
    if (m_atEnd || !m_db)
        return true;
    const qsizetype have = qsizetype(m_rows.size());
    const qsizetype from = std::max<qsizetype>(0, have - overlap);
    const qsizetype asked = std::clamp(have, firstPage, largestPage) + (have - from);
    std::vector<QVariantList> read;
    try {
        // Prepared once for the connection (a list is opened and searched many times a day);
        // ended with the page.
        Statement &q = keptStatement(*m_db, m_pageSql);
        const ResetAtEnd letta(q);
        int p = 0;
        for (const QVariant &value : std::as_const(m_params))
            q.bind(p++, value);
        q.bind(p++, qint64(asked));
        q.bind(p, qint64(from));
        if (m_names.isEmpty())
            for (int c = 0; c < q.columnCount(); ++c)
                m_names << q.columnName(c);
        while (q.step()) {
            QVariantList row;
            row.reserve(m_names.size());
            // An empty value as the generic query layer gives it (a null text), so that a value
            // read here and one read there compare alike.
            for (int c = 0; c < m_names.size(); ++c)
                row << (q.isNull(c) ? QVariant(QMetaType::fromType<QString>()) : q.value(c));
            read.push_back(std::move(row));
        }
    } catch (const DbError &e) {
        m_atEnd = true;
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    m_atEnd = qsizetype(read.size()) < asked;
    // The last row shown, found among those read again nearest to where it stood: the page goes
    // on after it. Not found (a write changed that row), the page goes on from where it stood.
    qsizetype start = have - from;
    if (have > 0) {
        const QVariantList &last = m_rows.back();
        const qsizetype expected = start - 1;
        for (qsizetype d = 0; d <= overlap; ++d) {
            const qsizetype before = expected - d, after = expected + d;
            if (before >= 0 && before < qsizetype(read.size()) && read[size_t(before)] == last) {
                start = before + 1;
                break;
            }
            if (d > 0 && after < qsizetype(read.size()) && read[size_t(after)] == last) {
                start = after + 1;
                break;
            }
        }
    }
    if (start >= qsizetype(read.size()))
        return true;
    // The first page lands inside the reset of run().
    if (have > 0)
        beginInsertRows({}, int(have), int(have + qsizetype(read.size()) - start - 1));
    m_rows.insert(m_rows.end(), std::make_move_iterator(read.begin() + start),
                  std::make_move_iterator(read.end()));
    if (have > 0)
        endInsertRows();
    return true;
}

int SqlGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SqlGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

bool SqlGridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_atEnd && m_db;
}

void SqlGridModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        readPage();
}

void SqlGridModel::setCellValue(int row, int column, const QVariant &value)
{
    m_cells.insert(QPoint(column, row), value);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

QVariant SqlGridModel::queried(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= int(m_names.size()))
        return {};
    return m_rows[size_t(row)].at(column);
}

QVariant SqlGridModel::value(int row, int column) const
{
    const auto cell = m_cells.constFind(QPoint(column, row));
    if (cell != m_cells.constEnd())
        return *cell;
    return queried(row, column);
}

QVariant SqlGridModel::value(int row, const QString &field) const
{
    const int column = int(m_names.indexOf(field, 0));
    if (column >= 0)
        return value(row, column);
    for (int c = 0; c < m_names.size(); ++c)
        if (m_names.at(c).compare(field, Qt::CaseInsensitive) == 0)
            return value(row, c);
    return {};
}

QSqlRecord SqlGridModel::record(int row) const
{
    QSqlRecord r;
    for (int c = 0; c < m_names.size(); ++c) {
        QSqlField field(m_names.at(c));
        field.setValue(queried(row, c));
        r.append(field);
    }
    return r;
}

QString SqlGridModel::text(int row, int column) const
{
    return data(index(row, column), Qt::DisplayRole).toString();
}

void SqlGridModel::fetchAll()
{
    while (canFetchMore())
        fetchMore();
}

namespace {

bool isStyleRole(int role)
{
    return role == Qt::ForegroundRole || role == Qt::BackgroundRole || role == Qt::FontRole;
}

} // namespace

QVariant SqlGridModel::styleData(const CellStyle &style, int role)
{
    const QColor &colour = role == Qt::ForegroundRole ? style.foreground : style.background;
    if (role != Qt::FontRole)
        return colour.isValid() ? QVariant(colour) : QVariant();
    if (!style.bold)
        return {};
    QFont bold;
    bold.setBold(true);
    return bold;
}

void SqlGridModel::multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const
{
    std::optional<CellStyle> style;
    for (QModelRoleData &d : roleDataSpan) {
        if (!index.isValid() || !isStyleRole(d.role())) {
            d.setData(data(index, d.role()));
            continue;
        }
        if (!style)
            style = cellStyle(index.row(), index.column());
        d.setData(styleData(*style, d.role()));
    }
}

QVariant SqlGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (isStyleRole(role))
        return styleData(cellStyle(index.row(), index.column()), role);
    if (role == Qt::EditRole)
        return value(index.row(), index.column());
    if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole)
        return {};
    // Columns past the declared ones show as numbers or texts.
    static const GridColumn plain{"", -1, Cell::Number};
    const GridColumn &column =
        index.column() < int(m_columns.size()) ? m_columns[size_t(index.column())] : plain;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignment(column));
    return displayText(value(index.row(), index.column()), column);
}

CellStyle SqlGridModel::cellStyle(int, int) const
{
    return {};
}

QVariant SqlGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section < int(m_columns.size()) &&
        (role == WidthRole || role == Qt::TextAlignmentRole))
        return columnHeader(m_columns, section, orientation, role);
    // A column is titled by its name in the query.
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole) && section >= 0 &&
        section < int(m_names.size()))
        return m_names.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace ui
