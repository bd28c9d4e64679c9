// The readers of one record or name from outside: the first byte picks the reader, the rest is the
// text. Each gives what its fields can hold, or nothing, never anything else.
#include "fuzzsupport.h"

#include "download/documenti.h"
#include "download/recordlistino.h"
#include "invoices/fatture.h"
#include "platform/net/ftpsession.h"
#include "platform/workbook/workbook.h"
#include "terminals/meteor/rules.h"
#include "terminals/telxon/record.h"

#include <cstring>
#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace {

// Two readers take the same text and must agree: both accept it or both refuse it, and the code
// found alone equals the one in the record. Description and unit keep their full widths of 30 and
// 2, blanks included.
void recordListino(const QString &text)
{
    const auto record = download::leggiRecordListino(text);
    const auto codice = download::codiceRecord(text);
    FUZZ_CHECK(record.has_value() == codice.has_value());
    if (!record)
        return;
    FUZZ_CHECK(record->codart == *codice);
    FUZZ_CHECK(record->desart.size() == 30 && record->umart.size() == 2);
    // The barcode is kept as its key: the field's 13 characters without the blanks after them.
    FUZZ_CHECK(record->ean.size() <= 13 && !record->ean.endsWith(QLatin1Char(' ')));
}

// rigaFoglio has no way to refuse, so even an empty text must give fields of full width and a
// supplier code of at most nine digits.
void rigaDocumento(const QString &text)
{
    const download::RigaFoglio r = download::rigaFoglio(text);
    FUZZ_CHECK(r.codice.size() == 13);
    FUZZ_CHECK(r.codiceFornitore >= 0 && r.codiceFornitore <= 999999999);
    FUZZ_CHECK(r.descrizione.size() == 25 && r.iva.size() == 2);
}

// Shared by both invoice readers: a line may give a row, an error or neither, but never a row
// together with an error.
void fattura(const invoices::LetturaRiga &letta)
{
    FUZZ_CHECK(!(letta.riga && !letta.errore.isEmpty()));
    if (letta.riga)
        FUZZ_CHECK(letta.riga->ean.size() <= 13);
}

// A two-digit year lies within 49 years before and 50 after today.
const QDate oggi(2029, 12, 31);

// With oggi fixed in 2029 the years allowed run from 1980 to 2079, and a run gives the same result
// on whatever day it is repeated.
bool annoVicino(const QDate &data)
{
    return data.isValid() && data.year() >= oggi.year() - 49 && data.year() <= oggi.year() + 50;
}

// One text is tried as file name, as date and as invoice line; the number from the file name is
// not checked, the call only has to return.
void fatturaDrave(const QString &text)
{
    invoices::numeroDaNomeFile(text);
    if (const auto data = invoices::dataDrave(text, oggi))
        FUZZ_CHECK(annoVicino(*data));
    fattura(invoices::leggiRigaDrave(text));
}

void fatturaVermot(const QString &text)
{
    QString errore;
    const auto testata = invoices::testataVermot(text, oggi, &errore);
    FUZZ_CHECK(testata.has_value() == errore.isEmpty());
    if (testata)
        FUZZ_CHECK(annoVicino(testata->data));
    fattura(invoices::leggiRigaVermot(text, oggi));
}

void elencoFtp(const QString &text)
{
    QStringList skipped;
    const QStringList names = net::listedNames(text.toUtf8(), &skipped);
    const QString folder = QStringLiteral("/fuzz/cartella");
    for (const QString &name : names) {
        FUZZ_CHECK(!name.isEmpty() && name != u'.' && name != QStringLiteral(".."));
        // Compared as text, so the folder need not exist: "a/b" would give the parent
        // /fuzz/cartella/a and "../x" the parent /fuzz, and both fail.
        FUZZ_CHECK(QFileInfo(QDir::cleanPath(QDir(folder).filePath(name))).path() == folder);
        // Outside Windows Qt takes a backslash for an ordinary character, so the path check above
        // would let it through.
        FUZZ_CHECK(!name.contains(u'\\'));
    }
    for (const QString &name : skipped)
        FUZZ_CHECK(!name.isEmpty());
}

void letturaTerminale(const QString &text)
{
    const QString key = terminals::meteor::chiave(text.left(13));
    terminals::meteor::senzaBarcode(key);
    FUZZ_CHECK(terminals::telxon::codiceInterno(text.left(13)) >= 0);
}

void cella(const QString &text)
{
    int row = 0, column = 0;
    if (workbook::parseReference(text, &row, &column)) {
        // The last row and column of an .xlsx sheet; a reference inside them must survive being
        // written and parsed again.
        FUZZ_CHECK(row >= 1 && row <= 1048576 && column >= 1 && column <= 16384);
        int r2 = 0, c2 = 0;
        FUZZ_CHECK(workbook::parseReference(workbook::cellReference(row, column), &r2, &c2));
        FUZZ_CHECK(r2 == row && c2 == column);
    }
    // A number in the first eight bytes, the format code after them.
    const QByteArray bytes = text.toLatin1();
    // The text came in as Latin-1, so these are the input's own bytes, and the double can be any
    // bit pattern, NaN and infinities included.
    if (bytes.size() >= 8) {
        double value;
        std::memcpy(&value, bytes.constData(), sizeof value);
        workbook::formatNumber(value, text.mid(8));
        workbook::formatNumber(value, text.mid(8), true);
        workbook::Cell date;
        date.kind = workbook::Cell::Kind::Date;
        date.number = value;
        date.date();
    }
}

struct Reader
{
    void (*read)(const QString &);
    bool latin1; // the bytes are characters as they stand (a record of fixed columns)
};

// The first byte modulo the seven entries picks the reader: 9 gives index 2, fatturaDrave.
// Reordering or adding entries changes what saved inputs test.
const Reader readers[] = {
    {recordListino, true}, {rigaDocumento, true},    {fatturaDrave, true}, {fatturaVermot, true},
    {elencoFtp, false},    {letturaTerminale, true}, {cella, true},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    fuzz::scratch();
    const Reader &reader = readers[data[0] % std::size(readers)];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    reader.read(reader.latin1 ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes));
    return 0;
}
