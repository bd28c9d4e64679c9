#include "platform/workbook/office.h"
#include "platform/workbook/workbook.h"
#include "xlsxfixture.h"

#include "support/pathsetting.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

using workbook::Workbook;

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

} // namespace

// The .xls road through LibreOffice, and proof that LibreOffice reads what the layer writes:
// an .xls template becomes a new workbook, is filled and saved as .xls; that file and an .xlsx
// written by the package layer are read back by LibreOffice (as CSV) in one start.
TEST(Office, XlsRoundTripAndWrittenFilesOpenInLibreOffice)
{
    QTemporaryDir dir;
    QString error;
    const QString fixture = dir.filePath(QStringLiteral("origine.xlsx"));
    ASSERT_TRUE(xlsxFixture(fixtureRows).write(fixture, &error)) << error.toStdString();
    auto office = std::make_shared<Office>();
    ASSERT_TRUE(office->convert({fixture}, QStringLiteral("xls:MS Excel 97"), dir.path(), &error))
        << error.toStdString();

    const QString ordine = dir.filePath(QStringLiteral("ordine.xls"));
    auto book =
        Workbook::createFromTemplate(dir.filePath(QStringLiteral("origine.xls")), ordine, &error, office);
    ASSERT_TRUE(book) << error.toStdString();
    workbook::Sheet *sheet = book->sheet(0);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->cell(1, 1).text, QStringLiteral("Codice")); // what the template held
    EXPECT_EQ(sheet->cell(2, 2).kind, workbook::Cell::Kind::Date);
    sheet->setText(4, 1, QStringLiteral("8001234567890"));
    sheet->setNumber(4, 2, 24);
    sheet->setText(4, 5, QStringLiteral("Caffè"));
    ASSERT_TRUE(book->save(&error)) << error.toStdString();

    // An .xlsx written by the package layer alone.
    auto xlsx = Workbook::open(fixture, &error);
    ASSERT_TRUE(xlsx);
    xlsx->sheet(0)->setNumber(4, 1, 2.5);
    xlsx->sheet(0)->setText(4, 2, QStringLiteral("scritto"));
    const QString written = dir.filePath(QStringLiteral("scritto.xlsx"));
    ASSERT_TRUE(xlsx->saveAs(written, &error)) << error.toStdString();

    const QString csv = dir.filePath(QStringLiteral("csv"));
    ASSERT_TRUE(office->convert({ordine, written}, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                csv, &error))
        << error.toStdString();
    const QStringList ordineRows = readText(csv + QStringLiteral("/ordine.csv")).split(QLatin1Char('\n'));
    ASSERT_GE(ordineRows.size(), 4);
    EXPECT_TRUE(ordineRows[0].startsWith(QStringLiteral("Codice,Descrizione è")))
        << ordineRows[0].toStdString();
    EXPECT_TRUE(ordineRows[3].startsWith(QStringLiteral("8001234567890,24,,,Caffè")))
        << ordineRows[3].toStdString();
    const QStringList writtenRows = readText(csv + QStringLiteral("/scritto.csv")).split(QLatin1Char('\n'));
    ASSERT_GE(writtenRows.size(), 4);
    EXPECT_TRUE(writtenRows[3].startsWith(QStringLiteral("2.5,scritto"))) << writtenRows[3].toStdString();

    // Read back by the layer too.
    auto reread = Workbook::open(ordine, &error, office);
    ASSERT_TRUE(reread) << error.toStdString();
    EXPECT_EQ(reread->sheet(0)->cell(4, 2).number, 24);
    EXPECT_EQ(reread->sheet(QStringLiteral("Altro"))->cell(1, 1).text, QStringLiteral("resta così"));
}

// Without LibreOffice, or when it does not finish in time, an .xls operation fails with a
// message; the converter that hangs is ended (it is the program's own child).
TEST(Office, MissingOrStuckLibreOfficeIsAnError)
{
    QTemporaryDir dir;
    QFile xls(dir.filePath(QStringLiteral("ordine.xls")));
    ASSERT_TRUE(xls.open(QIODevice::WriteOnly));
    xls.write("x");
    xls.close();
    QString error;
    {
        PathSetting path(dir.filePath(QStringLiteral("vuota")));
        EXPECT_FALSE(Workbook::open(xls.fileName(), &error));
        EXPECT_EQ(error,
                  QStringLiteral("LibreOffice Calc non è installato: i fogli Excel (.xls) non si possono "
                                 "aprire né salvare."));
    }
    // A stand-in that never ends: it waits on its input, which stays open.
    QFile stuck(dir.filePath(QStringLiteral("soffice")));
    ASSERT_TRUE(stuck.open(QIODevice::WriteOnly));
    stuck.write("#!/bin/sh\nexec cat\n");
    stuck.close();
    stuck.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    PathSetting path(dir.path() + QStringLiteral(":/usr/bin:/bin"));
    auto office = std::make_shared<Office>(std::chrono::seconds(1));
    EXPECT_FALSE(Workbook::open(xls.fileName(), &error, office));
    EXPECT_EQ(error, QStringLiteral("LibreOffice non ha finito la conversione entro 1 secondi."));
}
