#include "sending/contenuto.h"

#include "database/barcode.h"
#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "platform/files/jsontext.h"
#include "platform/vb/currency.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <type_traits>
#include <variant>

namespace sending {
namespace {

using Membro = std::variant<qint32 Contenuto::*, double Contenuto::*, QString Contenuto::*>;

// Who writes a field: the clerk or a reading (what is ordered, or how the line is described and
// priced), or the program itself from the catalogue (a totalling or refresh copies the article's
// offer kind, goods type and department onto the line; a download or an offers import changes the
// article's own words). What the program writes by itself is no change of what was ordered.
enum class Origine
{
    Ordine,
    Riga,
    Catalogo
};

// The table of the fields: each one's member, its words, and who writes it.
struct Voce
{
    Campo campo;
    const char *nome;
    Membro membro;
    Origine origine = Origine::Riga;
};

const Voce voci[] = {
    {Campo::Articolo, "articolo", &Contenuto::articoli, Origine::Ordine},
    {Campo::Unita, "unità", &Contenuto::unita, Origine::Ordine},
    {Campo::Quantita, "quantità", &Contenuto::quantita, Origine::Ordine},
    {Campo::Ean, "EAN", &Contenuto::ean},
    {Campo::Descrizione, "descrizione", &Contenuto::descrizione},
    {Campo::DescrizioneListino, "descrizione del listino", &Contenuto::descrizioneListino, Origine::Catalogo},
    {Campo::Imballo, "imballo", &Contenuto::imballo},
    {Campo::Iva, "IVA", &Contenuto::iva},
    {Campo::Prezzo, "prezzo", &Contenuto::prezzo},
    {Campo::Importo, "importo", &Contenuto::importo},
    {Campo::Nota, "nota", &Contenuto::nota},
    {Campo::TipoMerce, "tipo di merce", &Contenuto::tipoMerce, Origine::Catalogo},
    {Campo::Offerta, "offerta", &Contenuto::offerta, Origine::Catalogo},
    {Campo::CodiceReparto, "codice del reparto", &Contenuto::codiceReparto, Origine::Catalogo},
    {Campo::Reparto, "reparto", &Contenuto::reparto, Origine::Catalogo},
    {Campo::InizioOfferta, "inizio dell'offerta", &Contenuto::inizioOfferta, Origine::Catalogo},
    {Campo::FineOfferta, "fine dell'offerta", &Contenuto::fineOfferta, Origine::Catalogo},
    {Campo::OffertaListino, "offerta del listino", &Contenuto::offertaListino, Origine::Catalogo},
    {Campo::TipoListino, "tipo di merce del listino", &Contenuto::tipoListino, Origine::Catalogo},
};

// The record of a sending in flight keeps a value for each field, and earlier versions' forms of it
// are known by their lengths: the table and its count go together.
static_assert(std::size(voci) == valoriDeiCampi());

const Voce &voce(Campo campo)
{
    return voci[static_cast<size_t>(campo)];
}

// A text kept without the blanks around it: those blanks are none of its business.
bool rifilato(Campo campo, const Contenuto &a, const Contenuto &b)
{
    return a.rifilati.contiene(campo) || b.rifilati.contiene(campo);
}

bool uguali(const Voce &v, const Contenuto &a, const Contenuto &b)
{
    return std::visit(
        [&](auto p) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(a.*p)>, QString>)
                if (rifilato(v.campo, a, b))
                    return (a.*p).trimmed() == (b.*p).trimmed();
            return a.*p == b.*p;
        },
        v.membro);
}

// A description as the documents print it: the blanks after it fill the field of the file and show
// nothing on a page; those before it are printed.
QStringView parole(const QString &testo)
{
    qsizetype n = testo.size();
    while (n > 0 && testo.at(n - 1) == u' ')
        --n;
    return QStringView(testo).left(n);
}

// The description the document printed.
const QString &descrizioneStampata(const Contenuto &c)
{
    return c.listinoStampato ? c.descrizioneListino : c.descrizione;
}

// The amount the department document prints: the line's total with its VAT, to the cent.
Currency importoStampato(const Contenuto &c)
{
    const Currency totale = Currency::fromDouble(c.importo);
    return (totale + totale * (vb::val(c.iva) / 100)).roundTo(2);
}

// A field of `andato` and `ora` that the documents print alike, or that differs only by what the
// program wrote by itself.
bool comeStampato(const Voce &v, const Contenuto &andato, const Contenuto &ora,
                  const StessoProdotto &stessoProdotto)
{
    switch (v.campo) {
    case Campo::Articolo: {
        // An article given to a line that named none is the line that went when the barcode that
        // went is one of that article's (a record that kept no barcode has none here: its caller
        // reads it from the file, or asks). One kept without its blanks is the line's own.
        const QString &ean = andato.rifilati.contiene(Campo::Ean) && ora.ean.trimmed() == andato.ean.trimmed()
                                 ? ora.ean
                                 : andato.ean;
        return andato.articoli == ora.articoli || (andato.articoli == 0 && !ean.isEmpty() && stessoProdotto &&
                                                   stessoProdotto(ora.articoli, ean));
    }
    case Campo::Descrizione:
        // The line's own words count only where the document printed them, as the build kept it:
        // the catalogue's words it printed are the catalogue's business. Catalogue words kept
        // without their blanks cannot tell blank ones from none: the article's blank ones now were
        // printed then too.
        if (andato.listinoStampato ||
            (andato.rifilati.contiene(Campo::DescrizioneListino) && andato.descrizioneListino.isEmpty() &&
             ora.listinoStampato && ora.descrizioneListino.trimmed().isEmpty()))
            return true;
        return rifilato(Campo::Descrizione, andato, ora)
                   ? andato.descrizione.trimmed() == ora.descrizione.trimmed()
                   : parole(andato.descrizione) == parole(ora.descrizione);
    case Campo::Prezzo:
        return Currency::fromDouble(andato.prezzo) == Currency::fromDouble(ora.prezzo);
    case Campo::Importo:
        return importoStampato(andato) == importoStampato(ora);
    default:
        return v.origine == Origine::Catalogo || uguali(v, andato, ora);
    }
}

// A text as the documents show it: the blanks a fixed-width catalogue field pads it with, or a
// writer leaves around it, change nothing.
QString testoDi(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// A description as it stands, blanks included.
QString descrizioneDi(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

bool stampaIlListino(const SelectedLine &l, Documento documento)
{
    switch (documento) {
    case Documento::FileOrdine:
        return l.articoloTrovato && !descrizioneDi(l.desa50).isEmpty();
    case Documento::Reparti:
    case Documento::TipiDiMerce:
        return l.articoloTrovato && !l.desa50.isNull();
    case Documento::Cartelle:
        return true;
    }
    return false;
}

Contenuto contenutoDi(const SelectedLine &l, Documento documento)
{
    Contenuto c;
    c.articoli = l.articoli;
    c.unita = testoDi(l.unitam);
    c.quantita = l.quantita;
    c.ean = barcode::chiave(text(l.eanrig));
    c.descrizione = descrizioneDi(l.descrizione);
    c.iva = testoDi(l.iva);
    c.nota = testoDi(l.note);
    c.tipoMerce = testoDi(l.tipart);
    c.offerta = testoDi(l.tipoff);
    c.codiceReparto = testoDi(l.codgru);
    c.reparto = testoDi(l.desgru);
    c.imballo = l.imballo;
    c.prezzo = l.prezzo;
    c.importo = l.totrig;
    c.listinoStampato = stampaIlListino(l, documento);
    if (l.articoloTrovato) {
        c.descrizioneListino = descrizioneDi(l.desa50);
        c.inizioOfferta = testoDi(l.data1);
        c.fineOfferta = testoDi(l.data2);
        c.offertaListino = testoDi(l.tipoffArticolo);
        c.tipoListino = testoDi(l.tipartArticolo);
    }
    return c;
}

Campi::Campi(std::initializer_list<Campo> campi)
{
    for (Campo c : campi)
        m_bit |= bit(c);
}

Campi Campi::daBit(quint32 bit)
{
    Campi c;
    c.m_bit = bit & ((quint32(1) << std::size(voci)) - 1);
    return c;
}

Campi campiDi(Documento documento)
{
    switch (documento) {
    case Documento::FileOrdine:
        // Article, EAN, description (the catalogue's when it has one), pack, unit, VAT, quantity,
        // the offer's days and kind, price and the catalogue's goods type.
        return {Campo::Articolo,
                Campo::Ean,
                Campo::Descrizione,
                Campo::DescrizioneListino,
                Campo::Imballo,
                Campo::Unita,
                Campo::Iva,
                Campo::Quantita,
                Campo::InizioOfferta,
                Campo::FineOfferta,
                Campo::OffertaListino,
                Campo::Prezzo,
                Campo::TipoListino};
    case Documento::Reparti:
        // Article, EAN, description, quantity, unit, price with its VAT, pack, pieces, amount, VAT,
        // the note, under the department and the goods type's page.
        return {Campo::Articolo, Campo::Ean,      Campo::Descrizione, Campo::DescrizioneListino,
                Campo::Quantita, Campo::Unita,    Campo::Prezzo,      Campo::Iva,
                Campo::Imballo,  Campo::Importo,  Campo::Nota,        Campo::CodiceReparto,
                Campo::Reparto,  Campo::TipoMerce};
    case Documento::TipiDiMerce:
        // Article, description, quantity, unit and note, on the goods type's page.
        return {Campo::Articolo, Campo::Descrizione, Campo::DescrizioneListino, Campo::Quantita,
                Campo::Unita,    Campo::Nota,        Campo::TipoMerce};
    case Documento::Cartelle:
        // The order workbook: quantity, EAN, unit, the catalogue's description and the goods type;
        // the flyers: the quantity and unit on the row of one of the article's barcodes, the line's
        // offer choosing the flyer.
        return {Campo::Articolo,           Campo::Quantita,  Campo::Ean,    Campo::Unita,
                Campo::DescrizioneListino, Campo::TipoMerce, Campo::Offerta};
    }
    return {};
}

Campi campiDiPrima()
{
    return {Campo::Articolo, Campo::Quantita, Campo::Prezzo};
}

Campi campiDelCatalogo()
{
    return {Campo::DescrizioneListino, Campo::TipoMerce, Campo::Offerta, Campo::CodiceReparto,
            Campo::Reparto};
}

bool ordinato(Campo campo)
{
    return voce(campo).origine == Origine::Ordine;
}

QString nome(Campo campo)
{
    return QString::fromUtf8(voce(campo).nome);
}

QString valore(Campo campo, const Contenuto &c)
{
    switch (campo) {
    case Campo::Prezzo:
        return vb::format(c.prezzo, QStringLiteral("0.00"));
    case Campo::Importo:
        return importoStampato(c).format(QStringLiteral("0.00"));
    case Campo::Descrizione: {
        const QString v = descrizioneStampata(c).trimmed();
        return v.isEmpty() ? QStringLiteral("(vuoto)") : v;
    }
    default:
        break;
    }
    const QString v = std::visit(
        [&c](auto p) {
            using T = std::remove_cvref_t<decltype(c.*p)>;
            if constexpr (std::is_same_v<T, QString>)
                return (c.*p).trimmed();
            else
                return vb::numberText(double(c.*p));
        },
        voce(campo).membro);
    return v.isEmpty() ? QStringLiteral("(vuoto)") : v;
}

Campi letturaDi(Campi campi)
{
    quint32 bit = campi.bit() | Campi{Campo::Articolo, Campo::Unita, Campo::Quantita}.bit();
    if (campi.contiene(Campo::Importo))
        bit |= Campi{Campo::Iva}.bit();
    return Campi::daBit(bit);
}

QList<Campo> diversi(const Contenuto &a, const Contenuto &b, Campi campi)
{
    QList<Campo> out;
    for (const Voce &v : voci)
        if (campi.contiene(v.campo) && !uguali(v, a, b))
            out << v.campo;
    return out;
}

QList<Campo> cambiati(const Contenuto &andato, const Contenuto &ora, Campi campi,
                      const StessoProdotto &stessoProdotto)
{
    QList<Campo> diversi;
    for (const Voce &v : voci)
        if (campi.contiene(v.campo) && !comeStampato(v, andato, ora, stessoProdotto))
            diversi << v.campo;
    return diversi;
}

QString nomi(const QList<Campo> &campi)
{
    QStringList n;
    for (Campo c : campi)
        n << nome(c);
    return n.join(QStringLiteral(", "));
}

orders::Line comeAndata(const orders::Line &ora, const Contenuto &a, Campi campi)
{
    orders::Line l = ora;
    l.articoli = a.articoli;
    l.quantita = a.quantita;
    l.prezzo = Currency::fromDouble(a.prezzo);
    if (campi == campiDiPrima()) {
        // The total of what went, in proportion to the line's now.
        const double ratio = ora.quantita != 0 && ora.prezzo.toDouble() != 0
                                 ? a.quantita / ora.quantita * a.prezzo / ora.prezzo.toDouble()
                                 : 0;
        l.totrig = ratio != 0 ? Currency::fromDouble(ora.totrig.toDouble() * ratio)
                              : Currency::fromDouble(a.prezzo * a.quantita);
    } else {
        l.unitam = a.unita;
        l.eanrig = a.ean;
        l.descrizione = a.descrizione;
        l.imballo = a.imballo;
        l.iva = int(vb::val(a.iva));
        l.totrig = Currency::fromDouble(a.importo);
        l.note = a.nota;
        l.tipart = a.tipoMerce;
        l.tipoff = a.offerta;
        l.codgru = int(vb::val(a.codiceReparto));
        l.desgru = a.reparto;
        // The catalogue's words it printed, not those a totalling copied since.
        if (campi.contiene(Campo::Descrizione) || campi.contiene(Campo::DescrizioneListino))
            l.des50 = a.descrizioneListino;
        // What the build or its record trimmed is the line's own text.
        for (const auto &[andata, propria] : {std::pair{&l.unitam, &ora.unitam},
                                              {&l.eanrig, &ora.eanrig},
                                              {&l.descrizione, &ora.descrizione},
                                              {&l.note, &ora.note},
                                              {&l.tipart, &ora.tipart},
                                              {&l.tipoff, &ora.tipoff},
                                              {&l.desgru, &ora.desgru},
                                              {&l.des50, &ora.des50}})
            if (andata->trimmed() == propria->trimmed())
                *andata = *propria;
    }
    l.colli = orders::pezziRiga(l.quantita, l.imballo);
    return l;
}

bool valoriScritti(const QJsonArray &a, qsizetype da, qsizetype valori)
{
    // The kind each value is written as, in the table's order: a text, a number (null where it was
    // not finite), a whole number of its member's range. Read before the clerk's question for every
    // line of a sending: the table is made once and the values are looked at in place.
    enum class Tipo : char
    {
        Testo,
        Numero,
        Intero
    };
    static const std::array<Tipo, std::size(voci)> tipi = [] {
        std::array<Tipo, std::size(voci)> t{};
        for (size_t i = 0; i < std::size(voci); ++i)
            t[i] = std::visit(
                [](auto p) {
                    using T = std::remove_cvref_t<decltype(Contenuto().*p)>;
                    if constexpr (std::is_same_v<T, QString>)
                        return Tipo::Testo;
                    else if constexpr (std::is_same_v<T, double>)
                        return Tipo::Numero;
                    else
                        return Tipo::Intero;
                },
                voci[i].membro);
        return t;
    }();
    if (valori > qsizetype(tipi.size()) || a.size() < da + valori)
        return false;
    auto x = a.cbegin() + da;
    for (auto t = tipi.cbegin(); t != tipi.cbegin() + valori; ++t) {
        const QJsonValueConstRef v = *x++;
        const bool scritto = *t == Tipo::Testo ? v.isString()
                             : *t == Tipo::Numero
                                 ? v.isDouble() || v.isNull()
                                 : v.isDouble() && v.toDouble() == std::trunc(v.toDouble()) &&
                                       std::abs(v.toDouble()) <= double(std::numeric_limits<qint32>::max());
        if (!scritto)
            return false;
    }
    return true;
}

bool contenutoScritto(const QJsonArray &a, qsizetype da)
{
    // The values, then whether the catalogue's description was printed, 0 or 1, and nothing after.
    if (a.size() != da + valoriContenuto() || !valoriScritti(a, da))
        return false;
    const QJsonValue stampato = a.at(da + valoriDeiCampi());
    return stampato.isDouble() && (stampato.toDouble() == 0 || stampato.toDouble() == 1);
}

Campi campiDiTesto()
{
    Campi testi;
    for (const Voce &v : voci)
        if (std::holds_alternative<QString Contenuto::*>(v.membro))
            testi = Campi::daBit(testi.bit() | Campi{v.campo}.bit());
    return testi;
}

void scriviContenuto(QByteArray &json, const Contenuto &c)
{
    for (const Voce &v : voci) {
        json += ',';
        std::visit(
            [&](auto p) {
                using T = std::remove_cvref_t<decltype(c.*p)>;
                if constexpr (std::is_same_v<T, QString>)
                    jsontext::string(json, c.*p);
                else if constexpr (std::is_same_v<T, double>)
                    jsontext::number(json, c.*p);
                else
                    jsontext::integer(json, c.*p);
            },
            v.membro);
    }
    json += ',';
    jsontext::integer(json, c.listinoStampato ? 1 : 0);
}

Contenuto leggiValori(const QJsonArray &a, qsizetype da, qsizetype valori)
{
    Contenuto c;
    qsizetype i = da;
    for (const Voce &v : std::span(voci).first(size_t(std::min(valori, valoriDeiCampi())))) {
        const QJsonValue x = a.at(i++);
        std::visit(
            [&](auto p) {
                using T = std::remove_cvref_t<decltype(c.*p)>;
                if constexpr (std::is_same_v<T, QString>)
                    c.*p = x.toString();
                else
                    c.*p = T(x.toDouble());
            },
            v.membro);
    }
    return c;
}

Contenuto leggiContenuto(const QJsonArray &a, qsizetype da)
{
    Contenuto c = leggiValori(a, da);
    c.listinoStampato = a.at(da + valoriDeiCampi()).toInt() != 0;
    return c;
}

} // namespace sending
