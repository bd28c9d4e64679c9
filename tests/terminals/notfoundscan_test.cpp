// The printed bars of the not-found report must scan: a page printed to PDF, rendered to an image
// as a printer would put it on paper, is read back by a barcode reader (zbarimg).
#include "platform/print/printer.h"
#include "terminals/engine/notfoundreport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace terminals;
using namespace readings;

namespace {

QByteArray run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    if (exitCode)
        *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

} // namespace

TEST(NotFoundReport, PrintedBarsScanBackToTheirCodes)
{
    // Installed by scripts/setup.sh (zbar-tools, poppler-utils): missing tools fail the test.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) << "zbar-tools missing";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        << "poppler-utils missing";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("nontrovati.pdf"));
    // Codes with every digit in every place, both bar forms (article missing, barcode missing).
    const QStringList codes = {QStringLiteral("8001234567897"), QStringLiteral("4006381333931"),
                               QStringLiteral("5901234123457"), QStringLiteral("9780201379624"),
                               QStringLiteral("2987654321096")};
    std::vector<NotFound> notFound;
    for (int i = 0; i < codes.size(); ++i)
        notFound.push_back(
            {i % 2 ? NotFound::Kind::Barcode : NotFound::Kind::Article, double(i + 1), codes.at(i), i + 1});
    // A code with a wrong check digit is printed as text: it must not scan as anything.
    notFound.push_back({NotFound::Kind::Article, 1, QStringLiteral("8001234567890"), 9});
    {
        auto printer = Printer::open(QStringLiteral("PDFCreator"), file);
        ASSERT_TRUE(printReport(*printer, reportLines(ReportForm::Barcodes, notFound, true)))
            << printer->errorString().toStdString();
    }

    // 300 dpi in grey, as a common office printer.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"),
         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), file,
         dir.filePath("pagina")});
    const QStringList pages = QDir(dir.path()).entryList({QStringLiteral("pagina*.png")});
    ASSERT_EQ(pages.size(), 1);

    int exitCode = -1;
    const QString out = QString::fromUtf8(run(QStringLiteral("zbarimg"),
                                              {QStringLiteral("--quiet"), QStringLiteral("-Sdisable"),
                                               QStringLiteral("-Sean13.enable"), dir.filePath(pages.front())},
                                              &exitCode));
    ASSERT_EQ(exitCode, 0) << "no bars found";
    QStringList read;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        read << line.trimmed();
    QStringList expected;
    for (const QString &c : codes)
        expected << QStringLiteral("EAN-13:") + c;
    read.sort();
    expected.sort();
    EXPECT_EQ(read, expected) << out.toStdString();
}
