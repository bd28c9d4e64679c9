#include "sending/incorso.h"

#include "core/session.h"
#include "platform/db/database.h"
#include "platform/files/fileops.h"
#include "platform/files/jsontext.h"
#include "platform/files/readfile.h"
#include "platform/files/rootmap.h"
#include "platform/net/ftpsession.h"
#include "sending/riscontro.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <utility>

// The record of a sending in flight: its format and its file. What it carried is compared with what
// is stored in riscontro.cpp; the next sending's settling of it, and the clerk's questions, are in
// ripresa.cpp.

namespace sending {
namespace {

// An identity as the record keeps it: a text, which no JSON reader rounds to a double.
QJsonValue identitaScritta(qint64 identita)
{
    return QString::number(identita);
}

// An identity read back; nothing when the value is not one.
std::optional<qint64> identitaLetta(const QJsonValue &v)
{
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok);
    return ok && n != 0 ? std::optional(n) : std::nullopt;
}

// A line key, and what the line carried when the record knows it: [year, number, line] or
// [year, number, line, identity or null, the content's values in the order of contenuto.h]. A
// record of an earlier version keeps [year, number, line, article, quantity, price] and maybe the
// line's identity after them. Written as text: a sending of 30,000 lines is some 6 MB of it.
void righe(QByteArray &json, const QSet<LineKey> &keys, const QHash<LineKey, Contenuto> &contenuto = {},
           const QHash<LineKey, qint64> &identita = {})
{
    json += '[';
    bool prima = true;
    for (const LineKey &k : keys) {
        if (!std::exchange(prima, false))
            json += ',';
        json += '[';
        jsontext::integer(json, k.anno);
        json += ',';
        jsontext::integer(json, k.numero);
        json += ',';
        jsontext::integer(json, k.bns);
        if (const auto c = contenuto.constFind(k); c != contenuto.cend()) {
            json += ',';
            const auto i = identita.constFind(k);
            if (i != identita.cend())
                jsontext::string(json, identitaScritta(*i).toString());
            else
                jsontext::null(json);
            scriviContenuto(json, *c);
        }
        json += ']';
    }
    json += ']';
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

// The entries' length: a key, a key with what the line carried (after its identity or none), or
// of a record of an earlier version its article, quantity and price (and maybe its identity).
enum class Forma
{
    Chiave,
    Intera,
    DiPrima,
    DiPrimaConIdentita,
    Nessuna
};

Forma forma(qsizetype n)
{
    if (n == 3)
        return Forma::Chiave;
    if (n == 4 + valoriContenuto())
        return Forma::Intera;
    if (n == 6)
        return Forma::DiPrima;
    return n == 7 ? Forma::DiPrimaConIdentita : Forma::Nessuna;
}

// The keys, and of the carried lines their identities; what each carried is read by
// contenutiLetti(). False when an entry is none the program writes: the record is damaged.
bool righe(const QJsonValue &value, QSet<LineKey> &keys, QHash<LineKey, qint64> *identita = nullptr,
           bool *conContenuto = nullptr)
{
    if (!value.isArray() && !value.isUndefined())
        return false;
    const QJsonArray tutte = value.toArray();
    keys.reserve(tutte.size());
    for (const QJsonValue &v : tutte) {
        const QJsonArray k = v.toArray();
        const Forma f = forma(k.size());
        if (f == Forma::Nessuna || (f != Forma::Chiave && !identita))
            return false;
        const LineKey key{k.at(0).toInt(), k.at(1).toInt(), k.at(2).toInt()};
        keys.insert(key);
        if (f == Forma::Chiave)
            continue;
        *conContenuto = true;
        if ((f == Forma::Intera && !identitaDellaRiga(k.at(3), key, identita)) ||
            (f == Forma::DiPrimaConIdentita &&
             (k.at(6).isNull() || !identitaDellaRiga(k.at(6), key, identita))))
            return false;
    }
    return true;
}

// The orders: [year, number], [year, number, site] or the same and the order's identity.
bool ordini(const QJsonArray &value, SentOrders &inviati)
{
    for (const QJsonValue &v : value) {
        const QJsonArray k = v.toArray();
        if (k.size() < 2 || k.size() > 4)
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

} // namespace

bool InvioInCorso::conContenuto() const
{
    return inviati.carried.isEmpty() || !inviati.contenuto.isEmpty() || contenutiNelRegistro;
}

SentOrders contenutiLetti(const InvioInCorso &r)
{
    SentOrders inviati = r.inviati;
    if (!r.contenutiNelRegistro || !inviati.contenuto.isEmpty())
        return inviati;
    const QJsonArray tutte = r.righe.toArray();
    inviati.contenuto.reserve(tutte.size());
    for (const QJsonValue &v : tutte) {
        const QJsonArray k = v.toArray();
        const LineKey key{k.at(0).toInt(), k.at(1).toInt(), k.at(2).toInt()};
        switch (forma(k.size())) {
        case Forma::Intera:
            inviati.contenuto.insert(key, leggiContenuto(k, 4));
            break;
        case Forma::DiPrima:
        case Forma::DiPrimaConIdentita: {
            Contenuto c;
            c.articoli = k.at(3).toInt();
            c.quantita = k.at(4).toDouble();
            c.prezzo = k.at(5).toDouble();
            inviati.contenuto.insert(key, c);
            break;
        }
        default:
            break;
        }
    }
    return inviati;
}

QString percorsoInvioInCorso(const Session &session)
{
    const QString proprio =
        QFileInfo(session.dati.path()).dir().filePath(QStringLiteral("invio_in_corso.json"));
    const RootMap::Found trovato = RootMap::listed(proprio);
    return trovato.isAmbiguous() || trovato.path.isEmpty() ? proprio : trovato.path;
}

QString nuovoId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool scriviInvioInCorso(const QString &localPath, const InvioInCorso &r, QString *error)
{
    QJsonArray ordini;
    for (const OrderKey &o : r.inviati.orders) {
        const auto sede = r.inviati.sede.constFind(o);
        if (sede == r.inviati.sede.cend()) {
            ordini.append(QJsonArray{o.anno, o.numero});
            continue;
        }
        QJsonArray ordine{o.anno, o.numero, *sede};
        if (const auto i = r.inviati.identitaOrdine.constFind(o); i != r.inviati.identitaOrdine.cend())
            ordine.append(identitaScritta(*i));
        ordini.append(ordine);
    }
    QJsonObject o{
        {QStringLiteral("ruolo"), r.ruolo}, {QStringLiteral("cartella"), r.cartella},
        {QStringLiteral("file"), r.file},   {QStringLiteral("parte"), r.parte},
        {QStringLiteral("ordini"), ordini}, {QStringLiteral("campi"), qint64(r.inviati.campi.bit())}};
    if (r.dimensione)
        o.insert(QStringLiteral("dimensione"), *r.dimensione);
    if (!r.impronta.isEmpty())
        o.insert(QStringLiteral("impronta"), QString::fromLatin1(r.impronta));
    if (r.numero)
        o.insert(QStringLiteral("numero"), QJsonArray{r.numero->codice, r.numero->anno, r.numero->numero});
    if (r.posta)
        o.insert(QStringLiteral("strada"), QStringLiteral("posta"));
    if (!r.id.isEmpty())
        o.insert(QStringLiteral("id"), r.id);
    if (!r.destinatari.isEmpty())
        o.insert(QStringLiteral("destinatari"), QJsonArray::fromStringList(r.destinatari));
    if (!r.documenti.isEmpty())
        o.insert(QStringLiteral("documenti"), QJsonArray::fromStringList(r.documenti));
    if (r.arrivato)
        o.insert(QStringLiteral("arrivato"), true);
    // The lines go after the object's other members.
    QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    json.chop(1);
    json.reserve(json.size() + 64 + (r.inviati.carried.size() + r.inviati.leftOut.size()) * 256);
    json += ",\"righe\":";
    righe(json, r.inviati.carried, r.inviati.contenuto, r.inviati.identita);
    json += ",\"escluse\":";
    righe(json, r.inviati.leftOut);
    json += '}';
    return files::writeWhole(localPath, json, error);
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
    const QJsonObject o = doc.object();
    const QString strada = o.value(QStringLiteral("strada")).toString(QStringLiteral("ftp"));
    InvioInCorso r;
    r.posta = strada == QStringLiteral("posta");
    r.id = o.value(QStringLiteral("id")).toString();
    r.arrivato = o.value(QStringLiteral("arrivato")).toBool();
    for (const QJsonValue &v : o.value(QStringLiteral("destinatari")).toArray())
        r.destinatari << v.toString();
    for (const QJsonValue &v : o.value(QStringLiteral("documenti")).toArray())
        r.documenti << v.toString();
    r.ruolo = o.value(QStringLiteral("ruolo")).toString();
    r.cartella = o.value(QStringLiteral("cartella")).toString();
    r.file = o.value(QStringLiteral("file")).toString();
    // A record written before the passing name was kept: the upload's own.
    r.parte = o.contains(QStringLiteral("parte")) ? o.value(QStringLiteral("parte")).toString()
                                                  : net::FtpSession::passingName(r.file);
    r.righe = o.value(QStringLiteral("righe"));
    const bool ordiniLetti =
        o.value(QStringLiteral("ordini")).isArray() &&
        ordini(o.value(QStringLiteral("ordini")).toArray(), r.inviati) &&
        righe(r.righe, r.inviati.carried, &r.inviati.identita, &r.contenutiNelRegistro) &&
        righe(o.value(QStringLiteral("escluse")), r.inviati.leftOut);
    // A record that says neither which orders nor where they went is no record the program wrote.
    if (errore.error != QJsonParseError::NoError || !doc.isObject() || !ordiniLetti ||
        (strada != QStringLiteral("ftp") && !r.posta) || (!r.posta && r.file.isEmpty())) {
        l.illeggibile =
            errore.error != QJsonParseError::NoError
                ? QStringLiteral("il file è danneggiato (") + errore.errorString() + QStringLiteral(")")
                : QStringLiteral("il file non dice quali ordini ha inviato né dove");
        return l;
    }
    // What each line's content tells: the fields its document carried, or of a record of an earlier
    // version the article, quantity and price.
    const QJsonValue campi = o.value(QStringLiteral("campi"));
    r.inviati.campi = campi.isDouble() ? Campi::daBit(quint32(campi.toInteger())) : campiDiPrima();
    if (const QJsonValue d = o.value(QStringLiteral("dimensione")); d.isDouble() && d.toInteger(-1) >= 0)
        r.dimensione = d.toInteger();
    r.impronta = o.value(QStringLiteral("impronta")).toString().toLatin1();
    if (const QJsonArray n = o.value(QStringLiteral("numero")).toArray(); n.size() == 3)
        r.numero = NumeroFile{n.at(0).toInteger(), n.at(1).toInt(), n.at(2).toInteger()};
    l.record = r;
    return l;
}

void chiudiInvio(Database &db, const QString &id)
{
    if (!id.isEmpty())
        db.exec(QStringLiteral("INSERT OR IGNORE INTO invii_chiusi (id) VALUES (?)"), {id});
}

bool invioChiuso(Database &db, const InvioInCorso &r)
{
    if (!r.id.isEmpty() && db.first(QStringLiteral("SELECT 1 FROM invii_chiusi WHERE id = ?"), {r.id}))
        return true;
    return tutteSegnate(db, r.inviati);
}

} // namespace sending
