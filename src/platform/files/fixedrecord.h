#pragma once

#include <QList>
#include <QString>

#include <utility>

// Fixed-position records: fields at 1-based columns of a line. Import engines describe a record
// layout as a table of spans; writers build records field by field.

// One field of a record: 1-based first column and width.
struct FieldSpan
{
    int start = 1;
    int length = 0;
};

using RecordLayout = QList<FieldSpan>;

namespace fixedrecord {

// The characters from column start (1-based) over length columns. A line that ends earlier gives a
// shorter or empty field; a start below 1 counts from column 1.
QString field(const QString &line, int start, int length);
inline QString field(const QString &line, FieldSpan span)
{
    return field(line, span.start, span.length);
}

// Text left-aligned in width columns: filled with blanks or cut.
QString text(const QString &value, int width);

// A whole number right-aligned in width columns with zeros on the left ("000000" mask): a wider
// number keeps all its digits, a negative one its sign in front.
QString number(qint64 value, int width);

} // namespace fixedrecord

// A line read through a layout: field(n) is the n-th span (1-based) of the layout.
class FixedRecord
{
public:
    FixedRecord(QString line, RecordLayout layout) : m_line(std::move(line)), m_layout(std::move(layout)) {}

    const QString &line() const { return m_line; }
    int fieldCount() const { return int(m_layout.size()); }
    // Empty for a number outside the layout.
    QString field(int n) const;

private:
    QString m_line;
    RecordLayout m_layout;
};

// Builds a record from left to right.
class FixedRecordBuilder
{
public:
    FixedRecordBuilder &text(const QString &value, int width);
    FixedRecordBuilder &number(qint64 value, int width);
    // Text taken as it is.
    FixedRecordBuilder &raw(const QString &value);

    const QString &toString() const { return m_record; }

private:
    QString m_record;
};
