/*
 * Builds an xlsx package in memory for tests, with the caller's row XML as the content of the
 * first sheet. The parts refer to each other by path and by number: a relationship Id leads to a
 * sheet, a cell's s attribute to a style and a shared string cell's value to an entry of the
 * string table. A change to one part must therefore be carried through to the others. fixtureRows
 * is written to fit these styles and strings; a caller may pass it, other rows, or an empty string
 * for a blank first sheet.
 */
#pragma once

#include "platform/archive/zippackage.h"

#include <QString>

// A small workbook written part by part, as a spreadsheet program writes one: two sheets, shared
// strings with a rich-text run, styles with number formats and an unlocked cell, a formula and
// its calculation chain, and a part that nothing reads.
inline ZipPackage xlsxFixture(const QString &sheet1Rows)
{
    ZipPackage p;
    // Parts without an Override of their own get their type from the Default for their extension.
    // The relationship parts and docProps/custom.xml are typed that way.
    p.setEntry(QStringLiteral("[Content_Types].xml"),
               R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/><Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/></Types>)");
    // A reader starts here: this relationship leads to the workbook part, whose own relationships
    // lead to the rest.
    p.setEntry(QStringLiteral("_rels/.rels"), R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
    // Each r:id must match an Id in the workbook's relationships. No date1904 attribute is set, so
    // serial dates count in the 1900 system: 45356 in fixtureRows is 5 March 2024, and 45356.75 is
    // 18:00 on that day.
    p.setEntry(QStringLiteral("xl/workbook.xml"), R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr/><sheets><sheet name="Ordine" sheetId="1" r:id="rId1"/><sheet name="Altro" sheetId="2" r:id="rId2"/></sheets></workbook>)");
    // The targets come in both legal forms: sheet1 is relative to the xl folder, sheet2 starts
    // with a slash and counts from the package root. A reader must resolve both to paths under
    // xl/worksheets.
    p.setEntry(QStringLiteral("xl/_rels/workbook.xml.rels"),
               R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/></Relationships>)");
    // A cell's s attribute is a position in cellXfs counted from 0, not a numFmtId. In fixtureRows
    // s=1 is format 4 on an unlocked cell, 2 the built-in date format 14, 3 the custom euro format
    // 164 and 4 the custom date and time format 165. Add new entries at the end and raise the
    // count, or the rows will point at other styles.
    p.setEntry(QStringLiteral("xl/styles.xml"), R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="2"><numFmt numFmtId="164" formatCode="#,##0.00\ &quot;€&quot;"/><numFmt numFmtId="165" formatCode="dd/mm/yyyy\ hh:mm"/></numFmts><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border/></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="5"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="4" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1" applyProtection="1"><protection locked="0"/></xf><xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs></styleSheet>)");
    // Entry 1 is split into two runs that join to "Descrizione è"; the X in the phonetic run is
    // not part of the cell's text.
    p.setEntry(QStringLiteral("xl/sharedStrings.xml"),
               R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2"><si><t>Codice</t></si><si><r><rPr><b/></rPr><t>Descr</t></r><r><t xml:space="preserve">izione è</t></r><rPh sb="0" eb="1"><t>X</t></rPh></si></sst>)");
    // The chain names E2 of the sheet with id 1, the cell where fixtureRows has the formula A2*2
    // with the stored result 2469.
    p.setEntry(QStringLiteral("xl/calcChain.xml"), R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="E2" i="1"/></calcChain>)");
    // The rows go in as raw XML without escaping, so the caller must pass well-formed row
    // elements, with an ampersand written as an entity as in A3 of fixtureRows. The dimension
    // A1:F3 is fixed to the three rows and six columns of fixtureRows. The text becomes UTF-8 only
    // after the insertion, so the caller's characters match the declared encoding too.
    p.setEntry(QStringLiteral("xl/worksheets/sheet1.xml"),
               QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:F3"/><sheetViews><sheetView workbookViewId="0"/></sheetViews><sheetData>%1</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)")
                   .arg(sheet1Rows)
                   .toUtf8());
    // The second sheet keeps its text inline, so it does not depend on the shared strings.
    p.setEntry(QStringLiteral("xl/worksheets/sheet2.xml"),
               R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>resta così</t></is></c></row></sheetData></worksheet>)");
    // No relationship leads to this part, so code that copies only the parts it knows would lose
    // it.
    p.setEntry(QStringLiteral("docProps/custom.xml"), "<Properties>nessuno la legge</Properties>");
    return p;
}

// The first sheet's rows of the reading test: every kind of cell.
inline const QString fixtureRows = QStringLiteral(
    R"(<row r="1" spans="1:6"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="inlineStr"><is><t>Prezzo € 😀</t></is></c></row>)"
    R"(<row r="2" spans="1:6"><c r="A2" s="1"><v>1234.5</v></c><c r="B2" s="2"><v>45356</v></c><c r="C2" t="b"><v>1</v></c><c r="D2" t="e"><v>#N/A</v></c><c r="E2"><f>A2*2</f><v>2469</v></c><c r="F2" s="3"><v>-3.5</v></c></row>)"
    R"(<row r="3"><c r="A3" t="str"><f>"te"&amp;"sto"</f><v>testo</v></c><c r="B3" s="4"><v>45356.75</v></c><c r="C3" s="1"/><c r="D3"><v>0.1</v></c></row>)");
