#include "download/documenti.h"
#include "platform/files/textfile.h"
#include "support/filebytes.h"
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

// A document decoded from UTF-8, whole or joined with code-page lines, is written with every line
// at the document's width, and the copy reads back in the code page as it was written: a character
// outside the basic plane is one '?' (one column, not two), a letter whose byte would read as UTF-8
// again with the next ("Ã¨", "ï»¿" in front, which would be taken for a mark) is a '?'. NUL bytes
// and the marks of UTF-32 and UTF-16 inside a line stay as they are. The same bytes in a document
// that is not joined read as they did.
TEST_F(DocumentiTest, EveryLineIsWrittenAtTheDocumentsWidthWhateverItsEncoding)
{
    using textfile::Encoding;
    const QString nul(1, QChar(0));
    const struct
    {
        const char *name;
        QByteArray bytes;
        Encoding encoding;
        QStringList lines;
    } cases[] = {
        {"joined from both, a character outside the basic plane",
         "CAFF\xC3\x88 \xF1\xB7\xB7\xB7 MACINATO\r\nPERE \xE0\r\n",
         Encoding::Mixed,
         {QStringLiteral("CAFFÈ ? MACINATO"), QStringLiteral("PERE à")}},
        {"joined from both, NUL bytes and a UTF-32 mark inside",
         QByteArray("CAFF\xC3\x88\r\n\0\0\0\xFE\xFF PERE \xE0\r\n", 20),
         Encoding::Mixed,
         {QStringLiteral("CAFFÈ"), nul + nul + nul + QStringLiteral("þÿ PERE à")}},
        {"joined from both, a line of both after NUL bytes",
         QByteArray("\0\0\0\xFE\xFF \xC3\xA8 \xE0\r\n", 12),
         Encoding::Mixed,
         {nul + nul + nul + QStringLiteral("þÿ è à")}},
        {"not joined: UTF-8, a character outside the basic plane",
         "CAFF\xC3\x88 \xF1\xB7\xB7\xB7 MACINATO\r\n",
         Encoding::Utf8,
         {QStringLiteral("CAFFÈ ? MACINATO")}},
        {"not joined: the code page, the same bytes cut apart",
         "PERE \xE0 \xF1\xB7\xB7 \xB7\r\n",
         Encoding::Cp1252,
         {QStringLiteral("PERE à ñ·· ·")}},
        {"not joined: the code page, NUL bytes and a UTF-32 mark inside",
         QByteArray("PERE \xE0\r\n\0\0\0\xFE\xFF\r\n", 14),
         Encoding::Cp1252,
         {QStringLiteral("PERE à"), nul + nul + nul + QStringLiteral("þÿ")}},
        {"UTF-8 letters whose code-page bytes look like UTF-8",
         "\xC3\xAF\xC2\xBB\xC2\xBF\xC3\x83\xC2\xA8 CAFF\xC3\x88\r\n",
         Encoding::Utf8,
         {QStringLiteral("?»¿?¨ CAFFÈ")}},
        {"a line of both, such a letter beside a code-page byte",
         "\xC3\x83\xA8 CAFF\xC3\x88\r\n",
         Encoding::Mixed,
         {QStringLiteral("?¨ CAFFÈ")}},
    };
    const QString documento = path(QStringLiteral("0000007ABCD012345.txt"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(textfile::encodingOf(c.bytes), c.encoding);
        for (const bool unione : {false, true}) {
            SCOPED_TRACE(unione ? "joined file" : "copy");
            writeBytes(documento, c.bytes);
            const DocumentiOutcome out =
                unione ? unisciDocumenti(dir.path()) : copieDocumenti(dir.path(), codice6(12345));
            ASSERT_TRUE(out.done) << qPrintable(out.error);
            const QString scritto = unione ? QStringLiteral("fatture.txt") : QStringLiteral("0000007.txt");
            QStringList attese;
            for (const QString &riga : c.lines)
                attese << riga.leftJustified(larghezzaDocumento) +
                              (unione ? QStringLiteral("000000712345") : QString());
            EXPECT_EQ(leggi(scritto), attese);
            const QByteArray bytes = readBytes(path(scritto));
            EXPECT_EQ(bytes.size(), attese.size() * (attese.value(0).size() + 2));
            const Encoding letto = textfile::encodingOf(bytes);
            EXPECT_TRUE(letto != Encoding::Utf8 && letto != Encoding::Mixed) << int(letto);
            ASSERT_TRUE(QFile::remove(path(scritto)));
        }
    }
}
