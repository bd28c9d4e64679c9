#include "database/articolowriter.h"

#include "database/barcodewriter.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"

namespace catalogo {

// A form's statement: the article's code bound last, the main barcode where the form binds it.
struct ArticoloWriter::Scrittura
{
    Statement statement;
    qsizetype principale = -1; // the place of ea1art among the values
    qsizetype valori = 0;
};

namespace {

QString sqlNuovo(const ArticoloWriter::Forma &f)
{
    QStringList nomi = f.legate;
    QStringList valori(f.legate.size(), QStringLiteral("?"));
    for (const auto &[nome, valore] : f.fisse)
        nomi << nome, valori << valore;
    nomi << QStringLiteral("codart");
    valori << QStringLiteral("?");
    return QStringLiteral("INSERT INTO articolo (%1) VALUES (%2)").arg(nomi.join(u','), valori.join(u','));
}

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

ArticoloWriter::ArticoloWriter(Database &db, const Forma &nuovo, const Forma &esistente)
    : m_nuovo(new Scrittura{Statement(db, sqlNuovo(nuovo)), nuovo.legate.indexOf(QStringLiteral("ea1art")),
                            nuovo.legate.size()}),
      m_esistente(new Scrittura{Statement(db, sqlEsistente(esistente)),
                                esistente.legate.indexOf(QStringLiteral("ea1art")), esistente.legate.size()})
{}

ArticoloWriter::~ArticoloWriter() = default;

void ArticoloWriter::esegui(Scrittura &s, qint64 codart, const QVariantList &valori)
{
    Q_ASSERT(valori.size() == s.valori);
    s.statement.reset();
    for (qsizetype i = 0; i < valori.size(); ++i) {
        if (i == s.principale)
            s.statement.bind(int(i), BarcodeWriter::principale(valori.at(i).toString()));
        else
            s.statement.bind(int(i), valori.at(i));
    }
    s.statement.bind(int(valori.size()), codart);
    s.statement.run();
}

void ArticoloWriter::aggiungi(qint64 codart, const QVariantList &valori)
{
    esegui(*m_nuovo, codart, valori);
}

bool ArticoloWriter::riscrivi(qint64 codart, const QVariantList &valori)
{
    esegui(*m_esistente, codart, valori);
    return m_esistente->statement.changes() > 0;
}

namespace quantitaDigitata {

bool scrivi(Database &db, qint32 codart, double quantita)
{
    return db.update(QStringLiteral("articolo"), {{QStringLiteral("colli"), quantita}},
                     QStringLiteral("codart = ?"), {codart}) > 0;
}

void riporta(Database &db, qint32 codart, double quantita)
{
    db.exec(QStringLiteral("UPDATE articolo SET colli = ? WHERE codart = ? AND colli IS NOT ?"),
            {quantita, codart, quantita});
}

void togli(Database &db, qint32 codart)
{
    db.exec(QStringLiteral("UPDATE articolo SET colli = NULL WHERE codart = ?"), {codart});
}

void togliOrdinate(Database &db)
{
    db.exec(QStringLiteral("UPDATE articolo SET colli = NULL WHERE colli > 0"));
}

} // namespace quantitaDigitata

} // namespace catalogo
