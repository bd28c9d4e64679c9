/*
 * Goes through the conversion rows of one supplier, finds the article behind each row's barcode,
 * rewrites its price from the list price and adds the row's alternative barcodes.
 * applicaConversione does the work and lets errors through, so it can run inside a larger
 * transaction. tabella_conversione wraps it in a transaction of its own and turns an exception
 * into an error text.
 */
#include "download/tabellaconversione.h"

#include "database/articolowriter.h"
#include "database/barcodewriter.h"
#include "database/catalogue.h"
#include "platform/db/database.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

namespace download {

namespace {

constexpr int fornitore = 1;

// The new price of a row: the list price multiplied ("M", exactly) or divided (any other action) by
// the factor, rounded half-even to 4 decimals, in single precision; 0 when dividing by 0.
double prezzoConvertito(const QString &azione, double fattore, double listino)
{
    // With list price 10 and factor 3, "M" gives 30 and any other action gives 3.3333.
    double nuovo = 0;
    if (azione == QLatin1String("M"))
        nuovo = vb::roundHalfEven(fattore * listino, 4);
    else if (fattore != 0)
        nuovo = vb::roundHalfEven(listino / fattore, 4);
    return vb::toSingle(nuovo);
}

} // namespace

ConversioneOutcome applicaConversione(Database &db, int applicaTabella)
{
    ConversioneOutcome out;
    // The order matters when two rows lead to the same article: each starts from przori, not from
    // the previous result, so the last row's price stands. A later row can also find its article
    // through a barcode an earlier one added.
    QSqlQuery righe = db.exec(QStringLiteral("SELECT azione, fatconv, ean, eanalternativo, eanalternativo2, "
                                             "eanalternativo3, eanalternativo4 FROM eanconv WHERE codfor = ? "
                                             "ORDER BY rowid"),
                              {fornitore});
    // Read whole first: the loop writes into the tables it looks up.
    QList<QSqlRecord> tutte;
    while (righe.next())
        tutte << righe.record();
    righe.finish();

    catalogo::BarcodeWriter scrittore(db);
    catalogo::ArticoloWriter articoli(db);
    for (const QSqlRecord &r : tutte) {
        if (r.value(QStringLiteral("ean")).isNull())
            continue; // the table's editor requires it; nothing to convert without it
        // A null action with a null factor means multiply by 1: the price becomes the list price,
        // rounded.
        const QString azione = r.value(QStringLiteral("azione")).isNull()
                                   ? QStringLiteral("M")
                                   : r.value(QStringLiteral("azione")).toString();
        const double fattore =
            r.value(QStringLiteral("fatconv")).isNull() ? 1.0 : r.value(QStringLiteral("fatconv")).toDouble();
        const QString ean = vb::fixed(r.value(QStringLiteral("ean")).toString(), 13);

        const qint32 articolo = catalogo::articoloDelBarcode(db, ean).value_or(0);

        if (const auto art =
                db.first(QStringLiteral("SELECT przori FROM articolo WHERE codart = ?"), {articolo})) {
            const QVariant listino = art->value(0);
            // Without a list price, or with the setting off, the price stays as it is; the
            // barcodes below are handled all the same.
            if (!listino.isNull() && applicaTabella == 1) {
                articoli.scriviPrezzo(articolo, prezzoConvertito(azione, fattore, listino.toDouble()));
                ++out.prezzi;
            }
        }

        for (const char *campo :
             {"eanalternativo", "eanalternativo2", "eanalternativo3", "eanalternativo4"}) {
            const QVariant valore = r.value(QLatin1String(campo));
            if (valore.isNull() || !vb::isNumeric(valore.toString()))
                continue;
            // Rewritten as 13 digits with leading zeros: "8001234567" becomes "0008001234567".
            const QString alternativo =
                vb::fixed(vb::format(vb::val(valore.toString()), QStringLiteral("0000000000000")), 13);
            // Counts only barcodes really added, so one repeated in several columns or rows counts
            // once.
            if (scrittore.aggiungiSeNuovo(alternativo, articolo))
                ++out.barcode;
        }
    }
    // Reached only when no row threw; a caller never sees done set after a partial pass.
    out.done = true;
    return out;
}

ConversioneOutcome tabella_conversione(Database &db, int applicaTabella)
{
    ConversioneOutcome out;
    try {
        Transaction tx(db);
        out = applicaConversione(db, applicaTabella);
        tx.commit();
    } catch (const std::exception &e) {
        // A failing commit throws after out was filled, so the counts and done are cleared: they
        // would describe changes that were not kept.
        out = ConversioneOutcome{};
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

} // namespace download
