#pragma once

#include <initializer_list>
#include <optional>
#include <QtGlobal>

// The order's transitions, declared once: the states an order's header and lines stand in, and
// which verb of the order store moves them, from which states. riattiva, registraInvio (with
// chiudiSeInviato), sistemaOrdini and cambiaSelezione ask this table before they write and write
// what its row says; where a verb has no row for the order's state, it leaves the order as it is.
namespace orders::transizioni {

// The header's state: fl3ts read trimmed ("I" to send, "T" sent, "A" cancelled, any other text),
// or no header at all.
enum class Testata : quint8
{
    Assente,
    DaInviare,
    Trasmesso,
    Annullato,
    Altro,
};

// The order's lines taken together: none, all waiting, some gone and some waiting, all gone
// (flagged as sent).
enum class Righe : quint8
{
    Nessuna,
    InAttesa,
    InParte,
    Andate,
};

struct Stato
{
    Testata testata = Testata::Assente;
    bool scelto = false; // marked "X" for the next sending
    Righe righe = Righe::Nessuna;

    friend constexpr bool operator==(const Stato &, const Stato &) = default;
};

enum class Verbo : quint8
{
    Seleziona, // cambiaSelezione
    Riattiva,  // riattiva
    Invio,     // registraInvio: the lines a sending carried
    Chiusura,  // chiudiSeInviato: the order whose last waiting line went
    Sistema,   // sistemaOrdini, over every order at once
};

// What a move does to the sending mark.
enum class Scelta : quint8
{
    Resta,
    Inverte,
    Toglie,
};

// What a move does to the order's lines.
enum class MossaRighe : quint8
{
    Restano,
    InAttesa, // every line waits again
    Portate,  // the lines the sending carried went: the sending names and flags them
    Andate,   // every line went
};

// A set of states of one kind, a bit each.
template <typename E> constexpr quint8 insieme(std::initializer_list<E> stati)
{
    quint8 bits = 0;
    for (const E s : stati)
        bits |= quint8(1u << unsigned(s));
    return bits;
}

template <typename E> constexpr bool contiene(quint8 stati, E s)
{
    return (stati >> unsigned(s)) & 1u;
}

constexpr quint8 ogniTestata =
    insieme({Testata::Assente, Testata::DaInviare, Testata::Trasmesso, Testata::Annullato, Testata::Altro});
constexpr quint8 ogniRiga = insieme({Righe::Nessuna, Righe::InAttesa, Righe::InParte, Righe::Andate});

// One row: the verb, the states it takes (the header's and the lines'), and either why it is
// refused there or what it writes.
struct Transizione
{
    Verbo verbo;
    quint8 testate; // insieme of Testata
    quint8 righe;   // insieme of Righe
    // Refused with this reason ("%1": "L'ordine N/ANNO"), nothing changed. Null: the move below.
    const char *rifiuto = nullptr;
    std::optional<Testata> testata = std::nullopt; // the header's new state; none: it stays
    Scelta scelta = Scelta::Resta;
    MossaRighe mossa = MossaRighe::Restano;
};

inline constexpr Transizione tabella[] = {
    // Only an order still to send is chosen for a sending, or no longer.
    {.verbo = Verbo::Seleziona,
     .testate = insieme({Testata::DaInviare}),
     .righe = ogniRiga,
     .scelta = Scelta::Inverte},
    // An order sent or cancelled goes back to send whole, its mark as it was; any other is refused.
    {.verbo = Verbo::Riattiva,
     .testate = insieme({Testata::Trasmesso, Testata::Annullato}),
     .righe = ogniRiga,
     .testata = Testata::DaInviare,
     .mossa = MossaRighe::InAttesa},
    {.verbo = Verbo::Riattiva,
     .testate = insieme({Testata::DaInviare}),
     .righe = insieme({Righe::Nessuna, Righe::InAttesa}),
     .rifiuto = "%1 è già da trasmettere: non è stato riattivato."},
    // An order still to send goes as it is: its lines that went never go again.
    {.verbo = Verbo::Riattiva,
     .testate = insieme({Testata::DaInviare}),
     .righe = insieme({Righe::InParte, Righe::Andate}),
     .rifiuto = "%1 è trasmesso in parte: non è stato riattivato. Le righe già inviate non partono di "
                "nuovo, le altre partono con il prossimo invio."},
    {.verbo = Verbo::Riattiva,
     .testate = insieme({Testata::Altro}),
     .righe = ogniRiga,
     .rifiuto = "%1 non è né trasmesso né annullato: non è stato riattivato."},
    // The lines a sending carried went, whatever became of their order since.
    {.verbo = Verbo::Invio, .testate = ogniTestata, .righe = ogniRiga, .mossa = MossaRighe::Portate},
    // An order still to send whose lines all went is sent, and no longer chosen; one without lines
    // sent nothing.
    {.verbo = Verbo::Chiusura,
     .testate = insieme({Testata::DaInviare}),
     .righe = insieme({Righe::Andate}),
     .testata = Testata::Trasmesso,
     .scelta = Scelta::Toglie},
    // "Sistema Ordini": every line of an order no longer to send (or without a header) went; an
    // order still to send keeps its lines waiting, or it would never go.
    {.verbo = Verbo::Sistema,
     .testate = insieme({Testata::Assente, Testata::Trasmesso, Testata::Annullato, Testata::Altro}),
     .righe = ogniRiga,
     .mossa = MossaRighe::Andate},
};

// Each verb and state has one row at most: no two rows take the same state.
constexpr bool righeDistinte()
{
    for (const Transizione &a : tabella)
        for (const Transizione &b : tabella)
            if (&a != &b && a.verbo == b.verbo && (a.testate & b.testate) != 0 && (a.righe & b.righe) != 0)
                return false;
    return true;
}
static_assert(righeDistinte());

// The row `verbo` takes from `da`; none when the verb leaves such an order as it is.
constexpr const Transizione *transizione(Verbo verbo, const Stato &da)
{
    for (const Transizione &t : tabella)
        if (t.verbo == verbo && contiene(t.testate, da.testata) && contiene(t.righe, da.righe))
            return &t;
    return nullptr;
}

// Where a move lands from `da` (the lines a sending carried: every line that waited).
constexpr Stato arrivo(const Transizione &t, const Stato &da)
{
    Stato a = da;
    if (t.testata)
        a.testata = *t.testata;
    if (t.scelta == Scelta::Inverte)
        a.scelto = !da.scelto;
    else if (t.scelta == Scelta::Toglie)
        a.scelto = false;
    if (da.righe != Righe::Nessuna && t.mossa != MossaRighe::Restano)
        a.righe = t.mossa == MossaRighe::InAttesa ? Righe::InAttesa : Righe::Andate;
    return a;
}

// The state a header stands in as fl3ts holds it ("I", "T" and "A"; no header: Assente).
constexpr const char *codice(Testata t)
{
    switch (t) {
    case Testata::DaInviare:
        return "I";
    case Testata::Trasmesso:
        return "T";
    case Testata::Annullato:
        return "A";
    case Testata::Assente:
    case Testata::Altro:
        break;
    }
    return "";
}

} // namespace orders::transizioni
