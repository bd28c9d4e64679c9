#include "platform/workbook/workbook.h"

#include "platform/workbook/xmltext.h"

#include <algorithm>
#include <climits>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

// A sheet's XML: read keeping where each row and cell stands in the text, and written back with
// the unchanged rows and cells exactly as they were read.

namespace workbook {

namespace {

// What a cell's tag holds: the text or the number of its value, whether it has one, and whether
// a formula made it.
struct CellContent
{
    QString v;
    double number = 0;
    bool hasValue = false;
    bool formula = false;
};

// The content of the cell whose start tag the reader stands on, read to its end tag.
CellContent cellContent(QXmlStreamReader &xml, QStringView type)
{
    CellContent content;
    QString &v = content.v;
    while (!(xml.isEndElement() && xml.name() == QStringLiteral("c")) && !xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QStringLiteral("v")) {
            // A number is read from the reader's own text, without a copy.
            if (xml.readNext() == QXmlStreamReader::Characters) {
                if (type.isEmpty() || type == QStringLiteral("n"))
                    content.number = xml.text().toDouble();
                else
                    v = xml.text().toString();
                xml.readNext();
            }
            content.hasValue = true;
        } else if (xml.name() == QStringLiteral("is")) {
            v = itemText(xml);
            content.hasValue = true;
        } else {
            content.formula = content.formula || xml.name() == QStringLiteral("f");
            xml.skipCurrentElement();
        }
    }
    return content;
}

// A cell's value by its type: a shared string, a text of its own, a truth value, an error, else a
// number, a date where its style's format is one (asked only then).
template <typename DateStyle>
Cell cellValue(QStringView type, const CellContent &content, const QStringList &sharedStrings,
               DateStyle dateStyle)
{
    const QString &v = content.v;
    Cell value;
    if (!content.hasValue) {
        value.kind = Cell::Kind::Empty;
    } else if (type == QStringLiteral("s")) {
        value.kind = Cell::Kind::Text;
        value.text = sharedStrings.value(v.toInt());
    } else if (type == QStringLiteral("str") || type == QStringLiteral("inlineStr")) {
        value.kind = Cell::Kind::Text;
        value.text = v;
    } else if (type == QStringLiteral("b")) {
        value.kind = Cell::Kind::Boolean;
        value.number = v.trimmed() == QStringLiteral("1") ? 1 : 0;
    } else if (type == QStringLiteral("e")) {
        value.kind = Cell::Kind::Error;
        value.text = v;
    } else {
        value.number = content.number;
        value.kind = dateStyle() ? Cell::Kind::Date : Cell::Kind::Number;
    }
    return value;
}

} // namespace

bool Sheet::parse(const QByteArray &bytes, QString *error)
{
    // Read as text so that offsets index the text: unchanged rows and cells are written back
    // exactly as they were read.
    m_text = QString::fromUtf8(bytes);
    const QString &text = m_text;
    QXmlStreamReader xml(text);
    qint64 previous = 0;
    qint64 dataStart = -1, dataOpenEnd = -1, dataEnd = -1;
    Row *row = nullptr;
    qint64 rowStart = 0;
    bool rowAgain = false;
    int rowNumber = 0, column = 0;
    while (!xml.atEnd()) {
        previous = xml.characterOffset();
        xml.readNext();
        // After text the reader stands past the "<" of the tag that ends it.
        if (xml.isStartElement())
            previous = text.lastIndexOf(u'<', previous);
        if (xml.isStartElement() && xml.name() == QStringLiteral("sheetData")) {
            dataStart = previous;
            dataOpenEnd = xml.characterOffset();
            const QString qualified = xml.qualifiedName().toString();
            m_prefix = qualified.left(qualified.size() - 9);
        } else if (xml.isEndElement() && xml.name() == QStringLiteral("sheetData")) {
            dataEnd = xml.characterOffset();
        } else if (xml.isStartElement() && xml.name() == QStringLiteral("row") && dataStart >= 0) {
            rowStart = previous;
            const auto attributes = xml.attributes();
            const int r = attributes.value(QStringLiteral("r")).toInt();
            rowNumber = r > 0 ? r : rowNumber + 1;
            column = 0;
            rowAgain = m_rows.count(rowNumber) > 0;
            if (m_book.m_reading && m_rows.size() % 256 == 0)
                m_book.m_reading(xml.characterOffset(), text.size());
            row = &m_rows[rowNumber];
            row->startTag = {rowStart, xml.characterOffset() - rowStart};
        } else if (xml.isEndElement() && xml.name() == QStringLiteral("row") && row) {
            // A row number met before: its cells are in two places, the row is written anew.
            row->raw = rowAgain ? Slice{} : Slice{rowStart, xml.characterOffset() - rowStart};
            row = nullptr;
        } else if (xml.isStartElement() && xml.name() == QStringLiteral("c") && row) {
            readCell(xml, previous, rowNumber, column, *row);
        }
    }
    if (xml.hasError()) {
        *error = m_entry + QStringLiteral(": ") + xml.errorString();
        return false;
    }
    return keepAround(dataStart, dataOpenEnd, dataEnd, error);
}

void Sheet::readCell(QXmlStreamReader &xml, qint64 cellStart, int rowNumber, int &column, Row &row)
{
    const auto attributes = xml.attributes();
    int r = rowNumber, c = column + 1;
    const QStringView reference = attributes.value(QStringLiteral("r"));
    if (!reference.isEmpty())
        parseReference(reference, &r, &c);
    column = c;
    CellData data;
    data.style =
        attributes.hasAttribute(QStringLiteral("s")) ? attributes.value(QStringLiteral("s")).toInt() : -1;
    const QStringView type = attributes.value(QStringLiteral("t"));
    const CellContent content = cellContent(xml, type);
    data.formula = content.formula;
    data.raw = {cellStart, xml.characterOffset() - cellStart};
    data.value = cellValue(type, content, m_book.m_sharedStrings,
                           [this, &data] { return m_book.isDateFormat(data.style); });
    row.cells[c] = std::move(data);
}

bool Sheet::keepAround(qint64 dataStart, qint64 dataOpenEnd, qint64 dataEnd, QString *error)
{
    const QString &text = m_text;
    if (dataStart < 0) {
        *error = m_entry + QStringLiteral(": foglio senza dati");
        return false;
    }
    m_before = text.left(dataStart);
    if (dataEnd == dataOpenEnd) { // <sheetData/>
        m_sheetDataTag = QLatin1Char('<') + m_prefix + QStringLiteral("sheetData>");
    } else {
        m_sheetDataTag = text.mid(dataStart, dataOpenEnd - dataStart);
    }
    m_after = text.mid(dataEnd);
    return true;
}

QByteArray Sheet::serialize() const
{
    QString out = m_before;
    // The used range, when the sheet states one, follows the cells.
    if (lastRow() > 0) {
        int maxColumn = 1, minRow = m_rows.begin()->first, minColumn = INT_MAX;
        for (const auto &[r, row] : m_rows)
            for (const auto &[c, cell] : row.cells) {
                maxColumn = std::max(maxColumn, c);
                minColumn = std::min(minColumn, c);
            }
        if (minColumn == INT_MAX)
            minColumn = 1;
        static const QRegularExpression dimension(
            QStringLiteral("(<(?:\\w+:)?dimension\\s+ref=\")[^\"]*(\")"));
        out.replace(dimension, QStringLiteral("\\1") + cellReference(minRow, minColumn) + QLatin1Char(':') +
                                   cellReference(lastRow(), maxColumn) + QStringLiteral("\\2"));
    }
    out += m_sheetDataTag;
    const QString &p = m_prefix;
    for (const auto &[r, row] : m_rows) {
        if (row.raw.kept()) {
            out += QStringView(m_text).mid(row.raw.start, row.raw.length);
            continue;
        }
        if (row.startTag.kept()) {
            // The row's own tag, without the span of columns that the new cells may break.
            static const QRegularExpression spans(QStringLiteral("\\sspans=\"[^\"]*\""));
            QString tag = m_text.mid(row.startTag.start, row.startTag.length).remove(spans);
            if (tag.endsWith(QStringLiteral("/>")))
                tag.replace(tag.size() - 2, 2, QStringLiteral(">"));
            out += tag;
        } else {
            out += QLatin1Char('<') + p + QStringLiteral("row r=\"") + QString::number(r) +
                   QStringLiteral("\">");
        }
        for (const auto &[c, cell] : row.cells) {
            if (cell.raw.kept()) {
                out += QStringView(m_text).mid(cell.raw.start, cell.raw.length);
                continue;
            }
            out += QLatin1Char('<') + p + QStringLiteral("c r=\"") + cellReference(r, c) + QLatin1Char('"');
            if (cell.style >= 0)
                out += QStringLiteral(" s=\"") + QString::number(cell.style) + QLatin1Char('"');
            switch (cell.value.kind) {
            case Cell::Kind::Text:
                out += QStringLiteral(" t=\"inlineStr\"><") + p + QStringLiteral("is><") + p +
                       QStringLiteral("t xml:space=\"preserve\">") + escaped(cell.value.text) +
                       QStringLiteral("</") + p + QStringLiteral("t></") + p + QStringLiteral("is></") + p +
                       QStringLiteral("c>");
                break;
            case Cell::Kind::Number:
                out += QStringLiteral("><") + p + QStringLiteral("v>") +
                       QString::number(cell.value.number, 'g', QLocale::FloatingPointShortest) +
                       QStringLiteral("</") + p + QStringLiteral("v></") + p + QStringLiteral("c>");
                break;
            default:
                out += QStringLiteral("/>");
            }
        }
        out += QStringLiteral("</") + p + QStringLiteral("row>");
    }
    if (!m_sheetDataTag.endsWith(QStringLiteral("/>")))
        out += QStringLiteral("</") + p + QStringLiteral("sheetData>");
    out += m_after;
    return out.toUtf8();
}

} // namespace workbook
