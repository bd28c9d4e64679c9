/*
 * Turns raw worksheet cells into the values the order import works with, and words the messages
 * for what could not be read. The number readers return an empty optional where a cell gives no
 * usable value, so the row reader can refuse that row with a reason, while the message builders
 * return an empty string where there is nothing to report. Nothing here keeps state: each function
 * depends on its arguments alone and can be called in any order.
 */
#include "spreadsheets/foglioordine.h"

#include "spreadsheets/foglioordinepassi.h"

#include "platform/vb/decimaltext.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "platform/workbook/workbook.h"

#include <algorithm>
#include <cmath>

// The cell rules of the order workbooks: how a quantity, a number, a barcode and a unit word read.
namespace fogli {

namespace passi {

std::optional<double> numeroDelTesto(const QString &text)
{
    const QString t = text.trimmed();
    if (!vb::isNumeric(t))
        return std::nullopt;
    return QString(t).replace(u',', u'.').toDouble();
}

bool intero(double v)
{
    // Infinity equals its own floor, so it has to be ruled out separately. Zero and negative whole
    // numbers pass: callers that need a positive quantity test the sign themselves.
    return std::isfinite(v) && v == std::floor(v);
}

// A sum of typed quantities with every digit: the general format keeps 15 of them, and 60000 added
// to 999999999999999 would read 1000000000060000.
QString somma(double v)
{
    constexpr double esatto = 9007199254740992.0; // 2^53: every whole number below is exact
    if (intero(v) && std::abs(v) < esatto)
        return QString::number(qint64(v));
    return vb::numberText(v);
}

} // namespace passi

using passi::ct;
using passi::numeroDelTesto;
using passi::zeri;

std::optional<double> numero(const workbook::Cell &cell)
{
    switch (cell.kind) {
    case workbook::Cell::Kind::Number:
    case workbook::Cell::Kind::Date:
        return cell.number;
    case workbook::Cell::Kind::Text:
        // Italian sheets write "1,5": the comma is the decimal one, never the end of the number.
        return vb::valComma(cell.text);
    case workbook::Cell::Kind::Error:
        return std::nullopt;
    default:
        // Empty and boolean cells count as 0; only an error cell, or text that does not convert,
        // can give no value.
        return 0.0;
    }
}

std::optional<double> quantita(const workbook::Cell &cell)
{
    if (cell.kind != workbook::Cell::Kind::Text)
        return numero(cell);
    // A unit word may follow the number ("3 pezzi" is 3), as clerks write it in a cell.
    QStringView testo = QStringView(cell.text).trimmed();
    const qsizetype spazio = testo.indexOf(u' ');
    // The text is cut only when all that follows its first space is letters or dots: "3 pz."
    // becomes "3", while "1 000" reaches the parser whole instead of being read as 1.
    if (spazio > 0) {
        const QStringView parola = testo.mid(spazio).trimmed();
        if (std::all_of(parola.begin(), parola.end(), [](QChar c) { return c.isLetter() || c == u'.'; }))
            testo = testo.left(spazio);
    }
    const std::optional<vb::DecimalText> d = vb::DecimalText::fromItalian(testo);
    return d ? std::optional<double>(d->toDouble()) : std::nullopt;
}

int ultimaOltre(const workbook::Sheet &sheet, int ultima)
{
    const int ultimaPiena = sheet.lastValueRow();
    // 0 stands for nothing left unread, and righeNonLette then returns no message.
    return ultimaPiena > ultima ? ultimaPiena : 0;
}

QString righeNonLette(int ultima, int oltre)
{
    if (oltre <= ultima)
        return {};
    return oltre == ultima + 1
               ? QStringLiteral("Il foglio continua fino alla riga %1, oltre \"Alla riga\" %2: la riga %1 "
                                "non è stata letta.")
                     .arg(oltre)
                     .arg(ultima)
               : QStringLiteral("Il foglio continua fino alla riga %1, oltre \"Alla riga\" %2: le righe da "
                                "%3 a %1 non sono state lette.")
                     .arg(oltre)
                     .arg(ultima)
                     .arg(ultima + 1);
}

QString nonLeggibile(const QString &mostrato, const QString &percorso, const QString &motivo)
{
    const QString suo = percorso + QStringLiteral(": ");
    if (!percorso.isEmpty() && motivo.startsWith(suo))
        return QStringLiteral("Il file %1 non si può leggere: %2").arg(mostrato, motivo.mid(suo.size()));
    // The empty check matters because every string contains the empty one. Here the reason already
    // names the file within its own sentence, so just the path is swapped for the shown name.
    if (!percorso.isEmpty() && motivo.contains(percorso))
        return QString(motivo).replace(percorso, mostrato);
    return QStringLiteral("Il file %1 non si può leggere: %2").arg(mostrato, motivo);
}

QString formatoNonNumerico(const workbook::Sheet &sheet, int row, int column, const QString &campo)
{
    // A date cell also carries a number, which quantita would accept as an amount; leggiRiga
    // therefore calls this first and refuses the row when the result is not empty.
    const bool data = sheet.cell(row, column).kind == workbook::Cell::Kind::Date;
    if (!data && !sheet.percentage(row, column))
        return {};
    return QStringLiteral("%1 in formato %2 nella cella %3 (\"%4\")")
        .arg(campo, data ? QStringLiteral("data") : QStringLiteral("percentuale"),
             workbook::cellReference(row, column), sheet.shownText(row, column));
}

std::optional<QString> barcode(const workbook::Cell &cell)
{
    std::optional<double> value;
    switch (cell.kind) {
    case workbook::Cell::Kind::Empty:
        return zeri;
    case workbook::Cell::Kind::Number:
    case workbook::Cell::Kind::Date:
        value = cell.number;
        break;
    case workbook::Cell::Kind::Text:
        value = numeroDelTesto(cell.text);
        break;
    default:
        break;
    }
    // Error and boolean cells arrive here without a value and are refused together with
    // non-numeric text and negative numbers.
    if (!value || *value < 0)
        return std::nullopt;
    return vb::format(*value, zeri).left(13);
}

QString testo(const workbook::Cell &cell)
{
    switch (cell.kind) {
    case workbook::Cell::Kind::Number:
    case workbook::Cell::Kind::Date:
        return vb::numberText(cell.number);
    case workbook::Cell::Kind::Boolean:
        return cell.number != 0 ? QStringLiteral("Vero") : QStringLiteral("Falso");
    default:
        return cell.text;
    }
}

QString unitaDellaParola(const QString &parola)
{
    const QString w = vb::trim(parola);
    if (w == u"PEZZO")
        return QStringLiteral("PZ");
    if (w == u"PEDANA")
        return QStringLiteral("PD");
    if (w == u"BLISTER")
        return QStringLiteral("BS");
    // Any other word, an empty one or a lowercase "pezzo" included, counts as ct, since the
    // comparisons are exact.
    return ct;
}

} // namespace fogli
