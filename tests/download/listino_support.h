/*
 * Builds fixed-width price-list records, writes them to a session's data folder and runs the
 * import on them, so a test need state only the fields it cares about. An Articolo holds each
 * field as text, riga lays the fields out through metti, and scaricato writes the lines and hands
 * their paths to the import. righeDi then turns database rows into strings that compare directly.
 */
#pragma once

// Price-list records for the tests, built field by field at their columns.

#include "core/session.h"
#include "download/importlistino.h"
#include "platform/db/database.h"
#include "platform/files/textfile.h"

#include <QByteArray>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace listinotest {

struct Articolo
{
    QString codice = QStringLiteral("000000001"); // columns 1-9 as they stand
    QString descrizione = QStringLiteral("PASTA DI SEMOLA");
    QString unita = QStringLiteral("PZ");
    QString imballo = QStringLiteral("012");
    QString iva = QStringLiteral("04");
    // Digits only, the last four being decimals: 0012500 is 1,25.
    QString prezzo = QStringLiteral("0012500");
    QString ean = QStringLiteral("8001234567895");
    QString gruppo = QStringLiteral("PASTA E RISO");
    QString sottogruppo = QStringLiteral("PASTA SECCA");
    QString codgru = QStringLiteral("101");
    QString dal = QStringLiteral("04/03/2024");
    QString al = QStringLiteral("17/03/2024");
    QString tipo = QStringLiteral("1");
    QString lunga = QStringLiteral("PASTA DI SEMOLA DI GRANO DURO 500 G");
};

// col counts from 1. The text is padded or cut to exactly width characters, so the line keeps its
// length and later columns don't shift: "PZ" at column 40 replaces indexes 39 and 40.
inline void metti(QString &line, int col, int width, const QString &text)
{
    line.replace(col - 1, width, text.leftJustified(width, u' ', true));
}

inline QString riga(const Articolo &a)
{
    // Columns that no field covers stay blank, such as 107-147; the last field ends at 193 + 50 -
    // 1 = 242, the full length.
    QString r(242, u' ');
    metti(r, 1, 9, a.codice);
    metti(r, 10, 30, a.descrizione);
    metti(r, 40, 2, a.unita);
    metti(r, 42, 3, a.imballo);
    metti(r, 45, 2, a.iva);
    metti(r, 47, 7, a.prezzo);
    metti(r, 54, 13, a.ean);
    metti(r, 67, 20, a.gruppo);
    metti(r, 87, 20, a.sottogruppo);
    metti(r, 148, 3, a.codgru);
    metti(r, 154, 10, a.dal);
    metti(r, 164, 10, a.al);
    metti(r, 182, 1, a.tipo);
    metti(r, 193, 50, a.lunga);
    return r;
}

inline Articolo articolo(int codice, const QString &prezzo, const QString &ean)
{
    Articolo a;
    // Zero-filled to the field's nine columns: 77 becomes 000000077.
    a.codice = QStringLiteral("%1").arg(codice, 9, 10, QLatin1Char('0'));
    a.prezzo = prezzo;
    a.ean = ean;
    a.descrizione = QStringLiteral("ARTICOLO %1").arg(codice);
    return a;
}

inline bool scriviBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Opened without text mode, so line endings reach the disk as given; a short write counts as
    // failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The rows of a query, each as its values joined by "|" (a null as "NULL").
inline QStringList righeDi(Database &db, const QString &sql)
{
    QStringList out;
    // Rows keep the order the query gives them, so comparing several needs an ORDER BY.
    QSqlQuery q = db.exec(sql);
    while (q.next()) {
        QStringList campi;
        for (int i = 0; i < q.record().count(); ++i)
            campi << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
        out << campi.join(u'|');
    }
    return out;
}

// The shop's price list of these records (listarvek.txt, with an empty participation file) in the
// session's data folder, imported as the distributor's download imports it (offers cleared).
inline download::ImportListinoOutcome scaricato(Session &s, const QList<Articolo> &articoli)
{
    QStringList righe;
    for (const Articolo &a : articoli)
        righe << riga(a);
    download::ImportListinoJob job;
    job.shownPath = QStringLiteral("C:\\tarvek\\listarvek.txt");
    job.partecipazioneShown = QStringLiteral("C:\\tarvek\\darurazavev.txt");
    job.localPath = s.local(job.shownPath);
    job.partecipazioneLocal = s.local(job.partecipazioneShown);
    job.codiceListino = QStringLiteral("01");
    job.codiceCedi = 1234;
    // Both files must be written before the import is called; if either fails, the import isn't
    // run and the outcome carries only the message.
    if (!textfile::writeLines(job.localPath, righe) ||
        !scriviBytes(job.partecipazioneLocal, "adesioni\r\n")) {
        download::ImportListinoOutcome nessuno;
        nessuno.messaggio = QStringLiteral("impossibile scrivere ") + job.localPath;
        return nessuno;
    }
    return download::importaListino(s.dati, job);
}

} // namespace listinotest
