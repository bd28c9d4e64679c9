#pragma once

#include "platform/archive/zippackage.h"
#include "platform/workbook/numberformat.h"

#include <functional>
#include <map>
#include <memory>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>
#include <vector>

class Office;
class QXmlStreamReader;

namespace workbook {

// What a cell holds, as a spreadsheet program's Value gives it.
struct Cell
{
    enum class Kind
    {
        Empty,
        Number,
        Text,
        Boolean,
        Date, // a number shown with a date format; number holds the serial
        Error // text holds the error's name ("#N/A")
    };
    Kind kind = Kind::Empty;
    double number = 0;
    QString text;

    // No value: no cell, or one only styled.
    bool isEmpty() const { return kind == Kind::Empty; }
    // A value that is the empty text: a formula that gives "", an empty shared or inline string.
    bool isEmptyText() const { return kind == Kind::Text && text.isEmpty(); }
    // Whether the value equals the empty text, as a spreadsheet program's Value = "" tells: no value,
    // or the empty text. A text of blanks and the number 0 do not.
    bool equalsEmptyText() const { return isEmpty() || isEmptyText(); }
    // The date and time of a Date cell.
    QDateTime date() const;
};

class Workbook;

// One worksheet. Rows and columns count from 1, as in a spreadsheet program.
class Sheet
{
public:
    QString name() const { return m_name; }
    Cell cell(int row, int column) const;
    // The text the cell shows with its number format, in the Italian way ("1.234,50").
    QString shownText(int row, int column) const;
    // A cell is locked unless its style unlocks it.
    bool locked(int row, int column) const;
    // A number cell shown as a percentage (0,05 shown as "5%").
    bool percentage(int row, int column) const;
    // The last row that holds a cell, 0 when none.
    int lastRow() const;
    // The last row that holds a value (a cell neither empty, only styled, nor the empty text, as a
    // template's formulas give past its data), 0 when none.
    int lastValueRow() const;

    void setNumber(int row, int column, double value);
    void setText(int row, int column, const QString &value);
    void setEmpty(int row, int column);

private:
    friend class Workbook;
    // A piece of the sheet's text as read; length -1 once the piece was changed.
    struct Slice
    {
        qsizetype start = 0;
        qsizetype length = -1;
        bool kept() const { return length >= 0; }
    };
    struct CellData
    {
        Slice raw; // the cell's XML
        Cell value;
        int style = -1;
        bool formula = false;
    };
    struct Row
    {
        Slice raw;      // the row's XML
        Slice startTag; // its <row ...> tag; none for a new row
        std::map<int, CellData> cells;
    };

    Sheet(const Workbook &book, QString name, QString entry)
        : m_book(book), m_name(std::move(name)), m_entry(std::move(entry))
    {}
    bool parse(const QByteArray &xml, QString *error);
    // The steps of parse: a cell read from its start tag to its end into its row; the text before
    // and after the cells kept as it was.
    void readCell(QXmlStreamReader &xml, qint64 cellStart, int rowNumber, int &column, Row &row);
    bool keepAround(qint64 dataStart, qint64 dataOpenEnd, qint64 dataEnd, QString *error);
    QByteArray serialize() const;
    CellData &writable(int row, int column);

    const Workbook &m_book;
    QString m_name;
    QString m_entry;
    QString m_text;   // the sheet's XML as read
    QString m_before; // everything before <sheetData>
    QString m_sheetDataTag;
    QString m_after;  // everything after </sheetData>
    QString m_prefix; // namespace prefix of the sheet's elements ("" or "x:")
    std::map<int, Row> m_rows;
    bool m_changed = false;
    bool m_formulaDropped = false;
};

// A workbook file: .xlsx read and written by our own package layer, keeping everything it does
// not change (styles, other sheets, drawings); .xls converted through LibreOffice Calc.
class Workbook
{
public:
    ~Workbook();

    // office: the converter for .xls files; one of its own when none is given.
    static std::unique_ptr<Workbook> open(const QString &path, QString *error,
                                          std::shared_ptr<Office> office = {});
    // A new book from the template, to be saved under the path: nothing is written there until
    // it is saved (what is there stays until then).
    static std::unique_ptr<Workbook> createFromTemplate(const QString &templatePath, const QString &path,
                                                        QString *error, std::shared_ptr<Office> office = {});

    QString path() const { return m_path; }
    int sheetCount() const { return static_cast<int>(m_sheets.size()); }
    // By position in the workbook's order, from 0; nullptr when out of range.
    Sheet *sheet(int index);
    // By name, letter case ignored; nullptr when none.
    Sheet *sheet(const QString &name);

    // Told, every few hundred rows while a sheet is first read, how far into it the reading is:
    // a long read on the window thread keeps its windows alive through it.
    void setReading(std::function<void(qint64 done, qint64 total)> reading)
    {
        m_reading = std::move(reading);
    }

    bool save(QString *error);
    bool saveAs(const QString &path, QString *error);
    // Saves each workbook to its own path; the .xls among them go through one LibreOffice start.
    static bool saveAll(const std::vector<Workbook *> &books, QString *error);

private:
    friend class Sheet;
    struct Style
    {
        int numberFormat = 0;
        bool locked = true;
    };

    Workbook() = default;
    bool load(const QString &packagePath, QString *error);
    bool loadSheet(Sheet &sheet, QString *error);
    bool isDateFormat(int style) const;
    // Puts the changed sheets into the package.
    void commitChanges();
    // Whether the rows fit an .xls.
    bool fitsXls(const QString &path, QString *error) const;
    // Whether the book goes to the path as an .xls.
    bool writesXls(const QString &path) const;
    void written(const QString &path);
    static bool write(const std::vector<std::pair<Workbook *, QString>> &targets, QString *error);
    QString formatCode(int style) const;

    QString m_path;
    std::shared_ptr<Office> m_office;
    ZipPackage m_package;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    std::vector<bool> m_loaded;
    QStringList m_sharedStrings;
    std::vector<Style> m_styles;
    std::map<int, QString> m_formats;
    std::function<void(qint64 done, qint64 total)> m_reading;
    bool m_date1904 = false;
    bool m_readAsXls = false; // an OLE2 compound file, converted on reading
    // The copy of the template a new book was opened from.
    std::unique_ptr<QTemporaryDir> m_template;
};

// "A1" reference of a cell and back.
QString cellReference(int row, int column);
bool parseReference(QStringView reference, int *row, int *column);

} // namespace workbook
