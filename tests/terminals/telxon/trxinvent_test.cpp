#include "core/session.h"
#include "database/schema.h"
#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "support/controls.h"
#include "support/filebytes.h"
#include "support/terminals_support.h"
#include "telxonrecords.h"
#include "terminals/telxon/inventario.h"
#include "terminals/telxon/trxinvent.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

using namespace terminals::telxon;
using namespace terminalstest;

namespace {

// The shop of preparaNegozio (article 1001, barcode 8001234567897, 0.35 the piece) with its data
// record "123", an empty inventory database and the barcode 8003003000001 of no article.
class TrxinventTest : public TerminalWindowsTest
{
protected:
    void SetUp() override
    {
        TerminalWindowsTest::SetUp();
        Session &s = t.session();
        s.cartella_dati = QStringLiteral("\\tarvek\\");
        s.file_azienda = QStringLiteral("C:\\tarvek\\datiazi.txt");
        s.percorso_inventario = QStringLiteral("C:\\tarvek\\datinv.db");
        t.scriviFile(s.file_azienda, QByteArray("123") + QByteArray(111, ' '));
        ASSERT_TRUE(schema::createDatabase(t.local(s.percorso_inventario), schema::Kind::Inventory));
        testdata::articolo(
            s.dati, 2002,
            {{QStringLiteral("desart"), QStringLiteral("OLIO EXTRA VERGINE DI OLIVA ITALIANO 1 LT")},
             {QStringLiteral("umart"), QStringLiteral("PZ")},
             {QStringLiteral("imbart"), 6},
             {QStringLiteral("przart"), 1.5},
             {QStringLiteral("ivart"), 4}});
        testdata::ean(s.dati, QStringLiteral("8002002000001"), 2002);
        testdata::ean(s.dati, QStringLiteral("8003003000001"), 3003);
        testdata::articolo(s.dati, 12345);
    }

    // The rows of the inventory, one text each, in the order written.
    QStringList rows()
    {
        Database inv;
        EXPECT_TRUE(inv.open(t.local(QStringLiteral("C:\\tarvek\\datinv.db"))));
        QSqlQuery q = inv.exec(QStringLiteral("SELECT anno, mese, articolo, ean, imballo, prezzo, quantita, "
                                              "Colli, descrizione, iva, unitam, totrig FROM inventario "
                                              "ORDER BY rowid"));
        QStringList out;
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < 12; ++i)
                fields << q.value(i).toString();
            out << fields.join(u'|');
        }
        return out;
    }

    Trxinvent *apri()
    {
        return qobject_cast<Trxinvent *>(t.session().windows().show(QStringLiteral("Trxinvent")));
    }

    const QString file = QStringLiteral("C:\\tarvek\\00123.DAT");
};

} // namespace

TEST_F(TrxinventTest, ReadingsBecomeRowsOfTheYearAndMonth)
{
    t.scriviFile(file, crlf({telxonRecord("8002002000001", "  12"), telxonRecord("8009999999999", "   5"),
                             telxonRecord("8003003000001", "   2"), telxonRecord("0000000012345", "   1"),
                             telxonRecord("8001234567897", "    ")}));
    auto *w = apri();
    ASSERT_NE(w, nullptr) << t.shown().join(u'|').toStdString();
    EXPECT_EQ(w->readingFile(), file);
    EXPECT_EQ(child<QLineEdit>(w, "annow")->text(), QStringLiteral("2024"));
    EXPECT_EQ(child<QLineEdit>(w, "mesew")->text(), QStringLiteral("3"));
    EXPECT_FALSE(child<QPushButton>(w, "Command4")->isVisible());
    EXPECT_FALSE(child<QPushButton>(w, "Command5")->isVisible());
    w->grab().save(t.root() + QStringLiteral("/Trxinvent.png"));
    controls::click(*w, "Command1");
    EXPECT_TRUE(t.shown().isEmpty()) << t.shown().join(u'|').toStdString();

    const QString notFound = QStringLiteral("AAA Articolo non Trovato !!!!").leftJustified(30);
    const QString olio = QStringLiteral("OLIO EXTRA VERGINE DI OLIVA IT");
    EXPECT_EQ(rows(), (QStringList{
                          QStringLiteral("2024|3|0|8002002000001|1|1.5|12|12|%1|4|PZ|18").arg(olio),
                          QStringLiteral("2024|3|0|8009999999999|1|0|5|0|%1|0|00|0").arg(notFound),
                          // The barcode of an article the catalogue lacks: the same not-found row.
                          QStringLiteral("2024|3|0|8003003000001|1|0|2|0|%1|0|00|0").arg(notFound),
                          // Looked up only as a barcode.
                          QStringLiteral("2024|3|0|0000000012345|1|0|1|0|%1|0|00|0").arg(notFound),
                          QStringLiteral("2024|3|0|8001234567897|1|0.35|0|0|%1|22|CT|0")
                              .arg(QStringLiteral("ACQUA").leftJustified(30)),
                      }));
    // Once per opening; the print is offered and the change of an inventory never is.
    EXPECT_FALSE(child<QPushButton>(w, "Command1")->isVisible());
    EXPECT_TRUE(child<QPushButton>(w, "Command4")->isVisible());
    EXPECT_FALSE(child<QPushButton>(w, "Command5")->isVisible());
    EXPECT_TRUE(t.esiste(file));
    // The print opens on the year and month of the boxes.
    controls::type(*w, "annow", QStringLiteral("2023"));
    controls::type(*w, "mesew", QStringLiteral("11"));
    controls::click(*w, "Command4");
    QWidget *print = t.session().windows().find(QStringLiteral("prt01a"));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(child<QLineEdit>(print, "Annow")->text(), QStringLiteral("2023"));
    EXPECT_EQ(child<QLineEdit>(print, "mesew")->text(), QStringLiteral("11"));

    // A second opening imports the month again (kept).
    w->close();
    w = apri();
    ASSERT_NE(w, nullptr);
    controls::click(*w, "Command1");
    EXPECT_EQ(rows().size(), 10);
}

TEST_F(TrxinventTest, YearAndMonthAreChecked)
{
    t.scriviFile(file, crlf({telxonRecord("8002002000001", "   1")}));
    const QString missing = QStringLiteral(" Attenzione !!     Devi Inserire la data dell' Ordine ");
    const QString wrong =
        QStringLiteral(" Attenzione !!     L'anno va scritto con 4 cifre e il mese da 1 a 12 ");
    const struct
    {
        const char *anno, *mese;
        QString message;
    } cases[] = {
        {"", "3", missing},    {"2024", "", missing},  {"24", "3", wrong},    {"20245", "3", wrong},
        {"abcd", "3", wrong},  {"2024", "0", wrong},   {"2024", "13", wrong}, {"2024", "3x", wrong},
        {"2024", "-1", wrong}, {"2024", "1.5", wrong},
    };
    auto *w = apri();
    ASSERT_NE(w, nullptr);
    for (const auto &c : cases) {
        t.messages().clear();
        controls::type(*w, "annow", QString::fromLatin1(c.anno));
        controls::type(*w, "mesew", QString::fromLatin1(c.mese));
        controls::click(*w, "Command1");
        EXPECT_EQ(t.shown(), QStringList{c.message}) << c.anno << "/" << c.mese;
    }
    EXPECT_TRUE(rows().isEmpty());
    t.messages().clear();
    controls::type(*w, "annow", QStringLiteral(" 2023 "));
    controls::type(*w, "mesew", QStringLiteral("12"));
    controls::click(*w, "Command1");
    EXPECT_TRUE(t.shown().isEmpty());
    ASSERT_EQ(rows().size(), 1);
    EXPECT_TRUE(rows().at(0).startsWith(QStringLiteral("2023|12|")));
}

TEST_F(TrxinventTest, AMissingFileClosesTheWindow)
{
    EXPECT_EQ(apri(), nullptr);
    EXPECT_EQ(t.shown(), QStringList{QStringLiteral("File Dati Terminalino non esiste ...")});
    EXPECT_FALSE(t.session().windows().isOpen(QStringLiteral("Trxinvent")));
}

// A reading file put beside the terminal's own under a name differing only in case: the window
// reads neither, names both with their times and leaves both where they are.
TEST_F(TrxinventTest, TwoFilesWhoseNamesDifferInCaseAreBothNamedAndNeitherRead)
{
    const QString maiuscolo = t.local(file);
    const QString minuscolo = QFileInfo(maiuscolo).dir().filePath(QStringLiteral("00123.dat"));
    const QByteArray primo = crlf({telxonRecord("8002002000001", "  12")});
    const QByteArray secondo = crlf({telxonRecord("8002002000001", "   3")});
    writeBytes(maiuscolo, primo, QDateTime(QDate(2024, 3, 4), QTime(18, 5)));
    writeBytes(minuscolo, secondo, QDateTime(QDate(2024, 3, 5), QTime(9, 0)));

    EXPECT_EQ(apri(), nullptr);
    EXPECT_EQ(t.shown(), QStringList{sameNameText({maiuscolo, QStringLiteral("04/03/2024 18:05"), minuscolo,
                                                   QStringLiteral("05/03/2024 09:00")})});
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(readBytes(maiuscolo), primo);
    EXPECT_EQ(readBytes(minuscolo), secondo);
}

// A failure writes nothing: the whole month or none of it.
TEST_F(TrxinventTest, AFailedImportWritesNoRow)
{
    Database inv;
    ASSERT_TRUE(inv.open(t.local(QStringLiteral("C:\\tarvek\\datinv.db"))));
    inv.exec(QStringLiteral("CREATE TRIGGER no_second BEFORE INSERT ON inventario "
                            "WHEN NEW.ean = '8009999999999' BEGIN SELECT RAISE(ABORT, 'full'); END"));
    terminals::SourceRows file;
    file.status = terminals::SourceRows::Status::Read;
    file.rows = {{1, telxonRecord("8002002000001", "   1")},
                 {2, telxonRecord("8002002000001", "   2")},
                 {3, telxonRecord("8009999999999", "   3")}};
    const EsitoInventario esito = importaInventario(inv, t.session().dati, file, {2024, 3});
    EXPECT_FALSE(esito.ok);
    EXPECT_EQ(esito.failedLine, 3);
    EXPECT_EQ(inv.scalar(QStringLiteral("SELECT COUNT(*) FROM inventario")).toInt(), 0);
}

// The reading file in UTF-16, or with a line of both encodings, is refused with its reason and
// writes nothing; in UTF-8 with its mark it is read as in the code page.
TEST_F(TrxinventTest, AUtf16FileIsRefusedAndUtf8IsReadAsTheCodePage)
{
    const QString text = telxonRecord("8002002000001", "  12") + QString::fromUtf8(" CAFFÈ €\r\n");
    const QByteArray utf16 = utf16WithMark(text);
    t.scriviFile(file, utf16);
    auto *w = apri();
    ASSERT_NE(w, nullptr) << t.shown().join(u'|').toStdString();
    controls::type(*w, "annow", QStringLiteral("2024"));
    controls::type(*w, "mesew", QStringLiteral("3"));
    controls::click(*w, "Command1");
    EXPECT_TRUE(t.shown().join(u'|').contains(QStringLiteral("UTF-16")))
        << t.shown().join(u'|').toStdString();
    EXPECT_TRUE(t.shown().join(u'|').contains(t.local(file))) << t.shown().join(u'|').toStdString();
    EXPECT_TRUE(rows().isEmpty());

    // A line of the code page and UTF-8 at once (files joined without a line end between them):
    // no reading of it keeps its fields in place, so the file is refused naming it.
    t.messages().clear();
    t.scriviFile(file, text.toUtf8() + textfile::toCp1252(text).chopped(2) + text.toUtf8());
    controls::click(*w, "Command1");
    EXPECT_TRUE(t.shown().join(u'|').contains(QStringLiteral("due codifiche")) &&
                t.shown().join(u'|').contains(QStringLiteral("riga 2")))
        << t.shown().join(u'|').toStdString();
    EXPECT_TRUE(rows().isEmpty());

    t.messages().clear();
    t.scriviFile(file, "\xEF\xBB\xBF" + text.toUtf8());
    controls::click(*w, "Command1");
    EXPECT_TRUE(t.shown().isEmpty()) << t.shown().join(u'|').toStdString();
    ASSERT_EQ(rows().size(), 1);
    EXPECT_TRUE(rows().at(0).startsWith(QStringLiteral("2024|3|0|8002002000001|1|1.5|12|")))
        << rows().at(0).toStdString();
}

// The quantity's value accepts a leading sign and one decimal point, and the row takes the text of
// that value: 2.5 and -3 are written as read. A comma is no separator of the terminal's: that reading
// is listed with its line and writes no row; the other readings are written.
TEST_F(TrxinventTest, AQuantityWithAPointOrASignIsWrittenAndACommaListed)
{
    t.scriviFile(file, crlf({telxonRecord("8002002000001", "  12"), telxonRecord("8002002000001", " 2,5"),
                             telxonRecord("8009999999999", " 2.5"), telxonRecord("8003003000001", "   2"),
                             telxonRecord("8002002000001", "  -3")}));
    auto *w = apri();
    ASSERT_NE(w, nullptr) << t.shown().join(u'|').toStdString();
    controls::click(*w, "Command1");
    EXPECT_EQ(t.shown(),
              QStringList{QStringLiteral("Riga 2: 8002002000001 2,5 (la quantità ha un carattere che "
                                         "non è una cifra fra le sue cifre, non acquisita)")});
    // The barcode it does not know: a row with the quantity read, factor and price 0.
    EXPECT_EQ(
        rows(),
        (QStringList{
            QStringLiteral("2024|3|0|8002002000001|1|1.5|12|12|OLIO EXTRA VERGINE DI OLIVA IT|4|PZ|18"),
            QStringLiteral("2024|3|0|8009999999999|1|0|2.5|0|AAA Articolo non Trovato !!!! |0|00|0"),
            QStringLiteral("2024|3|0|8003003000001|1|0|2|0|AAA Articolo non Trovato !!!! |0|00|0"),
            QStringLiteral("2024|3|0|8002002000001|1|1.5|-3|-3|OLIO EXTRA VERGINE DI OLIVA IT|4|PZ|-4.5"),
        }));
    EXPECT_TRUE(t.esiste(file));
}
