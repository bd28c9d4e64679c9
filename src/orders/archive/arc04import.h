#pragma once

#include "core/orderkey.h"
#include "database/catalogue.h"
#include "orders/orderstore.h"

#include <functional>
#include <optional>
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

class Database;
class Session;

// The order file of another point of sale (ordine_punto_vendita): fixed-position records of at
// most 49 characters, one header record "A" and its line records ("B" by barcode, "C" by code).
namespace orders {

constexpr int lunghezzaRecordPuntoVendita = 49;

struct RigaPuntoVendita
{
    int rigaFile = 0; // 1-based line of the file, for messages
    QString tipo;     // "B" barcode, any other type the article code
    QString codice;   // positions 2-14, the line's barcode whatever the type
    double quantita = 0;
};

struct OrdinePuntoVendita
{
    QDate dataor;
    qint32 cliente = 0;
    qint16 codsede = 0;
    std::vector<RigaPuntoVendita> righe; // in file order
};

// A file read through, or why it is refused (naming the file and the line).
struct LetturaPuntoVendita
{
    std::optional<OrdinePuntoVendita> ordine;
    QString errore;
};

// Reads the lines of a file; the order date takes the given year. Refuses an empty file, a file
// without line records, a missing or second "A" record, an "A" record whose date, customer or site
// do not read, a line whose quantity is not a number, lines whose quantity has a fraction (every one
// listed), and more lines than an order can number. Blank lines carry nothing and are skipped.
LetturaPuntoVendita leggiOrdinePuntoVendita(const QStringList &lines, qint32 anno, const QString &nomeFile);

// The order line of a record, with the article looked up in the catalogue (article 999999,
// unit "00" and "Articolo non Trovato !!!!!!!" when it is not there); the writer numbers it.
Line rigaPuntoVendita(catalogo::Catalogo &catalogo, const RigaPuntoVendita &record, const QDate &oggi);

// Progress per line record: 1000 divided by the lines of the file, to the nearest whole number.
int passoAvanzamento(int righeFile);

// Writes the header and the lines in one transaction. The number is a proposal: when it was taken
// in the meantime the next free one is used. Returns the number written; throws DbError (nothing
// written) on failure. avanzamento is called once per line written.
qint32 scriviOrdinePuntoVendita(Database &db, const OrdinePuntoVendita &ordine, qint32 anno,
                                qint32 numeroProposto, const QString &codlis, const QDate &oggi,
                                const std::function<void()> &avanzamento = {});

// The whole take-over of one file of the data folder: read, write, then delete the file.
struct AcquisizionePuntoVendita
{
    bool scritto = false;        // the order is in the database
    bool fileCancellato = false; // and its file is gone: the editor may open it
    qint32 anno = 0;
    qint32 numero = 0;
    QString dataOrdine; // dd/mm/yyyy
    qint32 cliente = 0;
    qint16 sede = 0;
    int righe = 0;
    QString messaggio; // why it stopped, empty on full success
};

// Writes the order of the file into the year of the moment it writes, under the first number free
// from the number the window proposed for that year (a proposal of another year, made before New
// Year, gives the new year's next free number); the caller hands the order written over.
// avanzamento gets the progress value after each line.
AcquisizionePuntoVendita acquisisciOrdinePuntoVendita(Session &session, const QString &nomeFile,
                                                      const OrderKey &proposta,
                                                      const std::function<void(int)> &avanzamento = {});

} // namespace orders
