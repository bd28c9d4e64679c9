/*
 * Turns text into the form a workbook's XML can carry and back again. The writing side is escaped,
 * which handles character codes and XML entities in one pass. The reading side is itemText, which
 * walks one string item and passes each text it finds through unescaped. Both directions share
 * isCodeEscape, so text that merely looks like a code survives a write and a read.
 */
#include "platform/workbook/xmltext.h"

#include <QXmlStreamReader>

namespace workbook {
namespace {

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// "_xHHHH_" at the position: a character written as its code, the spreadsheet way.
bool isCodeEscape(QStringView text, qsizetype i)
{
    // The length test comes first, so no index up to i + 6 passes the end.
    return i + 7 <= text.size() && text[i] == u'_' && text[i + 1] == u'x' && isHex(text[i + 2]) &&
           isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == u'_';
}

// A string item's text as written: each "_xHHHH_" is the character of that code.
QString unescaped(const QString &text)
{
    if (!text.contains(QStringLiteral("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isCodeEscape(text, i)) {
            out += QChar(char16_t(QStringView(text).mid(i + 2, 4).toUShort(nullptr, 16)));
            // With the loop's own step this passes all seven characters, and the result is not
            // scanned again: "_x005F_x000D_" gives "_x000D_".
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair) {
            out += c;
            out += text[++i];
        } else if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n') || c.isSurrogate() ||
                   c.unicode() >= 0xFFFE || isCodeEscape(text, i)) {
            // A carriage return becomes "_x000D_".
            out += QStringLiteral("_x") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0') +
                   u'_';
        } else if (c == u'&') {
            out += QStringLiteral("&amp;");
        } else if (c == u'<') {
            out += QStringLiteral("&lt;");
        } else if (c == u'>') {
            out += QStringLiteral("&gt;");
        } else if (c == u'"') {
            out += QStringLiteral("&quot;");
        } else {
            out += c;
        }
    }
    return out;
}

QString itemText(QXmlStreamReader &xml)
{
    QString text;
    // Counts open elements, the item included; readElementText and skipCurrentElement consume
    // their own end tags, so those elements never count.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QStringLiteral("t"))
                text += unescaped(xml.readElementText());
            else if (xml.name() == QStringLiteral("rPh"))
                xml.skipCurrentElement();
            else
                ++depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return text;
}

} // namespace workbook
