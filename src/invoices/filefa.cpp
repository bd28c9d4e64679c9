/*
 * Builds the back-office file of one invoice: a header record A, a record B for each article row
 * and a closing record C, encoded in Windows-1252. Fields have fixed widths, so a number that does
 * not fit stops the whole file with an error instead of shifting the fields after it. The sender
 * code and VAT number that record A needs live in a settings file, written by salvaPartner and
 * checked by partner() on reading.
 */
#include "invoices/filefa.h"

#include "core/session.h"
#include "platform/files/settingsfile.h"
#include "platform/files/textfile.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <algorithm>
#include <cmath>
#include <QDir>

namespace invoices {

namespace {

QString settingsPath(const Session &s)
{
    // Beside the settings database, as the servers' settings.
    return s.local(QStringLiteral("C:\\tarvek\\partner.ini"));
}

// A value x 100 in a field of digits, halves away from zero; nothing when it has no room.
std::optional<QString> centesimi(double value, int width)
{
    // 1.005 * 100 comes out just below 100.5 and would round to 100; rounding at six decimals
    // first restores 100.5, which then gives 101.
    const double scaled = std::round(value * 100 * 1e6) / 1e6; // the float's noise off first
    const double n = std::round(scaled);
    // Width 11 has room for 99999999999, that is a value of 999999999.99. The test is on the
    // rounded number, which may have gained a digit.
    if (n < 0 || n >= std::pow(10.0, width))
        return std::nullopt;
    return QString::number(static_cast<qint64>(n)).rightJustified(width, QLatin1Char('0'));
}

std::optional<QString> cifre(qint64 value, int width)
{
    // 1234 at width 7 gives 0001234; one digit too many gives nothing, since rightJustified would
    // let the longer text through.
    if (value < 0 || value >= static_cast<qint64>(std::pow(10.0, width)))
        return std::nullopt;
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

QString aaMmGg(const QDate &d)
{
    // An invalid date still fills its six places.
    return d.isValid() ? d.toString(QStringLiteral("yyMMdd")) : QStringLiteral("000000");
}

QString codiceArticolo(const QString &code)
{
    const QString t = vb::trim(code);
    bool digits = !t.isEmpty();
    // isDigit() also accepts the digits of other scripts, hence the limit to ASCII.
    for (QChar c : t)
        digits = digits && c.isDigit() && c.unicode() < 128;
    if (digits) {
        QString n = t;
        // Stops at the last character, so "0000" becomes "0" and not an empty code. "000123"
        // becomes "123", then is fixed at 15 characters; a code with other characters keeps its
        // zeros and spaces.
        while (n.size() > 1 && n.startsWith(QLatin1Char('0')))
            n.remove(0, 1);
        return vb::fixed(n, 15);
    }
    return vb::fixed(code, 15);
}

void valoriPartner(files::SettingValues &out, int quale, const Partner &values)
{
    // Group and key names must stay equal to those partner() reads, or saved values would not be
    // found again.
    const QString group = QStringLiteral("partner%1/").arg(quale);
    out.append({group + QStringLiteral("codice_mittente"), values.codiceMittente});
    out.append({group + QStringLiteral("partita_iva"), values.partitaIva});
}

} // namespace

Partner partner(const Session &s, int quale)
{
    const files::SettingsFile ini(settingsPath(s));
    const QString group = QStringLiteral("partner%1/").arg(quale);
    Partner out{ini.value(group + QStringLiteral("codice_mittente")).toString(),
                ini.value(group + QStringLiteral("partita_iva")).toString(), ini.refusal()};
    // A file written by hand holds what the shop record's window would refuse: checked here, where
    // every road reads it, so that no value is padded or cut into record A.
    if (out.rifiuto.isEmpty()) {
        // A refusal from the settings file itself is kept, and the values are checked only when
        // there is none. fileFA does not look at rifiuto, so a caller has to test it before using
        // the partner.
        if (const QString errore = controllaPartner(quale, out); !errore.isEmpty())
            out.rifiuto =
                errore + QStringLiteral(" (nel file %1)").arg(QDir::toNativeSeparators(settingsPath(s)));
    }
    return out;
}

QString controllaPartner(int quale, const Partner &values)
{
    const auto tutti = [](const QString &t, auto &&ammesso) {
        return std::all_of(t.begin(), t.end(), ammesso);
    };
    const QString piva = values.partitaIva;
    // An empty VAT number passes, as an empty sender code does further down: only a value that is
    // present is checked. An empty result means no fault, and the first fault found is the one
    // told.
    if (!piva.isEmpty() &&
        (piva.size() != 11 || !tutti(piva, [](QChar c) { return c >= u'0' && c <= u'9'; })))
        return QStringLiteral("ATTENZIONE !!! La partita IVA del partner %1 deve avere 11 cifre ....")
            .arg(quale);
    const QString codice = values.codiceMittente;
    if (codice.isEmpty())
        return {};
    // Record A carries the code byte for byte: a letter beyond ASCII is named as what is wrong,
    // whatever the length.
    const auto fuori =
        std::find_if(codice.begin(), codice.end(), [](QChar c) { return c < u' ' || c > u'~'; });
    if (fuori != codice.end())
        return QStringLiteral(
                   "ATTENZIONE !!! Il codice mittente del partner %1 contiene \"%2\": sono ammesse "
                   "solo lettere senza accento, cifre e segni ....")
            .arg(quale)
            .arg(*fuori);
    if (codice.size() != 18)
        return QStringLiteral("ATTENZIONE !!! Il codice mittente del partner %1 deve avere 18 caratteri ....")
            .arg(quale);
    return {};
}

bool salvaPartner(const Session &s, int quale, const Partner &values, QString *error)
{
    files::SettingValues valori;
    valoriPartner(valori, quale, values);
    return files::storeSettings(settingsPath(s), valori, error);
}

bool salvaPartner(const Session &s, const std::array<Partner, 2> &values, QString *error)
{
    // Both partners go into one storeSettings call, array element 0 being partner 1.
    files::SettingValues valori;
    for (int quale = 1; quale <= 2; ++quale)
        valoriPartner(valori, quale, values[size_t(quale - 1)]);
    return files::storeSettings(settingsPath(s), valori, error);
}

std::optional<QByteArray> fileFA(const TestataFA &t, std::vector<RigaFA> righe, QString *errore)
{
    // Both numbers are checked before any record is built; they go into the header, and the
    // invoice number into each record.
    const auto numero = cifre(t.numero, 7);
    const auto cedi = cifre(t.codiceCedi, 8);
    if (!numero || !cedi) {
        *errore =
            QStringLiteral("Attenzione ... numero fattura o codice cliente fuori misura: file non creato");
        return std::nullopt;
    }
    QString out;
    const auto record = [&out](const QString &r) {
        out += r;
        out += QStringLiteral("\r\n");
    };
    // Each record is 118 characters before the line end. Here that is 1+7+6+8+1+11+11+10+6+3+54,
    // so a field changed in width must be made up for elsewhere.
    record(QStringLiteral("A") + *numero + aaMmGg(t.data) + *cedi + QStringLiteral("B") +
           vb::fixed(t.partner.partitaIva, 11) + vb::fixed(t.partitaIva, 11) + QString(10, QLatin1Char(' ')) +
           aaMmGg(t.scritto) + QStringLiteral("100") +
           vb::fixed(vb::fixed(t.partner.codiceMittente, 18), 54));
    // righe is the function's own copy, so the caller's order is untouched. Rows equal in both
    // invoice number and bns keep the order they came in.
    std::stable_sort(righe.begin(), righe.end(), [](const RigaFA &a, const RigaFA &b) {
        return a.numero != b.numero ? a.numero < b.numero : a.bns < b.bns;
    });
    for (const RigaFA &r : righe) {
        const auto quantita = centesimi(r.quantita, 11);
        const auto costo = centesimi(r.costo, 11);
        // VAT goes out in hundredths: 22 becomes 2200. Four digits stop at 99, and a rate of 100
        // is refused.
        const auto iva = cifre(static_cast<qint64>(r.iva) * 100, 4);
        const auto prezzo = centesimi(r.prezzo, 11);
        if (!quantita || !costo || !iva || !prezzo) {
            *errore = QStringLiteral(
                          "Attenzione ... la riga %1 (EAN %2) ha una quantità, un costo, un'IVA o un prezzo "
                          "negativo o troppo grande: file non creato")
                          .arg(r.bns)
                          .arg(vb::trim(r.ean));
            return std::nullopt;
        }
        // The number written is the header's, not the row's own, which serves only for sorting.
        // The quantity appears twice, on either side of a constant.
        record(QStringLiteral("B") + *numero + codiceArticolo(r.codiceFornitore) + vb::fixed(r.ean, 13) +
               *quantita + QStringLiteral("0000001") + *quantita + *costo + *iva + *prezzo +
               QStringLiteral("1") + vb::fixed(r.descrizione, 25) + QStringLiteral(" "));
    }
    // The 110 zeros bring the closing record to the same 118 characters; no totals are written in
    // it.
    record(QStringLiteral("C") + *numero + QString(110, QLatin1Char('0')));
    // Windows-1252 uses one byte for each character, so the widths counted above hold in bytes
    // too, accented descriptions included.
    return textfile::toCp1252(out);
}

} // namespace invoices
