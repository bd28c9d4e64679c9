#include "database/barcodematcher.h"
#include "platform/db/textmatch.h"

#include <gtest/gtest.h>
#include <QRandomGenerator>
#include <QStringList>

namespace {

using catalogo::holders::CodeMatcher;

// The first barcode (its index) whose folded text holds the code's, as LIKE '%code%' finds it;
// -1: none.
int firstHolding(const QStringList &barcodes, const QString &code)
{
    const QByteArray c = code.toUtf8();
    const std::u32string wanted = textmatch::folded({c.constData(), size_t(c.size())});
    for (int i = 0; i < barcodes.size(); ++i) {
        const QByteArray b = barcodes.at(i).toUtf8();
        if (textmatch::folded({b.constData(), size_t(b.size())}).find(wanted) != std::u32string::npos)
            return i;
    }
    return -1;
}

// The barcodes offered in a pass, as the pass over codean offers them; the row of each is its
// index and, as its article, a thousand more.
void offer(CodeMatcher &codes, const QStringList &barcodes)
{
    CodeMatcher::Pass pass(codes);
    for (int i = 0; i < barcodes.size() && pass.open(); ++i) {
        const QByteArray bytes = barcodes.at(i).toUtf8();
        const std::string_view b(bytes.constData(), size_t(bytes.size()));
        if (catalogo::holders::allAscii(b) ? pass.offerAscii(b) : pass.offerFolded(b, textmatch::folded(b)))
            pass.row(i, 1000 + i);
    }
    codes.settle();
}

// Each code against the reference, after the codes were added in the given batches (a pass each).
void expectFirstHolders(const QStringList &barcodes, const std::vector<QStringList> &batches)
{
    CodeMatcher codes;
    std::vector<std::pair<QString, size_t>> added;
    std::u32string folded;
    for (const QStringList &batch : batches) {
        for (const QString &code : batch) {
            catalogo::holders::foldCode(code, folded);
            added.emplace_back(code, codes.add(folded));
        }
        offer(codes, barcodes);
    }
    for (const auto &[code, index] : added) {
        const CodeMatcher::Code &c = codes.codes()[index];
        const int expected = firstHolding(barcodes, code);
        EXPECT_FALSE(c.pending) << code.toStdString();
        ASSERT_EQ(c.found ? int(c.rowid) : -1, expected) << code.toStdString();
        if (!c.found)
            continue;
        EXPECT_EQ(c.article, 1000 + expected) << code.toStdString();
        EXPECT_EQ(codes.holder(c), barcodes.at(expected)) << code.toStdString();
        EXPECT_EQ(c.ascii, barcodes.at(expected).toUtf8().size() == barcodes.at(expected).size());
    }
}

// Every code takes the first barcode that holds it as LIKE folds them: at the start, inside, at
// the end, in other case, beyond ASCII (an accent in either case, the Kelvin sign a K, the long s
// an s), a code held by none, as long as or longer than the barcodes, one named twice, and codes
// added after a pass, which the next pass finds among every barcode again.
TEST(CodeMatcher, EveryCodeTakesTheFirstBarcodeHoldingIt)
{
    const QStringList barcodes = {QStringLiteral("8001234567897"),
                                  QStringLiteral("x800000079190"),
                                  QStringLiteral("promo\u00e0bc12"),
                                  QStringLiteral("abc\u212Aab0045678"),
                                  QStringLiteral("ABCKAB0045678"),
                                  QStringLiteral("8000000079190"),
                                  QStringLiteral("a%b_c\\d"),
                                  QStringLiteral("\u017Fpaghetti"),
                                  QStringLiteral(""),
                                  QStringLiteral("8a@123"),
                                  QStringLiteral("8a[987"),
                                  QStringLiteral("PROMO\u00c0BC12")};
    const QStringList first = {QStringLiteral("800"),           QStringLiteral("0000079190"),
                               QStringLiteral("MO\u00c0B"),     QStringLiteral("kab004"),
                               QStringLiteral("ABCKAB0045678"), QStringLiteral("8001234567897"),
                               QStringLiteral("%b_"),           QStringLiteral("SPAGHETTI"),
                               QStringLiteral("999"),           QStringLiteral("A@1"),
                               QStringLiteral("a[9"),           QStringLiteral("80012345678970"),
                               QStringLiteral("800"),           QStringLiteral("97"),
                               QStringLiteral("\u00e0")};
    const QStringList later = {QStringLiteral("c\\d"), QStringLiteral("0079190"), QStringLiteral("7"),
                               QStringLiteral("MO\u00e0b"), QStringLiteral("800")};
    expectFirstHolders(barcodes, {first});
    expectFirstHolders(barcodes, {first, later});
    expectFirstHolders(barcodes, {later, first});
}

// Random barcodes of a few characters (digits, letters of both cases, accents) and random codes,
// many held by several: each the first as the reference finds it.
TEST(CodeMatcher, RandomCodesMatchTheReference)
{
    QRandomGenerator random(96);
    const QString alphabet = QStringLiteral("0123aAbB\u00e8\u00c8\u212Ak");
    const auto text = [&](int from, int to) {
        QString t;
        for (int n = random.bounded(from, to); n > 0; --n)
            t += alphabet.at(random.bounded(int(alphabet.size())));
        return t;
    };
    for (int round = 0; round < 20; ++round) {
        QStringList barcodes;
        for (int i = 0; i < 200; ++i)
            barcodes << text(0, 14);
        std::vector<QStringList> batches(2);
        for (int i = 0; i < 300; ++i)
            batches[size_t(i % 2)] << text(1, 6);
        expectFirstHolders(barcodes, batches);
    }
}

// A code added twice is one code; what the matcher keeps grows with the codes.
TEST(CodeMatcher, ACodeNamedTwiceIsOne)
{
    CodeMatcher codes;
    std::u32string folded;
    catalogo::holders::foldCode(QStringLiteral("AbC"), folded);
    const size_t a = codes.add(folded);
    const size_t empty = codes.bytes();
    EXPECT_TRUE(catalogo::holders::foldCode(QStringLiteral("aBc"), folded));
    EXPECT_EQ(codes.add(folded), a);
    EXPECT_FALSE(catalogo::holders::foldCode(QStringLiteral("\u00c0bc"), folded));
    EXPECT_EQ(folded, std::u32string(U"\u00e0bc"));
    EXPECT_NE(codes.add(folded), a);
    for (int i = 0; i < 1000; ++i) {
        catalogo::holders::foldCode(QString::number(i), folded);
        codes.add(folded);
    }
    EXPECT_EQ(codes.codes().size(), 1002u);
    EXPECT_GT(codes.bytes(), empty + 1000 * sizeof(CodeMatcher::Code));
}

} // namespace
