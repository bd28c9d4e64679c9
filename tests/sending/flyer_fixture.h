/*
 * Builds a minimal one-sheet workbook for tests as a package of XML parts. The cells are first
 * gathered into one string of row elements, then wrapped in the worksheet part beside the fixed
 * parts that make the package a workbook. The parts refer to one another by path, relationship id
 * and style index, so a change to one of these must be made on both sides.
 */
#pragma once

#include "platform/archive/zippackage.h"

#include <map>
#include <QSet>
#include <QString>

// A flyer workbook of one sheet. rows: sheet row -> barcode in A ("" leaves A empty); lockedB:
// the rows whose B keeps the protection flag (every other B and C is unlocked, as the
// distributor's input columns are).
inline ZipPackage flyer(const QString &sheetName, const std::map<int, QString> &rows,
                        const QSet<int> &lockedB = {})
{
    QString data;
    // The map iterates in ascending key order, so rows come out in the increasing order a sheet
    // expects, however the caller listed them. A row number in lockedB that is missing here has no
    // effect.
    for (const auto &[r, ean] : rows) {
        const QString n = QString::number(r);
        data += QStringLiteral("<row r=\"%1\">").arg(n);
        // A leading T picks the cell's type and is not written: "T8001" gives a text cell holding
        // 8001, while "8001" gives a numeric cell. An empty barcode writes no A cell at all, yet
        // the row still gets its B and C.
        if (!ean.isEmpty())
            data +=
                ean.startsWith(u'T')
                    ? QStringLiteral("<c r=\"A%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(n, ean.mid(1))
                    : QStringLiteral("<c r=\"A%1\"><v>%2</v></c>").arg(n, ean);
        // The s value is a position in cellXfs of the styles part: 0 is locked by default, 1 is
        // unlocked. With lockedB = {5}, B5 gets style 0 and C5 still gets 1.
        data += QStringLiteral("<c r=\"B%1\" s=\"%2\"><v>99</v></c><c r=\"C%1\" s=\"1\"/></row>")
                    .arg(n, lockedB.contains(r) ? QStringLiteral("0") : QStringLiteral("1"));
    }
    ZipPackage p;
    p.setEntry(QStringLiteral("[Content_Types].xml"),
               R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>)");
    p.setEntry(QStringLiteral("_rels/.rels"), R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
    // The sheet name goes into the attribute as it is, so one holding an ampersand, a less-than
    // sign or a double quote must arrive already escaped.
    p.setEntry(QStringLiteral("xl/workbook.xml"),
               QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="%1" sheetId="1" r:id="rId1"/></sheets></workbook>)")
                   .arg(sheetName)
                   .toUtf8());
    // rId1 here is the id the sheet element in the workbook part uses to find its worksheet.
    p.setEntry(QStringLiteral("xl/_rels/workbook.xml.rels"),
               R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)");
    // The order of the two xf entries in cellXfs matters, since cells choose them by index.
    p.setEntry(QStringLiteral("xl/styles.xml"), R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border/></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0" applyProtection="1"><protection locked="0"/></xf></cellXfs></styleSheet>)");
    p.setEntry(QStringLiteral("xl/worksheets/sheet1.xml"),
               QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>%1</sheetData></worksheet>)")
                   .arg(data)
                   .toUtf8());
    return p;
}
