/*
 * Turns each barcode it is handed into its key and adds, moves or deletes the codean rows that
 * carry it. aggiungiSeNuovo and assegna first look for the barcode's row with rigaDelBarcode and
 * go through aggiungi when there is none. Moving a row can also rewrite the article that loses it,
 * through ArticoloWriter. No transaction is opened here, so the steps of one call hold together
 * only within the caller's.
 */
#include "database/barcodewriter.h"

#include "database/articolowriter.h"
#include "database/barcode.h"
#include "database/catalogue.h"
#include "platform/db/statement.h"

namespace catalogo {

BarcodeWriter::BarcodeWriter(Database &db) : m_db(db) {}

Statement &BarcodeWriter::prepared(Statement *&slot, const char *sql)
{
    // The SQL is read only while the slot is empty, so a slot must go with one text.
    if (!slot)
        slot = &keptStatement(m_db, QString::fromLatin1(sql));
    return *slot;
}

void BarcodeWriter::aggiungi(QStringView barcode, qint32 articolo, Segno segno)
{
    Statement &s = prepared(m_aggiungi, "INSERT INTO codean (eanare, statoe, codare) VALUES (?, ?, ?)");
    s.bind(0, barcode::chiave(barcode));
    switch (segno) {
    case Segno::Nessuno:
        s.bindNull(1);
        break;
    case Segno::Listino:
        s.bind(1, QStringLiteral(""));
        break;
    case Segno::Offerte:
        s.bind(1, QStringLiteral("PROM"));
        break;
    }
    s.bind(2, articolo);
    s.run();
}

bool BarcodeWriter::aggiungiSeNuovo(QStringView barcode, qint32 articolo, Segno segno)
{
    if (rigaDelBarcode(m_db, barcode.toString()))
        return false;
    aggiungi(barcode, articolo, segno);
    return true;
}

void BarcodeWriter::assegna(QStringView barcode, qint32 articolo)
{
    const std::optional<qint64> riga = rigaDelBarcode(m_db, barcode.toString());
    if (!riga) {
        aggiungi(barcode, articolo);
        return;
    }
    // Read before the update overwrites codare; a row without an article leaves it empty, and
    // nothing is given back.
    std::optional<qint32> prima;
    {
        Statement &q = prepared(m_padrone, "SELECT codare FROM codean WHERE rowid = ?");
        const ResetAtEnd letto(q);
        q.bind(0, *riga);
        if (q.step() && !q.isNull(0))
            prima = qint32(q.integer(0));
    }
    Statement &s = prepared(m_assegna, "UPDATE codean SET codare = ? WHERE rowid = ?");
    s.bind(0, articolo);
    s.bind(1, *riga);
    s.run();
    // The article it was taken from must not keep it as its main barcode.
    if (prima && *prima != articolo)
        ridaiPrincipale(*prima, barcode);
}

// The articles are collected before the delete, which would leave nothing to read them from. One
// that holds the barcode in two rows is listed twice. Unlike assegna, this leaves the articles'
// main barcodes as they are.
QList<qint32> BarcodeWriter::togli(QStringView barcode)
{
    const QString chiave = barcode::chiave(barcode);
    QList<qint32> articoli;
    {
        Statement &s =
            prepared(m_articoli, "SELECT codare FROM codean WHERE eanare = ? ORDER BY eanare, rowid");
        const ResetAtEnd letto(s);
        s.bind(0, chiave);
        while (s.step())
            articoli << qint32(s.integer(0));
    }
    Statement &s = prepared(m_togli, "DELETE FROM codean WHERE eanare = ?");
    s.bind(0, chiave);
    s.run();
    return articoli;
}

QString BarcodeWriter::principale(const QString &barcode)
{
    return barcode::chiave(barcode);
}

void BarcodeWriter::ridaiPrincipale(qint32 articolo, QStringView tolto)
{
    ArticoloWriter(m_db).ridaiPrincipale(articolo, tolto);
}

} // namespace catalogo
