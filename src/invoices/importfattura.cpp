/*
 * Reads a supplier's text invoice into the database in two separate passes over the file. The scan
 * empties fatsorv and lists there the invoices it finds; the import opens the file again and
 * writes the lines of one chosen invoice to variatil, joined with price, group and offer from the
 * catalogue. Both refuse a file in another encoding before reading a line, and both hand a failure
 * back as a message in the returned structure. They part on failure: the scan commits the state it
 * has reached, while the import leaves without a commit and variatil keeps its earlier rows.
 */
#include "invoices/importfattura.h"

#include "database/catalogue.h"
#include "invoices/prezzi.h"
#include "platform/db/database.h"
#include "platform/files/readfile.h"
#include "platform/files/textfile.h"
#include "platform/vb/dates.h"
#include "platform/vb/vb.h"

#include <QDir>
#include <QFileInfo>

namespace invoices {

namespace {

// The distributor writes its files in its single-byte code page: a file in another encoding is
// refused whole before a line is read.
QString codificaRifiutata(const QString &fileLocale)
{
    // Nor is a file read whose name answers two (names differing only in case).
    if (const QString rifiuto = files::notToRead(fileLocale); !rifiuto.isEmpty())
        return rifiuto;
    // The result tests false when the file is in the expected code page; otherwise its text
    // completes the sentence after the file name.
    const textfile::NotCodePage diverso = textfile::notCodePageFile(fileLocale);
    if (!diverso)
        return {};
    return QStringLiteral("Attenzione ... il file %1 %2: la fattura non è stata importata.")
        .arg(QDir::toNativeSeparators(fileLocale), diverso.text());
}

} // namespace

EsitoScansione scansiona(Database &db, Fornitore fornitore, const QString &fileLocale,
                         const QString &nomeFile, const QDate &today)
{
    EsitoScansione esito;
    Transaction tx(db);
    // The list of the file's invoices is the file's alone: a refused file leaves it empty.
    db.exec(QStringLiteral("DELETE FROM fatsorv"));
    esito.errore = codificaRifiutata(fileLocale);
    if (!esito.errore.isEmpty()) {
        // A refusal commits too: leaving without it would roll back the DELETE, and the previous
        // file's invoices would still stand in fatsorv.
        tx.commit();
        return esito;
    }
    TextFileReader in;
    if (!in.open(fileLocale)) {
        esito.errore =
            QStringLiteral("Attenzione ... il file ") + nomeFile + QStringLiteral(" non si può leggere");
        tx.commit();
        return esito;
    }
    // Each scan starts afresh: the invoice in hand before plays no part.
    qint32 corrente = 0;
    qint32 annoCorrente = 0;
    QString line;
    while (in.readLine(line)) {
        if (vb::trim(line).isEmpty())
            continue; // an empty line (the end of many files) names no invoice
        Testata t;
        if (fornitore == Fornitore::Dravonelli) {
            // The Dravonelli number comes from the file name and so is the same for the whole
            // file; the lines supply just the date. A bad name therefore fails on the first line
            // that is not empty.
            const auto n = numeroDaNomeFile(nomeFile);
            if (!n) {
                esito.errore = QStringLiteral("Attenzione .... File non corretto");
                esito.fatture.clear();
                db.exec(QStringLiteral("DELETE FROM fatsorv"));
                break;
            }
            const auto d = dataDrave(line, today);
            if (!d) {
                // A bad date ends the scan but keeps the invoices listed before it, unlike a bad
                // number, which empties the list.
                esito.errore = QStringLiteral("Attenzione !!! Data fattura non corretta ...");
                break;
            }
            t = {*n, *d};
        } else {
            QString what;
            const auto v = testataVermot(line, today, &what);
            if (!v) {
                esito.errore = what == QLatin1String("numero")
                                   ? QStringLiteral("Attenzione .... File non corretto")
                                   : QStringLiteral("Attenzione !!! Data fattura non corretta ...");
                // The vector and the table are emptied together, so that the caller's list and the
                // grid read from fatsorv agree.
                if (what == QLatin1String("numero")) {
                    esito.fatture.clear();
                    db.exec(QStringLiteral("DELETE FROM fatsorv"));
                }
                break;
            }
            t = *v;
        }
        // An invoice is known by number and year together. This test passes over a run of lines of
        // the same invoice without a query; the count below catches one that comes back later.
        // Lines numbered 10, 10, 11, 10 in one year give two rows, 10 and 11, with the date of the
        // first line of each.
        if (t.numero == corrente && t.data.year() == annoCorrente)
            continue;
        corrente = t.numero;
        annoCorrente = t.data.year();
        const bool presente =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM fatsorv WHERE anno = ? AND numero = ?"),
                      {t.data.year(), t.numero})
                .toInt() > 0;
        if (presente)
            continue;
        // The grid of lis09 selects on tipo 'F', and reads dataor back with vb::fromDbText, the
        // counterpart of the toDbText used here.
        db.exec(QStringLiteral("INSERT INTO fatsorv (anno, numero, dataor, tipo) VALUES (?, ?, ?, 'F')"),
                {t.data.year(), t.numero, vb::toDbText(t.data)});
        esito.fatture.push_back(t);
    }
    tx.commit();
    return esito;
}

namespace {

QVariant singolo(double v)
{
    return vb::toSingle(v);
}

// A Null column reads as empty text, which scriviVariazione turns into "." for the group and
// subgroup.
QString testo(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// The invoice chosen and its file opened for reading; false, the reason in esito, when it cannot be.
bool apriFattura(const QString &fileLocale, const FatturaInMano &fattura, TextFileReader &in,
                 EsitoImport &esito)
{
    if (fattura.numero == 0) {
        esito.errore = QStringLiteral("ATTENZIONE !!!. Selezionare il Numero Fattura Fornitore...");
        return false;
    }
    if (esito.errore = files::notToRead(fileLocale); !esito.errore.isEmpty())
        return false;
    // A folder gets the same message as a file that does not open, since in both cases there is no
    // file to import.
    if (QFileInfo(fileLocale).isDir() || !in.open(fileLocale)) {
        esito.errore = QStringLiteral("Attenzione !!! Devi prima selezionare il file ...");
        return false;
    }
    // The reader is already open at this point, but a refused encoding returns false and importa
    // leaves before it takes a line from it.
    esito.errore = codificaRifiutata(fileLocale);
    return esito.errore.isEmpty();
}

// What the catalogue holds of a line's barcode: its article, the article's price before, its group
// and subgroup, and its offer ("IN OFFERTA" and its price), or "NUOVO***" when it holds none.
struct NelCatalogo
{
    qint32 codart = 0;
    // Stays zero when the barcode is unknown or the article's przart is Null; variazione then
    // gives 100 percent.
    Currency precedente;
    QString gruppo, sottogruppo, offerta;
    Currency prezzoOfferta;
};

NelCatalogo nelCatalogo(Database &db, const QString &ean)
{
    NelCatalogo c;
    qint32 &codart = c.codart;
    // Two steps: the barcode gives the article code, the code gives the article row. "NUOVO***"
    // marks a barcode without an article; a code whose row is not found keeps the code, with the
    // other fields at their defaults.
    if (const auto articolo = catalogo::articoloDelBarcode(db, ean)) {
        codart = *articolo;
        if (const auto a = db.seek(QStringLiteral("articolo"), QStringLiteral("primary"), {codart})) {
            if (!a->value(QStringLiteral("przart")).isNull())
                c.precedente = Currency::fromDouble(a->value(QStringLiteral("przart")).toDouble());
            c.gruppo = testo(a->value(QStringLiteral("desgru")));
            c.sottogruppo = testo(a->value(QStringLiteral("dessot")));
            const QVariant off = a->value(QStringLiteral("przoff"));
            // An offer price of Null, 0 or less is no offer: offerta stays empty, which leaves
            // room for the zero cost note of importa.
            if (!off.isNull() && off.toDouble() > 0) {
                c.offerta = QStringLiteral("IN OFFERTA");
                c.prezzoOfferta = Currency::fromDouble(off.toDouble());
            }
        }
    } else {
        c.offerta = QStringLiteral("NUOVO***");
    }
    return c;
}

// The line of the variations table of an invoice line, numbered bns.
void scriviVariazione(Database &db, const RigaFattura &r, const NelCatalogo &c, const FatturaInMano &fattura,
                      const QString &desfor, bool vermot, int bns)
{
    const Currency prezzo = prezzoPubblico(r.costo, r.iva);
    const double perc = variazione(r.costo, c.precedente);
    const QString gruppo = vb::left(c.gruppo, 20);
    const QString sottogruppo = vb::left(c.sottogruppo, 20);
    // The values follow the question marks, not the column list, because literals fill some
    // columns in between; a new column must be placed in step in the columns, the VALUES and the
    // list. przart takes the invoice cost and przvec the catalogue's earlier price. ea2art is Null
    // for Vermot and empty text for Dravonelli.
    db.exec(QStringLiteral(
                "INSERT INTO variatil (codart, desart, umart, ea1art, ea2art, przart, imbart, ivart, fl1art, "
                "fl2art, fl3art, desfor, desgru, dessot, colli, tipges, tipart, przvec, perc, prezpub, "
                "prezpubv, "
                "codafo, offerta, prezoff, przlis, \"quantità\", ricart, rica, codfor, bns, numero) "
                "VALUES (?, ?, 'PZ', ?, ?, ?, ?, ?, '0', '0', 'S', ?, ?, ?, ?, 'M', 'S', ?, ?, ?, 0, ?, ?, "
                "?, 0, "
                "?, 0, 30, ?, ?, ?)"),
            {c.codart,
             r.descrizione,
             r.ean,
             vermot ? QVariant() : QVariant(QStringLiteral("")),
             singolo(r.costo.toDouble()),
             r.imballo,
             r.iva,
             desfor,
             gruppo.isEmpty() ? QStringLiteral(".") : gruppo,
             sottogruppo.isEmpty() ? QStringLiteral(".") : sottogruppo,
             vb::cLng(r.quantita),
             singolo(c.precedente.toDouble()),
             singolo(perc),
             singolo(prezzo.toDouble()),
             r.codiceFornitore,
             c.offerta.isNull() ? QStringLiteral("") : c.offerta, // empty text, not Null
             singolo(c.prezzoOfferta.toDouble()),
             singolo(r.quantita),
             fattura.codiceFornitore,
             bns,
             fattura.numero});
}

} // namespace

EsitoImport importa(Database &db, const QString &fileLocale, const FatturaInMano &fattura, const QDate &today)
{
    EsitoImport esito;
    TextFileReader in;
    if (!apriFattura(fileLocale, fattura, in, esito))
        return esito;
    const bool vermot = fattura.fornitore == Fornitore::Vermot;
    const QString desfor = vb::left(vb::fixed(fattura.descrizioneFornitore, 45), 35);
    // Begun after the file has been opened and its encoding accepted, so those refusals do not
    // touch variatil.
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM variatil"));
    QString line;
    int bns = 0;
    while (in.readLine(line)) {
        const LetturaRiga l = vermot ? leggiRigaVermot(line, today) : leggiRigaDrave(line);
        // A line has three outcomes: an error, which ends the import; neither error nor riga,
        // which is passed over; or a riga. For Vermot an error counts even on a line of another
        // invoice, as the number is compared further down.
        if (!l.errore.isEmpty()) {
            esito.errore = QStringLiteral("Attenzione ... riga %1 del file non corretta: %2 ")
                               .arg(in.lineNumber())
                               .arg(l.errore) +
                           QStringLiteral("\nLa fattura non è stata importata.");
            return esito; // rolled back
        }
        if (!l.riga)
            continue;
        const RigaFattura &r = *l.riga;
        if (vermot && r.numero != fattura.numero)
            continue; // a line of another invoice of the same file
        NelCatalogo c = nelCatalogo(db, r.ean);
        // A zero cost does not stop the import. The line number is reported in every such case,
        // but the note is written only where offerta is empty, so "NUOVO***" and "IN OFFERTA" are
        // kept.
        if (r.costo == Currency()) {
            esito.costiZero << in.lineNumber();
            if (c.offerta.isEmpty())
                c.offerta = notaCostoZero;
        }
        // Counts written lines, not file lines: the numbers run from 1 without gaps, and the last
        // one is the row count returned in righe.
        ++bns;
        scriviVariazione(db, r, c, fattura, desfor, vermot, bns);
    }
    tx.commit();
    esito.ok = true;
    esito.righe = bns;
    return esito;
}

} // namespace invoices
