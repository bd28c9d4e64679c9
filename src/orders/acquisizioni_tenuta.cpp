#include "orders/acquisizioni_tenuta.h"

#include "database/ordinisql.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <algorithm>

namespace orders::corse {

Tenuta::Tenuta(Database &db, const Candidata &c)
{
    Statement read(db, QStringLiteral("SELECT nellordine, articoli, identita, ultima, identita_allora FROM "
                                      "fogli_importati WHERE rowid = ?"));
    read.bind(0, c.rowid);
    if (!read.step())
        return;
    const std::string_view bits = read.blob(0);
    m_bits.assign(bits.begin(), bits.end());
    m_articles = fogliimportati::articoliDi(read.blob(1));
    m_identities = fogliimportati::identitaDi(read.blob(2));
    m_ultima = read.number(3);
    const std::vector<qint64> allora = fogliimportati::identitaDi(read.blob(4));
    Statement lines(db, QStringLiteral("SELECT articoli, identita, %1, quantita, bns FROM movimenti WHERE "
                                       "bannoc = ? AND bnumer = ? ORDER BY bns")
                            .arg(ordinisql::rigaInviata()));
    lines.bind(0, c.ordine.anno);
    lines.bind(1, c.ordine.numero);
    qint64 last = 0;
    while (lines.step()) {
        const Riga riga{lines.integer(1), qint32(lines.integer(0)), lines.number(3).value_or(0),
                        lines.integer(2) != 0};
        m_lines.push_back(riga);
        m_lineArticles.insert(riga.articolo);
        m_lineIdentities.try_emplace(riga.identita, riga);
        last = std::max(last, lines.integer(4));
    }
    // Lines are numbered on from the last: a number passed over is a line deleted. The last one's
    // number a new line takes again: a line the order held at this version's first start and holds
    // no more tells it.
    m_lost = last > qint64(m_lines.size()) || std::any_of(allora.begin(), allora.end(), [this](qint64 id) {
                 return !m_lineIdentities.count(id);
             });
}

Tenuta::Stato Tenuta::stato(size_t j, const std::function<qint32()> &articolo) const
{
    if (!fogliimportati::nellOrdine(m_bits, j))
        return Stato::Fuori;
    // A reading whose line was since deleted from the order is in it no more; one whose line had
    // no identity yet (written by another program) is while its order is there.
    if (!m_identities.empty())
        return j >= m_identities.size() || m_identities[j] == 0 || m_lineIdentities.count(m_identities[j])
                   ? Stato::Tenuta
                   : Stato::Fuori;
    if (!m_articles.empty())
        return j < m_articles.size() && m_lineArticles.count(m_articles[j]) ? Stato::Tenuta : Stato::Fuori;
    if (const qint32 named = articolo ? articolo() : 0; named != 0 && !m_lineArticles.count(named))
        return Stato::Fuori;
    return m_lost ? Stato::Forse : Stato::Tenuta;
}

std::optional<Tenuta::Riga> Tenuta::rigaDellArticolo(qint32 articolo, double breve) const
{
    std::optional<Riga> found;
    for (const Riga &r : m_lines)
        if (r.articolo == articolo && r.quantita >= breve && (!found || found->inviata || !r.inviata))
            found = r;
    if (found && found->identita == 0)
        return std::nullopt;
    return found;
}

} // namespace orders::corse

namespace orders {

BreveDiPrima breveLetta(std::function<std::optional<double>(size_t i, quint64 key)> quantita)
{
    return [quantita =
                std::move(quantita)](const corse::Coppia &pair, const corse::Tenuta &tenuta,
                                     const std::function<qint32()> &nominato) -> std::optional<DaCompletare> {
        const std::optional<double> breve = quantita(pair.lettura, pair.chiave);
        const qint32 articolo =
            tenuta.article(pair.suaLettura) ? tenuta.article(pair.suaLettura) : nominato();
        const std::optional<corse::Tenuta::Riga> riga =
            breve && articolo ? tenuta.rigaDellArticolo(articolo, *breve) : std::nullopt;
        if (!riga)
            return std::nullopt;
        return DaCompletare{pair.lettura, {},       riga->identita, *breve,
                            pair.scritta, articolo, riga->inviata,  true};
    };
}

} // namespace orders
