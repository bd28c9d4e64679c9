// The order-file import: a file is refused with a message naming it, or read into an order that
// can be numbered and is written whole.
#include "fuzzsupport.h"

#include "orders/archive/arc04import.h"
#include "platform/db/database.h"
#include "readings/readingtext.h"

#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = fuzz::scratch() + QStringLiteral("/tarvek/ordX.txt");
    fuzz::writeFile(path, bytes);
    // Read as the import reads it: a file refused whole is refused naming itself.
    const readings::ReadingText text = readings::readReadingFile(path);
    FUZZ_CHECK(text.readable);
    if (text.refusal != readings::ReadingText::Refusal::None) {
        FUZZ_CHECK(
            text.lines.isEmpty() &&
            readings::readingRefused(text, QStringLiteral("ordX.txt")).contains(QStringLiteral("ordX.txt")));
        return 0;
    }
    const QStringList &lines = text.lines;

    const orders::LetturaPuntoVendita lettura =
        orders::leggiOrdinePuntoVendita(lines, 2024, QStringLiteral("ordX.txt"));
    if (!lettura.ordine) {
        FUZZ_CHECK(lettura.errore.contains(QStringLiteral("ordX.txt")));
        return 0;
    }
    const orders::OrdinePuntoVendita &ordine = *lettura.ordine;
    FUZZ_CHECK(lettura.errore.isEmpty());
    FUZZ_CHECK(!ordine.righe.empty());
    FUZZ_CHECK(ordine.righe.size() <= std::size_t(std::numeric_limits<qint16>::max()));
    FUZZ_CHECK(ordine.dataor.isValid());
    int previous = 0;
    for (const orders::RigaPuntoVendita &r : ordine.righe) {
        FUZZ_CHECK(r.rigaFile > previous && r.rigaFile <= lines.size());
        previous = r.rigaFile;
        // The quantity is the whole number its line shows in columns 15-19, which it reaches.
        const QString record = lines.at(r.rigaFile - 1);
        bool number = false;
        const double shown = record.mid(14, 5).trimmed().replace(u',', u'.').toDouble(&number);
        FUZZ_CHECK(record.size() >= 19 && number && shown == r.quantita);
    }

    Database &db = fuzz::database();
    const qint32 numero =
        orders::scriviOrdinePuntoVendita(db, ordine, 2024, 1, QStringLiteral("01"), QDate(2024, 3, 20));
    FUZZ_CHECK(numero == 1);
    FUZZ_CHECK(fuzz::count(db, "testa") == 1);
    FUZZ_CHECK(fuzz::count(db, "movimenti") == int(ordine.righe.size()));
    FUZZ_CHECK(db.scalar(QStringLiteral("SELECT MIN(bns) FROM movimenti")).toInt() == 1);
    FUZZ_CHECK(db.scalar(QStringLiteral("SELECT MAX(bns) FROM movimenti")).toInt() ==
               int(ordine.righe.size()));
    fuzz::clearOrders(db);
    return 0;
}
