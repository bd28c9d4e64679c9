/*
 * Tests the printed price list from its fixed-width text file through to the finished pages.
 * Articles are turned into lines and written to a file, which is printed either to a recording
 * printer, whose texts and boxes can be measured, or to a real PDF read back with pdftotext. The
 * fixture's helpers write the file, run the print and then read the last recorded document and the
 * index table, both of which describe the latest run. The PDF tests need pdftotext on the path and
 * fail without it.
 */
#include "platform/db/database.h"
#include "platform/print/printer.h"
#include "platform/print/recordingprinter.h"
#include "platform/vb/vb.h"
#include "printing/listino.h"
#include "support/core_testsession.h"
#include "support/files_print.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace printing;

namespace {

// One article of the list with valid defaults, so that a test sets only the fields it is about.
struct Art
{
    QString codice = QStringLiteral("1001");
    QString descrizione = QStringLiteral("SPAGHETTI N.5");
    // Seven digits with four implied decimals: 0012345 is 1.2345 and prints as "€ 1,2345".
    QString prezzo = QStringLiteral("0012345");
    QString barcode = QStringLiteral("8001234567890");
    QString gruppo = QStringLiteral("PASTA E RISO");
    int numeroGruppo = 101;
    QChar tipo = QLatin1Char('1');
    bool offerta = false;
    QString dal = QStringLiteral("04/03/2024");
};

// A line of the printable price list, every column in its place.
QString riga(const Art &a)
{
    // Counting from 1: code in columns 1-9, description 10-39, price 47-53, barcode 54-66, group
    // name 67-86 and subgroup name 87-106. The widths must add up, since one character too many
    // shifts every later field.
    QString l = vb::fixed(a.codice, 9) + vb::fixed(a.descrizione, 30) + QStringLiteral("CT") +
                QStringLiteral(" 12") + QStringLiteral("04") + vb::fixed(a.prezzo, 7) +
                vb::fixed(a.barcode, 13) + vb::fixed(a.gruppo, 20) +
                vb::fixed(QStringLiteral("PASTA SECCA"), 20);
    // Padding to 147 puts the three-digit group number in columns 148-150 and the "01" in 151-152.
    // The subgroup is read from column 150 on, so group 101 gives subgroup 101 and group 102 would
    // give 201. The two validity dates follow in 154-163 and 164-173.
    l = vb::fixed(l, 147) + QString::number(a.numeroGruppo).rightJustified(3, QLatin1Char('0')) +
        QStringLiteral("01") + QLatin1Char(' ') + vb::fixed(a.dal, 10) +
        vb::fixed(QStringLiteral("17/03/2024"), 10);
    // The goods type stands in column 182.
    l = vb::fixed(l, 181) + a.tipo;
    // The offer mark stands in column 202; a line without an offer simply ends after the type.
    if (a.offerta)
        l = vb::fixed(l, 201) + QLatin1Char('*');
    return l;
}

// Sets up a session with its database, a path for the list file and a factory that records the
// printing. A test calls scrivi first and stampa next; doc and indice then show the result.
class ListinoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(t.creaDatabase());
        file = dir.filePath(QStringLiteral("lisdrave.txt"));
    }

    // Replaces the whole list file. Latin-1 keeps one byte per character, so accented letters such
    // as È do not move the columns.
    void scrivi(const QList<Art> &arts)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const Art &a : arts)
            f.write(riga(a).toLatin1() + "\r\n");
    }

    // Prints the list file to a new recording printer; an empty filter takes every type of goods.
    // The document is ended only after a successful run, so a refused one stays as the run left
    // it.
    EsitoListino stampa(const QString &filtro = {})
    {
        auto printer = factory.create(Printer::pdfDeviceName, dir.filePath(QStringLiteral("x.pdf")));
        EsitoListino e = stampaListino(*printer, t.session().dati, file, filtro, t.session().today());
        if (e.ok)
            printer->endDoc();
        return e;
    }

    // Needs at least one document recorded before, as last() on an empty list is not allowed.
    const RecordedDocument &doc() const { return factory.documents().last(); }

    // Picks the operations of one kind from a page in the order they were drawn; an empty text
    // matches them all.
    static QList<PrintOp> ops(const RecordedPage &p, PrintOp::Kind kind, const QString &text = {})
    {
        QList<PrintOp> out;
        for (const PrintOp &op : p.ops)
            if (op.kind == kind && (text.isEmpty() || op.text == text))
                out << op;
        return out;
    }

    // Returns the index rows in the order they were inserted, as number, trimmed description and
    // page.
    QList<QVariantList> indice()
    {
        QList<QVariantList> rows;
        QSqlQuery q = t.session().dati.exec(
            QStringLiteral("SELECT gruppo, descrizione, pagine FROM indice ORDER BY rowid"));
        while (q.next())
            rows << QVariantList{q.value(0).toInt(), vb::trim(q.value(1).toString()), q.value(2).toInt()};
        return rows;
    }

    CoreTestSession t;
    QTemporaryDir dir;
    QString file;
    RecordingPrinterFactory factory;
};

} // namespace

TEST(ListinoRiga, ColumnsPriceAndChecks)
{
    // Today's date is a fixed argument, so the result does not change with the day the test runs.
    const QDate oggi(2026, 3, 1);
    Art a;
    a.prezzo = QStringLiteral("0010000");
    auto r = leggiRigaListino(riga(a), oggi);
    ASSERT_TRUE(r);
    // 0010000 is 10000 ten-thousandths, that is 1.0000.
    EXPECT_EQ(r->prezzo, Currency::fromScaled(10000, 4));
    EXPECT_EQ(r->gruppo, 101);
    EXPECT_EQ(r->sottogruppo, 101); // column 150 belongs to both numbers
    EXPECT_EQ(r->barcode, QStringLiteral("8001234567890"));
    EXPECT_EQ(r->tipo, QLatin1Char('1'));
    // The smallest price the field can hold above zero must keep its fourth decimal.
    a.prezzo = QStringLiteral("0000001");
    EXPECT_EQ(leggiRigaListino(riga(a), oggi)->prezzo.format(QStringLiteral("#,##0.0000")),
              QStringLiteral("0,0001"));

    QString why;
    // A comma is not accepted in the price field, and the reason must name the field.
    a.prezzo = QStringLiteral("12,50");
    EXPECT_FALSE(leggiRigaListino(riga(a), oggi, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("prezzo")));
    // The price is made valid again, so that only the impossible date, 31 February, can cause the
    // refusal.
    a.prezzo = QStringLiteral("0000100");
    a.dal = QStringLiteral("31/02/2024");
    EXPECT_FALSE(leggiRigaListino(riga(a), oggi, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("data")));
}

TEST(ListinoRiga, GoodsTypeChoices)
{
    // "Tutti" prints every line, "Surgelati" the frozen goods.
    EXPECT_EQ(codiceTipo(4), QString());
    EXPECT_EQ(codiceTipo(0), QStringLiteral("0"));
    EXPECT_EQ(codiceTipo(2), QStringLiteral("2"));
    // A number is printed with a space on either side, which is why the page texts below read
    // "Pag.  1 " with two spaces before the figure.
    EXPECT_EQ(numeroStampa(12), QStringLiteral(" 12 "));
}

TEST_F(ListinoTest, GroupsRowsDuplicatesOfferAndIndex)
{
    Art a1;
    // Same code but another description, so the test also shows that the code alone decides what
    // is a duplicate.
    Art dup = a1; // same code right after: skipped
    dup.descrizione = QStringLiteral("DOPPIONE");
    Art a2;
    a2.codice = QStringLiteral("1002");
    a2.descrizione = QStringLiteral("PENNE RIGATE");
    a2.offerta = true;
    a2.barcode = QStringLiteral("8000000000017");
    Art b1;
    b1.codice = QStringLiteral("2001");
    b1.descrizione = QStringLiteral("PASSATA");
    b1.gruppo = QStringLiteral("CONSERVE");
    b1.numeroGruppo = 102;
    b1.barcode = QStringLiteral("8000000000024");
    scrivi({a1, dup, a2, b1});

    const EsitoListino e = stampa(); // "Tutti"
    ASSERT_TRUE(e.ok) << e.errore.toStdString();
    EXPECT_EQ(e.articoli, 3);
    // The index page is not counted here: the document has two pages, one of list and one of
    // index.
    EXPECT_EQ(e.pagine, 1);
    const RecordedPage &p = doc().pages.first();
    const QStringList texts = doc().texts();
    EXPECT_FALSE(texts.contains(vb::fixed(QStringLiteral("DOPPIONE"), 30)));
    // Two spaces after "Listino" because no type was chosen; with type 1 the words FOOD SECCHI
    // stand between them.
    EXPECT_TRUE(texts.contains(QStringLiteral("Listino  valido dal 04/03/2024 al 17/03/2024")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Pag.  1 ")));
    EXPECT_TRUE(
        texts.contains(QStringLiteral("Gruppo :    101   ") + vb::fixed(QStringLiteral("PASTA E RISO"), 20)));
    EXPECT_TRUE(texts.contains(QStringLiteral("€ 1,2345")));
    // Each row's barcode column shows its own barcode.
    for (const QString &ean :
         {QStringLiteral("8001234567890"), QStringLiteral("8000000000017"), QStringLiteral("8000000000024")})
        EXPECT_EQ(ops(p, PrintOp::Kind::Text, ean).size(), 1) << ean.toStdString();

    // The offer row: bold code, "Offerta Speciale" under the price, the barcode regular.
    const PrintOp codice = ops(p, PrintOp::Kind::Text, QStringLiteral("1002")).first();
    EXPECT_TRUE(codice.bold);
    // The text is placed relative to the code of the same row: 3 up to the row's top edge, then 17
    // down, so 14 below the code.
    const PrintOp offerta = ops(p, PrintOp::Kind::Text, QStringLiteral("Offerta Speciale")).first();
    EXPECT_DOUBLE_EQ(offerta.x, 237);
    EXPECT_DOUBLE_EQ(offerta.y, codice.y - 3 + 17);
    EXPECT_FALSE(ops(p, PrintOp::Kind::Text, QStringLiteral("8000000000017")).first().bold);

    // 13 boxes a row, the heading box of each group.
    const QList<PrintOp> boxes = ops(p, PrintOp::Kind::Box);
    // 3 + 13 + 2 + 39 = 57 boxes; a row printed for the duplicate would add 13.
    EXPECT_EQ(boxes.size(), 3 /* title */ + 13 /* headings */ + 2 /* groups */ + 3 * 13);

    // One index row for each group, in the order of the headings, with the page where the heading
    // stands.
    EXPECT_EQ(indice(), (QList<QVariantList>{{101, QStringLiteral("PASTA E RISO"), 1},
                                             {102, QStringLiteral("CONSERVE"), 1}}));
    ASSERT_EQ(doc().pages.size(), 2);
    const QStringList index = [&] {
        QStringList l;
        for (const PrintOp &op : doc().pages[1].ops)
            if (op.kind == PrintOp::Kind::Text)
                l << op.text;
        return l;
    }();
    EXPECT_TRUE(index.contains(QStringLiteral("INIDICE DEI GRUPPI E SOTTOGRUPPI")));
    EXPECT_TRUE(
        index.contains(QStringLiteral("Gruppo    102   ") + vb::fixed(QStringLiteral("CONSERVE"), 20)));
}

// No box edge runs through a text: the group heading stands inside its band, "Offerta Speciale"
// inside its own row (also right before the next group's heading), the longest price the list
// can carry inside its cell, in bold too.
TEST_F(ListinoTest, NoBorderCrossesAText)
{
    // Three articles make the tight cases: the widest price in regular and in bold type, and
    // offers both before a group heading and after one.
    Art normale;
    normale.prezzo = QStringLiteral("9999999"); // € 999,9999
    Art offerta = normale;
    offerta.codice = QStringLiteral("1002");
    offerta.descrizione = QStringLiteral("CAFFÈ MACINATO MOKA 250 GR");
    offerta.offerta = true;
    Art altroGruppo;
    altroGruppo.codice = QStringLiteral("2001");
    altroGruppo.gruppo = QStringLiteral("CONSERVE");
    altroGruppo.numeroGruppo = 102;
    altroGruppo.offerta = true;
    scrivi({normale, offerta, altroGruppo});

    // This run is recorded and is the one measured further down; the PDF printed next does not go
    // through the factory, so doc() still returns this document.
    ASSERT_TRUE(stampa(QStringLiteral("1")).ok);
    // The same document as a PDF reads back whole (kept where TARVEK_GRAB_DIR says, for a look).
    const QString grabs = qEnvironmentVariable("TARVEK_GRAB_DIR");
    const QString pdf = QDir(grabs.isEmpty() ? dir.path() : grabs).filePath(QStringLiteral("listino.pdf"));
    {
        auto printer = Printer::open(Printer::pdfDeviceName, pdf);
        ASSERT_TRUE(
            stampaListino(*printer, t.session().dati, file, QStringLiteral("1"), t.session().today()).ok);
        // endDoc completes the PDF, so it must succeed before pdftotext opens the file.
        ASSERT_TRUE(printer->endDoc());
    }
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Also false when the program cannot be started, so a missing pdftotext fails the test here
    // instead of giving an empty text.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString letto = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Two, from normale and offerta; altroGruppo keeps the default price.
    EXPECT_EQ(letto.count(QStringLiteral("€ 999,9999")), 2) << letto.toStdString();
    // "ff" may come back as its ligature.
    EXPECT_EQ(letto.count(QStringLiteral("erta Speciale")), 2) << letto.toStdString();
    EXPECT_TRUE(letto.contains(QStringLiteral("CAFFÈ MACINATO MOKA 250 GR"))) << letto.toStdString();
    EXPECT_TRUE(letto.contains(QRegularExpression(QStringLiteral("Gruppo :\\s+102\\s+CONSERVE"))))
        << letto.toStdString();

    const RecordedPage &p = doc().pages.first();
    const QList<PrintOp> boxes = ops(p, PrintOp::Kind::Box);
    const QList<PrintOp> texts = ops(p, PrintOp::Kind::Text);
    // Makes sure the bold price really is on the page, or the check of the borders would pass
    // without having met the hardest case.
    ASSERT_TRUE(std::any_of(texts.begin(), texts.end(), [](const PrintOp &t) {
        return t.text == QStringLiteral("€ 999,9999") && t.bold;
    }));
    // A border may come no nearer to a text than one unit (about half a millimetre).
    const double aria = 1;
    // Each text is widened by the margin on all sides and compared with the four edges of every
    // box. The comparisons are strict: for a text from y 100 to 110 an edge at 99 passes and one
    // at 99.5 fails.
    for (const PrintOp &t : texts) {
        ASSERT_GT(t.x2, t.x) << t.text.toStdString();
        const double tx1 = t.x - aria, tx2 = t.x2 + aria, ty1 = t.y - aria, ty2 = t.y2 + aria;
        for (const PrintOp &b : boxes) {
            // The corners are put in order first, so the check does not depend on the direction in
            // which a box was drawn.
            const double x1 = std::min(b.x, b.x2), x2 = std::max(b.x, b.x2);
            const double y1 = std::min(b.y, b.y2), y2 = std::max(b.y, b.y2);
            // Describes the pair for the failure message; it is called only when an expectation
            // fails.
            const auto dove = [&] {
                return t.text.toStdString() + " (" + std::to_string(t.x) + "," + std::to_string(t.y) + " - " +
                       std::to_string(t.x2) + "," + std::to_string(t.y2) + "), box (" + std::to_string(x1) +
                       "," + std::to_string(y1) + " - " + std::to_string(x2) + "," + std::to_string(y2) + ")";
            };
            // A horizontal edge crosses the text only if its height lies within the text and the
            // box overlaps it sideways. A box that surrounds the text has its edges outside and
            // passes.
            for (double y : {y1, y2})
                EXPECT_FALSE(y > ty1 && y < ty2 && x1 < tx2 && x2 > tx1)
                    << "edge at y " << y << ": " << dove();
            // The same test for the vertical edges, with the two directions exchanged.
            for (double x : {x1, x2})
                EXPECT_FALSE(x > tx1 && x < tx2 && y1 < ty2 && y2 > ty1)
                    << "edge at x " << x << ": " << dove();
        }
    }
}

// The heading of every kind of list stays inside its box on the printed page, where the page's
// margins make a text wider in the list's units than on a page without them.
TEST_F(ListinoTest, TheHeadingStaysInItsBoxOnThePdf)
{
    // Captures the left edge, the right edge and the word itself from the -bbox output of
    // pdftotext.
    const QRegularExpression parola(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    // The heading names the kind of goods, so its length changes with the type and each one is
    // measured.
    for (const char tipo : {'0', '1', '2', '3'}) {
        SCOPED_TRACE(tipo);
        Art a;
        // The article takes the type being printed, or the filter would leave the list without it.
        a.tipo = QLatin1Char(tipo);
        scrivi({a});
        const QString pdf = dir.filePath(QStringLiteral("titolo.pdf"));
        {
            auto printer = Printer::open(Printer::pdfDeviceName, pdf);
            ASSERT_TRUE(stampaListino(*printer, t.session().dati, file, QString(QLatin1Char(tipo)),
                                      t.session().today())
                            .ok);
            ASSERT_TRUE(printer->endDoc());
        }
        QProcess pdftotext;
        // Only page 1 is read: a word found again on a later page would replace its position in
        // the hash below.
        pdftotext.start(QStringLiteral("pdftotext"),
                        {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                         QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(pdftotext.waitForFinished(30000));
        // Where each word starts and ends on the page, in points.
        QHash<QString, std::pair<double, double>> parole;
        for (const QRegularExpressionMatch &m :
             parola.globalMatch(QString::fromUtf8(pdftotext.readAllStandardOutput())))
            parole.insert(m.captured(3), {m.captured(1).toDouble(), m.captured(2).toDouble()});
        ASSERT_TRUE(parole.contains(QStringLiteral("Codice")) && parole.contains(QStringLiteral("Pag.")) &&
                    parole.contains(QStringLiteral("17/03/2024")));
        // The page's scale from two texts at known places: "Codice" at 7, "Pag." at 400.
        const double a7 = parole[QStringLiteral("Codice")].first, a400 = parole[QStringLiteral("Pag.")].first;
        // Draws a straight line through the two known positions. If "Codice" began at 20 points
        // and "Pag." at 511.25, a unit would be 1.25 points and x 389 would fall at 20 + 382 x
        // 1.25 = 497.5.
        const auto inPunti = [&](double x) { return a7 + (x - 7) * (a400 - a7) / (400 - 7); };
        // The heading's last word ends a unit before the box's right border at 390.
        EXPECT_LE(parole[QStringLiteral("17/03/2024")].second, inPunti(389));
    }
}

TEST_F(ListinoTest, PagesBreakAt600AndEveryRunStartsClean)
{
    QList<Art> arts;
    // 80 articles, 40 in each of two groups, are enough for more than two pages.
    for (int i = 0; i < 80; ++i) {
        Art a;
        a.codice = QString::number(1000 + i);
        a.gruppo = i < 40 ? QStringLiteral("PASTA E RISO") : QStringLiteral("CONSERVE");
        a.numeroGruppo = i < 40 ? 101 : 102;
        arts << a;
    }
    // A frozen article closes the file: the runs with filter 1 must leave it out and count 80, not
    // 81.
    Art frozen;
    frozen.codice = QStringLiteral("9999");
    frozen.tipo = QLatin1Char('0');
    arts << frozen;
    scrivi(arts);

    // The second run repeats the first on the same database. If the index were not emptied in
    // between, it would hold four rows instead of two.
    for (int run = 0; run < 2; ++run) {
        const EsitoListino e = stampa(QStringLiteral("1"));
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(e.articoli, 80);
        EXPECT_GT(e.pagine, 2);
        // Every run: pages from 1, one index row per heading.
        EXPECT_TRUE(doc().texts().contains(QStringLiteral("Pag.  1 ")));
        EXPECT_EQ(indice().size(), 2);
        for (const RecordedPage &page : doc().pages)
            for (const PrintOp &op : page.ops)
                if (op.kind == PrintOp::Kind::Box) {
                    // Both limits apply to the boxes of every page, the index page included.
                    EXPECT_LE(op.y2, 632);
                    EXPECT_LT(op.y, 600 + 17);
                }
    }
    // A heading due at the bottom starts a new page: its index row tells that page.
    const int paginaConserve = indice()[1][2].toInt();
    EXPECT_GE(paginaConserve, 2);

    // The code for choice 0 serves directly as the filter, and only the article with type 0 is
    // left.
    const EsitoListino surgelati = stampa(codiceTipo(0));
    EXPECT_EQ(surgelati.articoli, 1);
}

TEST_F(ListinoTest, BadInputRefusesTheRunNamingTheLine)
{
    Art good;
    Art bad;
    // A code of its own, so that the line cannot be passed over as a duplicate before its price is
    // read.
    bad.codice = QStringLiteral("2");
    bad.prezzo = QStringLiteral("ABC");
    scrivi({good, bad});
    const EsitoListino e = stampa();
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.errore.contains(QStringLiteral("riga 2"))) << e.errore.toStdString();
    // The good line before the bad one must not be printed either. An empty document counts as
    // nothing printed, and the first condition keeps last() away from an empty list.
    EXPECT_TRUE(factory.documents().isEmpty() || factory.documents().last().pages.isEmpty());

    // A missing list file must also end in a refusal, not in an empty list.
    file = dir.filePath(QStringLiteral("manca.txt"));
    EXPECT_FALSE(stampa().ok);
}

TEST_F(ListinoTest, RealPdfReadsBack)
{
    Art a;
    Art b;
    b.codice = QStringLiteral("2001");
    b.descrizione = QStringLiteral("PASSATA DI POMODORO");
    b.gruppo = QStringLiteral("CONSERVE");
    b.numeroGruppo = 102;
    scrivi({a, b});
    const QString pdf = dir.filePath(QStringLiteral("listino.pdf"));
    auto printer = Printer::open(Printer::pdfDeviceName, pdf);
    ASSERT_TRUE(stampaListino(*printer, t.session().dati, file, QStringLiteral("1"), t.session().today()).ok);
    ASSERT_TRUE(printer->endDoc());
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // One text from each area of the document: the title with the name of the goods type, the
    // rows, the price and the index.
    for (const QString &want :
         {QStringLiteral("Listino FOOD SECCHI valido dal 04/03/2024 al 17/03/2024"),
          QStringLiteral("SPAGHETTI N.5"), QStringLiteral("PASSATA DI POMODORO"), QStringLiteral("€ 1,2345"),
          QStringLiteral("INIDICE DEI GRUPPI E SOTTOGRUPPI")})
        EXPECT_TRUE(text.contains(want)) << want.toStdString() << "\n" << text.toStdString();

    // The barcode ends before the column "q.1" begins.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString box = QString::fromUtf8(p.readAllStandardOutput());
    // Finds the first place where the word is printed and returns its left edge for "min",
    // otherwise its right edge. A word not found gives -1, which the two assertions below tell
    // apart from a real position. The word is escaped because the dot in "q.1" would otherwise
    // match any character.
    const auto bordo = [&](const QString &word, const char *which) {
        const QRegularExpression re(
            QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>") +
            QRegularExpression::escape(word) + QStringLiteral("<"));
        const QRegularExpressionMatch m = re.match(box);
        return m.hasMatch() ? m.captured(QLatin1String(which) == QLatin1String("min") ? 1 : 2).toDouble()
                            : -1.0;
    };
    const double fineBarcode = bordo(a.barcode, "max");
    const double inizioQ1 = bordo(QStringLiteral("q.1"), "min");
    ASSERT_GT(fineBarcode, 0) << box.toStdString();
    ASSERT_GT(inizioQ1, 0) << box.toStdString();
    // Comparing the barcode's right edge with the left edge of the next heading shows an overlap
    // that the plain text output would not reveal.
    EXPECT_LT(fineBarcode, inizioQ1);
}
