/*
 * Builds small spreadsheets in memory from rows of cells, by two separate routes. In the first, a
 * list of sheets becomes one XML part per sheet, packed with the parts that link them into an
 * .xlsx file; the type of each QVariant chooses the kind of cell. In the second, rows of strings
 * become one flat OpenDocument file, where a prefix or the look of the string chooses the kind,
 * and which LibreOffice must convert before an .xlsx reader can use it. Both routes share the
 * escaping of text.
 */
#pragma once

// Small workbooks written for the spreadsheet import tests: sheets of cells given row by row
// (a number, a text, an error value, or nothing), as .xlsx, and .xls through LibreOffice.

#include "platform/archive/zippackage.h"
#include "platform/workbook/workbook.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace foglitest {

// A cell: a double is a number cell, a QString a text cell ("#N/A" an error value, `formulaVuota` a
// formula giving the empty text), a bool an empty cell that carries a style (a template's formatted
// row), nothing empty.
using Riga = std::vector<QVariant>;
// Position gives the address: the first entry of righe is row 1 and the first cell of a row is
// column A. Rows may differ in length.
struct Foglio
{
    QString nome;
    std::vector<Riga> righe;
};

// Cells written short in the tables of cases: a number, a text, an empty cell.
inline QVariant n(double v)
{
    return v;
}
inline QVariant t(const char *v)
{
    return QString::fromUtf8(v);
}
// An invalid QVariant: sheetXml writes nothing for it, yet it still takes up its column, so {_,
// n(5)} puts the 5 in B1.
inline const QVariant _;
// Only the bool type marks the cell; the value is not looked at.
inline const QVariant stile = false;
inline const QVariant formulaVuota = QStringLiteral("=\"\"");

// The ampersand must go first, or the ones brought in by the other replacements would be escaped
// again: "<" would end as "&amp;lt;". Quotation marks stay as they are, which is enough for
// element text; flatSheet replaces them itself in a formula's attribute.
inline QString escape(QString t)
{
    return t.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
}

inline QByteArray sheetXml(const Foglio &f)
{
    QString rows;
    for (size_t r = 0; r < f.righe.size(); ++r) {
        QString cells;
        for (size_t c = 0; c < f.righe[r].size(); ++c) {
            const QVariant &v = f.righe[r][c];
            // Indexes start from 0 and references from 1: r = 1, c = 2 is row 2, column 3, cell
            // C2. As each cell carries its reference, skipped ones need no placeholder.
            const QString ref = workbook::cellReference(int(r) + 1, int(c) + 1);
            if (!v.isValid())
                continue;
            // The error value and the empty formula are strings too, so they must be tested before
            // the general text case. Texts are stored inline, which spares a shared strings part,
            // and keep their outer blanks, as in " 2 ". Whatever is left is written as a number;
            // 17 significant digits preserve a double exactly and write 8000000000017 in full,
            // without an exponent.
            if (v.typeId() == QMetaType::Bool)
                cells += QStringLiteral("<c r=\"%1\" s=\"1\"/>").arg(ref);
            else if (v.typeId() == QMetaType::QString && v.toString() == u"#N/A")
                cells += QStringLiteral("<c r=\"%1\" t=\"e\"><v>#N/A</v></c>").arg(ref);
            else if (v == formulaVuota)
                cells += QStringLiteral("<c r=\"%1\" t=\"str\"><f>\"\"</f><v></v></c>").arg(ref);
            else if (v.typeId() == QMetaType::QString)
                cells += QStringLiteral(
                             "<c r=\"%1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">%2</t></is></c>")
                             .arg(ref, escape(v.toString()));
            else
                cells += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref).arg(v.toDouble(), 0, 'g', 17);
        }
        // A row with no written cell is left out, and the rows after it keep their own numbers.
        // The number is filled in before the cells, so a "%1" inside a cell's text is not mistaken
        // for a marker.
        if (!cells.isEmpty())
            rows += QStringLiteral("<row r=\"%1\">%2</row>").arg(r + 1).arg(cells);
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
                          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>%1"
                          "</sheetData></worksheet>")
        .arg(rows)
        .toUtf8();
}

// Writes the sheets as an .xlsx package; false with the reason.
inline bool scriviXlsx(const QString &path, const std::vector<Foglio> &fogli, QString *error)
{
    ZipPackage p;
    QString overrides, sheets, rels;
    for (size_t i = 0; i < fogli.size(); ++i) {
        // One number ties a sheet's entries together: the second sheet is sheet2.xml, with sheetId
        // 2 and rId2 in both the workbook and its relationships. If they differ, a reader cannot
        // get from the sheet's name to its cells.
        const int n = int(i) + 1;
        overrides +=
            QStringLiteral("<Override PartName=\"/xl/worksheets/sheet%1.xml\" ContentType=\"application/"
                           "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")
                .arg(n);
        sheets += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                      .arg(escape(fogli[i].nome))
                      .arg(n);
        // The target is relative to the folder of xl/workbook.xml, hence without "xl/".
        rels += QStringLiteral(
                    "<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                    "2006/relationships/worksheet\" Target=\"worksheets/sheet%1.xml\"/>")
                    .arg(n);
        p.setEntry(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n), sheetXml(fogli[i]));
    }
    // Written after the loop because it needs the override of every sheet; without one, a sheet
    // would count as plain application/xml, the default for its extension.
    p.setEntry(
        QStringLiteral("[Content_Types].xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
                       "Extension=\"rels\" ContentType=\"application/"
                       "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                       "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
                       "ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>%1</Types>")
            .arg(overrides)
            .toUtf8());
    // The entry point of the package: a reader finds the workbook part through this relationship.
    p.setEntry(
        QStringLiteral("_rels/.rels"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>");
    // Sheets are listed in the order of the vector, so a test can place the wanted sheet after
    // another one.
    p.setEntry(
        QStringLiteral("xl/workbook.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook "
                       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                       "<sheets>%1</sheets></workbook>")
            .arg(sheets)
            .toUtf8());
    p.setEntry(QStringLiteral("xl/_rels/workbook.xml.rels"),
               QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
                              "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">%1"
                              "</Relationships>")
                   .arg(rels)
                   .toUtf8());
    return p.write(path, error);
}

// A sheet as LibreOffice's own flat file (one table of the given name), its cells typed: "d:2024-01-05" a
// date, "p:0.05" a percentage, "f:IF(1;\"\";2)" a formula, a number, "s:1.000" a text however it reads
// ("s:" the empty text), a text, or "" an empty cell.
inline QByteArray flatSheet(const std::vector<std::vector<QString>> &rows,
                            const QString &sheet = QStringLiteral("Foglio1"))
{
    // The styles give dates as day/month/year and percentages without decimals, so 0.05 shows as
    // 5%. The sheet name goes into the attribute unescaped, so it must hold no character that XML
    // reserves.
    QByteArray out = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:automatic-styles>
<number:date-style style:name="D"><number:day number:style="long"/><number:text>/</number:text><number:month number:style="long"/><number:text>/</number:text><number:year number:style="long"/></number:date-style>
<number:percentage-style style:name="P"><number:number number:decimal-places="0" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
<style:style style:name="cd" style:family="table-cell" style:data-style-name="D"/><style:style style:name="cp" style:family="table-cell" style:data-style-name="P"/>
</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=")" +
                     sheet.toUtf8() + "\">";
    for (const auto &row : rows) {
        out += "<table:table-row>";
        // Cells carry no reference in this format and are placed by their order, so an empty one
        // must still be written to keep the next in its column.
        for (const QString &c : row) {
            // The string is read as a number with a decimal point whatever the system's locale:
            // "1.5" makes a number cell, "1,5" a text. "0000012345678" is a number too and needs
            // "s:" to stay a text. Prefixes are tested before the number, and a text is escaped
            // before its blanks become tags, or those tags would be escaped as well.
            bool number = false;
            c.toDouble(&number);
            if (c.isEmpty())
                out += "<table:table-cell/>";
            else if (c.startsWith(QStringLiteral("d:")))
                out +=
                    R"(<table:table-cell table:style-name="cd" office:value-type="date" office:date-value=")" +
                    c.mid(2).toUtf8() + "\"/>";
            else if (c.startsWith(QStringLiteral("f:")))
                out += R"(<table:table-cell table:formula="of:=)" +
                       escape(c.mid(2)).replace(u'"', QStringLiteral("&quot;")).toUtf8() + "\"/>";
            else if (c.startsWith(QStringLiteral("p:")))
                out +=
                    R"(<table:table-cell table:style-name="cp" office:value-type="percentage" office:value=")" +
                    c.mid(2).toUtf8() + "\"/>";
            else if (number)
                out += R"(<table:table-cell office:value-type="float" office:value=")" + c.toUtf8() + "\"/>";
            else
                // Each blank spelled out: the flat file drops a text's leading and trailing ones.
                out += "<table:table-cell office:value-type=\"string\"><text:p>" +
                       escape(c.startsWith(QStringLiteral("s:")) ? c.mid(2) : c)
                           .replace(u' ', QStringLiteral("<text:s/>"))
                           .toUtf8() +
                       "</text:p></table:table-cell>";
        }
        out += "</table:table-row>";
    }
    return out + "</table:table></office:spreadsheet></office:body></office:document>";
}

} // namespace foglitest
