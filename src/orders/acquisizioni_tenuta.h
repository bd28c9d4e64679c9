#pragma once

#include "orders/acquisizioni_corse.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Database;

namespace orders::corse {

// What of a run's readings its order still holds: which went into it, and into which line (known by
// its identity, or, as an earlier version kept it, by its article), while that line is there. A run
// that kept neither (an earlier version's) holds a reading while the order holds a line of the
// article it names, and perhaps only, once the order lost lines since (a line number passed over,
// or a line the order held at this version's first start gone): then nothing tells whether the
// reading's own is among them.
class Tenuta
{
public:
    enum class Stato
    {
        Fuori,
        Tenuta,
        Forse
    };

    // An order's line, as the completion of a reading by its article reads it.
    struct Riga
    {
        qint64 identita = 0;
        qint32 articolo = 0;
        double quantita = 0;
        bool inviata = false;
    };

    Tenuta(Database &db, const Candidata &c);

    // Whether the order holds the run's reading j; `articolo` the article the input's reading
    // there names now (0: unknown), asked only for a run that kept no line of it.
    Stato stato(size_t j, const std::function<qint32()> &articolo) const;
    qint64 identity(size_t j) const { return j < m_identities.size() ? m_identities[j] : 0; }
    // The article of the line reading j went into, where the run kept it (0: not kept, or none).
    qint32 article(size_t j) const { return j < m_articles.size() ? m_articles[j] : 0; }
    const std::optional<double> &ultima() const { return m_ultima; }

    Riga riga(size_t j) const
    {
        const auto it = m_lineIdentities.find(identity(j));
        return it == m_lineIdentities.end() ? Riga{} : it->second;
    }
    // The line a short form of the article, of `breve`, may have gone into: the last of the
    // article's lines still to send that holds that much, else the last one that went; nothing
    // when none of them holds it (the line was changed or deleted since), or it has no identity.
    std::optional<Riga> rigaDellArticolo(qint32 articolo, double breve) const;

private:
    std::string m_bits;
    std::vector<qint32> m_articles;
    std::vector<qint64> m_identities;
    std::optional<double> m_ultima;
    std::vector<Riga> m_lines;
    std::unordered_set<qint32> m_lineArticles;
    std::unordered_map<qint64, Riga> m_lineIdentities;
    bool m_lost = false;
};

} // namespace orders::corse
