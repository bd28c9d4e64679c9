#pragma once

#include "database/articolowriter.h"
#include "database/barcodewriter.h"
#include "download/recordlistino.h"
#include "platform/db/database.h"

#include <QSqlError>
#include <QString>
#include <QVariant>

// What the price-list import writes a record with: the statements prepared once, the values of a
// record as each run writes them, and the page cache the rewrite widens.
namespace download::listino {

// A statement prepared once and run for many rows.
class Preparata
{
public:
    Preparata(Database &db, const QString &sql) : m_query(db.connection())
    {
        if (!m_query.prepare(sql))
            throw DbError((m_query.lastError().text() + QStringLiteral("\nStatement: ") + sql).toStdString());
    }
    void esegui(const QVariantList &valori)
    {
        for (int i = 0; i < valori.size(); ++i)
            m_query.bindValue(i, valori.at(i));
        esegui();
    }
    // Runs with the values bound one by one through lega().
    void esegui()
    {
        if (!m_query.exec())
            throw DbError(m_query.lastError().text().toStdString());
    }
    void lega(int posizione, const QVariant &valore) { m_query.bindValue(posizione, valore); }

private:
    QSqlQuery m_query;
};

// What the run writes for one record (the local run writes some values of its own). Unit and type
// are the list's in both runs: they decide how a line is totalled and sent, and the same list
// must order the same article alike whichever way it came in.
struct Valori
{
    QString umart;
    QString tipart;
    QString dessot;
    double prezzo = 0;
};

Valori valori(const RecordListino &r, Corsa corsa);

// The statements the records are written with, prepared once.
struct Scritture
{
    Scritture(Database &db, Corsa corsa);
    catalogo::BarcodeWriter ean;
    Preparata variazione;
    catalogo::ArticoloWriter articoli;
};

// The connection's page cache widened for the run, and as it was after: the rewrite touches every
// page of the catalogue, kept in memory until the commit.
class CacheAmpia
{
public:
    explicit CacheAmpia(Database &db) : m_db(db), m_prima(db.scalar(QStringLiteral("PRAGMA cache_size")))
    {
        db.exec(QStringLiteral("PRAGMA cache_size = -131072"));
    }
    ~CacheAmpia()
    {
        QSqlQuery q(m_db.connection());
        q.exec(QStringLiteral("PRAGMA cache_size = ") + QString::number(m_prima.toLongLong()));
    }
    CacheAmpia(const CacheAmpia &) = delete;
    CacheAmpia &operator=(const CacheAmpia &) = delete;

private:
    Database &m_db;
    QVariant m_prima;
};

} // namespace download::listino
