/*
 * Turns date-times into the database's text and back, and reads dates typed day first. Each reader
 * first matches the trimmed text against a pattern, then lets Qt judge whether the day or time
 * exists, so bad form and impossible values both end as nothing. The caller passes in today's
 * date, so the century chosen for a short year does not depend on the clock here.
 */
#include "platform/vb/dates.h"

#include <QRegularExpression>

namespace vb {

QDateTime dateZero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QString toDbText(const QDateTime &value)
{
    if (!value.isValid())
        return QString();
    return value.date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
           value.time().toString(QStringLiteral("HH:mm:ss"));
}

QString toDbText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

std::optional<QDateTime> fromDbText(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?:(\d{4})-(\d{2})-(\d{2}))?(?:(?:^|[ T])(\d{2}):(\d{2}):(\d{2}))?$)"));
    const QString t = text.trimmed();
    // Both halves of the pattern are optional, so an empty text would match and come out as the
    // date zero.
    if (t.isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch m = pattern.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    QDate date = dateZero().date();
    if (m.hasCaptured(1)) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!date.isValid())
            return std::nullopt;
    }
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time);
}

int nearestYear(int twoDigits, const QDate &today)
{
    const int current = today.year();
    // The year ending in those digits within [current - 49, current + 50].
    const int first = current - 49;
    // C++ keeps the sign of a remainder, hence the added 100. In 2026 first is 1977: 76 gives -1,
    // then 99, so 2076; 77 gives 0, so 1977.
    const int offset = ((twoDigits - first) % 100 + 100) % 100;
    return first + offset;
}

std::optional<QDate> cDate(const QString &text, const QDate &today)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{1,2})([/.\-])(\d{1,2})\2(\d{1,2}|\d{4})$)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QString yearText = m.captured(4);
    int year = yearText.toInt();
    // Three-digit years do not match the pattern. "0026" is refused below, not taken for a short
    // year.
    if (yearText.size() <= 2)
        year = nearestYear(year, today);
    else if (year < 100)
        return std::nullopt;
    const QDate date(year, m.captured(3).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool isDate(const QString &text, const QDate &today)
{
    return cDate(text, today).has_value();
}

} // namespace vb
