#pragma once

#include "readings/tracciato.h"

#include <optional>
#include <QString>
#include <QStringList>
#include <vector>

// From the rows of a reading source to readings: the layout's splitter, selection, code and
// quantity rules applied in turn.
namespace readings {

// The helpers the code rules are made of.
// The text with the digits before its first blank moved right and zeros put in front; unchanged
// when it has no blank or begins with one.
QString cutAtBlank(const QString &text);
// Digits with blanks before and after them, as a 13-digit barcode (a longer number keeps all its
// digits); nothing when the text is no such number.
std::optional<QString> zeroPadded(const QString &text);
// The article code of a barcode by the short-code rules; 0 when there is none.
qint32 shortArticleCode(const QString &barcode);
// The value of a field of digits with blanks around them; 0 when it is no such number.
qint32 codeField(const QString &text);
// Whether the text is digits with blanks around them.
bool isDigitsField(const QString &text);
// Whether the text is digits whose value is 0 ("0", "0000000000000", blanks around them).
bool isZeroCode(const QString &text);

// Whether the number that the text begins with is written with decimals, after a decimal point or
// a decimal comma ("2.5", "0002,5", "50.00", ". 0"; blanks passed over, as its value reads them):
// where quantities are whole, a terminal writes none, whatever their digits.
bool hasFraction(const QString &text);
// Whether a comma cuts a fraction off that number: read with a decimal point, the number ends at
// the comma ("2,5" reads 2).
bool fractionAfterComma(const QString &text);
// Whether that number, read with a decimal point, has a fraction ("0000.2").
bool fractionWithPoint(const QString &text);
// The quantity rule of most layouts: the numeric value of the field, a whole number; nothing when
// its number has a fraction (a quantity is a whole number of the article's unit: never cut).
std::optional<double> wholeQuantity(const QString &text);

// Whether a run leaves the reading out for its quantity (listed for the clerk, no line): a quantity
// that is no number, or 0 where the layout writes no line of quantity 0.
bool leftOut(const Reading &r, const Tracciato &layout);

// A line cut or blank-filled to the record length; a field of a record (empty past its end).
QString recordOf(const QString &line, int length);
// The record of a text cut or blank-filled to the length, the blanks added told apart.
Record filledRecord(int line, const QString &text, int length);
QString fieldOf(const QString &record, Field field);
QString fieldOf(const Record &record, Field field);

// The quantity field of a record as its terminal wrote it: in a record cut into fields at commas, a
// number whose decimal comma cut it in two ("12,5": a column "12" and a column "5") is both.
QString quantityOf(const Tracciato &layout, const Record &record);
// The record's fields as its terminal wrote them (Reading::written), and the quantity's place among
// them (-1: none).
QString writtenFields(const Tracciato &layout, const Record &record, int *quantityAt = nullptr);
// The fields of a text as written, normalised as a record's are: each without the blanks around
// it, the empty ones at its end left out (a beginning of a written text, as a cut leaves it).
QString writtenText(QStringView text);
// A written text as its values compare: the field at `quantityAt` (the quantity) as the number it
// spells, its blanks and the zeros in front of it dropped ("0004", "4" and "   4" are one; 0 stays
// 0); a field that spells no number stays as written.
QString writtenValues(QStringView written, int quantityAt);

// One reading of a record.
Reading readingOf(const Tracciato &layout, const Record &record, ReadingState &state);
// Every reading of the source's rows (text lines: Record{line, text}), in order. The records of
// text that the layout's selection refused go to refused, when given. A record that lacks part of
// a field its layout reads (a fixed record that ends inside one, a separated one without one) is
// no reading, wherever it stands: it goes to cut, when given, before any rule of the layout that
// passes readings over sees it.
std::vector<Reading> readingsOf(const Tracciato &layout, const std::vector<Record> &rows,
                                std::vector<Record> *refused = nullptr, std::vector<Record> *cut = nullptr);
// Whether the layout's fields are separated (taken by column), not at fixed places.
bool separatedFields(const Tracciato &layout);
// Whether the layout reads the row by separated fields: every row of a layout with a field taken
// by column (one of two forms too), and a row its splitter cuts into fields.
bool separatedRow(const Tracciato &layout, const Record &row);
// Whether a last row that ends without its line end may have lost part of a field it reads: a
// separated row, or a record at fixed places that ends before the last place of its fields.
bool mayEndInAField(const Tracciato &layout, const Record &row);
// Every reading of a file's lines (line i is record i + 1), in order; refused and cut as above.
std::vector<Reading> readingsOf(const Tracciato &layout, const QStringList &lines,
                                std::vector<Record> *refused = nullptr, std::vector<Record> *cut = nullptr);

// The position of the progress bar after each reading that moves it.
class ProgressCounter
{
public:
    ProgressCounter(const ProgressRule &rule, int lines, int readings);
    int step() const { return m_step; }
    int position() const { return m_position; }
    int advance();

private:
    ProgressRule m_rule;
    int m_step = 0;
    int m_position = 0;
};

} // namespace readings
