/*
 * Keeps the numbers of sent order files apart, by customer code and year, in the table
 * file_inviati. numeroDelFile picks a number the table does not hold, numeroUsato looks one up and
 * registraNumero adds one. Picking reserves nothing: until registraNumero runs, a second call can
 * return the same number.
 */
#include "sending/numerofile.h"

#include "platform/db/database.h"
#include "platform/files/readfile.h"
#include "sending/orderfile.h"

#include <QFile>
#include <QSet>
#include <QSqlQuery>

namespace sending {

namespace {

// The last number a file name's five digits hold.
constexpr qint64 numeroMassimo = 99999;

} // namespace

// With lines of orders 12, 12 and 15, and 15 already used, the walk from the end returns 12; with
// both used it returns 99999, or 99998 once that is taken too.
qint64 numeroDelFile(Database &db, qint64 codice, qint32 anno, const QList<SelectedLine> &lines)
{
    QSet<qint64> usati;
    QSqlQuery q = db.exec(QStringLiteral("SELECT numero FROM file_inviati WHERE codice = ? AND anno = ?"),
                          {codice, anno});
    while (q.next())
        usati.insert(q.value(0).toLongLong());
    for (auto l = lines.crbegin(); l != lines.crend(); ++l)
        if (!usati.contains(l->key.numero))
            return l->key.numero;
    qint64 numero = numeroMassimo;
    while (usati.contains(numero))
        --numero;
    return numero;
}

std::optional<NumeroFile> numeroNelRecord(const QByteArray &primoRecord)
{
    const std::optional<RecordLetto> r = recordLetto(primoRecord);
    return r ? std::optional(NumeroFile{r->codice, r->anno, r->numero}) : std::nullopt;
}

std::optional<NumeroFile> numeroNelFile(const QString &localPath)
{
    QFile f;
    if (!files::openToRead(f, localPath))
        return std::nullopt;
    // At most 4096 bytes are read, so a large file without line ends is not loaded whole.
    return numeroNelRecord(f.readLine(4096));
}

bool numeroUsato(Database &db, const NumeroFile &n)
{
    return db
        .first(QStringLiteral("SELECT 1 FROM file_inviati WHERE codice = ? AND anno = ? AND numero = ?"),
               {n.codice, n.anno, n.numero})
        .has_value();
}

QString numeroRicevuto(const NumeroFile &n, const QList<OrderKey> &ordini)
{
    // Holds each order with its own year for the message, though the comparison below goes by the
    // file's year.
    QStringList propri;
    for (const OrderKey &o : ordini) {
        // The file writes each order under its own year, the sending's, and the order's number:
        // an order of last year sent in January has its own number all the same.
        if (NumeroFile{n.codice, n.anno, o.numero} == n)
            return {};
        propri << QStringLiteral("%1/%2").arg(o.numero).arg(o.anno);
    }
    return QStringLiteral("Il distributore riceve questo file con il numero %1: il numero %2 %3 è già di un "
                          "file inviato.")
        .arg(n.numero)
        .arg(propri.size() == 1 ? QStringLiteral("dell'ordine") : QStringLiteral("degli ordini"),
             propri.join(QStringLiteral(", ")));
}

void registraNumero(Database &db, const NumeroFile &n, const QString &file)
{
    db.exec(QStringLiteral("INSERT INTO file_inviati (codice, anno, numero, file) VALUES (?, ?, ?, ?)"),
            {n.codice, n.anno, n.numero, file});
}

} // namespace sending
