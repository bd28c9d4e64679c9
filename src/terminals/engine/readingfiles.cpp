#include "terminals/engine/readingfiles.h"

#include "core/session.h"
#include "platform/files/fixedrecord.h"
#include "platform/files/rootmap.h"
#include "platform/files/textfile.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "readings/damage.h"
#include "readings/readings.h"
#include "readings/readingtext.h"
#include "readings/rules.h"
#include "readings/tracciato.h"

#include <algorithm>
#include <map>
#include <QDir>
#include <QFileInfo>

namespace terminals {

using namespace readings;

QString firstReadingFile(const RootMap &root, const QString &pattern, bool textOnly)
{
    static const QStringList outputs{QStringLiteral("pdf")};
    static const QStringList workbooks{QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("ods")};
    for (const QString &match : root.matches(pattern)) {
        const QString suffix = QFileInfo(match).suffix().toLower();
        if (!outputs.contains(suffix) && !(textOnly && workbooks.contains(suffix)))
            return match;
    }
    return {};
}

QString expandReadingPath(const Session &session, QString path)
{
    path.replace(QStringLiteral("{anno}"), QString::number(session.today().year()));
    path.replace(QStringLiteral("{cartella}"), session.cartella_dati);
    path.replace(QStringLiteral("{file_terminale}"), session.file_terminale);
    return path;
}

QString readingFileUnset(const Session &session, const QString &path)
{
    if (!path.contains(QStringLiteral("{file_terminale}")) || !vb::trim(session.file_terminale).isEmpty())
        return {};
    return QStringLiteral("File Dati Terminalino non indicato: va scritto nei dati del punto vendita (menu "
                          "\"Utiliy\", \"Dati Punto vendita\", riquadro \"File Terminalino\").");
}

namespace {

bool writeAll(const QString &outLocal, const QStringList &lines, QString *error)
{
    if (!QDir().mkpath(QFileInfo(outLocal).absolutePath()) || !textfile::writeLines(outLocal, lines)) {
        if (error)
            *error = QStringLiteral("Impossibile scrivere il file ") + QDir::toNativeSeparators(outLocal);
        return false;
    }
    return true;
}

// Whether the text starts with a number as its numeric value reads it (blanks passed over).
bool beginsWithNumber(const QString &text)
{
    QString t = text;
    t.remove(u' ').remove(u'\t');
    if (t.startsWith(u'+') || t.startsWith(u'-'))
        t.remove(0, 1);
    if (t.startsWith(u'.'))
        t.remove(0, 1);
    return !t.isEmpty() && t.at(0) >= u'0' && t.at(0) <= u'9';
}

// The fields the export reads of a reading line: characters 18-30 and the record's whole quantity
// at 31-36, before its closing "000" at 37-39. The export writes the value of 33-36.
const Tracciato &exportedFields()
{
    static const Tracciato layout{.name = QStringLiteral("letture esportate"),
                                  .splitter = split::wholeLine(),
                                  .trailerAt = 37,
                                  .trailer = QStringLiteral("000"),
                                  .barcode = {18, 13},
                                  .quantity = {31, 6},
                                  .code = {codes::asRead()}};
    return layout;
}

constexpr Field exportedQuantity{33, 4};
// The largest quantity the export's four digits carry.
constexpr double largestExported = 9999;

// Why a reading line cannot be exported as it stands: the record check's damage, a quantity that
// is no whole number, or one the export's four digits would cut. Empty when it can.
QString notExported(const Reading &r)
{
    if (!r.quantityValid)
        return QStringLiteral("quantità non intera");
    if (r.quantity > largestExported)
        return QStringLiteral("quantità di più di 4 cifre, che il file esportato non porta");
    return {};
}

} // namespace

QString letturaEsportata(const QString &readingLine)
{
    return fieldOf(readingLine, exportedFields().barcode) +
           vb::format(vb::val(fieldOf(readingLine, exportedQuantity)), QStringLiteral("0000"));
}

bool esportaLetture(const QString &readingLocal, const QString &outLocal, QString *error)
{
    const ReadingText text = readReadingFile(readingLocal);
    if (!text.readable || text.refusal != ReadingText::Refusal::None || !text.bothEncodings.empty()) {
        if (error)
            *error = !text.readable
                         ? QStringLiteral("File Dati Terminalino non esiste ...")
                         : QStringLiteral("Letture non esportate: ") +
                               (text.bothEncodings.empty() ? readingRefused(text, readingLocal)
                                                           : bothEncodingsRefused(text, readingLocal));
        return false;
    }
    const QStringList &lines = text.lines;
    // A line that ends inside the fields it gives, or whose quantity the record check lists, would
    // be exported with another quantity, and so would one the four digits cut: the export is
    // refused, naming each with its reason.
    std::vector<Record> cut;
    const std::vector<Reading> readings = readingsOf(exportedFields(), lines, nullptr, &cut);
    std::map<int, QString> refused;
    for (const Record &record : cut)
        refused.emplace(record.line, damageReason(record.damage));
    for (const Reading &r : readings)
        if (const QString why = notExported(r); !why.isEmpty())
            refused.emplace(r.line, why);
    if (!refused.empty()) {
        if (error) {
            QStringList named;
            for (const auto &[line, why] : refused)
                named << QStringLiteral("riga %1 (%2)").arg(line).arg(why);
            *error =
                QStringLiteral("Letture non esportate: il file %1 ha letture che non si possono esportare "
                               "come sono (una lettura incompleta può venire da un file interrotto): %2")
                    .arg(QDir::toNativeSeparators(readingLocal), named.join(QStringLiteral(", ")));
        }
        return false;
    }
    QStringList out;
    out.reserve(lines.size());
    for (const QString &line : lines)
        out << letturaEsportata(line);
    return writeAll(outLocal, out, error);
}

QString recordPdt3100(const QDate &date, const QString &barcode, qint64 quantity)
{
    return QStringLiteral("0001001") +
           vb::formatDate(QDateTime(date, QTime(0, 0)), QStringLiteral("yymmdd")) + QStringLiteral("   0") +
           barcode + fixedrecord::number(quantity, 6) + QStringLiteral("000");
}

ConvertedLine convertLine(const QString &line, const QDate &date)
{
    const QStringList fields = line.split(u';');
    if (fields.size() < 2)
        return {{}, QStringLiteral("manca il separatore \";\"")};
    const auto barcode = zeroPadded(fields.at(0));
    if (!barcode)
        return {{}, QStringLiteral("codice non numerico")};
    if (barcode->size() > 13)
        return {{}, QStringLiteral("codice più lungo di 13 cifre")};
    // A quantity that is no number would become 0, and the import passes quantity 0 over
    // silently; an empty field stays 0 as the list gives it.
    if (!vb::trim(fields.at(1)).isEmpty() && !beginsWithNumber(fields.at(1)))
        return {{}, QStringLiteral("quantità non numerica")};
    // The record's quantity is whole: the mask rounds a fraction with a point, but a comma would
    // end the number and cut it ("2,5" as 2).
    if (fractionAfterComma(fields.at(1)))
        return {{}, QStringLiteral("quantità non intera")};
    // Halves away from zero, as the "000000" mask rounds. The record has room for six digits, but
    // the import lists a quantity no order line carries: refused here with the import's words, so
    // that every record written reads back as one reading.
    const double value = vb::val(fields.at(1));
    if (!(value > -0.5))
        return {{}, QStringLiteral("quantità negativa")};
    if (!(value < maxQuantity + 0.5))
        return {{}, damageReason(Damage::TooLarge)};
    return {recordPdt3100(date, *barcode, qint64(value + 0.5)), {}};
}

Conversion convertiLetture(const QString &listLocal, const QString &outLocal, const QDate &date)
{
    Conversion c;
    const ReadingText text = readReadingFile(listLocal);
    if (!text.readable) {
        c.error = QStringLiteral("File Dati Terminalino non esiste ...");
        return c;
    }
    if (text.refusal != ReadingText::Refusal::None) {
        c.error = QStringLiteral("Letture non convertite: ") + readingRefused(text, listLocal);
        return c;
    }
    const QStringList &lines = text.lines;
    QStringList records;
    records.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().isEmpty())
            continue;
        const auto &both = text.bothEncodings;
        const ConvertedLine converted = std::find(both.begin(), both.end(), int(i + 1)) != both.end()
                                            ? ConvertedLine{{}, bothEncodingsReason()}
                                            : convertLine(lines.at(i), date);
        if (converted.reason.isEmpty())
            records << converted.record;
        else
            c.rejected.push_back({int(i + 1), lines.at(i), converted.reason});
    }
    if (!writeAll(outLocal, records, &c.error))
        return c;
    // A last line without its end may be cut: converted, and told.
    if (text.lastLineUnended && !lines.isEmpty() && !lines.back().trimmed().isEmpty())
        c.unendedLine = int(lines.size());
    c.ok = true;
    c.records = int(records.size());
    return c;
}

QString rejectedMessage(const std::vector<RejectedLine> &rejected, int shown)
{
    QString text = QStringLiteral("Righe non convertite: %1").arg(rejected.size());
    for (std::size_t i = 0; i < rejected.size() && int(i) < shown; ++i)
        text += QStringLiteral("\nriga %1: %2 (%3)")
                    .arg(rejected[i].line)
                    .arg(rejected[i].text, rejected[i].reason);
    if (int(rejected.size()) > shown)
        text += QStringLiteral("\n... e altre %1").arg(int(rejected.size()) - shown);
    return text;
}

} // namespace terminals
