/*
 * Writes numbers and dates through masks, and reads such numbers back. Masks use "." for decimals
 * and "," for thousands, while the result has them the Italian way round. A double becomes a
 * DecimalText, and formatDecimal() parses the mask, rounds, then builds the text; a whole number
 * in a mask of zeros takes a shorter path to the same result. Dates go through a separate scanner
 * that reads the mask one run of equal letters at a time.
 */
#include "platform/vb/format.h"

#include <algorithm>
#include <cmath>

namespace vb {

namespace {

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#';
}

bool isNumberMaskChar(QChar c)
{
    return isPlaceholder(c) || c == u',' || c == u'.';
}

// What a numeric mask asks for.
struct NumberMask
{
    // Text on either side of the number, copied to the result as it stands.
    QString prefix;
    QString suffix;
    int minWholeDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouped = false;

    static NumberMask parse(const QString &mask)
    {
        NumberMask m;
        qsizetype first = 0;
        while (first < mask.size() && !isNumberMaskChar(mask.at(first)))
            ++first;
        qsizetype last = mask.size() - 1;
        while (last >= first && !isNumberMaskChar(mask.at(last)))
            --last;
        m.prefix = mask.left(first);
        m.suffix = mask.mid(last + 1);
        const QString core = mask.mid(first, last - first + 1);

        const qsizetype point = core.indexOf(u'.');
        const QString whole = point >= 0 ? core.left(point) : core;
        const QString fraction = point >= 0 ? core.mid(point + 1) : QString();

        bool zeroSeen = false;
        for (QChar c : whole) {
            if (!isPlaceholder(c))
                continue;
            // From the first 0 on, every placeholder demands a digit: "#,##0" asks for one, "0##"
            // for three.
            zeroSeen = zeroSeen || c == u'0';
            if (zeroSeen)
                ++m.minWholeDigits;
        }
        // A comma groups thousands when placeholders stand on both of its sides.
        bool placeholderBefore = false;
        bool commaAfterPlaceholder = false;
        for (QChar c : whole) {
            if (isPlaceholder(c)) {
                m.grouped = m.grouped || commaAfterPlaceholder;
                placeholderBefore = true;
            } else if (c == u',' && placeholderBefore) {
                commaAfterPlaceholder = true;
            }
        }

        for (QChar c : fraction) {
            if (!isPlaceholder(c))
                continue;
            ++m.maxDecimals;
            // The last 0 sets the minimum, counting the # before it: "0.0#" gives 1 to 2 decimals,
            // "0.#0" exactly 2.
            if (c == u'0')
                m.minDecimals = m.maxDecimals;
        }
        return m;
    }
};

QString grouped(const QString &digits)
{
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A point goes in where a multiple of three digits remains: in "1234567" before the 2 and
        // the 5. The test on i keeps "123" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u'.';
        out += digits.at(i);
    }
    return out;
}

QString plainNumber(const DecimalText &value)
{
    // 15 significant digits without trailing zeros, as the runtime's general format.
    QByteArray fraction = value.fractionDigits();
    while (fraction.endsWith('0'))
        fraction.chop(1);
    QString whole = QString::fromLatin1(value.integerDigits());
    // integerDigits() is empty below 1, so 0.5 needs this zero to read "0,5".
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString text = whole;
    if (!fraction.isEmpty())
        text += u',' + QString::fromLatin1(fraction);
    return value.negative && !value.isZero() ? u'-' + text : text;
}

} // namespace

QString formatDecimal(const DecimalText &value, const QString &mask)
{
    if (mask.isEmpty())
        return plainNumber(value);
    const NumberMask m = NumberMask::parse(mask);
    // Rounding comes before the split so that a carry reaches the whole part: 9.995 in "0.00"
    // gives "10,00". Halves go away from zero here, so 0.125 gives "0,13".
    const DecimalText r = value.rounded(m.maxDecimals, DecimalText::Halves::AwayFromZero);

    QString whole = QString::fromLatin1(r.integerDigits());
    // Padding comes before grouping, so the added zeros are grouped too: 7 in "0,000" gives
    // "0.007". With no 0 before the point the whole part may stay empty: 0.5 in "#.00" gives
    // ",50".
    if (whole.size() < m.minWholeDigits)
        whole = QString(m.minWholeDigits - whole.size(), u'0') + whole;
    if (m.grouped)
        whole = grouped(whole);

    QString fraction = QString::fromLatin1(r.fractionDigits());
    // Drops only the zeros that # placeholders allow: 2.5 in "0.0#" gives "2,5". When none are
    // left the comma goes too, so 3 in "0.##" gives "3".
    while (fraction.size() > m.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);

    QString text = m.prefix + whole;
    if (!fraction.isEmpty())
        text += u',' + fraction;
    text += m.suffix;
    // The minus stands before the prefix. It is judged on the rounded value, so -0.004 in "0.00"
    // gives "0,00" without a sign.
    return r.negative && !r.isZero() ? u'-' + text : text;
}

QString format(double value, const QString &mask)
{
    // A whole number below 1e15 (its 15 significant digits are its digits) in a mask of zeros
    // alone: its digits, zeros in front up to the mask's width, without the decimal form.
    if (!mask.isEmpty() && std::fabs(value) < 1e15 && value == std::trunc(value) &&
        std::all_of(mask.begin(), mask.end(), [](QChar c) { return c == u'0'; })) {
        const qint64 whole = qint64(std::fabs(value));
        // Zero starts out empty and is filled by the padding, so 0 in "000" gives "000". A number
        // longer than the mask keeps all its digits: 1234 in "00" gives "1234".
        QString digits = whole == 0 ? QString() : QString::number(whole);
        if (digits.size() < mask.size())
            digits.prepend(QString(mask.size() - digits.size(), u'0'));
        return value < 0 && whole != 0 ? u'-' + digits : digits;
    }
    return formatDecimal(DecimalText::fromDouble(value), mask);
}

QString formatDate(const QDateTime &value, const QString &mask)
{
    const QDate date = value.date();
    const QTime time = value.time();
    auto number = [](int n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); };

    QString out;
    // Tells whether the last token was an hour, which makes a following "m" mean minutes: "hh:mm"
    // gives hour and minutes, "dd/mm" day and month.
    bool afterHour = false;
    qsizetype i = 0;
    while (i < mask.size()) {
        const QChar c = mask.at(i).toLower();
        qsizetype run = 1;
        while (i + run < mask.size() && mask.at(i + run).toLower() == c)
            ++run;
        // A single letter writes the number without a leading zero, two letters pad it to two
        // digits: 5 is "5" or "05".
        const int width = run >= 2 ? 2 : 1;
        bool token = true;
        bool hour = false;
        if (c == u'd' && run <= 2)
            out += number(date.day(), width);
        else if (c == u'm' && run <= 2)
            out += number(afterHour ? time.minute() : date.month(), width);
        else if (c == u'n' && run <= 2)
            out += number(time.minute(), width);
        else if (c == u'y' && run == 4)
            out += number(date.year(), 4);
        else if (c == u'y' && run == 2)
            out += number(date.year() % 100, 2);
        else if (c == u'h' && run <= 2) {
            out += number(time.hour(), width);
            hour = true;
        } else if (c == u's' && run <= 2)
            out += number(time.second(), width);
        else
            token = false;
        // Separators are copied and leave afterHour alone, so the ":" in "hh:mm" does not break
        // the link. Any other token clears it: in "hh:nn mm" the last part is the month.
        if (token)
            afterHour = hour;
        else
            out += mask.mid(i, run);
        i += run;
    }
    return out;
}

QString numberText(double value)
{
    // The empty mask selects the general form: 1234.5 gives "1234,5", and 0.1 + 0.2 gives "0,3"
    // because only 15 digits are kept.
    return format(value, QString());
}

bool holdsNumber(const QVariant &value)
{
    // Goes by the stored type, not the content: a text "12" gives false.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

double unformat(const QString &text)
{
    QString plain = text.trimmed();
    // The thousands points must go before the comma becomes a point: "1.234,50" turns into
    // "1234.50". A text that still does not read as a number gives 0.
    plain.remove(u'.').replace(u',', u'.');
    return plain.toDouble();
}

} // namespace vb
