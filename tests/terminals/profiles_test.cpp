/*
 * Checks the import profiles and the small rules they are built from. The first test walks
 * layouts, windows and terminals in that order, because the names gathered at one step are what
 * the next is checked against, and ends at the dispatcher's rows. The rule tests run splitters,
 * selections, quantities and progress counters over tables of cases. The source tests write a real
 * file to a temporary folder and read it back as rows; text rows then pass through a splitter,
 * while worksheet rows already carry their fields.
 */
#include "platform/workbook/workbook.h"
#include "readings/readings.h"
#include "readings/rules.h"
#include "support/testpaths.h"
#include "terminals/engine/dispatcher.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/notfoundreport.h"
#include "terminals/engine/sources.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace terminals;
using namespace readings;

// Every profile of every family: the names they give each other exist, each code has one place in
// the dispatcher, and every layout can read a line.
TEST(Profiles, AreConsistent)
{
    const Profiles &all = profiles();
    QSet<QString> layouts;
    for (const Tracciato &t : all.layouts()) {
        EXPECT_FALSE(layouts.contains(t.name)) << "layout twice: " << t.name.toStdString();
        layouts.insert(t.name);
        EXPECT_TRUE(bool(t.splitter.split)) << t.name.toStdString();
        EXPECT_FALSE(t.code.empty()) << t.name.toStdString();
        EXPECT_TRUE(t.barcode.present()) << t.name.toStdString();
        EXPECT_TRUE(t.quantity.present()) << t.name.toStdString();
        // Shared out over the lines, the scale gives the step of the counter (see
        // TheFourProgressRules); from zero the position could not move.
        EXPECT_GT(t.progress.scale, 0) << t.name.toStdString();
        // The printed form it names is kept under that key.
        EXPECT_TRUE(t.report.isEmpty() || reportForm(t).name == t.report) << t.name.toStdString();
        // A blank and a short line never stop a layout.
        readingsOf(t, QStringList{QString(), QStringLiteral("12"), QString(300, u'9')});
    }
    QSet<QString> windows;
    for (const WindowProfile &w : all.windows()) {
        EXPECT_FALSE(windows.contains(w.codeName)) << "window twice: " << w.codeName.toStdString();
        windows.insert(w.codeName);
        EXPECT_FALSE(w.readingFile.isEmpty()) << w.codeName.toStdString();
        EXPECT_FALSE(w.options.empty()) << w.codeName.toStdString();
        for (const LayoutOption &o : w.options)
            EXPECT_TRUE(layouts.contains(o.layout))
                << w.codeName.toStdString() << " " << o.layout.toStdString();
        for (const ControlChange &c : w.changes) {
            // The empty table makes the whole expression a temporary, and binding it to a const
            // reference keeps it alive to the end of this round of the loop.
            const ui::Table &table = w.controls ? w.controls() : ui::Table{};
            if (!w.controls)
                continue;
            // The heading is the engine's own control, in every window.
            EXPECT_TRUE(qstrcmp(c.name, "Label3") == 0 ||
                        std::any_of(table.begin(), table.end(),
                                    [&](const ui::Control &k) { return qstrcmp(k.name, c.name) == 0; }))
                << w.codeName.toStdString() << " changes no control " << c.name;
        }
    }
    QSet<QString> codes;
    for (const TerminalProfile &t : all.terminals()) {
        const QString code = QLatin1String(t.code);
        EXPECT_FALSE(codes.contains(code)) << "code twice: " << t.code;
        codes.insert(code);
        EXPECT_TRUE(windows.contains(QLatin1String(t.window))) << t.code << " opens no profile";
        // EXPECT_STREQ takes two null pointers as equal, so a profile without a path has to be
        // stopped here and not at the comparison with the row.
        ASSERT_NE(t.path, nullptr) << t.code;
        // The dispatcher shows the profile's window at the profile's place.
        const auto &rows = dispatcher::rows();
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const dispatcher::Row &r) {
            return code == QLatin1String(r.code);
        });
        // Must end the test: the checks below read through row, which is not allowed at the end of
        // the rows.
        ASSERT_NE(row, rows.end()) << t.code;
        EXPECT_EQ(row->number, t.number) << t.code;
        EXPECT_STREQ(row->window, t.window) << t.code;
        EXPECT_STREQ(row->path, t.path) << t.code;
    }
}

TEST(Rules, SplittersMakeTheRecordsOfALine)
{
    // Treats the lines of a case as one file: a single state serves them all, numbers start at 1,
    // and finish, which a splitter may lack, runs last. Each record becomes text@line, with its
    // fields joined by slashes.
    const auto records = [](const Splitter &s, const QStringList &lines) {
        ReadingState state;
        std::vector<Record> out;
        int n = 0;
        for (const QString &l : lines)
            s.split({++n, l, {}}, state, out);
        if (s.finish)
            s.finish(state, out);
        QStringList texts;
        for (const Record &r : out)
            texts << (r.fields.isEmpty() ? r.text : r.fields.join(u'/')) + u'@' + QString::number(r.line);
        return texts;
    };
    // With separated and a width of 6, 123,45678 is cut to 123,45 and 1,2 is filled up to six
    // characters, so its last field is 2 and three blanks. plusPieces drops what stands before the
    // first plus and the blank piece. repeatingGroups starts at column 3, takes 4 characters at a
    // time and passes over the blank group.
    const struct
    {
        Splitter splitter;
        QStringList lines;
        QStringList records;
    } cases[] = {
        {split::fixedWidth(5), {QStringLiteral("1234567"), QStringLiteral("12")}, {"12345@1", "12   @2"}},
        {split::wholeLine(), {QStringLiteral("1234567")}, {"1234567@1"}},
        {split::separated(u'|'), {QStringLiteral("a|b||c")}, {"a/b//c@1"}},
        {split::separated(u',', 6),
         {QStringLiteral("123,45678"), QStringLiteral("1,2")},
         {"123/45@1", "1/2   @2"}},
        {split::plusPieces(4), {QStringLiteral("head+12+ +345678")}, {"12  @1", "3456@1"}},
        {split::repeatingGroups(3, 4), {QStringLiteral("xx1111    2222")}, {"1111@1", "2222@1"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(records(c.splitter, c.lines), c.records) << c.splitter.name.toStdString();
}

TEST(Rules, SelectionsTakeOnlyReadings)
{
    // Columns count from 1: numericQuantity finds the record's second field through this layout,
    // and fieldValue with column 1 tests the first.
    Tracciato t{.name = QStringLiteral("x"), .quantity = {.column = 2}};
    // The semicolon of 8001234567890;3 is the 14th character, so a limit of 14 takes the line and
    // 13 does not. fieldValue compares trimmed text, and false as its last argument turns the
    // choice round; notHeading ignores case, and leading allows no blank before its text.
    const struct
    {
        Selection selection;
        Record record;
        bool taken;
    } cases[] = {
        {select::leading(QStringLiteral("R")), {1, QStringLiteral("R123")}, true},
        {select::leading(QStringLiteral("R")), {1, QStringLiteral(" R123")}, false},
        {select::fieldValue({.column = 1}, QStringLiteral("TES")),
         {1, {}, {QStringLiteral(" TES "), {}}},
         true},
        {select::fieldValue({.column = 1}, QStringLiteral("TES"), false),
         {1, {}, {QStringLiteral("TES")}},
         false},
        {select::notBlank(), {1, QStringLiteral("   ")}, false},
        {select::notBlank(), {1, {}, {QString(), QStringLiteral("1")}}, true},
        {select::notHeading(QStringLiteral("codice")), {1, QStringLiteral("CODICE;QTA")}, false},
        {select::separatorWithin(u';', 14), {1, QStringLiteral("8001234567890;3")}, true},
        {select::separatorWithin(u';', 13), {1, QStringLiteral("8001234567890;3")}, false},
        {select::numericQuantity(), {1, {}, {QStringLiteral("1"), QStringLiteral(" 12 ")}}, true},
        {select::numericQuantity(), {1, {}, {QStringLiteral("1"), QStringLiteral("QTA")}}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.selection.apply(c.record, t), c.taken) << c.selection.name.toStdString();
}

TEST(Rules, QuantitiesOfAField)
{
    const struct
    {
        QuantityRule rule;
        const char *field;
        // No value means refused, which is not the same as 0: letters alone give 0 under
        // leadingNumber and no value under numberOnly. Blanks do not count, so " . 0" reads as .0,
        // which has decimals, while "12." has no digit after its point and stays 12.
        std::optional<double> quantity;
    } cases[] = {
        {quantities::leadingNumber(), " 1 2", 12},
        {quantities::leadingNumber(), "ab", 0},
        {quantities::numberOnly(), "ab", std::nullopt},
        {quantities::numberOnly(), " ", std::nullopt},
        {quantities::numberOnly(), " 7 ", 7},
        // A number written with decimals, with a point or with a comma (which would end the number
        // read with a point), is no quantity, whatever its digits: a terminal of whole quantities
        // writes none.
        {quantities::leadingNumber(), "12,5", std::nullopt},
        {quantities::leadingNumber(), "2.5", std::nullopt},
        {quantities::leadingNumber(), "0,5", std::nullopt},
        {quantities::numberOnly(), "2,5", std::nullopt},
        {quantities::leadingNumber(), "12,00", std::nullopt},
        {quantities::leadingNumber(), "12.0x", std::nullopt},
        {quantities::leadingNumber(), " . 0", std::nullopt},
        {quantities::leadingNumber(), "12.", 12},
    };
    for (const auto &c : cases) {
        ReadingState state;
        EXPECT_EQ(c.rule.apply(QString::fromLatin1(c.field), state), c.quantity)
            << c.rule.name.toStdString() << " " << c.field;
    }
}

TEST(Rules, TheFourProgressRules)
{
    using B = ProgressRule::Base;
    using R = ProgressRule::Restart;
    // The step is the scale over the lines, rounded to the nearest whole: 1200 / 7 gives 171, 1000
    // / 7 gives 143, 1000 / 650 gives 2. For PDTI six steps reach 1026; the seventh would make
    // 1197, past 1190, so the position falls back to 171. With one line the step of 1200 is past
    // the limit at once, and restarting at a step gives 1200 again.
    const struct
    {
        ProgressRule rule;
        int lines;
        std::vector<int> positions;
    } cases[] = {
        // PDTI: 1200 over the lines, back to one step past 1190.
        {{1200, B::Lines, 1190, R::AtStep}, 7, {171, 342, 513, 684, 855, 1026, 171}},
        {{1200, B::Lines, 1190, R::AtStep}, 1, {1200}},
        // DENSO: 1000 over the lines, back to 0 past 1100.
        {{1000, B::Lines, 1100, R::AtZero}, 3, {333, 666, 999}},
        {{1000, B::Lines, 1100, R::AtZero}, 2, {500, 1000}},
        // OPTICON: 1000 over the lines, back to 0 past 1200; 7 lines end at 1001.
        {{1000, B::Lines, 1200, R::AtZero}, 7, {143, 286, 429, 572, 715, 858, 1001}},
        // TORVEL: never back.
        {{1000, B::Lines, std::numeric_limits<int>::max(), R::AtZero}, 650, {2, 4}},
    };
    for (const auto &c : cases) {
        ProgressCounter p(c.rule, c.lines, 0);
        std::vector<int> got;
        for (size_t i = 0; i < c.positions.size(); ++i)
            got.push_back(p.advance());
        EXPECT_EQ(got, c.positions) << c.rule.scale << "/" << c.lines;
    }
    // 1000 / 1500 rounds to a step of 1, so the position equals the lines done. The 1,200th only
    // reaches the limit: a restart there would make the next position 1 instead of 0.
    ProgressCounter opticon({1000, B::Lines, 1200, R::AtZero}, 1500, 0);
    for (int i = 0; i < 1200; ++i)
        opticon.advance();
    EXPECT_EQ(opticon.advance(), 0); // the 1,201st line passes 1200
    ProgressCounter denso({1000, B::Lines, 1100, R::AtZero}, 1900, 0);
    for (int i = 0; i < 1100; ++i)
        denso.advance();
    EXPECT_EQ(denso.advance(), 0); // the 1,101st line
}

namespace {

// Writes the bytes untouched: without QIODevice::Text, Qt leaves line ends alone, where on Windows
// it would turn LF into CR LF. The file is closed when f goes out of scope, before the caller
// reads it.
QString writeFile(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

} // namespace

TEST(Sources, TextFileLineEnds)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "letture.txt", "a\nb\r\nc\rd\r\n");
    Tracciato layout{.name = QStringLiteral("lf"), .splitter = split::wholeLine()};
    const auto texts = [&] {
        const SourceRows rows = sources::textFile().read(path, layout, {});
        EXPECT_EQ(rows.status, SourceRows::Status::Read);
        QStringList out;
        ReadingState state;
        std::vector<Record> records;
        for (const Record &row : rows.rows)
            layout.splitter.split(row, state, records);
        for (const Record &r : records)
            out << r.text + u'@' + QString::number(r.line);
        return out;
    };
    // LF, CR LF and a lone CR each end a line, and the CR LF at the end of the file opens no empty
    // fifth one.
    EXPECT_EQ(texts(), (QStringList{"a@1", "b@2", "c@3", "d@4"}));
    layout.lineEnd = LineEnd::LoneLfInLine; // the LF stays in its line: pieces of one line
    EXPECT_EQ(texts(), (QStringList{"a\nb@1", "c@2", "d@3"}));
    EXPECT_EQ(sources::textFile().read(dir.filePath(QStringLiteral("none.txt")), layout, {}).status,
              SourceRows::Status::Missing);
}

TEST(Sources, WorksheetRowsAsFields)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ordine.xlsx"));
    QString error;
    auto book = workbook::Workbook::createFromTemplate(
        testpaths::fixture(QStringLiteral("workbook/vuoto.xlsx")), path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    workbook::Sheet *sheet = book->sheet(0);
    sheet->setText(1, 1, QStringLiteral("CODICE"));
    sheet->setText(2, 1, QStringLiteral("8001234567897"));
    sheet->setNumber(2, 3, 12);
    sheet->setText(3, 1, QStringLiteral("4006381333931"));
    sheet->setNumber(3, 3, 2.5);
    sheet->setText(5, 1, QStringLiteral("after the gap"));
    // The source opens the file by its path, so the cells have to be on disk before it reads.
    ASSERT_TRUE(book->save(&error)) << error.toStdString();
    const Tracciato layout{.name = QStringLiteral("sheet"), .splitter = split::wholeLine()};
    // Starts at row 2, past the heading, and takes columns 1 and 3 as the two fields. Row 4 was
    // left empty, so the text in row 5 is not reached.
    const SourceRows rows = sources::worksheet(2, {1, 3}).read(path, layout, {});
    ASSERT_EQ(rows.status, SourceRows::Status::Read) << rows.error.toStdString();
    ASSERT_EQ(rows.rows.size(), 2u); // an empty row ends the sheet
    EXPECT_EQ(rows.rows[0].fields, (QStringList{QStringLiteral("8001234567897"), QStringLiteral("12")}));
    // The number is the row in the sheet, not the place in the result: the second record comes
    // from row 3.
    EXPECT_EQ(rows.rows[1].line, 3);
    // A fraction arrives whole and with a decimal comma, the form that the quantity rules above
    // refuse, and is not rounded on the way.
    EXPECT_EQ(rows.rows[1].fields.at(1), QStringLiteral("2,5"));
}
