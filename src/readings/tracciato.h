#pragma once

#include "database/barcodeholders.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <QString>
#include <QStringList>
#include <vector>

namespace catalogo {
class Catalogo;
}

// The layouts of the terminal reading sources (`tracciato_lettura`): one value per layout, read by
// one import engine. Every rule of a layout (record splitter, record selection, code, quantity,
// lookup step) is a small named strategy value; the rules that the engine offers live in rules.h,
// and a family that needs another one writes it beside its profiles without touching the engine.
namespace readings {

// What a terminal may write of a field it writes: the whole field, or a record that ends before
// the field or inside it.
enum class Ending : quint8
{
    // Always written whole: a record that ends before the field's end was cut.
    Whole,
    // The record may end before the field or inside it (a blank quantity, a number or a code
    // written shorter, the blanks after them dropped); the field reads what is there and blanks for
    // the rest, as the layout's rules read blanks, the same as a line padded with them. A
    // zero-filled quantity that does not fill its field, and a code of zeros alone, were cut all
    // the same.
    Short,
    // Not read: the record may end anywhere in it.
    Unread
};

// What a line shorter than the record is to its layout.
enum class ShorterLine : quint8
{
    // A field the terminal writes whole (Ending::Whole) that the line does not reach was cut.
    Cut,
    // The line is read as filled with blanks (or its fields cut short at its end, which reads
    // the same): every field at fixed places may end early, the code as well as the quantity,
    // and reads what is there and blanks for the rest.
    Blanks
};

// A field of a record: first position (from 1) and width in the record's text, or, with column
// set, the column-th field (from 1) of a record made of fields (separated text, a table row, a
// worksheet row); a column with a width is one the terminal writes that wide. Width 0 and no
// column mean "no such field"; width -1 runs to the record's end.
struct Field
{
    int start = 0;
    int width = 0;
    int column = 0;
    Ending ending = Ending::Whole;
    bool present() const { return width != 0 || column > 0; }
};

// A field at fixed places that the terminal may leave out or write shorter (Ending::Short).
constexpr Field shortField(int start, int width)
{
    return {start, width, 0, Ending::Short};
}

// Why a record is no reading although its layout takes it.
enum class Damage : quint8
{
    None,
    Cut,           // it ends inside a field it reads, or before one the terminal always writes
    Joined,        // the columns past its fields hold a whole second reading: two records joined
    NotANumber,    // a byte among a number's digits
    Unfilled,      // a zero-filled quantity without a digit in every place of its field
    TooManyDigits, // a separated quantity of more digits than the terminal writes
    NoNumber,      // a quantity field that holds something, but no digit
    Beside,        // a quantity at fixed places with a byte before or after its number
    TooLarge,      // a quantity above what an order line carries (maxQuantity)
    CodeByte,      // a byte among the digits of a code read as a number (an article code)
    Tail,          // what the terminal always writes after its fields is not there as it writes it
    Signed         // a separated quantity with a sign, where no quantity below 0 is booked
};

// A record as a splitter makes it of a line (or a source gives it of a row).
struct Record
{
    int line = 0;                 // line or row of the source, from 1
    QString text;                 // the record that positions read
    QStringList fields;           // the record's fields, when it is made of fields
    bool table = false;           // a row of a database table: its text only joins its fields
    int filled = 0;               // blanks at the end of text that the splitter added: the source gave none
    QString beyond;               // what the source gave past the record's width, which the splitter cut
    int width = 0;                // the width the splitter cut or filled the line to; 0: the line as it came
    Damage damage = Damage::None; // set on a record the reading layer lists as no reading
    // The quantity field holds what an earlier record gave (the line wrote none), by its layout's
    // rule: no part of what the terminal wrote.
    bool carriedQuantity = false;
};

// What a run keeps from one reading to the next (a quantity carried over, a line waiting for its
// partner). A new run starts from an empty state.
struct ReadingState
{
    std::optional<double> carriedQuantity;
    QString pending; // a line kept until the next one completes it
    int pendingLine = 0;
    std::map<QString, QString> values; // anything else a family's rules keep per run
};

// One reading of a record.
struct Reading
{
    int line = 0;               // line of the reading file, from 1
    QString barcode;            // the barcode looked up; empty when the reading has none
    QString shown;              // the code as the report shows it
    bool shownIsRecord = false; // no code was read: shown is the record, never a code to draw
    bool codeValid = true;      // false: the code is no number and is reported without a lookup
    bool zeroCode = false;      // the code's value is 0: no code was read, no line is written
    qint32 articleCode = 0;
    double quantity = 0;
    bool quantityValid = true; // false: the quantity field is no number (reported, no line)
    QString quantityText;      // the quantity field as read
    QString raw;               // the record as read
    QString unit;              // a unit of the reading's own; empty: the article's
    // What the terminal wrote, before any rule of a road: the record's fields (its codes and its
    // quantity) in their order in the record, each without the blanks around it, apart by U+001F,
    // the empty ones at its end left out. A record cut by a transfer is a beginning of it.
    QString written;
    int writtenQuantity = -1; // the quantity's place among the fields of `written` (-1: none)

    // Whether the reading is looked up in the catalogue: a code and a quantity were both read.
    // Every road from readings to order lines asks this one question.
    bool lookedUp() const { return codeValid && !zeroCode && quantityValid; }
};

struct Tracciato;

// A named strategy: the name is for messages, tests and the consistency test.
template <typename Fn> struct Rule
{
    QString name;
    std::function<Fn> apply;
    explicit operator bool() const { return bool(apply); }
};

// Turns one row of the source (a text line, or a table or worksheet row with its fields) into
// records (none, one or many). A splitter that joins lines keeps the waiting one in the state and
// hands it over in finish.
struct Splitter
{
    QString name;
    std::function<void(const Record &row, ReadingState &, std::vector<Record> &)> split;
    std::function<void(ReadingState &, std::vector<Record> &)> finish;
};

// Whether a record is a reading at all (heading, blank or other record types are passed over).
using Selection = Rule<bool(const Record &, const Tracciato &)>;
// Works the code field (and the record) into the reading's barcode, shown code, article code and
// validity; a layout's code rules run in order, each refining the reading.
using CodeRule = Rule<void(Reading &, const QString &field, const Record &, const Tracciato &)>;
// The quantity of a field; nothing when the field is no number.
using QuantityRule = Rule<std::optional<double>(const QString &field, ReadingState &)>;

// The article code and line barcode that the lookup ladder finds for a reading.
struct Match
{
    qint32 article = 0;
    QString lineBarcode = QString(13, u' ');
    bool lineBarcodeSet = false;
    bool foundByBarcode = false;
    // The barcode a look-up among the barcodes found, with what it read of its article: it gives
    // the article of that barcode without a look-up of its own.
    std::optional<catalogo::holders::Found> found;
    // What the step that gave the article read of it, for the line's read (Catalogo::perRiga).
    catalogo::ArticoloLetto letto;
};
// A step of a layout's lookup ladder: it refines the match of a reading.
struct LookupStep
{
    QString name;
    std::function<void(Match &, const Reading &, catalogo::Catalogo &)> apply;
    // The code the step looks for inside the barcodes for a reading (empty: none): a run names
    // them all before its first reading, so that they are looked for together.
    std::function<QString(const Reading &)> seeks;
    explicit operator bool() const { return bool(apply); }
};

// What a reading of quantity 0 does.
enum class ZeroQuantity
{
    Skip, // no line; the reading is listed for the user
    Write
};

// How the text file's lines end (design: CR LF, CR or LF; some files keep a lone LF in a line).
enum class LineEnd
{
    Any,         // CR LF, CR or LF
    LoneLfInLine // CR LF or CR; a lone LF stays inside the line
};

// How the progress bar moves: it advances by scale / count after each reading that moves it and,
// once past limit, starts again at one step (or at 0).
struct ProgressRule
{
    enum class Base
    {
        Lines,
        Readings,
        Fixed // the step is the scale itself, whatever the count
    };
    enum class Restart
    {
        AtStep,
        AtZero,
        ShowZero // the count goes on, the bar shows 0 once past the limit
    };
    int scale = 1200;
    Base base = Base::Lines;
    int limit = 1190;
    Restart restart = Restart::AtStep;
};

// The digits of the widest quantity an order line carries (the order file's quantity field), and
// that quantity.
constexpr int maxQuantityDigits = 5;
constexpr double maxQuantity = 99999;

struct Tracciato
{
    QString name;
    LineEnd lineEnd = LineEnd::Any;
    Splitter splitter;
    // Other kinds of record (headings, other record types): passed over without a word.
    std::vector<Selection> records;
    // Every one must take the record; a record of text that one refuses is told to the user.
    std::vector<Selection> selection;
    // Whole readings the layout passes over without a word (a quantity of 0): a record that ends
    // inside a field is listed before any of these looks at it.
    std::vector<Selection> passOver;
    // The most digits the terminal writes in a separated quantity (0: maxQuantityDigits): more are
    // two records joined or a number no order line can carry.
    int quantityDigits = 0;
    // Its terminal's description reads a sign before the quantity's number (a quantity below 0),
    // and the line keeps it, separated or at fixed places; elsewhere a quantity with a sign is
    // listed.
    bool signedQuantity = false;
    // Each record is a line of its own, so a second one past its fields is two lines joined; false
    // where the splitter cuts records at marks of their own (pieces at "+", groups of a line).
    bool recordPerLine = true;
    ShorterLine shorterLine = ShorterLine::Cut;
    // Its terminal may write padding of any length after a record's fields (blanks, and tabs or
    // no-break spaces where an editor made them; its lines have no width of their own): a second
    // record joined begins past it.
    bool blanksAfterRecord = false;
    // Its numbers are read with blanks anywhere in them passed over ("0012 " and " 1 2 " are 12):
    // a blank among or after their digits, or where the line ended, is the terminal's form.
    bool blanksInNumbers = false;
    // The decimal separator its terminal's description reads in a quantity at fixed places: the
    // other is a byte no terminal wrote. None: either, followed by digits, is a fraction the
    // layout's quantity rule reads or refuses (zeros alone after it, in a number that fills its
    // field, are a byte).
    QString decimal;
    // What the terminal always writes after its fields (a fixed text at its place, as the
    // PDT3100's "000" at 37-39): a record that reaches it holds it whole, or one of its fields
    // lost or gained a character.
    int trailerAt = 0;
    QString trailer;
    Field barcode;
    Field quantity;
    Field articleCode;
    std::vector<CodeRule> code;
    QuantityRule quantityRule;
    ZeroQuantity zeroQuantity = ZeroQuantity::Skip;
    std::vector<LookupStep> ladder;
    // The key of the printed form of its readings not found (the import that prints them keeps the
    // forms under their keys); empty: the plain form.
    QString report;
    ProgressRule progress;
};

} // namespace readings
