// The spreadsheet order layouts: the first byte picks the layout and whether the rows join the
// last order; the rest is a grid (lines are rows, ";" parts cells, a number where it reads as one)
// written into a workbook. A run writes the order whole or changes nothing, and never the workbook.
#include "fuzzsupport.h"

#include "../tests/platform/workbook/xlsxfixture.h"
#include "platform/db/database.h"
#include "platform/workbook/workbook.h"
#include "spreadsheets/foglioordine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 16 * 1024)
        return 0;
    static const QStringList names = fogli::politiche();
    const unsigned n = unsigned(names.size());
    const fogli::Politica *politica = fogli::politica(names.at(data[0] % n));
    FUZZ_CHECK(politica);
    const bool aggiunge = (data[0] / n) & 1;
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QString folder = fuzz::emptyFolder(QStringLiteral("foglio"));
    const QString path = folder + QStringLiteral("/ordine.xlsx");
    QString error;
    if (!xlsxFixture(QString()).write(path, &error))
        std::abort();
    {
        auto book = workbook::Workbook::open(path, &error);
        FUZZ_CHECK(book);
        workbook::Sheet *sheet = politica->nomeFoglio.isEmpty() ? book->sheet(politica->foglio)
                                                                : book->sheet(politica->nomeFoglio);
        if (!sheet)
            sheet = book->sheet(0);
        const QStringList rows = text.split(u'\n');
        for (int r = 0; r < rows.size() && r < 60; ++r) {
            const QStringList cells = rows.at(r).split(u';');
            for (int c = 0; c < cells.size() && c < 12; ++c) {
                bool number = false;
                const double value = cells.at(c).toDouble(&number);
                if (number)
                    sheet->setNumber(r + 1, c + 1, value);
                else if (!cells.at(c).isEmpty())
                    sheet->setText(r + 1, c + 1, cells.at(c));
            }
        }
        FUZZ_CHECK(book->save(&error));
    }
    const QByteArray file = fuzz::readFile(path);

    // A new order is made on empty tables; joining finds the order of an earlier run, if any.
    Database &db = fuzz::database();
    if (!aggiunge || fuzz::count(db, "movimenti") > 500)
        fuzz::clearOrders(db);
    const auto tables = {"testa", "movimenti"};
    const QString before = fuzz::dump(db, tables);
    fogli::Richiesta richiesta;
    richiesta.percorso = path;
    richiesta.mostrato = QStringLiteral("C:\\ordini\\ordine.xlsx");
    richiesta.ultima = 60;
    richiesta.aggiunge = aggiunge;
    richiesta.testata.anno = 2024;
    richiesta.testata.dataor = QDate(2024, 3, 20);
    const fogli::Esito esito = fogli::importa(db, *politica, richiesta);

    FUZZ_CHECK(fuzz::readFile(path) == file);
    FUZZ_CHECK(esito.scritte <= esito.lette);
    if (!esito.scritto()) {
        FUZZ_CHECK(fuzz::dump(db, tables) == before);
        FUZZ_CHECK(esito.stato == fogli::Esito::Stato::Niente || !esito.messaggio.isEmpty());
    } else {
        FUZZ_CHECK(esito.scritte > 0);
        FUZZ_CHECK(fuzz::count(db, "testa") == 1);
        FUZZ_CHECK(db.scalar(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE bannoc = ? AND bnumer = ?"),
                             {esito.anno, esito.numero})
                       .toInt() >= 1);
        FUZZ_CHECK(db.scalar(QStringLiteral("SELECT MAX(bns) FROM movimenti")).toInt() == esito.ultimaRiga);
    }
    return 0;
}
