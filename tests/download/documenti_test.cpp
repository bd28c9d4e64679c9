#include "download/documenti.h"
#include "platform/files/textfile.h"
#include "support/fulldisk.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace download;

namespace {

class DocumentiTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString &name) const { return dir.filePath(name); }
    void scrivi(const QString &name, const QStringList &righe)
    {
        ASSERT_TRUE(textfile::writeLines(path(name), righe));
    }
    QStringList leggi(const QString &name) const { return textfile::readLines(path(name)); }
    QStringList nomi() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
};

TEST(DocumentiNomi, CodeAndDocumentNames)
{
    EXPECT_EQ(codice6(12345), QStringLiteral("012345"));
    EXPECT_EQ(codice6(1234567), QStringLiteral("1234567"));
    struct Case
    {
        const char *name;
        const char *code6;
        bool documento;
    };
    for (const Case &c :
         {Case{"0001234ABCD012345.txt", "012345", true}, Case{"0001234ABCD012345.TXT", "012345", true},
          Case{"0001234ABCD012345.txt", "", true}, Case{"0001234ABCD012346.txt", "012345", false},
          Case{"0001234.txt", "", false}, Case{"fatture.txt", "", false},
          Case{"X001234ABCD012345.txt", "012345", false}, Case{"00012345ABCD012345.txt", "012345", false},
          Case{"1012345ABCDX12345.txt", "", false}}) {
        EXPECT_EQ(nomeDocumento(QLatin1String(c.name), QLatin1String(c.code6)), c.documento) << c.name;
    }
}

TEST_F(DocumentiTest, PaddedCopiesAreNamedByDocumentNumberAndNeverTakenAgain)
{
    // The copy of document 1012345 is named "1012345.txt", which ends in the code as well: it must
    // not be taken for a document and rewritten onto itself.
    scrivi(QStringLiteral("1012345ABCD012345.txt"), {QStringLiteral("corta"), QString(90, u'x')});
    scrivi(QStringLiteral("0000007ABCD012345.txt"), {QStringLiteral("riga")});
    scrivi(QStringLiteral("0000008ABCD099999.txt"), {QStringLiteral("altro cliente")});

    const DocumentiOutcome out = copieDocumenti(dir.path(), codice6(12345));
    ASSERT_TRUE(out.done) << qPrintable(out.error);
    EXPECT_EQ(out.eliminati, 2);
    EXPECT_EQ(nomi(), QStringList({"0000007.txt", "0000008ABCD099999.txt", "1012345.txt"}));
    EXPECT_EQ(leggi(QStringLiteral("1012345.txt")),
              QStringList({QStringLiteral("corta").leftJustified(83), QString(83, u'x')}));

    // A second run finds no document: the copies stay as they are.
    const DocumentiOutcome again = copieDocumenti(dir.path(), codice6(12345));
    ASSERT_TRUE(again.done);
    EXPECT_TRUE(again.scritti.isEmpty());
    EXPECT_EQ(leggi(QStringLiteral("1012345.txt")).size(), 2);
}

TEST_F(DocumentiTest, MergeTakesOnlyDocumentNamesAndNamesEachLine)
{
    scrivi(QStringLiteral("0000007ABCD012345.txt"), {QStringLiteral("prima"), QStringLiteral("seconda")});
    scrivi(QStringLiteral("0000009WXYZ000042.txt"), {QStringLiteral("sede")});
    scrivi(QStringLiteral("1000001ABCD000042.txt"), {QStringLiteral("non inizia per zero")});
    scrivi(QStringLiteral("0000007.txt"), {QStringLiteral("copia gia fatta")});
    scrivi(QStringLiteral("0note.txt"), {QStringLiteral("altro")});
    scrivi(QStringLiteral("fatture.txt"), {QStringLiteral("vecchio")});

    const DocumentiOutcome out = unisciDocumenti(dir.path());
    ASSERT_TRUE(out.done) << qPrintable(out.error);
    EXPECT_EQ(out.eliminati, 2);
    EXPECT_EQ(leggi(QStringLiteral("fatture.txt")),
              QStringList({QStringLiteral("prima").leftJustified(83) + QStringLiteral("000000712345"),
                           QStringLiteral("seconda").leftJustified(83) + QStringLiteral("000000712345"),
                           QStringLiteral("sede").leftJustified(83) + QStringLiteral("000000942")}));
    EXPECT_EQ(nomi(), QStringList({"0000007.txt", "0note.txt", "1000001ABCD000042.txt", "fatture.txt"}));
}

TEST_F(DocumentiTest, MergeWithNothingToMergeLeavesAnEmptyFile)
{
    scrivi(QStringLiteral("fatture.txt"), {QStringLiteral("vecchio")});
    const DocumentiOutcome out = unisciDocumenti(dir.path());
    ASSERT_TRUE(out.done);
    EXPECT_EQ(QFile(path(QStringLiteral("fatture.txt"))).size(), 0);
}

} // namespace

// A document saved twice with a byte-order mark each time: every leading mark goes, the line keeps
// its width; the code page's accents still read.
TEST_F(DocumentiTest, LeadingByteOrderMarksAreNoText)
{
    for (const QByteArray &marks : {QByteArray("\xEF\xBB\xBF"), QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF")}) {
        SCOPED_TRACE(marks.size());
        QFile f(path(QStringLiteral("0000007ABCD012345.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(marks + "CAFF\xC8 MACINATO\r\nriga due\r\n");
        f.close();
        const DocumentiOutcome out = copieDocumenti(dir.path(), codice6(12345));
        ASSERT_TRUE(out.done) << qPrintable(out.error);
        EXPECT_EQ(leggi(QStringLiteral("0000007.txt")),
                  QStringList({QStringLiteral("CAFFÈ MACINATO").leftJustified(83),
                               QStringLiteral("riga due").leftJustified(83)}));
    }
}

// A copy that does not fit on the disk names the file and the cause; the document stays.
TEST_F(DocumentiTest, AFullDiskKeepsTheDocument)
{
    scrivi(QStringLiteral("0000007ABCD012345.txt"), QStringList(200, QStringLiteral("riga")));
    DocumentiOutcome out;
    {
        const FileSizeLimit fullDisk(200 * 85 - 500);
        out = copieDocumenti(dir.path(), codice6(12345));
    }
    EXPECT_FALSE(out.done);
    EXPECT_TRUE(out.error.contains(path(QStringLiteral("0000007.txt"))) &&
                out.error.contains(QStringLiteral("disco pieno")))
        << out.error.toStdString();
    EXPECT_EQ(nomi(), QStringList{"0000007ABCD012345.txt"});
}
