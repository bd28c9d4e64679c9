#include "readings/readings.h"
#include "readings/tracciato.h"
#include "terminals/engine/importprofile.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <QRegularExpression>
#include <set>

// The record check over every layout, its rows generated from each layout's own declaration: the
// places of its code and quantity, its trailer, its splitter. A new layout is checked as soon as
// it is declared.
// The names of this source are its own: the test sources compile in batches.
namespace recordcheck {

using namespace readings;
using readings::Damage;

const QString codeA = QStringLiteral("8001234567897");
const QString codeB = QStringLiteral("8002222222224");

int endOf(const Field &f)
{
    return f.start > 0 && f.width > 0 ? f.start + f.width - 1 : 0;
}

bool fixedQuantity(const Tracciato &t)
{
    return t.quantity.start > 0 && t.quantity.width > 0 && t.quantity.ending != Ending::Unread;
}

bool overlaps(const Field &a, const Field &b)
{
    return a.start > 0 && b.start > 0 && a.start <= endOf(b) && b.start <= endOf(a);
}

// The characters a record of the layout spans: its fields and what it writes after them.
int recordLength(const Tracciato &t)
{
    return std::max({endOf(t.barcode), endOf(t.quantity), endOf(t.articleCode),
                     t.trailerAt > 0 ? t.trailerAt + int(t.trailer.size()) - 1 : 0});
}

// A record of the layout: the code and the quantity field at their places, its article code of
// zeros, its trailer, blanks elsewhere; lead, when given, in its first column.
QString placed(const Tracciato &t, const QString &code, const QString &quantity, QChar lead = {})
{
    QString text(recordLength(t), u' ');
    const auto put = [&text](int at, const QString &value) {
        if (at > 0)
            text.replace(at - 1, std::min<qsizetype>(value.size(), text.size() - at + 1), value);
    };
    if (!overlaps(t.articleCode, t.barcode))
        put(t.articleCode.start, QString(std::max(t.articleCode.width, 0), u'0'));
    put(t.trailerAt, t.trailer);
    put(t.barcode.start, code.left(t.barcode.width));
    put(t.quantity.start, quantity);
    if (!lead.isNull())
        text[0] = lead;
    return text;
}

// The line of a record, as the layout's splitter cuts its lines into records.
QString lineOf(const Tracciato &t, const QString &record)
{
    if (t.splitter.name == QLatin1String("pieces at +"))
        return u'+' + record;
    if (t.splitter.name.startsWith(QLatin1String("DR/DC")))
        return QStringLiteral("DR  +") + record;
    static const QRegularExpression groups(QStringLiteral("^groups of \\d+ from (\\d+)$"));
    if (const QRegularExpressionMatch m = groups.match(t.splitter.name); m.hasMatch())
        return QString(m.captured(1).toInt() - 1, u'H') + record;
    return record;
}

// What a layout made of a line: its readings and what it listed.
struct Outcome
{
    std::vector<Reading> readings;
    std::vector<Record> cut;
    std::vector<Record> refused;
};

Outcome outcomeOf(const Tracciato &t, const QString &line)
{
    Outcome o;
    o.readings = readingsOf(t, std::vector<Record>{{1, line, {}}}, &o.refused, &o.cut);
    return o;
}

// The first column of a record the layout takes (its record type), found by trying: none, "2"
// (a record type) or "R"; nothing when none of them gives the reading of 12.
std::optional<QChar> leadOf(const Tracciato &t)
{
    const QString twelve = QStringLiteral("12").rightJustified(t.quantity.width, u'0');
    for (const QChar lead : {QChar(), QChar(u'2'), QChar(u'R')}) {
        if (!lead.isNull() && (t.barcode.start == 1 || t.quantity.start == 1 || t.articleCode.start == 1))
            continue;
        const Outcome o = outcomeOf(t, lineOf(t, placed(t, codeA, twelve, lead)));
        if (o.cut.empty() && o.readings.size() == 1 && o.readings[0].quantityValid &&
            o.readings[0].quantity == 12)
            return lead;
    }
    return std::nullopt;
}

// The layouts whose quantity lies at fixed places, with the first column of their records.
std::vector<std::pair<const Tracciato *, QChar>> fixedLayouts()
{
    std::vector<std::pair<const Tracciato *, QChar>> out;
    for (const Tracciato &t : terminals::tracciato_lettura()) {
        if (!fixedQuantity(t))
            continue;
        const std::optional<QChar> lead = leadOf(t);
        EXPECT_TRUE(lead.has_value()) << "no record of 12 read by " << t.name.toStdString();
        if (lead)
            out.emplace_back(&t, *lead);
    }
    EXPECT_GE(out.size(), 30u);
    return out;
}

// The bytes a terminal's description gives a meaning inside its zero-filled quantity field, and
// the quantity the field then reads. A layout whose numbers are read with their blanks passed over
// reads the digits that are left; the decimal separator its description reads (the layout's
// declaration) is one when a digit follows it, and the quantity is then counted as the Part counts
// a small one: the decimal-quantity group counts one whose whole part is 0 as 1, the Meteor EACQ
// and TuoDi imports write 0 as 1, the others keep it. Nothing else has a meaning: it is listed.
std::optional<double> meaning(const Tracciato &t, const QString &field, QChar byte)
{
    if (byte == u' ' && t.blanksInNumbers)
        return QString(field).remove(u' ').toDouble();
    const QChar decimal = t.decimal.size() == 1 ? t.decimal.at(0) : QChar();
    if (decimal.isNull() || byte != decimal || field.indexOf(decimal) + 1 >= field.size())
        return std::nullopt;
    const double value = QString(field).replace(decimal, u'.').toDouble();
    const std::set<QString> underOneIsOne{QStringLiteral("NIVELA"), QStringLiteral("NOVIL")};
    const std::set<QString> zeroIsOne{QStringLiteral("EACQ Meteor"), QStringLiteral("TuoDi")};
    if (underOneIsOne.count(t.name) && value < 1)
        return 1;
    return zeroIsOne.count(t.name) && value == 0 ? 1 : value;
}

bool quantityDamage(Damage d)
{
    return d == Damage::NotANumber || d == Damage::Unfilled || d == Damage::Beside || d == Damage::NoNumber;
}

// Listed: the record check names its damage, or the quantity rule refuses a fraction.
bool listed(const Outcome &o, bool fractionAllowed)
{
    if (o.cut.size() == 1 && o.readings.empty())
        return quantityDamage(o.cut[0].damage);
    return fractionAllowed && o.cut.empty() && o.readings.size() == 1 && !o.readings[0].quantityValid &&
           hasFraction(o.readings[0].quantityText);
}

const QChar noBreakSpace(0xA0);

// Every layout at fixed places, every place of its zero-filled quantity, each byte a terminal may
// leave there (a letter, a symbol, a blank, a tab, a no-break space, a point, a comma): the record
// is listed in the words of its damage (a point or a comma, read as a fraction, by the quantity
// rule's one fraction check), or read where its terminal's description gives that byte a meaning,
// and then as it says. Never another quantity unseen, never lost.
TEST(RecordCheck, EveryPlaceOfAZeroFilledQuantityHoldsADigitOrWhatItsTerminalGivesAMeaning)
{
    int tried = 0;
    for (const auto &[t, lead] : fixedLayouts()) {
        const int width = t->quantity.width;
        // A separator whose next digits are zeros leaves a whole number of another size.
        for (const int quantity : {12, 100, 1000, 10000}) {
            const QString whole = QString::number(quantity).rightJustified(width, u'0');
            if (whole.size() > width)
                continue;
            for (int place = 0; place < width; ++place) {
                for (const QChar byte : {QChar(u'O'), QChar(u'#'), QChar(u' '), QChar(u'\t'), noBreakSpace,
                                         QChar(u'.'), QChar(u',')}) {
                    if (quantity != 12 && byte != u'.' && byte != u',')
                        continue;
                    QString field = whole;
                    field[place] = byte;
                    SCOPED_TRACE(t->name.toStdString() + " \"" + field.toStdString() + "\"");
                    const Outcome o = outcomeOf(*t, lineOf(*t, placed(*t, codeA, field, lead)));
                    ++tried;
                    if (const std::optional<double> q = meaning(*t, field, byte)) {
                        ASSERT_TRUE(o.cut.empty()) << int(o.cut.front().damage);
                        ASSERT_EQ(o.readings.size(), 1u);
                        EXPECT_TRUE(o.readings[0].quantityValid);
                        EXPECT_DOUBLE_EQ(o.readings[0].quantity, *q);
                        continue;
                    }
                    EXPECT_TRUE(listed(o, byte == u'.' || byte == u','))
                        << o.readings.size() << " readings, "
                        << (o.readings.empty() ? 0.0 : o.readings[0].quantity) << ", " << o.cut.size()
                        << " listed";
                }
            }
        }
    }
    EXPECT_GT(tried, 1000);
}

// A quantity field that holds something but no digit (letters, no-break spaces, a sign, a point, a
// tab) is listed as no number, at every layout at fixed places; one of blanks is the terminal's
// blank quantity, read as its layout reads it (or passed over), never listed.
TEST(RecordCheck, AQuantityWithoutADigitIsListedUnlessItIsBlank)
{
    for (const auto &[t, lead] : fixedLayouts()) {
        const int width = t->quantity.width;
        for (const QString &field :
             {QString(width, u'O'), QString(width, noBreakSpace), QStringLiteral("-").leftJustified(width),
              QStringLiteral(".").leftJustified(width), QStringLiteral("\t").leftJustified(width)}) {
            SCOPED_TRACE(t->name.toStdString() + " \"" + field.toStdString() + "\"");
            const Outcome o = outcomeOf(*t, lineOf(*t, placed(*t, codeA, field, lead)));
            ASSERT_EQ(o.cut.size(), 1u);
            EXPECT_EQ(o.cut[0].damage, Damage::NoNumber);
            EXPECT_TRUE(o.readings.empty());
        }
        SCOPED_TRACE(t->name.toStdString() + " blank");
        EXPECT_TRUE(outcomeOf(*t, lineOf(*t, placed(*t, codeA, QString(width, u' '), lead))).cut.empty());
    }
}

// Every layout at fixed places with its quantity at 100,000, where its field has the room: listed,
// whatever its rule would make of it; 99,999 is read.
TEST(RecordCheck, AQuantityAboveWhatAnOrderLineCarriesIsListed)
{
    int tried = 0;
    for (const auto &[t, lead] : fixedLayouts()) {
        const int width = t->quantity.width;
        if (width < 6)
            continue;
        SCOPED_TRACE(t->name.toStdString());
        const Outcome above = outcomeOf(
            *t, lineOf(*t, placed(*t, codeA, QStringLiteral("100000").rightJustified(width, u'0'), lead)));
        ++tried;
        ASSERT_EQ(above.cut.size(), 1u);
        EXPECT_EQ(above.cut[0].damage, Damage::TooLarge);
        EXPECT_TRUE(above.readings.empty());
        const Outcome most = outcomeOf(
            *t, lineOf(*t, placed(*t, codeA, QStringLiteral("99999").rightJustified(width, u'0'), lead)));
        EXPECT_TRUE(most.cut.empty());
        EXPECT_EQ(most.readings.size(), 1u);
    }
    EXPECT_GE(tried, 15);
}

// Every layout whose line is read as filled with blanks when shorter: the same line trimmed of its
// blanks and padded to the record is one reading, the same one (or listed alike). A code written
// shorter, one beginning with 0 too, is read as that code; a code of zeros alone, and a
// zero-filled quantity that does not fill its field, are listed either way.
TEST(RecordCheck, ALineTrimmedOrPaddedIsOneReading)
{
    const struct
    {
        const char *name;
        QString code;
        QString quantity; // left-aligned in its field; empty: a blank quantity
        bool listed;
    } forms[] = {
        {"the code alone", codeA, {}, false},
        {"an EAN-8 alone", QStringLiteral("20123456"), {}, false},
        {"a short code alone", QStringLiteral("1001"), {}, false},
        {"a short code beginning with 0", QStringLiteral("01234565"), {}, false},
        {"a short code of 0 and a digit", QStringLiteral("05"), {}, false},
        {"a quantity written shorter", codeA, QStringLiteral("12"), false},
        {"a code of zeros alone", QStringLiteral("000000"), {}, true},
        {"a zero-filled quantity cut", codeA, QStringLiteral("0001"), true},
    };
    int tried = 0;
    for (const auto &[t, lead] : fixedLayouts()) {
        if (t->shorterLine != ShorterLine::Blanks)
            continue;
        // Where the code comes after the quantity, the quantity is written whole before it.
        const bool codeLast = endOf(t->barcode) > endOf(t->quantity);
        for (const auto &f : forms) {
            if (f.quantity.size() >= t->quantity.width)
                continue;
            SCOPED_TRACE(t->name.toStdString() + ": " + f.name);
            const QString quantity = codeLast && f.quantity.isEmpty()
                                         ? QStringLiteral("12").rightJustified(t->quantity.width, u'0')
                                         : f.quantity.leftJustified(t->quantity.width);
            const QString record = placed(*t, f.code.leftJustified(t->barcode.width), quantity, lead);
            QString trimmed = record;
            while (trimmed.endsWith(u' '))
                trimmed.chop(1);
            const QString padded = record.leftJustified(std::max<qsizetype>(40, record.size()));
            const Outcome a = outcomeOf(*t, lineOf(*t, trimmed));
            const Outcome b = outcomeOf(*t, lineOf(*t, padded));
            ++tried;
            ASSERT_EQ(a.cut.size(), b.cut.size());
            // Where blanks are passed over in a number, "0001 " is the terminal's 1.
            const bool isListed = f.listed && !(t->blanksInNumbers && !f.quantity.isEmpty());
            EXPECT_EQ(a.cut.size(), isListed ? 1u : 0u);
            if (!a.cut.empty()) {
                EXPECT_EQ(a.cut[0].damage, b.cut[0].damage);
            }
            ASSERT_EQ(a.readings.size(), b.readings.size());
            for (size_t i = 0; i < a.readings.size(); ++i) {
                EXPECT_EQ(a.readings[i].barcode.trimmed(), b.readings[i].barcode.trimmed());
                EXPECT_EQ(a.readings[i].articleCode, b.readings[i].articleCode);
                EXPECT_EQ(a.readings[i].codeValid, b.readings[i].codeValid);
                EXPECT_EQ(a.readings[i].quantity, b.readings[i].quantity);
                EXPECT_EQ(a.readings[i].quantityValid, b.readings[i].quantityValid);
            }
        }
    }
    EXPECT_GT(tried, 100);
}

// Every layout at fixed places whose records are each a line: a second reading after the first,
// their line end lost, is listed as two joined, whether its code is written whole or is an EAN-8 or
// a short code followed by blanks; the line before them is read.
TEST(RecordCheck, ASecondReadingJoinedInAnyFormOfItsCodeIsListed)
{
    int tried = 0;
    for (const auto &[t, lead] : fixedLayouts()) {
        if (!t->recordPerLine)
            continue;
        const QString five = QStringLiteral("5").rightJustified(t->quantity.width, u'0');
        const QString twelve = QStringLiteral("12").rightJustified(t->quantity.width, u'0');
        for (const QString &second : {codeB, QStringLiteral("20123456"), QStringLiteral("1001")}) {
            if (second.size() > t->barcode.width)
                continue;
            SCOPED_TRACE(t->name.toStdString() + " then " + second.toStdString());
            QString first = placed(*t, codeA, five, lead);
            QString joined = placed(*t, second.leftJustified(t->barcode.width), twelve, lead);
            while (joined.endsWith(u' '))
                joined.chop(1);
            const Outcome o = outcomeOf(*t, lineOf(*t, first + joined));
            ++tried;
            ASSERT_EQ(o.cut.size(), 1u);
            EXPECT_EQ(o.cut[0].damage, Damage::Joined);
            EXPECT_TRUE(o.readings.empty());
        }
    }
    EXPECT_GT(tried, 60);
}

// The width the layout's splitter cuts or fills its lines to; 0 where a record is the whole line.
int lineWidth(const Tracciato &t)
{
    const QString line(200, u'1');
    ReadingState state;
    std::vector<Record> records;
    t.splitter.split({1, line, {}}, state, records);
    return records.size() == 1 && records[0].text.size() < line.size() ? int(records[0].text.size()) : 0;
}

// Every layout at fixed places whose records are each a line; a second reading joined to the first,
// their line end lost, in every form of its code and quantity (a code written whole or shorter,
// with its quantity or alone), after every padding its terminal writes there (none; blanks, tabs or
// no-break spaces where its lines have no width of their own; blanks to its record's width). A
// code written whole, or any code with its quantity, is two readings joined; so is a code written
// shorter alone where the record is the whole line and its layout makes a line of it on a line of
// its own (DL734's seven-digit code alone reads quantity 1). Elsewhere the line is its first
// reading: nothing refused of what its terminal writes after its fields.
TEST(RecordCheck, ASecondReadingJoinedAfterAnyPaddingIsListedWhereItsLayoutReadsIt)
{
    const struct
    {
        const char *name;
        QString code;
        bool withQuantity;
    } forms[] = {
        {"a code written whole with its quantity", codeB, true},
        {"an EAN-8 with its quantity", QStringLiteral("20123456"), true},
        {"a code written whole alone", codeB, false},
        {"an EAN-8 alone", QStringLiteral("20123456"), false},
        {"a seven-digit code alone", QStringLiteral("1234567"), false},
    };
    const struct
    {
        const char *name;
        QChar fill; // none: no padding
        bool toWidth;
    } paddings[] = {
        {"right after its fields", QChar(), false},
        {"after blanks", QChar(u' '), false},
        {"after tabs", QChar(u'\t'), false},
        {"after no-break spaces", noBreakSpace, false},
        {"after blanks to its record's width", QChar(u' '), true},
    };
    int listed = 0;
    int aloneRead = 0;
    int aloneLeft = 0;
    for (const auto &[t, lead] : fixedLayouts()) {
        if (!t->recordPerLine)
            continue;
        const QString five = QStringLiteral("5").rightJustified(t->quantity.width, u'0');
        const QString twelve = QStringLiteral("12").rightJustified(t->quantity.width, u'0');
        const QString first = placed(*t, codeA, five, lead);
        const QString firstCode = outcomeOf(*t, lineOf(*t, first)).readings.at(0).barcode;
        for (const auto &padding : paddings) {
            int to = int(first.size());
            if (padding.toWidth)
                to = lineWidth(*t);
            else if (!padding.fill.isNull())
                to = t->blanksAfterRecord ? int(first.size()) + 9 : 0;
            if (to < first.size())
                continue;
            for (const auto &form : forms) {
                if (form.code.size() > t->barcode.width)
                    continue;
                SCOPED_TRACE(t->name.toStdString() + ": " + form.name + " " + padding.name);
                QString second = placed(*t, form.code.leftJustified(t->barcode.width),
                                        form.withQuantity ? twelve : QString(t->quantity.width, u' '), lead);
                while (second.endsWith(u' '))
                    second.chop(1);
                // The second on a line of its own: a reading its layout makes a line of, or not.
                const Outcome own = outcomeOf(*t, lineOf(*t, second));
                const bool read = own.cut.empty() && own.readings.size() == 1 && own.readings[0].lookedUp() &&
                                  !leftOut(own.readings[0], *t);
                const bool alone = form.code.size() < t->barcode.width && !form.withQuantity;
                const Outcome o = outcomeOf(
                    *t,
                    lineOf(*t, first.leftJustified(to, padding.fill.isNull() ? QChar(u' ') : padding.fill) +
                                   second));
                const bool joined =
                    o.cut.size() == 1 && o.cut[0].damage == Damage::Joined && o.readings.empty();
                if (!alone || (read && lineWidth(*t) == 0)) {
                    EXPECT_TRUE(joined) << o.cut.size() << " listed, " << o.readings.size() << " read";
                    ++listed;
                    aloneRead += alone;
                    continue;
                }
                // A record its layout passes over, or past the fields of a record of a fixed width
                // (its unread columns, or past its width): the line is its first reading. Where the
                // terminal writes a fixed tail after its fields (as after a code alone), what
                // follows is a record of its own that the other forms may list.
                const bool firstRead =
                    o.cut.empty() && o.readings.size() == 1 && o.readings[0].barcode == firstCode;
                EXPECT_TRUE(firstRead || (t->trailerAt > 0 && joined))
                    << o.cut.size() << " listed, " << o.readings.size() << " read";
                aloneLeft += firstRead;
            }
        }
    }
    // Both sides of the rule met: layouts that make a line of a code alone and layouts that pass
    // it over, its line read.
    EXPECT_GT(listed, 250);
    EXPECT_GT(aloneRead, 25);
    EXPECT_GT(aloneLeft, 100);
}

} // namespace recordcheck
