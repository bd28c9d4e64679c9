#include "database/catalogue.h"

#include "database/barcode.h"
#include "platform/db/database.h"

#include <utility>

namespace catalogo {

namespace {

// Resets the statement however the look-up ends.
struct Scope
{
    Statement &statement;
    ~Scope() { statement.reset(); }
};

std::optional<QString> testo(const Statement &s, int column)
{
    return s.isNull(column) ? std::nullopt : std::optional<QString>(s.text(column));
}

// What a new order line takes of the article, from the statement's columns from `first` on:
// description, unit, pack, price and VAT rate.
void perRigaDa(const Statement &s, int first, Articolo &a)
{
    a.desart = testo(s, first);
    a.umart = testo(s, first + 1);
    a.imbart = s.number(first + 2);
    a.przart = s.number(first + 3);
    a.ivart = s.number(first + 4);
}

// The article the statement finds by its code (its first column), the other fields read by `fill`.
template <typename Fill> std::optional<Articolo> perCodice(Statement &s, qint32 codart, Fill fill)
{
    Scope scope{s};
    s.bind(0, codart);
    if (!s.step())
        return std::nullopt;
    Articolo a;
    a.codart = qint32(s.integer(0));
    fill(a);
    return a;
}

} // namespace

Catalogo::Catalogo(Database &db) : m_db(db) {}

Catalogo::~Catalogo() = default;

Statement &Catalogo::prepared(Statement *&slot, const char *sql)
{
    // Kept with the connection: the one-off look-ups of a window's every key prepare nothing.
    if (!slot)
        slot = &keptStatement(m_db, QString::fromLatin1(sql));
    return *slot;
}

QString articoloDelBarcodeSql(const QString &eanare)
{
    // The barcode's rows walked in their index's order, each row's article sought by its key, the
    // walk ending at the first the catalogue holds; only when it holds none, the first row again.
    // Neither part sorts.
    const QString chiave = barcode::chiaveSql(eanare);
    return QStringLiteral(
               "coalesce((SELECT bc.codare FROM codean AS bc WHERE bc.eanare = %1 AND EXISTS (SELECT 1 "
               "FROM articolo AS ba WHERE ba.codart = bc.codare) ORDER BY bc.eanare, bc.rowid LIMIT 1), "
               "(SELECT bc.codare FROM codean AS bc WHERE bc.eanare = %1 ORDER BY bc.eanare, bc.rowid "
               "LIMIT 1))")
        .arg(chiave);
}

QString perRigaSql(const QString &alias)
{
    return QStringLiteral("%1.codart, %1.desart, %1.umart, %1.imbart, %1.przart, %1.ivart").arg(alias);
}

std::optional<qint32> Catalogo::articoloDelBarcode(const QString &eanare, ArticoloLetto *letto)
{
    // The rule of articoloDelBarcodeSql, its rows walked here: each row's article sought by its key
    // along with what a new line takes of it, so that the line's read of the article (perRiga) can
    // be answered without a second one.
    Statement &s =
        prepared(m_articoloDelBarcode,
                 "SELECT bc.codare, a.codart, a.desart, a.umart, a.imbart, a.przart, a.ivart FROM "
                 "codean AS bc LEFT JOIN articolo AS a ON a.codart = bc.codare WHERE bc.eanare = ?1 "
                 "ORDER BY bc.eanare, bc.rowid");
    Scope scope{s};
    s.bind(0, barcode::chiave(eanare));
    bool primaRiga = true;
    std::optional<qint32> primo;
    while (s.step()) {
        if (primaRiga)
            primo = s.isNull(0) ? std::nullopt : std::optional<qint32>(qint32(s.integer(0)));
        primaRiga = false;
        if (s.isNull(1))
            continue;
        Articolo a;
        a.codart = qint32(s.integer(1));
        perRigaDa(s, 2, a);
        if (letto)
            *letto = ArticoloLetto{a.codart, true, std::move(a)};
        return qint32(s.integer(0));
    }
    // The first row's article, which the catalogue does not hold.
    if (letto)
        *letto = primo ? ArticoloLetto{primo, false, std::nullopt} : ArticoloLetto{};
    return primo;
}

std::optional<Articolo> articoloPerRiga(const Statement &s, int first)
{
    if (s.isNull(first))
        return std::nullopt;
    Articolo a;
    a.codart = qint32(s.integer(first));
    perRigaDa(s, first + 1, a);
    return a;
}

std::optional<qint32> Catalogo::articoloDelBarcode(const QString &eanare, const ArticoloLetto &primaRiga,
                                                   ArticoloLetto *letto)
{
    if (primaRiga.codart && tieneArticolo(*primaRiga.codart, primaRiga, letto))
        return primaRiga.codart;
    return articoloDelBarcode(eanare, letto);
}

bool Catalogo::haArticolo(qint32 codart)
{
    return leggiTenuto(codart, nullptr);
}

bool Catalogo::haArticolo(qint32 codart, const ArticoloLetto &letto)
{
    return tieneArticolo(codart, letto, nullptr);
}

bool Catalogo::tieneArticolo(qint32 codart, const ArticoloLetto &dato, ArticoloLetto *letto)
{
    if (dato.codart && *dato.codart != codart)
        return leggiTenuto(codart, letto);
    if (dato.perRiga && dato.perRiga->codart == codart) {
        if (letto)
            *letto = ArticoloLetto{codart, true, dato.perRiga};
        return true;
    }
    return dato.tenuto ? *dato.tenuto : leggiTenuto(codart, letto);
}

bool Catalogo::leggiTenuto(qint32 codart, ArticoloLetto *letto)
{
    // Read with what a line takes of it, for the line's read that may follow (perRiga).
    std::optional<Articolo> a = leggiPerRiga(codart);
    const bool ha = a.has_value();
    if (letto)
        *letto = ArticoloLetto{codart, ha, std::move(a)};
    return ha;
}

std::optional<Articolo> Catalogo::leggiPerRiga(qint32 codart)
{
    Statement &s = prepared(m_perRiga, "SELECT codart, desart, umart, imbart, przart, ivart FROM articolo "
                                       "WHERE codart = ? LIMIT 1");
    return perCodice(s, codart, [&s](Articolo &a) { perRigaDa(s, 1, a); });
}

std::optional<QString> Catalogo::barcodeDellArticolo(qint32 codare)
{
    Statement &s = prepared(m_barcodeDellArticolo,
                            "SELECT eanare FROM codean WHERE codare = ? ORDER BY codare, rowid LIMIT 1");
    Scope scope{s};
    s.bind(0, codare);
    if (!s.step())
        return std::nullopt;
    return s.text(0);
}

QStringList Catalogo::barcodesDellArticolo(qint32 codare)
{
    Statement &s =
        prepared(m_barcodesDellArticolo, "SELECT eanare FROM codean WHERE codare = ? ORDER BY codare, rowid");
    Scope scope{s};
    s.bind(0, codare);
    QStringList barcodes;
    while (s.step())
        barcodes << s.text(0);
    return barcodes;
}

bool Catalogo::stessoProdotto(qint32 codart, const QString &eanare)
{
    const QString chiave = barcode::chiave(eanare);
    if (chiave.isEmpty())
        return false;
    Statement &s = prepared(m_stessoProdotto, "SELECT 1 FROM codean WHERE eanare = ? AND codare = ? LIMIT 1");
    Scope scope{s};
    s.bind(0, chiave);
    s.bind(1, codart);
    return s.step();
}

std::optional<qint64> Catalogo::rigaDelBarcode(const QString &eanare)
{
    Statement &s = prepared(m_rigaDelBarcode,
                            "SELECT rowid FROM codean WHERE eanare = ? ORDER BY eanare, rowid LIMIT 1");
    Scope scope{s};
    s.bind(0, barcode::chiave(eanare));
    if (!s.step())
        return std::nullopt;
    return s.integer(0);
}

std::optional<Articolo> Catalogo::perRiga(qint32 codart, const ArticoloLetto &letto)
{
    if (letto.perRiga && letto.perRiga->codart == codart)
        return letto.perRiga;
    return leggiPerRiga(codart);
}

std::optional<Articolo> Catalogo::articolo(qint32 codart)
{
    Statement &s =
        prepared(m_articolo, "SELECT codart, desart, umart, imbart, przart, przoff, ivart, ea1art, "
                             "tipoff, tipart, desgru, codgru, dessot, desa50 "
                             "FROM articolo WHERE codart = ? LIMIT 1");
    return perCodice(s, codart, [&s](Articolo &a) {
        a.desart = testo(s, 1);
        a.umart = testo(s, 2);
        a.imbart = s.number(3);
        a.przart = s.number(4);
        a.przoff = s.number(5);
        a.ivart = s.number(6);
        a.ea1art = testo(s, 7);
        a.tipoff = testo(s, 8);
        a.tipart = testo(s, 9);
        a.desgru = testo(s, 10);
        if (const auto codgru = s.number(11))
            a.codgru = qint32(*codgru);
        a.dessot = testo(s, 12);
        a.desa50 = testo(s, 13);
    });
}

Catalogo &catalogoDi(Database &db)
{
    struct Tenuto
    {
        std::unique_ptr<Catalogo> catalogo;
    };
    std::unique_ptr<Catalogo> &kept = db.kept<Tenuto>().catalogo;
    if (!kept)
        kept = std::make_unique<Catalogo>(db);
    return *kept;
}

std::optional<qint32> articoloDelBarcode(Database &db, const QString &eanare)
{
    return catalogoDi(db).articoloDelBarcode(eanare);
}

std::optional<QString> barcodeDellArticolo(Database &db, qint32 codare)
{
    return catalogoDi(db).barcodeDellArticolo(codare);
}

bool stessoProdotto(Database &db, qint32 codart, const QString &barcode)
{
    return catalogoDi(db).stessoProdotto(codart, barcode);
}

std::optional<qint64> rigaDelBarcode(Database &db, const QString &barcode)
{
    return catalogoDi(db).rigaDelBarcode(barcode);
}

} // namespace catalogo
