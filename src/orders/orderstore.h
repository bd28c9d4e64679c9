#pragma once

#include <QDate>
#include <QSqlQuery>
#include <QString>

class Database;

// Order headers (testa) and lines (movimenti) as every creator of orders writes them.
namespace orders {

struct Header
{
    qint32 anno = 0;
    qint32 numero = 0; // 0: allocate the next free number when writing
    QDate dataor;
    qint32 cliente = 1;
    QString dsccliente;
    qint16 codsede = 0;
    QString dscsede;
    QString codlis;
    QString fl1ts = QStringLiteral("1");
    QString fl3ts = QStringLiteral("I");
};

struct Line
{
    qint32 bannoc = 0;
    qint32 bnumer = 0;
    qint16 bns = 0;
    QDate bdator;
    qint32 articoli = 0;
    QString eanrig = QStringLiteral("0000000000000");
    QString descrizione;
    QString unitam;
    double imballo = 0;
    double prezzo = 0;
    double quantita = 0;
    double colli = 0;
    double totrig = 0;
    qint32 iva = 0;
    QString desgru;
    qint32 codgru = 0;
    QString dessot;
    QString des50;
    QString tipoff;
    QString tipart;
    QString desfor;
    QString note;
    double bflag1 = 0;
    double bflag2 = 0;
    bool bflag3 = false;
    QString sel;
};

// A date as the order tables store it: "YYYY-MM-DD 00:00:00" (the date zero when invalid).
QString dateText(const QDate &date);

// The year's highest order number + 1 (1 for the first order of the year).
qint32 nextNumber(Database &db, qint32 anno);

// The order's highest line number + 1 (1 for the first line).
qint16 nextLine(Database &db, qint32 anno, qint32 numero);

// Writes a new header. When header.numero is 0 or already taken in that year, the next free
// number is used; header.numero then holds the number written. Call inside the writing
// transaction so the number cannot be taken in between. Throws DbError on failure.
void insertHeader(Database &db, Header &header);

// Writes new lines through one prepared statement, for runs that write many lines.
class LineWriter
{
public:
    explicit LineWriter(Database &db);
    // Writes a new line (bannoc, bnumer, bns as given). Throws DbError on failure.
    void write(const Line &line);

private:
    QSqlQuery m_insert;
};

// Writes a new line (bannoc, bnumer, bns as given). Throws DbError on failure.
void insertLine(Database &db, const Line &line);

} // namespace orders
