#include "sending/letturaincorso.h"

#include "platform/files/readfile.h"
#include "platform/files/rootmap.h"
#include "platform/net/ftpsession.h"
#include "sending/contenuto.h"
#include "sending/incorsopassi.h"
#include "sending/orderfile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The record of a sending in flight read back: every member and entry checked against what the
// program writes (incorso.cpp), a record of an earlier version read as that version wrote it.

namespace sending {
namespace {

// An identity read back; nothing when the value is not one.
std::optional<qint64> identitaLetta(const QJsonValue &v)
{
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok);
    return v.isString() && ok && n != 0 ? std::optional(n) : std::nullopt;
}

// A whole number between the bounds, as the record writes one (never as text).
bool interoScritto(const QJsonValue &v, double minimo = std::numeric_limits<qint32>::min(),
                   double massimo = std::numeric_limits<qint32>::max())
{
    const double d = v.toDouble();
    return v.isDouble() && d == std::trunc(d) && d >= minimo && d <= massimo;
}

// A key [year, number, line] or [year, number] at the start of an entry.
bool chiaveScritta(const QJsonArray &k, qsizetype valori)
{
    for (qsizetype i = 0; i < valori; ++i)
        if (!interoScritto(k.at(i)))
            return false;
    return true;
}

// The identity at `at`, when there is one; false when the value there is none the record writes.
bool identitaDellaRiga(const QJsonValue &v, const LineKey &key, QHash<LineKey, qint64> *identita)
{
    if (v.isNull())
        return true;
    const std::optional<qint64> i = identitaLetta(v);
    if (i)
        identita->insert(key, *i);
    return i.has_value();
}

// The forms an entry of "righe" took, each named by its version and known by its length: a key alone
// [year, number, line]; a key, the line's identity (or null) and what it carried, as today's records
// keep it; as the version before kept it, the 19 values of its table without whether the
// catalogue's words were printed and its texts trimmed; as earlier versions kept it, [key, article,
// quantity, price] and maybe the identity after them. A form's length is its version's, whatever
// today's table holds: a field added to it lengthens today's form alone. Each is read into today's
// content, marked with what its version lost: the comparison reads one form. A record that knows
// only the article, quantity and price says so by its fields (registroLetto: campiDiPrima()).
constexpr qsizetype rigaChiave = 3;
constexpr qsizetype rigaDiOggi = 4 + valoriContenuto();
constexpr qsizetype valoriRifilati = 19;
constexpr qsizetype rigaRifilata = 4 + valoriRifilati;
constexpr qsizetype rigaDiPrima = 6;
constexpr qsizetype rigaDiPrimaConIdentita = 7;
// A record's entry is known by its length alone: no two forms may share one.
constexpr qsizetype lunghezzeDelleForme[] = {rigaChiave, rigaDiOggi, rigaRifilata, rigaDiPrima,
                                             rigaDiPrimaConIdentita};
static_assert(std::ranges::all_of(lunghezzeDelleForme, [](qsizetype n) {
    return std::ranges::count(lunghezzeDelleForme, n) == 1;
}));
// The version before kept the values of today's table's first fields.
static_assert(valoriRifilati <= valoriDeiCampi());

struct FormaRiga
{
    qsizetype valori;
    // Where the line's identity is (-1: none), and whether a null there stands for none.
    qsizetype identita;
    bool identitaNulla;
    bool (*scritta)(const QJsonArray &);
    Contenuto (*letta)(const QJsonArray &);
};

// The article, quantity and price of an earlier version's entry: numbers, or null where one was not
// finite.
bool rigaScrittaDiPrima(const QJsonArray &k)
{
    return interoScritto(k.at(3)) && (k.at(4).isDouble() || k.at(4).isNull()) &&
           (k.at(5).isDouble() || k.at(5).isNull());
}

Contenuto contenutoDiPrima(const QJsonArray &k)
{
    Contenuto c;
    c.articoli = k.at(3).toInt();
    c.quantita = k.at(4).toDouble();
    c.prezzo = k.at(5).toDouble();
    return c;
}

// The version before wrote the texts trimmed and not whether the catalogue's words were printed:
// they were where they were not empty.
Contenuto contenutoRifilato(const QJsonArray &k)
{
    Contenuto c = leggiValori(k, 4, valoriRifilati);
    c.rifilati = campiDiTesto();
    c.listinoStampato = !c.descrizioneListino.isEmpty();
    return c;
}

const FormaRiga *formaRiga(qsizetype n)
{
    static const FormaRiga forme[] = {
        {rigaChiave, -1, false, nullptr, nullptr},
        {rigaDiOggi, 3, true, [](const QJsonArray &k) { return contenutoScritto(k, 4); },
         [](const QJsonArray &k) { return leggiContenuto(k, 4); }},
        {rigaRifilata, 3, true, [](const QJsonArray &k) { return valoriScritti(k, 4, valoriRifilati); },
         contenutoRifilato},
        {rigaDiPrima, -1, false, rigaScrittaDiPrima, contenutoDiPrima},
        {rigaDiPrimaConIdentita, 6, false, rigaScrittaDiPrima, contenutoDiPrima},
    };
    for (const FormaRiga &f : forme)
        if (f.valori == n)
            return &f;
    return nullptr;
}

// The keys, and of the carried lines their identities; what each carried is read by
// contenutiLetti(). False when an entry is none the program writes (of another length, a value of
// another kind): the record is damaged.
bool righeLette(const QJsonValue &value, QSet<LineKey> &keys, QHash<LineKey, qint64> *identita = nullptr,
                bool *conContenuto = nullptr)
{
    if (!value.isArray())
        return false;
    const QJsonArray tutte = value.toArray();
    keys.reserve(tutte.size());
    for (const QJsonValue &v : tutte) {
        const QJsonArray k = v.toArray();
        const FormaRiga *f = formaRiga(k.size());
        if (!v.isArray() || !f || (f->letta && !identita) || !chiaveScritta(k, 3))
            return false;
        const LineKey key{k.at(0).toInt(), k.at(1).toInt(), k.at(2).toInt()};
        keys.insert(key);
        if (!f->letta)
            continue;
        *conContenuto = true;
        const QJsonValue id = f->identita < 0 ? QJsonValue() : k.at(f->identita);
        const bool conIdentita =
            f->identita < 0 || ((f->identitaNulla || !id.isNull()) && identitaDellaRiga(id, key, identita));
        if (!conIdentita || !f->scritta(k))
            return false;
    }
    return true;
}

// The orders: [year, number], [year, number, site] or the same and the order's identity.
bool ordini(const QJsonValue &value, SentOrders &inviati)
{
    if (!value.isArray())
        return false;
    for (const QJsonValue &v : value.toArray()) {
        const QJsonArray k = v.toArray();
        if (!v.isArray() || k.size() < 2 || k.size() > 4 || !chiaveScritta(k, 2) ||
            (k.size() >= 3 &&
             !interoScritto(k.at(2), std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max())))
            return false;
        const OrderKey ordine{k.at(0).toInt(), k.at(1).toInt()};
        inviati.orders.append(ordine);
        if (k.size() >= 3)
            inviati.sede.insert(ordine, static_cast<qint16>(k.at(2).toInt()));
        if (k.size() == 4) {
            const std::optional<qint64> i = identitaLetta(k.at(3));
            if (!i)
                return false;
            inviati.identitaOrdine.insert(ordine, *i);
        }
    }
    return true;
}

template <typename E, size_t N>
std::optional<E> valoreDi(const std::pair<E, QLatin1StringView> (&nomi)[N], const QJsonValue &nome)
{
    for (const auto &[v, n] : nomi)
        if (nome.isString() && nome.toString() == n)
            return v;
    return std::nullopt;
}

// The steps: {"passo", "stato"} and of a mail its "documenti" and maybe its "righe". A step of
// another road than the record's, or of another shape, is none the program writes.
bool passiLetti(const QJsonValue &value, bool posta, QList<Passo> &letti)
{
    if (!value.isArray())
        return false;
    for (const QJsonValue &v : value.toArray()) {
        const QJsonObject o = v.toObject();
        const std::optional<Passo::Tipo> tipo = valoreDi(nomiDeiPassi, o.value(QLatin1String("passo")));
        const std::optional<Passo::Stato> stato = valoreDi(nomiDegliStati, o.value(QLatin1String("stato")));
        if (!v.isObject() || !tipo || !stato || (*tipo == Passo::Tipo::Messaggio) != posta)
            return false;
        Passo p{*tipo, *stato, {}, {}};
        qsizetype voci = 2;
        if (posta) {
            const QJsonValue documenti = o.value(QLatin1String("documenti"));
            for (const QJsonValue &d : documenti.toArray()) {
                if (!d.isString())
                    return false;
                p.documenti << d.toString();
            }
            if (!documenti.isArray() || p.documenti.isEmpty())
                return false;
            ++voci;
            if (o.contains(QLatin1String("righe"))) {
                ++voci;
                if (!righeLette(o.value(QLatin1String("righe")), p.righe.emplace()))
                    return false;
            }
        }
        if (o.size() != voci)
            return false;
        letti << p;
    }
    return true;
}

bool voceTesto(const QJsonValue &v)
{
    return v.isString();
}

bool voceTesti(const QJsonValue &v)
{
    const QJsonArray a = v.toArray();
    return v.isArray() && std::all_of(a.cbegin(), a.cend(), [](const QJsonValue &t) { return t.isString(); });
}

bool voceNaturale(const QJsonValue &v)
{
    return interoScritto(v, 0, double(std::numeric_limits<qint64>::max()));
}

bool voceSiNo(const QJsonValue &v)
{
    return v.isBool();
}

bool voceNumero(const QJsonValue &v)
{
    const QJsonArray n = v.toArray();
    return v.isArray() && n.size() == 3 && voceNaturale(n.at(0)) && interoScritto(n.at(1)) &&
           voceNaturale(n.at(2));
}

bool voceStrada(const QJsonValue &v)
{
    return v == QJsonValue(QStringLiteral("ftp")) || v == QJsonValue(QStringLiteral("posta"));
}

// Every member a record of this or an earlier version holds: whether each is always there, and the
// kind of its value (the lists are read, and checked, on their own). The mailed documents' digests an
// earlier version kept say nothing now.
struct VoceDelRegistro
{
    const char *nome;
    bool sempre;
    bool (*scritta)(const QJsonValue &);
};

const VoceDelRegistro vociDelRegistro[] = {
    {"ruolo", true, voceTesto},
    {"cartella", true, voceTesto},
    {"file", true, voceTesto},
    {"ordini", true, nullptr},
    {"righe", true, nullptr},
    {"escluse", true, nullptr},
    {"parte", false, voceTesto},
    {"campi", false, voceNaturale},
    {"dimensione", false, voceNaturale},
    {"impronta", false, voceTesto},
    {"numero", false, voceNumero},
    {"strada", false, voceStrada},
    {"id", false, voceTesto},
    {"destinatari", false, voceTesti},
    {"documenti", false, voceTesti},
    {"arrivato", false, voceSiNo},
    {"copia", false, voceSiNo},
    {"nome_libero", false, voceSiNo},
    {"passi", false, nullptr},
    {"impronte_documenti", false, voceTesti},
};

// Why the record's members are not those the program writes; empty when they are.
QString vociSbagliate(const QJsonObject &o)
{
    for (const VoceDelRegistro &v : vociDelRegistro) {
        const QLatin1String nome(v.nome);
        if (!o.contains(nome)) {
            if (v.sempre)
                return QStringLiteral("manca la voce \"%1\"").arg(nome);
        } else if (v.scritta && !v.scritta(o.value(nome))) {
            return QStringLiteral("la voce \"%1\" non è come il programma la scrive").arg(nome);
        }
    }
    for (auto i = o.constBegin(); i != o.constEnd(); ++i)
        if (std::none_of(std::cbegin(vociDelRegistro), std::cend(vociDelRegistro),
                         [&i](const VoceDelRegistro &v) { return i.key() == QLatin1String(v.nome); }))
            return QStringLiteral("la voce \"%1\" non è del programma").arg(i.key());
    return {};
}

// Whether the XXX copy of a mail recorded by an earlier version, which did not say it, is made:
// the main window mailed the department document (the fields the record kept say it), the others
// the goods-type document or the order workbook. Before the fields were kept ORDINE.PDF was the
// document of both PDF windows: which one mailed it is not known.
void copiaDiPrima(InvioInCorso &r, bool conCampi)
{
    if (conCampi) {
        r.copia = r.inviati.campi == campiDi(Documento::Reparti);
        return;
    }
    const bool cartella = std::any_of(r.documenti.cbegin(), r.documenti.cend(), [](const QString &d) {
        return d.mid(std::max(d.lastIndexOf(u'/'), d.lastIndexOf(u'\\')) + 1)
                   .compare(QLatin1String("ordine.xls"), Qt::CaseInsensitive) == 0;
    });
    r.copiaIgnota = !cartella;
}

// Why the record's road or names are none the program writes; empty when they are. A mail names no
// file on a server; an upload names a plain file (no folder part: it is asked of the server and of
// the clerk) and, unless it went up directly, that file's passing name or that of another minute's
// name of the file (the passing file goes up before the name is found free).
QString stradaSbagliata(const InvioInCorso &r)
{
    if (r.posta)
        return r.file.isEmpty() && r.parte.isEmpty()
                   ? QString()
                   : QStringLiteral("la voce \"strada\" dice posta, ma il registro è di un file caricato");
    if (!r.file.isEmpty() && !net::plainFileName(r.file))
        return QStringLiteral("la voce \"file\" non è un nome di file che il programma scrive");
    // The passing file goes up before the name is chosen: its name may be another minute's.
    const QString passaggio = QStringLiteral(".part");
    if (!r.parte.isEmpty() && (!r.parte.endsWith(passaggio) || !net::plainFileName(r.parte) ||
                               !nomeDelloStessoFile(r.parte.chopped(passaggio.size()), r.file)))
        return QStringLiteral("la voce \"parte\" non è il nome di passaggio del file");
    return {};
}

// The record as the program writes it, or nothing with why (`perche`): a member of another kind,
// one missing or unknown, an empty list of orders or lines, an entry of another shape, a road or a
// name none the program writes.
std::optional<InvioInCorso> registroLetto(const QJsonObject &o, QString *perche)
{
    *perche = vociSbagliate(o);
    if (!perche->isEmpty())
        return std::nullopt;
    InvioInCorso r;
    r.posta = o.value(QStringLiteral("strada")) == QJsonValue(QStringLiteral("posta"));
    r.id = o.value(QStringLiteral("id")).toString();
    r.arrivato = o.value(QStringLiteral("arrivato")).toBool();
    r.copia = o.value(QStringLiteral("copia")).toBool();
    r.nomeLibero = o.value(QStringLiteral("nome_libero")).toBool(true);
    r.destinatari = o.value(QStringLiteral("destinatari")).toVariant().toStringList();
    r.documenti = o.value(QStringLiteral("documenti")).toVariant().toStringList();
    r.ruolo = o.value(QStringLiteral("ruolo")).toString();
    r.cartella = o.value(QStringLiteral("cartella")).toString();
    r.file = o.value(QStringLiteral("file")).toString();
    // A record written before the passing name was kept: the upload's own (a mail has none).
    r.parte = o.contains(QStringLiteral("parte")) ? o.value(QStringLiteral("parte")).toString()
              : r.posta                           ? QString()
                                                  : net::FtpSession::passingName(r.file);
    r.righe = o.value(QStringLiteral("righe"));
    *perche = stradaSbagliata(r);
    if (!perche->isEmpty())
        return std::nullopt;
    const auto sbagliata = [perche](const char *voce) {
        *perche = QStringLiteral("la voce \"%1\" non è come il programma la scrive").arg(QLatin1String(voce));
        return std::nullopt;
    };
    if (!ordini(o.value(QStringLiteral("ordini")), r.inviati))
        return sbagliata("ordini");
    if (!righeLette(r.righe, r.inviati.carried, &r.inviati.identita, &r.contenutiNelRegistro))
        return sbagliata("righe");
    if (!righeLette(o.value(QStringLiteral("escluse")), r.inviati.leftOut))
        return sbagliata("escluse");
    if (o.contains(QStringLiteral("passi")) &&
        !passiLetti(o.value(QStringLiteral("passi")), r.posta, r.passi.emplace()))
        return sbagliata("passi");
    // Every sending carries an order and a line, and an upload a file name.
    for (const auto &[vuota, voce] : {std::pair{r.inviati.orders.isEmpty(), "ordini"},
                                      {r.inviati.carried.isEmpty(), "righe"},
                                      {!r.posta && r.file.isEmpty(), "file"}})
        if (vuota) {
            *perche = QStringLiteral("la voce \"%1\" è vuota").arg(QLatin1String(voce));
            return std::nullopt;
        }
    // What each line's content tells: the fields its document carried, or of a record of an earlier
    // version the article, quantity and price.
    const QJsonValue campi = o.value(QStringLiteral("campi"));
    r.inviati.campi = campi.isDouble() ? Campi::daBit(quint32(campi.toInteger())) : campiDiPrima();
    if (const QJsonValue d = o.value(QStringLiteral("dimensione")); d.isDouble())
        r.dimensione = d.toInteger();
    r.impronta = o.value(QStringLiteral("impronta")).toString().toLatin1();
    if (const QJsonArray n = o.value(QStringLiteral("numero")).toArray(); n.size() == 3)
        r.numero = NumeroFile{n.at(0).toInteger(), n.at(1).toInt(), n.at(2).toInteger()};
    if (r.posta && !r.passi)
        copiaDiPrima(r, campi.isDouble());
    return r;
}

} // namespace

SentOrders contenutiLetti(const InvioInCorso &r)
{
    SentOrders inviati = r.inviati;
    if (!r.contenutiNelRegistro || !inviati.contenuto.isEmpty())
        return inviati;
    const QJsonArray tutte = r.righe.toArray();
    inviati.contenuto.reserve(tutte.size());
    for (const QJsonValue &v : tutte) {
        const QJsonArray k = v.toArray();
        if (const FormaRiga *f = formaRiga(k.size()); f && f->letta)
            inviati.contenuto.insert(LineKey{k.at(0).toInt(), k.at(1).toInt(), k.at(2).toInt()}, f->letta(k));
    }
    return inviati;
}

LetturaInCorso leggiInvioInCorso(const QString &localPath)
{
    LetturaInCorso l;
    const RootMap::Found trovato = RootMap::listed(localPath);
    if (trovato.isAmbiguous()) {
        l.gemelli = trovato.ambiguous;
        l.illeggibile = files::twinsOf(trovato.ambiguous.first());
        return l;
    }
    const QString percorso = trovato.path.isEmpty() ? localPath : trovato.path;
    // A link to nothing is there, as a folder or a file that cannot be read: never taken for none.
    const QFileInfo info(percorso);
    if (!info.exists() && !info.isSymLink())
        return l;
    if (!info.exists()) {
        l.illeggibile = QStringLiteral("è un collegamento a un file che non c'è");
        return l;
    }
    if (!info.isFile()) {
        l.illeggibile = QStringLiteral("non è un file");
        return l;
    }
    QFile f;
    QString motivo;
    if (!files::openToRead(f, percorso, &motivo)) {
        l.illeggibile = motivo;
        return l;
    }
    // Read to its end but no further than any record the program writes: a file grown past that
    // is no record, and is not read into memory whole.
    constexpr qint64 massimo = qint64(1) << 27;
    const QByteArray letto = f.read(std::min(f.size() + 1, massimo));
    if (f.error() != QFileDevice::NoError) {
        l.illeggibile = f.errorString();
        return l;
    }
    if (letto.trimmed().isEmpty()) {
        l.illeggibile = QStringLiteral("il file è vuoto");
        return l;
    }
    QJsonParseError errore;
    const QJsonDocument doc = QJsonDocument::fromJson(letto, &errore);
    if (errore.error != QJsonParseError::NoError || !doc.isObject()) {
        l.illeggibile = errore.error != QJsonParseError::NoError
                            ? QStringLiteral("il file è danneggiato (") + errore.errorString() + u')'
                            : QStringLiteral("il file è danneggiato (non è un registro)");
        return l;
    }
    std::optional<InvioInCorso> r = registroLetto(doc.object(), &l.illeggibile);
    if (!r)
        l.illeggibile = QStringLiteral("il file è danneggiato (") + l.illeggibile + u')';
    l.record = std::move(r);
    return l;
}

} // namespace sending
