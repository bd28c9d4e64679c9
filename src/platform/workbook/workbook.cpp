/*
 * Opens a workbook from an .xlsx package, or from an .xls file by way of a converted copy, and
 * hands out its sheets. open() checks the path, picks the package by the file's content and calls
 * load(), which follows the workbook's relationships to the shared strings and styles and then
 * lists the sheets. A sheet's cells are parsed at the first sheet() call that asks for it, using
 * those strings and styles, so load() must have finished by then. createFromTemplate() runs the
 * same path on a private copy and then gives the book its final name.
 */
#include "platform/workbook/workbook.h"

#include "platform/files/readfile.h"
#include "platform/workbook/numberformat.h"
#include "platform/workbook/office.h"
#include "platform/workbook/xmltext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

// A workbook opened: its package, shared strings, styles and sheet list read, each sheet read on
// first use. The sheets' XML is in sheetxml.cpp, their cells in sheet.cpp, the saving in
// workbookwrite.cpp.

namespace workbook {
namespace {

// The target of a relationship, as a package entry name ("worksheets/sheet1.xml" -> "xl/...").
QString resolve(const QString &base, const QString &target)
{
    // A leading slash means the package root: /xl/styles.xml becomes xl/styles.xml. Other targets
    // start from the part's own folder, and cleanPath folds their ".." steps.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    if (base.isEmpty())
        return QDir::cleanPath(target);
    return QDir::cleanPath(base + QLatin1Char('/') + target);
}

// Relationship id -> target entry of a part's .rels file.
std::map<QString, QString> relationships(const ZipPackage &package, const QString &part)
{
    // The relationships of xl/workbook.xml are in xl/_rels/workbook.xml.rels. For a part at the
    // root QFileInfo gives the folder as ".", which must not end up in the entry name.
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

} // namespace

QDateTime Cell::date() const
{
    return fromSerial(number, false);
}

Workbook::~Workbook() = default;

// The style is an index into m_styles, with -1 for a cell that names none; out of range it is no
// date. A code the workbook declares for a format id wins over the built-in meaning of that id.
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

// Strings and styles are read whole here because readCell looks them up while it parses a sheet.
bool Workbook::load(const QString &packagePath, QString *error)
{
    const QString book = QStringLiteral("xl/workbook.xml");
    // The error of the read is replaced by one naming m_path, since packagePath may be a converted
    // copy the user has never seen.
    if (!m_package.read(packagePath, error) || !m_package.contains(book)) {
        *error = unreadableWorkbook(m_path);
        return false;
    }
    const auto rels = relationships(m_package, book);
    for (const auto &[id, target] : rels) {
        if (target.endsWith(QStringLiteral("sharedStrings.xml"))) {
            // Read as the sheets are: bytes that are no UTF-8 become U+FFFD, not the end of the strings.
            QXmlStreamReader xml(QString::fromUtf8(m_package.entry(target)));
            // Each si element adds one string, so a string's position in the list is the index
            // that cells of type "s" hold.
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
                    // True from the start tag of cellXfs to its end tag. An xf elsewhere, as in
                    // cellStyleXfs, must not be counted, or the positions in m_styles would no
                    // longer match the style numbers of the cells.
                    inCellXfs = xml.isStartElement();
                } else if (inCellXfs && xml.isStartElement() && xml.name() == QStringLiteral("xf")) {
                    // A style starts out locked, and only a protection element with locked set to
                    // 0 or false changes that; one without the attribute leaves it locked.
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
            // name() leaves out the namespace prefix, so r:id is found whatever prefix the file
            // uses, while sheetId does not match.
            for (const auto &a : xml.attributes())
                if (a.name() == QStringLiteral("id"))
                    id = a.value().toString();
            // A sheet whose id has no relationship still takes its place in the list, with an
            // empty entry name, so the indexes follow the workbook's order.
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

// Null both for an index out of range and for a sheet that cannot be read. The sheet is marked as
// loaded only after a successful parse, and the workbook keeps ownership of it.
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

// The first name that matches, ignoring case, decides; the other sheets are not parsed for the
// search.
Sheet *Workbook::sheet(const QString &name)
{
    for (int i = 0; i < sheetCount(); ++i)
        if (m_sheets[i]->name().compare(name, Qt::CaseInsensitive) == 0)
            return sheet(i);
    return nullptr;
}

std::unique_ptr<Workbook> Workbook::open(const QString &path, QString *error, std::shared_ptr<Office> office)
{
    std::unique_ptr<Workbook> book(new Workbook);
    book->m_path = path;
    // A converter shared between workbooks lets them use the copies it has read ahead. Holding it
    // here also keeps the .xlsx copy on disk as long as the book.
    book->m_office = office ? std::move(office) : std::make_shared<Office>();
    if (const QString refused = files::notToRead(path); !refused.isEmpty()) {
        *error = refused;
        return nullptr;
    }
    // Tested before isFile, which is false for a folder too and would have it reported as not
    // existing.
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
        // Only the package path moves to the copy; m_path still names the file that was asked for.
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
    // On an early return this folder and the copy in it are deleted; a book that opens takes the
    // folder over below.
    auto scratch = std::make_unique<QTemporaryDir>();
    const QString copy = scratch->filePath(QFileInfo(templatePath).fileName());
    if (!scratch->isValid() || !QFile::copy(templatePath, copy)) {
        *error = QStringLiteral("Impossibile copiare ") + templatePath + QStringLiteral(" in ") + path;
        return nullptr;
    }
    // QFile::copy carries the permissions over, so without this a read-only template would give a
    // read-only copy.
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::WriteOwner);
    std::unique_ptr<Workbook> book = open(copy, error, std::move(office));
    if (!book)
        return nullptr;
    book->m_path = path;
    // Without this the folder would be deleted on return, while the book is still in use.
    book->m_template = std::move(scratch);
    return book;
}

} // namespace workbook
