/*
 * Cuts fields out of fixed-width lines by columns counted from 1, and builds such lines by
 * appending padded values in call order.
 */
#include "platform/files/fixedrecord.h"

namespace fixedrecord {

QString field(const QString &line, int start, int length)
{
    // Columns before the first are cut off the length: start -1 with length 5 becomes start 1 with
    // length 3.
    if (start < 1) {
        length += start - 1;
        start = 1;
    }
    if (length <= 0 || start > line.size())
        return {};
    return line.mid(start - 1, length);
}

QString text(const QString &value, int width)
{
    if (width <= 0)
        return {};
    return value.left(width).leftJustified(width, u' ');
}

QString number(qint64 value, int width)
{
    // Through the unsigned magnitude so that the lowest value has its digits too.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    const QString digits = QString::number(magnitude);
    // The width counts digits only and cuts none: -42 at width 5 gives "-00042".
    return (value < 0 ? QStringLiteral("-") : QString()) + digits.rightJustified(width, u'0');
}

} // namespace fixedrecord

QString FixedRecord::field(int n) const
{
    // Fields count from 1, and one outside the layout reads as empty.
    if (n < 1 || n > m_layout.size())
        return {};
    return fixedrecord::field(m_line, m_layout.at(n - 1));
}

FixedRecordBuilder &FixedRecordBuilder::text(const QString &value, int width)
{
    m_record += fixedrecord::text(value, width);
    return *this;
}

FixedRecordBuilder &FixedRecordBuilder::number(qint64 value, int width)
{
    m_record += fixedrecord::number(value, width);
    return *this;
}

FixedRecordBuilder &FixedRecordBuilder::raw(const QString &value)
{
    m_record += value;
    return *this;
}
