#include "platform/workbook/workbook.h"

#include "platform/files/readfile.h"
#include "platform/workbook/numberformat.h"
#include "platform/workbook/office.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>

namespace workbook {
namespace {

const QString mainNamespace = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// "_xHHHH_" at the position: a character written as its code, the spreadsheet way.
bool isCodeEscape(QStringView text, qsizetype i)
{
    return i + 7 <= text.size() && text[i] == u'_' && text[i + 1] == u'x' && isHex(text[i + 2]) &&
           isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == u'_';
}

// The text of a string item as XML: what XML 1.0 cannot carry (control characters, a carriage
// return that reading would turn into a line feed, lone surrogates, U+FFFE/U+FFFF) goes as
// "_xHHHH_", and an underscore that would start such a code as "_x005F_".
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
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The target of a relationship, as a package entry name ("worksheets/sheet1.xml" -> "xl/...").
QString resolve(const QString &base, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    if (base.isEmpty())
        return QDir::cleanPath(target);
    return QDir::cleanPath(base + QLatin1Char('/') + target);
}

// Relationship id -> target entry of a part's .rels file.
std::map<QString, QString> relationships(const ZipPackage &package, const QString &part)
{
    const QString dir = QFileInfo(part).path();
    const QString rels = (dir == QStringLiteral(".") ? QString() : dir + QLatin1Char('/')) +
                         QStringLiteral("_rels/") + QFileInfo(part).fileName() + QStringLiteral(".rels");
    std::map<QString, QString> result;
    QXmlStreamReader xml(package.entry(rels));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("Relationship"))
            result[xml.attributes().value(QStringLiteral("Id")).toString()] =
                resolve(dir == QStringLiteral(".") ? QString() : dir,
                        xml.attributes().value(QStringLiteral("Target")).toString());
    return result;
}

// The text of a string item (<si> or <is>): its <t> texts, rich-text runs included, phonetic
// runs left out. The reader stands on the item's start.
QString itemText(QXmlStreamReader &xml)
{
    QString text;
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

// The last row and column a sheet can have (XFD1048576): what lies beyond is no cell.
constexpr int maxRow = 1048576;
constexpr int maxColumn = 16384;

} // namespace

QDateTime Cell::date() const
{
    return fromSerial(number, false);
}

QString cellReference(int row, int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

bool parseReference(QStringView reference, int *row, int *column)
{
    int c = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference.at(i).isLetter(); ++i) {
        const QChar letter = reference.at(i).toUpper();
        if (letter < u'A' || letter > u'Z')
            return false;
        c = c * 26 + (letter.unicode() - u'A' + 1);
        if (c > maxColumn)
            return false;
    }
    bool ok = false;
    const int r = reference.mid(i).toInt(&ok);
    if (c == 0 || !ok || r <= 0 || r > maxRow)
        return false;
    *row = r;
    *column = c;
    return true;
}

// ---- Sheet -----------------------------------------------------------------------------------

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
            const qint64 cellStart = previous;
            const auto attributes = xml.attributes();
            int r = rowNumber, c = column + 1;
            const QStringView reference = attributes.value(QStringLiteral("r"));
            if (!reference.isEmpty())
                parseReference(reference, &r, &c);
            column = c;
            CellData data;
            data.style = attributes.hasAttribute(QStringLiteral("s"))
                             ? attributes.value(QStringLiteral("s")).toInt()
                             : -1;
            const QStringView type = attributes.value(QStringLiteral("t"));
            QString v;
            double number = 0;
            bool hasValue = false;
            while (!(xml.isEndElement() && xml.name() == QStringLiteral("c")) && !xml.atEnd()) {
                xml.readNext();
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == QStringLiteral("v")) {
                    // A number is read from the reader's own text, without a copy.
                    if (xml.readNext() == QXmlStreamReader::Characters) {
                        if (type.isEmpty() || type == QStringLiteral("n"))
                            number = xml.text().toDouble();
                        else
                            v = xml.text().toString();
                        xml.readNext();
                    }
                    hasValue = true;
                } else if (xml.name() == QStringLiteral("is")) {
                    v = itemText(xml);
                    hasValue = true;
                } else {
                    data.formula = data.formula || xml.name() == QStringLiteral("f");
                    xml.skipCurrentElement();
                }
            }
            data.raw = {cellStart, xml.characterOffset() - cellStart};
            Cell &value = data.value;
            if (!hasValue) {
                value.kind = Cell::Kind::Empty;
            } else if (type == QStringLiteral("s")) {
                value.kind = Cell::Kind::Text;
                value.text = m_book.m_sharedStrings.value(v.toInt());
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
                value.number = number;
                value.kind = m_book.isDateFormat(data.style) ? Cell::Kind::Date : Cell::Kind::Number;
            }
            row->cells[c] = std::move(data);
        }
    }
    if (xml.hasError()) {
        *error = m_entry + QStringLiteral(": ") + xml.errorString();
        return false;
    }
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

Cell Sheet::cell(int row, int column) const
{
    const auto r = m_rows.find(row);
    if (r == m_rows.end())
        return {};
    const auto c = r->second.cells.find(column);
    return c == r->second.cells.end() ? Cell{} : c->second.value;
}

QString Sheet::shownText(int row, int column) const
{
    const Cell value = cell(row, column);
    switch (value.kind) {
    case Cell::Kind::Empty:
        return {};
    case Cell::Kind::Text:
        return value.text;
    case Cell::Kind::Boolean:
        return value.number != 0 ? QStringLiteral("VERO") : QStringLiteral("FALSO");
    case Cell::Kind::Error: {
        static const std::map<QString, QString> italian{
            {QStringLiteral("#N/A"), QStringLiteral("#N/D")},
            {QStringLiteral("#VALUE!"), QStringLiteral("#VALORE!")},
            {QStringLiteral("#REF!"), QStringLiteral("#RIF!")},
            {QStringLiteral("#NAME?"), QStringLiteral("#NOME?")},
            {QStringLiteral("#NULL!"), QStringLiteral("#NULLO!")},
        };
        const auto it = italian.find(value.text);
        return it == italian.end() ? value.text : it->second;
    }
    case Cell::Kind::Number:
    case Cell::Kind::Date:
        break;
    }
    const auto r = m_rows.find(row);
    const int style = r->second.cells.at(column).style;
    return formatNumber(value.number, m_book.formatCode(style), m_book.m_date1904);
}

bool Sheet::locked(int row, int column) const
{
    int style = 0;
    const auto r = m_rows.find(row);
    if (r != m_rows.end()) {
        const auto c = r->second.cells.find(column);
        if (c != r->second.cells.end() && c->second.style >= 0)
            style = c->second.style;
    }
    return style < static_cast<int>(m_book.m_styles.size()) ? m_book.m_styles[style].locked : true;
}

bool Sheet::percentage(int row, int column) const
{
    const auto r = m_rows.find(row);
    if (r == m_rows.end())
        return false;
    const auto c = r->second.cells.find(column);
    if (c == r->second.cells.end() || c->second.value.kind != Cell::Kind::Number)
        return false;
    // A percent sign outside quoted text multiplies the shown value by 100.
    static const QRegularExpression quoted(QStringLiteral(R"("[^"]*"|\\.)"));
    return QString(m_book.formatCode(c->second.style)).remove(quoted).contains(u'%');
}

int Sheet::lastRow() const
{
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it)
        if (!it->second.cells.empty())
            return it->first;
    return 0;
}

int Sheet::lastValueRow() const
{
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it)
        for (const auto &cell : it->second.cells)
            if (!cell.second.value.isEmpty())
                return it->first;
    return 0;
}

Sheet::CellData &Sheet::writable(int row, int column)
{
    m_changed = true;
    Row &r = m_rows[row];
    r.raw = {};
    CellData &c = r.cells[column];
    c.raw = {};
    m_formulaDropped = m_formulaDropped || c.formula;
    c.formula = false;
    return c;
}

void Sheet::setNumber(int row, int column, double value)
{
    CellData &c = writable(row, column);
    c.value = Cell{m_book.isDateFormat(c.style) ? Cell::Kind::Date : Cell::Kind::Number, value, {}};
}

void Sheet::setText(int row, int column, const QString &value)
{
    writable(row, column).value = Cell{Cell::Kind::Text, 0, value};
}

void Sheet::setEmpty(int row, int column)
{
    CellData &c = writable(row, column);
    c.value = Cell{};
    // The next cell may have no reference of its own and take its column from this one.
    std::map<int, CellData> &cells = m_rows[row].cells;
    if (c.style < 0 && !cells.count(column + 1))
        cells.erase(column);
}

// ---- Workbook --------------------------------------------------------------------------------

Workbook::~Workbook() = default;

bool Workbook::isDateFormat(int style) const
{
    if (style < 0 || style >= static_cast<int>(m_styles.size()))
        return false;
    const int id = m_styles[style].numberFormat;
    const auto custom = m_formats.find(id);
    return custom != m_formats.end() ? isDateCode(custom->second) : isBuiltInDate(id);
}

QString Workbook::formatCode(int style) const
{
    if (style < 0 || style >= static_cast<int>(m_styles.size()))
        return QStringLiteral("General");
    const int id = m_styles[style].numberFormat;
    const auto custom = m_formats.find(id);
    return custom != m_formats.end() ? custom->second : builtInFormat(id);
}

bool Workbook::load(const QString &packagePath, QString *error)
{
    const QString book = QStringLiteral("xl/workbook.xml");
    if (!m_package.read(packagePath, error) || !m_package.contains(book)) {
        *error = unreadableWorkbook(m_path);
        return false;
    }
    const auto rels = relationships(m_package, book);
    for (const auto &[id, target] : rels) {
        if (target.endsWith(QStringLiteral("sharedStrings.xml"))) {
            // Read as the sheets are: bytes that are no UTF-8 become U+FFFD, not the end of the strings.
            QXmlStreamReader xml(QString::fromUtf8(m_package.entry(target)));
            while (!xml.atEnd())
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("si"))
                    m_sharedStrings << itemText(xml);
            // Cells would take the wrong strings, or none.
            if (xml.hasError()) {
                *error = m_path + QStringLiteral(": ") + target + QStringLiteral(": ") + xml.errorString();
                return false;
            }
        } else if (target.endsWith(QStringLiteral("styles.xml"))) {
            QXmlStreamReader xml(m_package.entry(target));
            bool inCellXfs = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QStringLiteral("numFmt")) {
                    m_formats[xml.attributes().value(QStringLiteral("numFmtId")).toInt()] =
                        xml.attributes().value(QStringLiteral("formatCode")).toString();
                } else if (xml.name() == QStringLiteral("cellXfs")) {
                    inCellXfs = xml.isStartElement();
                } else if (inCellXfs && xml.isStartElement() && xml.name() == QStringLiteral("xf")) {
                    m_styles.push_back({xml.attributes().value(QStringLiteral("numFmtId")).toInt(), true});
                } else if (inCellXfs && xml.isStartElement() && xml.name() == QStringLiteral("protection") &&
                           !m_styles.empty()) { // of no style when before the first
                    const QStringView locked = xml.attributes().value(QStringLiteral("locked"));
                    m_styles.back().locked =
                        !(locked == QStringLiteral("0") || locked == QStringLiteral("false"));
                }
            }
        }
    }
    QXmlStreamReader xml(m_package.entry(book));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QStringLiteral("workbookPr")) {
            const QStringView d = xml.attributes().value(QStringLiteral("date1904"));
            m_date1904 = d == QStringLiteral("1") || d == QStringLiteral("true");
        } else if (xml.name() == QStringLiteral("sheet")) {
            QString id;
            for (const auto &a : xml.attributes())
                if (a.name() == QStringLiteral("id"))
                    id = a.value().toString();
            const auto target = rels.find(id);
            m_sheets.push_back(std::unique_ptr<Sheet>(
                new Sheet(*this, xml.attributes().value(QStringLiteral("name")).toString(),
                          target == rels.end() ? QString() : target->second)));
            m_loaded.push_back(false);
        }
    }
    if (xml.hasError()) {
        *error = m_path + QStringLiteral(": ") + xml.errorString();
        return false;
    }
    return true;
}

bool Workbook::loadSheet(Sheet &sheet, QString *error)
{
    if (!m_package.contains(sheet.m_entry)) {
        *error = m_path + QStringLiteral(": il foglio ") + sheet.name() +
                 QStringLiteral(" non è un foglio di lavoro");
        return false;
    }
    return sheet.parse(m_package.entry(sheet.m_entry), error);
}

Sheet *Workbook::sheet(int index)
{
    if (index < 0 || index >= sheetCount())
        return nullptr;
    if (!m_loaded[index]) {
        QString error;
        if (!loadSheet(*m_sheets[index], &error))
            return nullptr;
        m_loaded[index] = true;
    }
    return m_sheets[index].get();
}

Sheet *Workbook::sheet(const QString &name)
{
    for (int i = 0; i < sheetCount(); ++i)
        if (m_sheets[i]->name().compare(name, Qt::CaseInsensitive) == 0)
            return sheet(i);
    return nullptr;
}

bool Workbook::writesXls(const QString &path) const
{
    // A new file takes the format its name says; a name that says none keeps the book's own.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QStringLiteral("xls"), Qt::CaseInsensitive) == 0)
        return true;
    if (suffix.compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0)
        return false;
    return m_readAsXls;
}

std::unique_ptr<Workbook> Workbook::open(const QString &path, QString *error, std::shared_ptr<Office> office)
{
    std::unique_ptr<Workbook> book(new Workbook);
    book->m_path = path;
    book->m_office = office ? std::move(office) : std::make_shared<Office>();
    if (const QString refused = files::notToRead(path); !refused.isEmpty()) {
        *error = refused;
        return nullptr;
    }
    if (QFileInfo(path).isDir()) {
        *error =
            QStringLiteral("La cartella ") + path + QStringLiteral(" non è un file: scegliere un foglio");
        return nullptr;
    }
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("File ") + path + QStringLiteral(" non esiste");
        return nullptr;
    }
    if (QFileInfo(path).size() == 0) { // LibreOffice would open it as a new, empty book
        *error = unreadableWorkbook(path);
        return nullptr;
    }
    // Known by its content, whatever its name ends with ("VOLANTINO CASSA MARZO").
    QString packagePath = path;
    book->m_readAsXls = workbookKind(path) == WorkbookKind::Xls;
    if (book->m_readAsXls) {
        packagePath = book->m_office->xlsxCopy(path, error);
        if (packagePath.isEmpty())
            return nullptr;
    }
    if (!book->load(packagePath, error))
        return nullptr;
    return book;
}

std::unique_ptr<Workbook> Workbook::createFromTemplate(const QString &templatePath, const QString &path,
                                                       QString *error, std::shared_ptr<Office> office)
{
    // The template is opened from a copy of its own: the path gets a file only when the book is
    // saved, so a book refused on saving (too many rows) leaves nothing under its name and the
    // file that was there stays.
    if (const QString refused = files::notToRead(templatePath); !refused.isEmpty()) {
        *error = refused;
        return nullptr;
    }
    auto scratch = std::make_unique<QTemporaryDir>();
    const QString copy = scratch->filePath(QFileInfo(templatePath).fileName());
    if (!scratch->isValid() || !QFile::copy(templatePath, copy)) {
        *error = QStringLiteral("Impossibile copiare ") + templatePath + QStringLiteral(" in ") + path;
        return nullptr;
    }
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::WriteOwner);
    std::unique_ptr<Workbook> book = open(copy, error, std::move(office));
    if (!book)
        return nullptr;
    book->m_path = path;
    book->m_template = std::move(scratch);
    return book;
}

bool Workbook::save(QString *error)
{
    return saveAs(m_path, error);
}

bool Workbook::saveAs(const QString &path, QString *error)
{
    return write({{this, path}}, error);
}

bool Workbook::saveAll(const std::vector<Workbook *> &books, QString *error)
{
    std::vector<std::pair<Workbook *, QString>> targets;
    for (Workbook *book : books)
        targets.emplace_back(book, book->m_path);
    return write(targets, error);
}

void Workbook::commitChanges()
{
    bool formulaDropped = false;
    for (size_t i = 0; i < m_sheets.size(); ++i)
        if (m_loaded[i] && m_sheets[i]->m_changed) {
            m_package.setEntry(m_sheets[i]->m_entry, m_sheets[i]->serialize());
            formulaDropped = formulaDropped || m_sheets[i]->m_formulaDropped;
        }
    if (formulaDropped && m_package.contains(QStringLiteral("xl/calcChain.xml"))) {
        // The calculation chain names the overwritten formulas: without it the program rebuilds it.
        m_package.removeEntry(QStringLiteral("xl/calcChain.xml"));
        static const QRegularExpression chainRel(QStringLiteral("<Relationship [^>]*calcChain[^>]*/>"));
        static const QRegularExpression chainType(QStringLiteral("<Override [^>]*calcChain[^>]*/>"));
        m_package.setEntry(QStringLiteral("xl/_rels/workbook.xml.rels"),
                           QString::fromUtf8(m_package.entry(QStringLiteral("xl/_rels/workbook.xml.rels")))
                               .remove(chainRel)
                               .toUtf8());
        m_package.setEntry(QStringLiteral("[Content_Types].xml"),
                           QString::fromUtf8(m_package.entry(QStringLiteral("[Content_Types].xml")))
                               .remove(chainType)
                               .toUtf8());
    }
}

bool Workbook::fitsXls(const QString &path, QString *error) const
{
    // LibreOffice would cut the rows past the format's last one without a word.
    constexpr int xlsRows = 65536;
    for (size_t i = 0; i < m_sheets.size(); ++i)
        if (m_loaded[i] && m_sheets[i]->lastRow() > xlsRows) {
            *error = QStringLiteral("%1: il foglio %2 ha %3 righe, il formato .xls ne tiene al più %4; "
                                    "il file non è stato scritto.")
                         .arg(path, m_sheets[i]->name(),
                              QLocale(QLocale::Italian).toString(m_sheets[i]->lastRow()),
                              QLocale(QLocale::Italian).toString(xlsRows));
            return false;
        }
    return true;
}

void Workbook::written(const QString &path)
{
    for (auto &s : m_sheets)
        s->m_changed = false;
    m_path = path;
}

bool Workbook::write(const std::vector<std::pair<Workbook *, QString>> &targets, QString *error)
{
    std::vector<std::pair<Workbook *, QString>> xls;
    for (const auto &[book, path] : targets) {
        book->commitChanges();
        if (book->writesXls(path)) {
            if (!book->fitsXls(path, error))
                return false;
            xls.emplace_back(book, path);
        } else {
            if (!book->m_package.write(path, error))
                return false;
            book->written(path);
        }
    }
    if (xls.empty())
        return true;
    // Every .xls through one LibreOffice start, each under a name of its own: two paths may share
    // a base name.
    const std::unique_ptr<QTemporaryDir> work = Office::workFolder();
    const QString out = work->filePath(QStringLiteral("out"));
    if (!work->isValid() || !QDir().mkpath(out)) {
        *error = QStringLiteral("Impossibile creare la cartella di lavoro di LibreOffice.");
        return false;
    }
    QStringList inputs;
    for (size_t i = 0; i < xls.size(); ++i) {
        inputs << work->filePath(QString::number(i) + QStringLiteral(".xlsx"));
        if (!xls[i].first->m_package.write(inputs.back(), error))
            return false;
    }
    if (!xls.front().first->m_office->convert(inputs, QStringLiteral("xls:MS Excel 97"), out, error))
        return false;
    for (size_t i = 0; i < xls.size(); ++i) {
        const QString &path = xls[i].second;
        // Put in place whole: the old file stays until the new one is complete.
        const QString staged = path + QStringLiteral(".tarvek-new");
        QFile::remove(staged);
        if (!QFile::copy(out + QLatin1Char('/') + QString::number(i) + QStringLiteral(".xls"), staged) ||
            !(QFile::remove(path) || !QFileInfo::exists(path)) || !QFile::rename(staged, path)) {
            QFile::remove(staged);
            *error = QStringLiteral("Impossibile scrivere ") + path;
            return false;
        }
        xls[i].first->written(path);
    }
    return true;
}

} // namespace workbook
