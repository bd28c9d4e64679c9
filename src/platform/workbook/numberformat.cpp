/*
 * Turns a cell's numeric value and its Excel format code into Italian text. Plain codes go to a
 * general rendering; date codes are translated into a Qt date pattern, applied to the moment that
 * the serial stands for; other codes are split into sections, one of which is chosen by the
 * value's sign and rendered. The date test comes before the split, and dates use the first section
 * only. Built-in format ids are a separate way in: they yield a code, or the answer whether the id
 * is a date. Apart from constant tables nothing is kept between calls.
 */
#include "platform/workbook/numberformat.h"

#include <cmath>
#include <map>
#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace workbook {
namespace {

// The serial of 31 December 9999 and one: what lies beyond is no date.
constexpr double maxSerial = 2958466;

// The code without quoted literals, escapes and [colour]/[condition] parts.
QString bareCode(const QString &code)
{
    // Serves the date test, where letters of plain text must not count: [Red]0 "mesi" comes out as
    // "0 ", without the d of the colour or the m and s of the word. A backslash, "_" or "*" takes
    // the next character away with it.
    QString bare;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            ++i;
        else if (c == QLatin1Char('['))
            ++bracket;
        else if (c == QLatin1Char(']'))
            --bracket;
        else if (bracket == 0)
            bare += c;
    }
    return bare;
}

// Whole numbers below 1e11 are printed as integers, because ten significant digits would turn
// 12345678901 into exponent form. Other values keep up to ten digits: 1234.5 gives "1234,5".
QString italianGeneral(double value)
{
    if (std::floor(value) == value && std::fabs(value) < 1e11)
        return QString::number(static_cast<qint64>(value));
    QString text = QString::number(value, 'g', 10);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Builds a Qt pattern token by token, each run of one letter being a token. Other text is gathered
// in literal and quoted, so that Qt does not read it as a field: "d-mmm-yy" becomes d'-'MMM'-'yy.
QString formatDate(double serial, const QString &code, bool date1904)
{
    const QString bare = code.section(QLatin1Char(';'), 0, 0);
    QString qt;
    QString literal;
    auto flushLiteral = [&] {
        if (!literal.isEmpty())
            qt += QLatin1Char('\'') + literal + QLatin1Char('\'');
        literal.clear();
    };
    bool lastWasHour = false;
    for (qsizetype i = 0; i < bare.size();) {
        const QChar c = bare.at(i).toLower();
        qsizetype n = 1;
        while (i + n < bare.size() && bare.at(i + n).toLower() == c)
            ++n;
        // Tested before the single letters, or the M of AM and PM would be taken for a month.
        if (bare.mid(i, 5).compare(QStringLiteral("AM/PM"), Qt::CaseInsensitive) == 0) {
            flushLiteral();
            qt += QStringLiteral("AP");
            i += 5;
            continue;
        }
        if (c == QLatin1Char('"')) {
            const qsizetype end = bare.indexOf(QLatin1Char('"'), i + 1);
            literal += bare.mid(i + 1, (end < 0 ? bare.size() : end) - i - 1);
            i = end < 0 ? bare.size() : end + 1;
            continue;
        }
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('\\')) {
            if (c == QLatin1Char('\\') && i + 1 < bare.size())
                literal += bare.at(i + 1);
            i += c == QLatin1Char('\\') ? 2 : 1;
            continue;
        }
        flushLiteral();
        // Qt knows only two and four digit years, so a single "y" becomes "yy" and three become
        // "yyyy".
        if (c == QLatin1Char('y')) {
            qt += n > 2 ? QStringLiteral("yyyy") : QStringLiteral("yy");
        } else if (c == QLatin1Char('d')) {
            // Four letters are the longest day or month field in Qt; a fifth would start a new
            // field.
            qt += QString(std::min<qsizetype>(n, 4), QLatin1Char('d'));
        } else if (c == QLatin1Char('m')) {
            // Minutes after an hour or before seconds, months otherwise.
            const QString rest = bare.mid(i + n).trimmed().toLower();
            // In "dd/mm/yyyy hh:mm" the first mm is followed by "/" and is a month, the second
            // comes after the hour and is minutes. Three or more letters are a month wherever they
            // stand.
            const bool minutes = n <= 2 && (lastWasHour || rest.startsWith(QLatin1Char(':')) ||
                                            rest.startsWith(QLatin1Char('s')));
            qt +=
                minutes ? QString(n, QLatin1Char('m')) : QString(std::min<qsizetype>(n, 4), QLatin1Char('M'));
        } else if (c == QLatin1Char('h')) {
            qt += n > 1 ? QStringLiteral("hh") : QStringLiteral("h");
        } else if (c == QLatin1Char('s')) {
            qt += n > 1 ? QStringLiteral("ss") : QStringLiteral("s");
        } else if (c == QLatin1Char('.') && i + 1 < bare.size() && bare.at(i + 1) == QLatin1Char('0')) {
            // The point and its zeros are one token: for ".00" n ends at 3, so that i passes both
            // zeros.
            qt += QStringLiteral(".zzz");
            n = 1;
            while (i + n < bare.size() && bare.at(i + n) == QLatin1Char('0'))
                ++n;
        } else {
            literal += bare.mid(i, n);
        }
        // A blank or a colon leaves the flag as it was, so in "hh:mm" the hour is still remembered
        // when mm is reached.
        if (c != QLatin1Char(' ') && c != QLatin1Char(':'))
            lastWasHour = c == QLatin1Char('h');
        i += n;
    }
    flushLiteral();
    return QLocale(QLocale::Italian, QLocale::Italy).toString(fromSerial(serial, date1904), qt);
}

// A numeric format section: literal text around one number pattern.
QString formatSection(double value, const QString &section)
{
    QString prefix, suffix, pattern;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        // Text goes before the number until the first pattern character is met, and after it from
        // then on.
        QString *literal = pattern.isEmpty() ? &prefix : &suffix;
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (quoted) {
            *literal += c;
        } else if (c == QLatin1Char('[')) {
            ++bracket;
        } else if (c == QLatin1Char(']')) {
            --bracket;
        } else if (bracket > 0) {
            continue;
        } else if (c == QLatin1Char('\\') && i + 1 < section.size()) {
            *literal += section.at(++i);
        } else if (c == QLatin1Char('_') && i + 1 < section.size()) {
            // The character after "_" only gives a width to leave free; one blank stands for it.
            ++i;
            *literal += QLatin1Char(' ');
        } else if (c == QLatin1Char('*') && i + 1 < section.size()) {
            ++i;
        } else if (QStringLiteral("0#?.,Ee+-").contains(c) && suffix.isEmpty() &&
                   (c != QLatin1Char('-') || !pattern.isEmpty())) {
            pattern += c;
        } else {
            *literal += c;
        }
    }
    // The percent sign itself stays in the text: 0.125 under "0.00%" becomes 12.5 and shows
    // "12,50%".
    if (prefix.contains(QLatin1Char('%')) || suffix.contains(QLatin1Char('%')))
        value *= 100;
    const QLocale it(QLocale::Italian, QLocale::Italy);
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const qsizetype exponent = pattern.indexOf(QLatin1Char('E'), Qt::CaseInsensitive);
    // Only a comma before the point or the exponent asks for thousands separators: 1234567.5 under
    // "#,##0.00" gives "1.234.567,50".
    const QString integerPart = pattern.left(point >= 0 ? point : exponent >= 0 ? exponent : pattern.size());
    int decimals = 0;
    if (point >= 0)
        for (qsizetype i = point + 1; i < pattern.size() && QStringLiteral("0#?").contains(pattern.at(i));
             ++i)
            ++decimals;
    QString number;
    if (exponent >= 0) {
        // 12345 under "0.00E+00" gives "1,23E+04".
        number = QString::number(value, 'E', decimals).replace(QLatin1Char('.'), it.decimalPoint());
    } else {
        QLocale locale = it;
        if (!integerPart.contains(QLatin1Char(',')))
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
        number = locale.toString(value, 'f', decimals);
        // Without a "0" before the point the leading zero is dropped: 0.5 under "#.00" shows
        // ",50". This also lets a zero section made only of a quoted dash show just the dash,
        // since its pattern is empty and the lone digit goes.
        if (!integerPart.contains(QLatin1Char('0')) && std::fabs(value) < 1 &&
            number.startsWith(QLatin1Char('0')))
            number.remove(0, 1);
    }
    return prefix + number + suffix;
}

} // namespace

bool isBuiltInDate(int id)
{
    // Ids 27 to 36 and 50 to 58 are dates too, but builtInFormat answers "General" for them, so
    // their code alone does not reveal it.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

QString builtInFormat(int id)
{
    // The negative sections carry their own "-", because formatNumber hands them the value without
    // its sign.
    static const std::map<int, QString> formats{
        {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")},
        {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},
        {11, QStringLiteral("0.00E+00")},
        {14, QStringLiteral("dd/mm/yyyy")},
        {15, QStringLiteral("d-mmm-yy")},
        {16, QStringLiteral("d-mmm")},
        {17, QStringLiteral("mmm-yy")},
        {18, QStringLiteral("h:mm AM/PM")},
        {19, QStringLiteral("h:mm:ss AM/PM")},
        {20, QStringLiteral("hh:mm")},
        {21, QStringLiteral("hh:mm:ss")},
        {22, QStringLiteral("dd/mm/yyyy hh:mm")},
        {37, QStringLiteral("#,##0;-#,##0")},
        {38, QStringLiteral("#,##0;-#,##0")},
        {39, QStringLiteral("#,##0.00;-#,##0.00")},
        {40, QStringLiteral("#,##0.00;-#,##0.00")},
        {45, QStringLiteral("mm:ss")},
        {46, QStringLiteral("[h]:mm:ss")},
        {47, QStringLiteral("mm:ss.0")},
        {49, QStringLiteral("@")},
    };
    const auto it = formats.find(id);
    return it == formats.end() ? QStringLiteral("General") : it->second;
}

bool isDateCode(const QString &code)
{
    if (code.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
        return false;
    static const QRegularExpression tokens(QStringLiteral("[dmyhs]"),
                                           QRegularExpression::CaseInsensitiveOption);
    return bareCode(code.section(QLatin1Char(';'), 0, 0)).contains(tokens);
}

QDateTime fromSerial(double serial, bool date1904)
{
    // Written as a negated range so that not-a-number is refused as well. Zero is let in for times
    // without a day: 0.75 is 18:00.
    if (!(serial >= 0 && serial < maxSerial))
        return {};
    // Serial 61 from 30 December 1899 is 1 March 1900. Below it the base moves on one day, so
    // serial 1 is 1 January 1900 and 59 is 28 February; 60, the day that never was, falls on 1
    // March like 61.
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // The 1900 system counts a 29 February 1900 that never was.
    if (!date1904 && serial < 61)
        base = base.addDays(1);
    const double days = std::floor(serial);
    // Rounded to whole seconds, so that a fraction a hair short does not show the second before.
    // 0.999999 rounds to 86400 seconds and carries into the next day.
    const qint64 ms = std::llround((serial - days) * 86400.0) * 1000;
    return QDateTime(base.addDays(static_cast<qint64>(days)), QTime(0, 0)).addMSecs(ms);
}

QString formatNumber(double value, const QString &code, bool date1904)
{
    if (code.isEmpty() || code.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0 ||
        code == QStringLiteral("@"))
        return italianGeneral(value);
    if (isDateCode(code))
        return formatDate(value, code, date1904);
    // Sections: positive; negative (shown without its sign); zero.
    QStringList sections;
    // Split by hand because a ";" between quotes is text. The last piece is added even when empty,
    // so there is at least one section.
    QString current;
    bool quoted = false;
    for (QChar c : code) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted) {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    // -5 under "0.00;(0.00)" gives "(5,00)"; with a single section the value keeps its sign and
    // shows "-5,00".
    if (value < 0 && sections.size() >= 2)
        return formatSection(-value, sections.at(1));
    // The value is tested before rounding: 0.004 under "0.00" still uses the first section and
    // shows "0,00".
    if (value == 0 && sections.size() >= 3)
        return formatSection(0, sections.at(2));
    return formatSection(value, sections.at(0));
}

} // namespace workbook
