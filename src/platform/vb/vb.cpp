#include "platform/vb/vb.h"

#include <algorithm>

#include "platform/vb/decimaltext.h"

#include <cmath>
#include <limits>
#include <optional>

namespace vb {

namespace {

bool isValBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

template <typename Int> Int saturatedRound(double value)
{
    if (std::isnan(value))
        return 0;
    // A whole value (a quantity, a VAT rate) skips the decimal rounding, the costly part.
    const double r = value == std::trunc(value) ? value : roundHalfEven(value, 0);
    if (r <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (r >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return Int(r);
}

} // namespace

namespace {

// The value of a whole number of at most 15 digits (blanks among them passed over, as Val does),
// which a double holds exactly: what Val gives, without the decimal conversion. Nothing for any
// other text (a point, an exponent, more digits), which the full reading takes.
std::optional<double> wholeVal(const QString &text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isValBlank(text.at(i)))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    quint64 value = 0;
    int digits = 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (isValBlank(c))
            continue;
        if (!isDigit(c))
            break;
        if (++digits > 15)
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (digits == 0 || (i < n && QStringLiteral(".eEdD").contains(text.at(i))))
        return std::nullopt;
    return negative ? -double(value) : double(value);
}

} // namespace

double val(const QString &text)
{
    if (const std::optional<double> whole = wholeVal(text))
        return *whole;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isValBlank(text.at(i)))
            ++i;
    };

    QByteArray number;
    skipBlanks();
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
        if (text.at(i) == u'-')
            number += '-';
        ++i;
    }
    bool anyDigit = false;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (isValBlank(c))
            continue;
        if (isDigit(c)) {
            number += char(c.unicode());
            anyDigit = true;
        } else if (c == u'.' && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return 0.0;

    // An exponent counts only when at least one digit follows it.
    if (i < n && QStringLiteral("eEdD").contains(text.at(i))) {
        ++i;
        QByteArray exponent = "e";
        skipBlanks();
        if (i < n && (text.at(i) == u'-' || text.at(i) == u'+'))
            exponent += char(text.at(i++).unicode());
        bool exponentDigit = false;
        for (; i < n; ++i) {
            if (isValBlank(text.at(i)))
                continue;
            if (!isDigit(text.at(i)))
                break;
            exponent += char(text.at(i).unicode());
            exponentDigit = true;
        }
        if (exponentDigit)
            number += exponent;
    }

    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

double valComma(const QString &text)
{
    if (!text.contains(u','))
        return val(text);
    return val(QString(text).replace(u',', u'.'));
}

bool soloCifre(QStringView text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isNumeric(const QString &text)
{
    // Before the number only what Val passes over: after a no-break space (or a figure space, a
    // carriage return) Val reads 0, not the number. After it any blank: Val stops there, the number
    // read whole.
    qsizetype i = 0;
    while (i < text.size() && isValBlank(text.at(i)))
        ++i;
    qsizetype end = text.size();
    while (end > i && text.at(end - 1).isSpace())
        --end;
    if (i < end && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    bool anyDigit = false;
    bool separator = false;
    for (; i < end; ++i) {
        const QChar c = text.at(i);
        if (isDigit(c))
            anyDigit = true;
        else if ((c == u'.' || c == u',') && !separator)
            separator = true;
        else
            return false;
    }
    return anyDigit;
}

QString trim(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == u' ')
        ++from;
    while (to > from && text.at(to - 1) == u' ')
        --to;
    return text.mid(from, to - from);
}

QString fixed(const QString &text, int width)
{
    if (width <= 0)
        return QString();
    return text.left(width).leftJustified(width, u' ');
}

QString mid(const QString &text, int start, int length)
{
    const qsizetype from = qMax(1, start) - 1;
    if (from >= text.size())
        return QString();
    return text.mid(from, length < 0 ? -1 : length);
}

QString left(const QString &text, int length)
{
    return length <= 0 ? QString() : text.left(length);
}

QString right(const QString &text, int length)
{
    return length <= 0 ? QString() : text.right(length);
}

bool isWhole(double value)
{
    return std::isfinite(value) && std::trunc(value) == value;
}

double roundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    decimals = qMax(0, decimals);
    const DecimalText d = DecimalText::fromDouble(value);
    if (d.scale <= decimals)
        return value; // nothing below the rounding place
    return d.rounded(decimals, DecimalText::Halves::ToEven).toDouble();
}

qint32 cLng(double value)
{
    return saturatedRound<qint32>(value);
}

qint16 cInt(double value)
{
    return saturatedRound<qint16>(value);
}

double toSingle(double value)
{
    return double(float(value));
}

QString str(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0.0)
        return QStringLiteral(" 0"); // also for -0
    QString text = QString::number(value, 'g', 15).toUpper();
    if (text.startsWith(u"0."))
        text.remove(0, 1);
    else if (text.startsWith(u"-0."))
        text.remove(1, 1);
    return value < 0 ? text : u' ' + text;
}

} // namespace vb
