#include "download/esecuzionelistino.h"

#include "database/offers.h"
#include "platform/db/database.h"
#include "platform/vb/vb.h"

#include <QSqlError>

namespace download::listino {

// The articles only the offers bring: written by the offers import (their "PROM" mark, which a
// list's rewrite clears) for a line of the promotions it kept, and not named by the list.
QSet<qint32> Esecuzione::articoliDelleOfferte(const QHash<qint32, int> &nellaLista)
{
    QSet<qint32> out;
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    // From the promotion lines, a few, to their articles by code.
    if (!q.exec(QStringLiteral("SELECT DISTINCT a.codart FROM locmo l JOIN articolo a ON a.codart = "
                               "CAST(trim(l.articoli) AS INTEGER) WHERE a.stato = 'PROM'")))
        throw DbError(q.lastError().text().toStdString());
    while (q.next())
        if (const qint32 codice = q.value(0).toInt(); !nellaLista.contains(codice))
            out.insert(codice);
    return out;
}

// The barcodes are rebuilt from the list. An article kept because its record was refused keeps
// its own, but only until the list gives one of them to another article: a barcode leads to one
// article, the one the list names for it. Returns the barcodes the kept articles still hold.
QSet<QString> Esecuzione::ripulisciBarcode(const QSet<qint32> &trattenuti)
{
    QSet<QString> restano;
    if (trattenuti.isEmpty()) {
        db.exec(QStringLiteral("DELETE FROM codean"));
        return restano;
    }
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS trattenuti (codart INTEGER PRIMARY KEY)"));
    db.exec(QStringLiteral("DELETE FROM temp.trattenuti"));
    Preparata tieni(db, QStringLiteral("INSERT INTO temp.trattenuti (codart) VALUES (?)"));
    for (const qint32 codice : trattenuti)
        tieni.esegui({codice});
    db.exec(QStringLiteral("DELETE FROM codean WHERE codare NOT IN (SELECT codart FROM temp.trattenuti)"));
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT eanare FROM codean")))
        throw DbError(q.lastError().text().toStdString());
    while (q.next())
        restano.insert(q.value(0).toString().toCaseFolded());
    db.exec(QStringLiteral("DELETE FROM temp.trattenuti"));
    return restano;
}

// Mark and sweep without a pass over the table: the articles before the import are known by code
// with their prices, those the list does not name are deleted at the end; every article the list
// names is rewritten, so none keeps a mark. The barcodes and `variazioni` start anew.
void Esecuzione::importa(const FileListino &file, const std::function<void()> &registra)
{
    Transaction tx(db);
    const CacheAmpia cache(db);
    // The download's rewrite clears every offer: the offers step is owed where there were some.
    const bool offerte = job.corsa == Corsa::Scarico && offers::ciSonoOfferte(db);
    Riscrittura r = preparaRiscrittura(file);
    scriviRecord(file, r);
    ridaiBarcodePrincipali(r);
    segnaValidita(file);
    pulisciCatalogo(r);
    // The list's prices and barcodes as the conversion table turns them, in the same commit.
    if (job.applicaTabella)
        out.conversione = applicaConversione(db, *job.applicaTabella);
    if (offerte)
        offers::segnaOfferteTolte(db);
    if (registra)
        registra();
    tx.commit();
}

// The catalogue before the import, the list's last record of each code, the articles kept, and
// the tables the records are written into emptied.
Riscrittura Esecuzione::preparaRiscrittura(const FileListino &file)
{
    Riscrittura r;
    stato(QStringLiteral("Controllo archivio.... attendere prego "));
    {
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT codart, przart FROM articolo")))
            throw DbError(q.lastError().text().toStdString());
        r.prezzi.reserve(int(file.righe.size()) + 1024);
        while (q.next())
            r.prezzi.insert(q.value(0).toInt(), q.value(1));
    }
    r.esistenti = QSet<qint32>(r.prezzi.keyBegin(), r.prezzi.keyEnd());

    // The later values win.
    r.ultimo.reserve(int(file.righe.size()));
    for (int i = 0; i < int(file.righe.size()); ++i)
        r.ultimo.insert(file.righe[i].codart, i);

    // "Manuale" keeps the offers, and with them the articles only they bring, which the download
    // sweeps and its offers import writes again: both roads leave the same catalogue.
    r.trattenuti = file.trattenuti;
    if (job.corsa == Corsa::Locale)
        r.soloOfferte = articoliDelleOfferte(r.ultimo);
    r.trattenuti.unite(r.soloOfferte);

    r.bar.inizia(file.linee);
    db.exec(QStringLiteral("DELETE FROM variazioni"));
    r.eanVisti.reserve(int(file.righe.size()));
    r.eanTrattenuti = ripulisciBarcode(r.trattenuti);
    return r;
}

// Every record of the list, in its order: its barcode, the change of its price, its article.
void Esecuzione::scriviRecord(const FileListino &file, Riscrittura &r)
{
    stato(QStringLiteral("AGGIORNAMENTO ARTIICOLI IN CORSO..."));
    stato(QStringLiteral("Aggiornamento Listino in corso ... Attendere prego"));
    Scritture s(db, job.corsa);
    for (int i = 0; i < int(file.righe.size()); ++i) {
        const RigaLetta &riga = file.righe[i];
        out.failedLine = riga.line;
        const auto letto =
            leggiRecordListino(decodifica(file.bytes.constData() + riga.inizio, riga.lunghezza));
        Q_ASSERT(letto);
        const RecordListino &record = *letto;
        const Valori v = valori(record, job.corsa);
        ++out.record;
        const int valore = r.bar.avanza();
        if (job.progresso)
            job.progresso(valore);
        scriviBarcode(record, r, s);
        annotaVariazione(record, v, r, s);
        if (r.ultimo.value(record.codart) == i)
            scriviArticolo(record, v, r, s);
    }
    out.failedLine = 0;
}

// The record's barcode, once: one a kept article held goes to the article the list names for it.
// Barcodes compare without regard to case, as the table's texts do.
void Esecuzione::scriviBarcode(const RecordListino &record, Riscrittura &r, Scritture &s)
{
    const QString chiave = record.ean.toCaseFolded();
    if (r.eanVisti.contains(chiave))
        return;
    r.eanVisti.insert(chiave);
    if (r.eanTrattenuti.remove(chiave))
        for (const qint32 articolo : s.ean.togli(record.ean))
            r.spostati.push_back({articolo, record.ean});
    s.ean.aggiungi(record.ean, record.codart, catalogo::BarcodeWriter::Segno::Listino);
    ++out.barcode;
}

// A new article, or one whose price changed, gets its row of `variazioni` (its first record's);
// the price the list writes is the old price of its next record.
void Esecuzione::annotaVariazione(const RecordListino &record, const Valori &v, Riscrittura &r, Scritture &s)
{
    static const QString desfor(35, u' ');
    const auto it = r.prezzi.constFind(record.codart);
    const bool nuovo = it == r.prezzi.cend();
    const QVariant vecchio = nuovo ? QVariant() : it.value();
    // An old price of Null compares as no change.
    const bool cambiato = !nuovo && !vecchio.isNull() && vb::toSingle(vecchio.toDouble()) != v.prezzo;
    if ((nuovo || cambiato) && !r.variazioniFatte.contains(record.codart)) {
        QVariant perc(100.0);
        if (!nuovo)
            perc = vecchio.toDouble() != 0 ? QVariant(percentualeVariazione(v.prezzo, vecchio.toDouble()))
                                           : QVariant();
        s.variazione.esegui({record.codart, record.desart, v.umart, record.imbart, record.ivart, v.prezzo,
                             v.prezzo, vecchio, perc, record.ean, record.desgru, v.dessot, desfor, v.tipart});
        r.variazioniFatte.insert(record.codart);
        nuovo ? ++out.nuovi : ++out.variati;
    }
    r.prezzi.insert(record.codart, v.prezzo);
}

// The article row of the code's last record: rewritten when it was there, else added.
void Esecuzione::scriviArticolo(const RecordListino &record, const Valori &v, const Riscrittura &r,
                                Scritture &s)
{
    QVariantList valori{record.desart, v.umart,    record.imbart, record.ivart, v.prezzo,
                        v.prezzo,      record.ean, record.desgru, v.dessot,     v.tipart};
    if (job.corsa == Corsa::Scarico)
        valori << record.codgru << record.desa50 << record.ffmd;
    if (r.esistenti.contains(record.codart))
        s.articoli.riscrivi(record.codart, valori);
    else
        s.articoli.aggiungi(record.codart, valori);
}

// A kept article whose main barcode went to another shows one it still has, or none: its lines
// must not carry another article's barcode.
void Esecuzione::ridaiBarcodePrincipali(const Riscrittura &r)
{
    catalogo::ArticoloWriter articoli(db);
    for (const auto &[codice, barcode] : r.spostati)
        if (!r.ultimo.contains(codice)) // an article the list rewrote has the list's barcode
            articoli.ridaiPrincipale(codice, barcode);
}

// The validity of the shop's list, from the last article record.
void Esecuzione::segnaValidita(const FileListino &file)
{
    const RigaLetta &ultima = file.righe.back();
    const RecordListino fine =
        *leggiRecordListino(decodifica(file.bytes.constData() + ultima.inizio, ultima.lunghezza));
    db.exec(QStringLiteral("UPDATE listini SET note = ?, datafine = ? WHERE codlis = ?"),
            {fine.validoDal, fine.validoAl, vb::fixed(job.codiceListino, 2)});
}

// The sweep: the articles the list does not name and none keeps. The barcodes were rebuilt from the
// list alone, so none of them leads to a swept article.
void Esecuzione::pulisciCatalogo(const Riscrittura &r)
{
    stato(QStringLiteral("Aggiorno promozioni ..."));
    stato(QStringLiteral("Pulizia Listini ..."));
    catalogo::ArticoloWriter articoli(db);
    for (const qint32 codice : r.esistenti) {
        if (!r.ultimo.contains(codice) && !r.trattenuti.contains(codice)) {
            articoli.togli(codice);
            ++out.eliminati;
        }
    }
    // An offers' article whose barcodes the list gave to others: the offers import would not
    // write it again, its barcode being known.
    for (const qint32 codice : r.soloOfferte)
        out.eliminati += articoli.togliSenzaBarcode(codice) ? 1 : 0;
    stato(QStringLiteral("Pulizia Listino terminata...."));
}

} // namespace download::listino
