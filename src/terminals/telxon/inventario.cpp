/*
 * Turns the readings of a Telxon file into rows of `inventario` for one year and month.
 * periodoInventario checks the typed period; importaInventario then cuts the source rows into
 * readings, has rigaInventario price each one from the catalogue, and inserts the results in one
 * transaction on the inventory database. Existing rows of the period are neither deleted nor
 * updated.
 */
#include "terminals/telxon/inventario.h"

#include "database/catalogue.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/vb/vb.h"
#include "readings/readings.h"
#include "terminals/engine/importprofile.h"
#include "terminals/telxon/record.h"

#include <QRegularExpression>

namespace terminals::telxon {

using namespace readings;

RigaInventario rigaInventario(catalogo::Catalogo &catalogue, const Reading &reading)
{
    RigaInventario riga;
    riga.ean = reading.barcode;
    riga.quantita = reading.quantity;
    // 0 stands for no article, so an unknown barcode and a barcode whose article is gone both
    // reach the not-found row, which keeps the quantity read but leaves price and total at 0.
    const qint32 articolo = catalogue.articoloDelBarcode(reading.barcode).value_or(0);
    const auto a = articolo != 0 ? catalogue.articolo(articolo) : std::nullopt;
    if (!a) {
        riga.descrizione = vb::fixed(QStringLiteral("AAA Articolo non Trovato !!!!"), 30);
        riga.unitam = QStringLiteral("00");
        return riga;
    }
    riga.trovato = true;
    riga.descrizione = vb::fixed(a->desart.value_or(QString()), 30);
    riga.iva = vb::cLng(a->ivart.value_or(0));
    riga.unitam = vb::fixed(a->umart.value_or(QString()), 2);
    riga.prezzo = a->przart.value_or(0);
    riga.colli = riga.quantita;
    riga.totrig = riga.quantita * riga.prezzo;
    return riga;
}

std::optional<PeriodoInventario> periodoInventario(const QString &anno, const QString &mese)
{
    // Digits only, which keeps signs and letters away from toInt: year "24" is refused, months "3"
    // and "03" both give 3.
    static const QRegularExpression quattroCifre(QStringLiteral("^[0-9]{4}$"));
    static const QRegularExpression cifre(QStringLiteral("^[0-9]{1,2}$"));
    const QString a = vb::trim(anno);
    const QString m = vb::trim(mese);
    if (!quattroCifre.match(a).hasMatch() || !cifre.match(m).hasMatch())
        return std::nullopt;
    const PeriodoInventario p{a.toInt(), m.toInt()};
    // One or two digits still let through 0 and 13 to 99.
    if (p.mese < 1 || p.mese > 12)
        return std::nullopt;
    return p;
}

EsitoInventario importaInventario(Database &inventario, Database &dati, const SourceRows &rows,
                                  PeriodoInventario periodo)
{
    EsitoInventario esito;
    const Tracciato *layout = tracciato(tracciatoTelxon);
    if (!layout) {
        esito.reason = QStringLiteral("tracciato Telxon mancante");
        return esito;
    }
    // Declared outside the try so that the handler can name the line reached; it is still 0 when
    // the failure comes before the first reading.
    int current = 0;
    try {
        Transaction tx(inventario);
        catalogo::Catalogo catalogue(dati);
        Statement insert(inventario,
                         QStringLiteral("INSERT INTO inventario (anno, mese, articolo, ean, imballo, prezzo, "
                                        "quantita, Colli, descrizione, iva, unitam, totrig) "
                                        "VALUES (?, ?, 0, ?, 1, ?, ?, ?, ?, ?, ?, ?)"));
        ImportOutcome scartate;
        const std::vector<Reading> readings = readingsOfRows(*layout, rows, scartate);
        for (const Reading &r : readings) {
            current = r.line;
            if (!r.quantityValid) {
                scartate.skipped.push_back(
                    {NotFound::Kind::Barcode, 0, r.barcode, r.line, r.raw, r.quantityText});
                continue;
            }
            const RigaInventario riga = rigaInventario(catalogue, r);
            // One statement serves all the rows. Bind positions count the question marks, not the
            // columns: articolo and imballo are literals, so position 2 is ean.
            insert.reset();
            insert.bind(0, periodo.anno);
            insert.bind(1, periodo.mese);
            insert.bind(2, riga.ean);
            insert.bind(3, riga.prezzo);
            insert.bind(4, riga.quantita);
            insert.bind(5, riga.colli);
            insert.bind(6, riga.descrizione);
            insert.bind(7, riga.iva);
            insert.bind(8, riga.unitam);
            insert.bind(9, riga.totrig);
            insert.run();
            ++esito.righe;
            if (!riga.trovato)
                ++esito.nonTrovati;
        }
        tx.commit();
        esito.scartate = std::move(scartate);
    } catch (const std::exception &e) {
        // The counts so far describe rows that were not kept, so the result starts again from zero
        // with ok false.
        esito = EsitoInventario{};
        esito.failedLine = current;
        esito.reason = QString::fromUtf8(e.what());
        return esito;
    }
    esito.ok = true;
    return esito;
}

} // namespace terminals::telxon
