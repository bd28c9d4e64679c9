#pragma once

#include "orders/acquisizioni.h"

#include <optional>
#include <QString>
#include <utility>
#include <vector>

class Database;

// The earlier runs that stand in an input, for "già acquisito" (acquisizioni.cpp): the runs that may
// be the input's, and the input's places of each one's readings.
namespace orders::corse {

// A run beside an order still there, as the candidates' statements give it.
struct Candidata
{
    qint64 rowid = 0;
    FoglioImportato ordine;
    size_t quante = 0;
    size_t sinistra = 0;
    quint64 intera = 0;
    // Unknown (kept by an earlier version): its last reading may be a cut one's short form.
    std::optional<bool> tronca;
    std::vector<quint64> inizio;

    bool forseTronca() const { return tronca.value_or(true); }
};

// The key of the input's first n readings together, for every n, made once when first asked.
class Prefixes
{
public:
    explicit Prefixes(const std::vector<quint64> &file) : m_file(file) {}
    quint64 of(size_t n)
    {
        if (m_keys.empty()) {
            m_keys.reserve(m_file.size() + 1);
            fogliimportati::Chiave all;
            m_keys.push_back(all.value());
            for (const quint64 key : m_file) {
                all.addKey(key);
                m_keys.push_back(all.value());
            }
        }
        return m_keys[n];
    }

private:
    const std::vector<quint64> &m_file;
    std::vector<quint64> m_keys;
};

// A reading of the input matched with one of the run's.
struct Coppia
{
    size_t lettura = 0; // the input's
    size_t suaLettura = 0;
    bool corta = false;  // the run's is the short form a cut left of the input's
    QString scritta;     // then, that short form as written
    quint64 chiave = 0;  // and its key
    bool ignota = false; // the run's is what a cut left of the input's, in a form its key cannot tell
    // The input's, alone and cut inside its record, may be the start of the run's first: nothing
    // before it tells that it is.
    bool inizio = false;
};

// The runs that may be the input's, each with the input's places where it may begin: those whose
// first key stands anywhere among the input's (the runs' first keys read at once, then the runs of
// each such key the input holds); a cut run of one reading, the short form of the input's first;
// and, when the input is one unended reading, the runs whose first reading begins with it.
std::vector<std::pair<Candidata, std::vector<size_t>>> candidates(Database &db, const Forma &forma,
                                                                  bool unended);

// The input's places of the run's readings, wherever the run stands in it (several times, when it
// does); empty when it stands nowhere.
std::vector<Coppia> positions(Database &db, const Candidata &c, const std::vector<size_t> &starts,
                              const Forma &forma, bool unended, Prefixes &prefixes);

} // namespace orders::corse
