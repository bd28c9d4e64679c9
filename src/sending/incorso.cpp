#include "sending/incorso.h"

#include "core/session.h"
#include "platform/db/database.h"
#include "platform/files/fileops.h"
#include "platform/files/jsontext.h"
#include "platform/files/rootmap.h"
#include "sending/contenuto.h"
#include "sending/incorsopassi.h"
#include "sending/riscontro.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <utility>

// The record of a sending in flight: its format, its file written and its steps. It is read back in
// letturaincorso.cpp; what it carried is compared with what is stored in riscontro.cpp; the next
// sending's settling of it, and the clerk's questions, are in ripresa.cpp.

namespace sending {
namespace {

// An identity as the record keeps it: a text, which no JSON reader rounds to a double.
QJsonValue identitaScritta(qint64 identita)
{
    return QString::number(identita);
}

// A line key, and what the line carried when the record knows it: [year, number, line] or
// [year, number, line, identity or null, the content's values in the order of contenuto.h]. A
// record of an earlier version keeps [year, number, line, article, quantity, price] and maybe the
// line's identity after them. Written as text: a sending of 30,000 lines is some 6 MB of it.
void scriviRighe(QByteArray &json, const QSet<LineKey> &keys, const QHash<LineKey, Contenuto> &contenuto = {},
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

template <typename E, size_t N>
QLatin1StringView nomeDi(const std::pair<E, QLatin1StringView> (&nomi)[N], E valore)
{
    for (const auto &[v, nome] : nomi)
        if (v == valore)
            return nome;
    return {};
}

// The steps, after the record's other members.
void passiScritti(QByteArray &json, const QList<Passo> &passi)
{
    json += ",\"passi\":[";
    for (const Passo &p : passi) {
        if (&p != &passi.front())
            json += ',';
        QJsonObject passo{{QStringLiteral("passo"), nomeDi(nomiDeiPassi, p.tipo)},
                          {QStringLiteral("stato"), nomeDi(nomiDegliStati, p.stato)}};
        if (p.tipo == Passo::Tipo::Messaggio)
            passo.insert(QStringLiteral("documenti"), QJsonArray::fromStringList(p.documenti));
        json += QJsonDocument(passo).toJson(QJsonDocument::Compact);
        if (p.righe) {
            json.chop(1);
            json += ",\"righe\":";
            scriviRighe(json, *p.righe);
            json += '}';
        }
    }
    json += ']';
}

} // namespace

bool InvioInCorso::conContenuto() const
{
    return inviati.carried.isEmpty() || !inviati.contenuto.isEmpty() || contenutiNelRegistro;
}

const Passo *ultimoCaricamento(const InvioInCorso &r)
{
    return r.passi && !r.passi->isEmpty() && r.passi->last().tipo != Passo::Tipo::Messaggio ? &r.passi->last()
                                                                                            : nullptr;
}

SentOrders portatiDa(const SentOrders &inviati, const QList<Passo> &passi, const QList<bool> &arrivati)
{
    QSet<LineKey> portate;
    for (qsizetype i = 0; i < passi.size(); ++i) {
        if (!arrivati.value(i) || passi.at(i).tipo != Passo::Tipo::Messaggio)
            continue;
        // A mail of every line of the sending.
        if (!passi.at(i).righe)
            return inviati;
        portate.unite(*passi.at(i).righe);
    }
    SentOrders resto = inviati;
    resto.carried.clear();
    resto.contenuto.clear();
    resto.identita.clear();
    for (const LineKey &k : inviati.carried) {
        if (!portate.contains(k)) {
            resto.leftOut.insert(k);
            continue;
        }
        resto.carried.insert(k);
        if (const auto c = inviati.contenuto.constFind(k); c != inviati.contenuto.cend())
            resto.contenuto.insert(k, *c);
        if (const auto i = inviati.identita.constFind(k); i != inviati.identita.cend())
            resto.identita.insert(k, *i);
    }
    return resto;
}

namespace {

// A file of the sending's beside the main database, in the spelling the folder holds.
QString accantoAlDatabase(const Session &session, const QString &nome)
{
    const QString proprio = QFileInfo(session.dati.path()).dir().filePath(nome);
    const RootMap::Found trovato = RootMap::listed(proprio);
    return trovato.isAmbiguous() || trovato.path.isEmpty() ? proprio : trovato.path;
}

const QString prefissoParte = QStringLiteral("parte_rimasta-");

} // namespace

QString percorsoInvioInCorso(const Session &session)
{
    return accantoAlDatabase(session, QStringLiteral("invio_in_corso.json"));
}

QString percorsoCopiaInCorso(const Session &session)
{
    return accantoAlDatabase(session, QStringLiteral("copia_in_corso.json"));
}

QString percorsoParteRimasta(const Session &session, const QString &id)
{
    return QFileInfo(session.dati.path()).dir().filePath(prefissoParte + id + QStringLiteral(".json"));
}

QStringList partiRimaste(const Session &session)
{
    const QDir cartella = QFileInfo(session.dati.path()).dir();
    QStringList percorsi;
    for (const QString &nome : cartella.entryList({prefissoParte + QStringLiteral("*.json")},
                                                  QDir::Files | QDir::System, QDir::Name))
        percorsi << cartella.filePath(nome);
    return percorsi;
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
    if (r.copia)
        o.insert(QStringLiteral("copia"), true);
    if (!r.nomeLibero)
        o.insert(QStringLiteral("nome_libero"), false);
    // The lines go after the object's other members.
    QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    json.chop(1);
    json.reserve(json.size() + 64 + (r.inviati.carried.size() + r.inviati.leftOut.size()) * 256);
    json += ",\"righe\":";
    scriviRighe(json, r.inviati.carried, r.inviati.contenuto, r.inviati.identita);
    json += ",\"escluse\":";
    scriviRighe(json, r.inviati.leftOut);
    if (r.passi)
        passiScritti(json, *r.passi);
    json += '}';
    return files::writeWhole(localPath, json, error);
}

bool passoIniziato(const QString &localPath, InvioInCorso &r, const Passo &passo, QString *error)
{
    if (!r.passi)
        r.passi.emplace();
    r.passi->append(passo);
    return scriviInvioInCorso(localPath, r, error);
}

bool passoFinito(const QString &localPath, InvioInCorso &r, Passo::Stato stato, QString *error)
{
    if (!r.passi || r.passi->isEmpty())
        return true;
    r.passi->last().stato = stato;
    return scriviInvioInCorso(localPath, r, error);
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
