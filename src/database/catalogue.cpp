#include "database/catalogue.h"

#include "platform/db/database.h"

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
    return QStringLiteral(
               "coalesce((SELECT bc.codare FROM codean AS bc WHERE bc.eanare = %1 AND EXISTS (SELECT 1 "
               "FROM articolo AS ba WHERE ba.codart = bc.codare) ORDER BY bc.eanare, bc.rowid LIMIT 1), "
               "(SELECT bc.codare FROM codean AS bc WHERE bc.eanare = %1 ORDER BY bc.eanare, bc.rowid "
               "LIMIT 1))")
        .arg(eanare);
}

std::optional<qint32> Catalogo::articoloDelBarcode(const QString &eanare)
{
    static const QByteArray sql =
        (QStringLiteral("SELECT ") + articoloDelBarcodeSql(QStringLiteral("?1"))).toLatin1();
    Statement &s = prepared(m_articoloDelBarcode, sql.constData());
    Scope scope{s};
    s.bind(0, eanare);
    if (!s.step() || s.isNull(0))
        return std::nullopt;
    return qint32(s.integer(0));
}

bool Catalogo::haArticolo(qint32 codart)
{
    Statement &s = prepared(m_haArticolo, "SELECT 1 FROM articolo WHERE codart = ?");
    Scope scope{s};
    s.bind(0, codart);
    return s.step();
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

std::optional<Articolo> Catalogo::imballoEPrezzo(qint32 codart)
{
    Statement &s = prepared(m_imballoEPrezzo, "SELECT codart, imbart, przart FROM articolo WHERE codart = ?");
    return perCodice(s, codart, [&s](Articolo &a) {
        a.imbart = s.number(1);
        a.przart = s.number(2);
    });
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

} // namespace catalogo
