/*
 * Turns the lines of a terminal's file into readings by a layout. readingsOf picks the records in
 * each line and readingOf cuts a record into its fields, settling the barcode before the article
 * code, since a short article code is taken from the barcode already settled. The helpers for
 * single fields keep no state, and those that read a code answer an unusable one with nullopt or
 * 0. ProgressCounter stands apart and keeps its position between calls.
 */
#include "terminals/engine/readings.h"

#include "platform/vb/vb.h"

namespace terminals {

namespace {

bool allDigits(const QString &text)
{
    // A blank field is no number; without this the loop would pass it as one, and zeroPadded would
    // make thirteen zeros of it.
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

QString cutAtBlank(const QString &text)
{
    const qsizetype blank = text.indexOf(u' ');
    // A blank in first place leaves the text as it is. Otherwise what follows the blank gives way
    // to zeros in front, so the width stays: "1234 99" becomes "0001234".
    if (blank <= 0)
        return text;
    const QString digits = text.left(blank);
    return QString(text.size() - digits.size(), u'0') + digits;
}

std::optional<QString> zeroPadded(const QString &text)
{
    QString digits = vb::trim(text);
    if (!allDigits(digits))
        return std::nullopt;
    qsizetype zeros = 0;
    // The last digit is kept even when it is 0, so "000" leaves "0"; "00080012345" leaves
    // "80012345", filled below to "0000080012345".
    while (zeros < digits.size() - 1 && digits.at(zeros) == u'0')
        ++zeros;
    digits.remove(0, zeros);
    // More than 13 digits are not cut.
    return digits.rightJustified(13, u'0');
}

qint32 shortArticleCode(const QString &barcode)
{
    qsizetype first = 0;
    // The zeros zeroPadded put in front must not count in the lengths below.
    while (first < barcode.size() && !(barcode.at(first) >= u'1' && barcode.at(first) <= u'9'))
        ++first;
    const QString significant = barcode.mid(first);
    if (significant.size() < 8)
        return vb::cLng(vb::val(significant));
    // An in-store EAN-8: the six digits after the "2", without the check digit.
    if (significant.size() == 8 && significant.startsWith(u'2'))
        return vb::cLng(vb::val(significant.mid(1, 6)));
    // The last digit is dropped: 1234567890 gives 123456789. Nine digits fit a qint32, ten may
    // not.
    if (significant.size() == 10)
        return vb::cLng(vb::val(significant.left(9)));
    // Nine digits, eleven or more, and eight not beginning with 2 give no article.
    return 0;
}

qint32 codeField(const QString &text)
{
    const QString digits = vb::trim(text);
    if (!allDigits(digits))
        return 0;
    return vb::cLng(vb::val(digits));
}

double quantityOf(const QString &text)
{
    return vb::val(text);
}

QString recordOf(const QString &line, int length)
{
    return vb::fixed(line, length);
}

QString fieldOf(const QString &record, Field field)
{
    return field.present() ? vb::mid(record, field.start, field.width) : QString();
}

Reading readingOf(const Tracciato &layout, const QString &record, int line)
{
    Reading r;
    r.line = line;
    const QString code = fieldOf(record, layout.barcode);
    r.quantity = quantityOf(fieldOf(record, layout.quantity));
    switch (layout.barcodeRule) {
    case BarcodeRule::CutAtBlank:
        r.barcode = cutAtBlank(code);
        r.shown = r.barcode;
        break;
    case BarcodeRule::NumberOrNone:
    case BarcodeRule::NumberOrNotFound:
        if (const auto padded = zeroPadded(code)) {
            r.barcode = *padded;
            r.shown = *padded;
        } else {
            // Shown as read, so the report tells what the terminal sent.
            r.shown = vb::trim(code);
            // The barcode stays unset under both rules; they differ only in whether the reading
            // still counts as valid.
            r.codeValid = layout.barcodeRule == BarcodeRule::NumberOrNone;
        }
        break;
    }
    switch (layout.articleCodeRule) {
    case ArticleCodeRule::None:
        break;
    case ArticleCodeRule::ShortCodes:
        r.articleCode = shortArticleCode(r.barcode);
        break;
    case ArticleCodeRule::OwnField:
        r.articleCode = codeField(fieldOf(record, layout.articleCode));
        break;
    }
    return r;
}

std::vector<Reading> readingsOf(const Tracciato &layout, const QStringList &lines)
{
    std::vector<Reading> readings;
    readings.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const int number = int(i + 1);
        if (layout.shape == RecordShape::Fixed) {
            // A null record type takes every line. A skipped line still uses up its number, so
            // readings keep their line in the file.
            if (!layout.recordType.isNull() && !line.startsWith(layout.recordType))
                continue;
            readings.push_back(readingOf(layout, recordOf(line, layout.recordLength), number));
            continue;
        }
        const QStringList pieces = line.split(u'+');
        // What stands before the first + is no record: "A+x+y" gives x and y, both under the same
        // line number.
        for (qsizetype p = 1; p < pieces.size(); ++p) {
            if (pieces.at(p).trimmed().isEmpty())
                continue;
            readings.push_back(readingOf(layout, recordOf(pieces.at(p), layout.recordLength), number));
        }
    }
    return readings;
}

ProgressCounter::ProgressCounter(const ProgressRule &rule, int lines, int readings)
{
    const int count = rule.base == ProgressRule::Base::Lines ? lines : readings;
    // A scale of 1000 over 3 readings gives a step of 333. From a count of twice the scale on, the
    // step is 0 and the position stands still.
    m_step = count > 0 ? int(vb::roundHalfEven(double(rule.scale) / count)) : 0;
}

int ProgressCounter::advance()
{
    m_position += m_step;
    // The position starts again from one step, not from 0: a step of 500 gives 500, 1000, 500.
    if (m_position > 1190)
        m_position = m_step;
    return m_position;
}

} // namespace terminals
