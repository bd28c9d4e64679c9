/*
 * Writes the rows of articolo. Whole rows go through two statements built once from the caller's
 * column lists; single fields, offers and deletions go through keptStatement, so they also work on
 * a writer made from the database alone. The functions of quantitaDigitata need no writer and
 * touch only colli.
 */
#include "database/articolowriter.h"

#include "database/barcodewriter.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <stdexcept>

namespace catalogo {

// A form's statement: the article's code bound last, the main barcode where the form binds it.
struct ArticoloWriter::Scrittura
{
    Statement statement;
    // Stays -1 when the form does not bind ea1art (indexOf found nothing): no position equals it,
    // so each value is bound as given.
    qsizetype principale = -1; // the place of ea1art among the values
    qsizetype valori = 0;
};

namespace {

QString sqlNuovo(const ArticoloWriter::Forma &f)
{
    QStringList nomi = f.legate;
    QStringList valori(f.legate.size(), QStringLiteral("?"));
    // A fixed value enters the statement as SQL text, so a string needs its own quotes. With
    // desart bound and numoff fixed at 0, the result is (desart,numoff,codart) VALUES (?,0,?).
    for (const auto &[nome, valore] : f.fisse)
        nomi << nome, valori << valore;
    nomi << QStringLiteral("codart");
    valori << QStringLiteral("?");
    return QStringLiteral("INSERT INTO articolo (%1) VALUES (%2)").arg(nomi.join(u','), valori.join(u','));
}

// Keeps the insert's order of parameters, bound columns first and the code last, so that esegui
// can serve both statements.
QString sqlEsistente(const ArticoloWriter::Forma &f)
{
    QStringList sets;
    for (const QString &nome : f.legate)
        sets << nome + QStringLiteral(" = ?");
    for (const auto &[nome, valore] : f.fisse)
        sets << nome + QStringLiteral(" = ") + valore;
    return QStringLiteral("UPDATE articolo SET %1 WHERE codart = ?").arg(sets.join(u','));
}

} // namespace

// Leaves both row statements null: aggiungi and riscrivi then throw std::logic_error.
ArticoloWriter::ArticoloWriter(Database &db) : m_db(db) {}

ArticoloWriter::ArticoloWriter(Database &db, const Forma &nuovo, const Forma &esistente)
    : m_db(db), m_nuovo(new Scrittura{Statement(db, sqlNuovo(nuovo)),
                                      nuovo.legate.indexOf(QStringLiteral("ea1art")), nuovo.legate.size()}),
      m_esistente(new Scrittura{Statement(db, sqlEsistente(esistente)),
                                esistente.legate.indexOf(QStringLiteral("ea1art")), esistente.legate.size()})
{}

// Defined here because deleting a Scrittura needs its complete type, which only this file has.
ArticoloWriter::~ArticoloWriter() = default;

void ArticoloWriter::esegui(Scrittura *s, qint64 codart, const QVariantList &valori)
{
    if (!s)
        throw std::logic_error("ArticoloWriter: a row written by a writer made without its forms");
    Q_ASSERT(valori.size() == s->valori);
    // SQLite refuses new values on a statement that has been stepped and not reset, and this one
    // runs once per row.
    s->statement.reset();
    for (qsizetype i = 0; i < valori.size(); ++i) {
        if (i == s->principale)
            s->statement.bind(int(i), BarcodeWriter::principale(valori.at(i).toString()));
        else
            s->statement.bind(int(i), valori.at(i));
    }
    // Places count from 0: with two values at 0 and 1, the code goes to 2, the last parameter.
    s->statement.bind(int(valori.size()), codart);
    s->statement.run();
}

void ArticoloWriter::aggiungi(qint64 codart, const QVariantList &valori)
{
    esegui(m_nuovo.get(), codart, valori);
}

bool ArticoloWriter::riscrivi(qint64 codart, const QVariantList &valori)
{
    esegui(m_esistente.get(), codart, valori);
    // SQLite counts the rows the WHERE matched, even if their values stay the same, so false means
    // that no article has this code.
    return m_esistente->statement.changes() > 0;
}

namespace {

// A statement of one article: its value, then the article's code; whether the catalogue held it.
bool suArticolo(Database &db, const char *sql, const QVariant &valore, qint32 codart)
{
    Statement &s = keptStatement(db, QString::fromLatin1(sql));
    s.bind(0, valore);
    s.bind(1, codart);
    s.run();
    return s.changes() > 0;
}

} // namespace

bool ArticoloWriter::scriviUnita(qint32 codart, const QString &umart)
{
    return suArticolo(m_db, "UPDATE articolo SET umart = ? WHERE codart = ?", umart, codart);
}

bool ArticoloWriter::scriviUnitaAlternativa(qint32 codart, const QString &umalt)
{
    return suArticolo(m_db, "UPDATE articolo SET umalt = ? WHERE codart = ?", umalt, codart);
}

void ArticoloWriter::scriviPrezzo(qint32 codart, double przart)
{
    suArticolo(m_db, "UPDATE articolo SET przart = ? WHERE codart = ?", przart, codart);
}

// Acts only while the main barcode is still the removed one. The article's codean row with the
// lowest rowid takes its place, or thirteen zeros when none is left. The removed barcode must
// already be gone from codean, or the subquery could choose it again.
void ArticoloWriter::ridaiPrincipale(qint32 codart, QStringView tolto)
{
    Statement &s =
        keptStatement(m_db, QStringLiteral("UPDATE articolo SET ea1art = COALESCE((SELECT c.eanare "
                                           "FROM codean c WHERE c.codare = articolo.codart ORDER BY "
                                           "c.rowid LIMIT 1), '0000000000000') WHERE codart = ? "
                                           "AND ea1art = ?"));
    s.bind(0, codart);
    s.bind(1, BarcodeWriter::principale(tolto.toString()));
    s.run();
}

// On 2020-11-16 an offer ending "2020-11-15" is cleared and one ending "2020-11-16" stays.
// Clearing sets numoff to 0, so a second run passes over the same articles.
int ArticoloWriter::togliOfferteFinite(const QDate &oggi)
{
    // Dates are ISO texts: "before the start of today" is a text below today's "yyyy-MM-dd"
    // (a stored day alone, "yyyy-MM-dd", of today is not below it). An empty data2I keeps its offer.
    // No offer dates (NULL), as the price-list download leaves them: the order file writes blanks
    // for them, where the zero date would print as "30/12/1899".
    Statement &s =
        keptStatement(m_db, QStringLiteral("UPDATE articolo SET fl1art = 0, przoff = 0, data1 = NULL, "
                                           "data2 = NULL, data1I = NULL, data2I = NULL, tipoff = ' ', "
                                           "numoff = 0 WHERE numoff <> 0 AND trim(data2I) <> '' AND "
                                           "data2I < ?"));
    s.bind(0, oggi.toString(QStringLiteral("yyyy-MM-dd")));
    s.run();
    return s.changes();
}

bool ArticoloWriter::togli(qint32 codart)
{
    Statement &s = keptStatement(m_db, QStringLiteral("DELETE FROM articolo WHERE codart = ?"));
    s.bind(0, codart);
    s.run();
    return s.changes() > 0;
}

bool ArticoloWriter::togliSenzaBarcode(qint32 codart)
{
    // The numbered parameter ?1 stands in both places, so one bind is enough; test and deletion
    // are a single statement, with no moment between them.
    Statement &s = keptStatement(m_db, QStringLiteral("DELETE FROM articolo WHERE codart = ?1 AND NOT EXISTS "
                                                      "(SELECT 1 FROM codean WHERE codare = ?1)"));
    s.bind(0, codart);
    s.run();
    return s.changes() > 0;
}

void ArticoloWriter::togliTutti()
{
    keptStatement(m_db, QStringLiteral("DELETE FROM articolo")).run();
}

namespace quantitaDigitata {

bool scrivi(Database &db, qint32 codart, double quantita)
{
    return db.update(QStringLiteral("articolo"), {{QStringLiteral("colli"), quantita}},
                     QStringLiteral("codart = ?"), {codart}) > 0;
}

// IS NOT treats NULL as a value: an empty colli does receive the quantity, where <> would skip it.
// A row that already holds the quantity is not written again.
void riporta(Database &db, qint32 codart, double quantita)
{
    db.exec(QStringLiteral("UPDATE articolo SET colli = ? WHERE codart = ? AND colli IS NOT ?"),
            {quantita, codart, quantita});
}

void togli(Database &db, qint32 codart)
{
    db.exec(QStringLiteral("UPDATE articolo SET colli = NULL WHERE codart = ?"), {codart});
}

// Only quantities above zero are emptied; a zero or negative one stays.
void togliOrdinate(Database &db)
{
    db.exec(QStringLiteral("UPDATE articolo SET colli = NULL WHERE colli > 0"));
}

} // namespace quantitaDigitata

} // namespace catalogo
