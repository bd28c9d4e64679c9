#include "sending/incorso.h"

#include "core/servers.h"
#include "core/session.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/files/errorlog.h"
#include "platform/files/fileops.h"
#include "platform/files/readfile.h"
#include "platform/files/rootmap.h"
#include "platform/net/ftpsession.h"
#include "platform/vb/currency.h"
#include "sending/arrivo.h"
#include "sending/invio.h"
#include "sending/orderfile.h"
#include "sending/testiinvio.h"

#include <cmath>
#include <map>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlRecord>
#include <QUuid>
#include <tuple>

namespace sending {
namespace {

// A line key, and what the line carried when the record knows it: [year, number, line] or
// [year, number, line, article, quantity, price].
QJsonArray righe(const QSet<LineKey> &keys, const QHash<LineKey, Contenuto> &contenuto = {})
{
    QJsonArray a;
    for (const LineKey &k : keys) {
        const auto c = contenuto.constFind(k);
        if (c == contenuto.cend())
            a.append(QJsonArray{k.anno, k.numero, k.bns});
        else
            a.append(QJsonArray{k.anno, k.numero, k.bns, c->articoli, c->quantita, c->prezzo});
    }
    return a;
}

QSet<LineKey> righe(const QJsonValue &value, QHash<LineKey, Contenuto> *contenuto = nullptr)
{
    QSet<LineKey> keys;
    for (const QJsonValue &v : value.toArray()) {
        const QJsonArray k = v.toArray();
        if (k.size() != 3 && k.size() != 6)
            continue;
        const LineKey key{k.at(0).toInt(), k.at(1).toInt(), k.at(2).toInt()};
        keys.insert(key);
        if (contenuto && k.size() == 6)
            contenuto->insert(key, {k.at(3).toInt(), k.at(4).toDouble(), k.at(5).toDouble()});
    }
    return keys;
}

// What an order file record carries of its line: article, quantity and price, as the file writes
// them.
using Portato = std::tuple<qint64, qint64, qint64>;

std::optional<Portato> portatoDalRecord(const QByteArray &record)
{
    const std::optional<RecordLetto> r = recordLetto(record);
    return r ? std::optional(Portato{r->articoli, r->quantita, r->prezzo}) : std::nullopt;
}

Portato portatoDallaRiga(const Contenuto &c)
{
    return {c.articoli, std::llround(c.quantita), Currency::fromDouble(c.prezzo).raw()};
}

} // namespace

bool InvioInCorso::conContenuto() const
{
    return inviati.carried.isEmpty() || !inviati.contenuto.isEmpty();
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
        ordini.append(sede == r.inviati.sede.cend() ? QJsonArray{o.anno, o.numero}
                                                    : QJsonArray{o.anno, o.numero, *sede});
    }
    QJsonObject o{{QStringLiteral("ruolo"), r.ruolo},
                  {QStringLiteral("cartella"), r.cartella},
                  {QStringLiteral("file"), r.file},
                  {QStringLiteral("parte"), r.parte},
                  {QStringLiteral("ordini"), ordini},
                  {QStringLiteral("righe"), righe(r.inviati.carried, r.inviati.contenuto)},
                  {QStringLiteral("escluse"), righe(r.inviati.leftOut)}};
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
    return files::writeWhole(localPath, QJsonDocument(o).toJson(QJsonDocument::Compact), error);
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
    if (!QFileInfo::exists(percorso))
        return l;
    QFile f;
    QString motivo;
    if (!files::openToRead(f, percorso, &motivo)) {
        l.illeggibile = motivo;
        return l;
    }
    QJsonParseError errore;
    const QJsonDocument doc = QJsonDocument::fromJson(f.read(1 << 27), &errore);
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
    const bool ordiniLetti = o.value(QStringLiteral("ordini")).isArray();
    // A record that says neither which orders nor where they went is no record the program wrote.
    if (errore.error != QJsonParseError::NoError || !doc.isObject() || !ordiniLetti ||
        (strada != QStringLiteral("ftp") && !r.posta) || (!r.posta && r.file.isEmpty())) {
        l.illeggibile =
            errore.error != QJsonParseError::NoError
                ? QStringLiteral("il file è danneggiato (") + errore.errorString() + QStringLiteral(")")
                : QStringLiteral("il file non dice quali ordini ha inviato né dove");
        return l;
    }
    if (const QJsonValue d = o.value(QStringLiteral("dimensione")); d.isDouble() && d.toInteger(-1) >= 0)
        r.dimensione = d.toInteger();
    r.impronta = o.value(QStringLiteral("impronta")).toString().toLatin1();
    if (const QJsonArray n = o.value(QStringLiteral("numero")).toArray(); n.size() == 3)
        r.numero = NumeroFile{n.at(0).toInteger(), n.at(1).toInt(), n.at(2).toInteger()};
    for (const QJsonValue &v : o.value(QStringLiteral("ordini")).toArray()) {
        const QJsonArray k = v.toArray();
        if (k.size() != 2 && k.size() != 3)
            continue;
        const OrderKey ordine{k.at(0).toInt(), k.at(1).toInt()};
        r.inviati.orders.append(ordine);
        if (k.size() == 3)
            r.inviati.sede.insert(ordine, static_cast<qint16>(k.at(2).toInt()));
    }
    r.inviati.carried = righe(o.value(QStringLiteral("righe")), &r.inviati.contenuto);
    r.inviati.leftOut = righe(o.value(QStringLiteral("escluse")));
    l.record = r;
    return l;
}

void chiudiInvio(Database &db, const QString &id)
{
    if (!id.isEmpty())
        db.exec(QStringLiteral("INSERT OR IGNORE INTO invii_chiusi (id) VALUES (?)"), {id});
}

SentOrders senzaGiaSegnate(Database &db, const SentOrders &inviati)
{
    // A line gone is kept: the comparison before the marking names its order.
    QSet<OrderKey> toccati, restano;
    SentOrders resto = inviati;
    resto.carried.clear();
    resto.contenuto.clear();
    for (const LineKey &k : inviati.carried) {
        toccati.insert({k.anno, k.numero});
        const auto riga = db.first(QStringLiteral("SELECT coalesce(bflag3, 0) FROM movimenti "
                                                  "WHERE bannoc = ? AND bnumer = ? AND bns = ?"),
                                   {k.anno, k.numero, k.bns});
        if (riga && riga->value(0).toInt() != 0)
            continue;
        resto.carried.insert(k);
        restano.insert({k.anno, k.numero});
        if (const auto c = inviati.contenuto.constFind(k); c != inviati.contenuto.cend())
            resto.contenuto.insert(k, *c);
    }
    QSet<OrderKey> segnati = toccati - restano;
    return resto.senza(segnati);
}

bool invioChiuso(Database &db, const InvioInCorso &r)
{
    if (!r.id.isEmpty() && db.first(QStringLiteral("SELECT 1 FROM invii_chiusi WHERE id = ?"), {r.id}))
        return true;
    return !r.inviati.carried.isEmpty() && senzaGiaSegnate(db, r.inviati).carried.isEmpty();
}

bool contenutoDalFile(Database &db, SentOrders &inviati, const QByteArray &file)
{
    // The records: every line but the delivery date and "FINE FILE".
    QList<QByteArray> righeFile = file.split('\n');
    if (righeFile.size() < 3 || !righeFile.last().isEmpty())
        return false;
    righeFile.resize(righeFile.size() - 3);
    std::map<Portato, int> nelFile;
    for (const QByteArray &riga : std::as_const(righeFile)) {
        const std::optional<Portato> p = portatoDalRecord(riga);
        if (!p)
            return false;
        ++nelFile[*p];
    }
    QHash<LineKey, Contenuto> ora;
    qsizetype andate = 0;
    for (const LineKey &k : std::as_const(inviati.carried)) {
        const auto riga = db.first(QStringLiteral("SELECT articoli, quantita, prezzo FROM movimenti "
                                                  "WHERE bannoc = ? AND bnumer = ? AND bns = ?"),
                                   {k.anno, k.numero, k.bns});
        // A line deleted since is told by the comparison that follows: the file holds one record
        // more for it. Each line still stored must be in the file as it is now.
        if (!riga) {
            ++andate;
            continue;
        }
        const Contenuto c{riga->value(0).toInt(), riga->value(1).toDouble(), riga->value(2).toDouble()};
        if (--nelFile[portatoDallaRiga(c)] < 0)
            return false;
        ora.insert(k, c);
    }
    if (ora.size() + andate != righeFile.size())
        return false;
    inviati.contenuto = ora;
    return true;
}

void Invio::togliRegistro(const QString &inCorso)
{
    QFile registro(inCorso);
    if (registro.remove() || !registro.exists())
        return;
    m_s.messages().inform(
        QStringLiteral("ATTENZIONE: impossibile cancellare il file ") + QDir::toNativeSeparators(inCorso) +
            QStringLiteral(" (") + registro.errorString() +
            QStringLiteral(").\nCancellarlo a mano: finché resta, ogni invio lo prende per un "
                           "invio interrotto e non parte."),
        msg::Icon::Critical);
}

void Invio::numeroTenuto(const InvioInCorso &r)
{
    // The file may stay on the server, or be with the distributor: its number is not given again.
    if (!r.numero)
        return;
    try {
        registraNumero(m_s.dati, *r.numero, r.file);
    } catch (const DbError &e) {
        appendErrorLog(m_s.dati.logFile(), QStringLiteral("invio interrotto"), QString::fromUtf8(e.what()),
                       r.file);
    }
}

Invio::Ripresa Invio::registroIlleggibile(const LetturaInCorso &l, const QString &inCorso)
{
    MessageService &messages = m_s.messages();
    m_status(testi::nonInviato);
    if (!l.gemelli.isEmpty()) {
        QStringList nomi;
        for (const QString &g : l.gemelli)
            nomi << QDir::toNativeSeparators(g);
        messages.inform(QStringLiteral("L'ordine NON è stato inviato: il registro di un invio precedente, "
                                       "interrotto, c'è due volte, con nomi che differiscono solo per "
                                       "maiuscole e minuscole:\n") +
                            nomi.join(u'\n') +
                            QStringLiteral("\nNessuno dei due viene letto: tenere quello giusto, cancellare "
                                           "l'altro e inviare di nuovo."),
                        msg::Icon::Critical);
        return Ripresa::NonVerificata;
    }
    const QString daParte =
        inCorso + QStringLiteral(".illeggibile-") + m_s.now().toString(QStringLiteral("yyyyMMddHHmmss"));
    Message domanda;
    domanda.text =
        QStringLiteral("Il registro di un invio precedente, interrotto, non si può leggere (%1: %2).\n"
                       "Non si può sapere quali ordini quell'invio ha portato al distributore.\n\n"
                       "Chiedere al distributore quali ordini ha ricevuto.\n"
                       "Sì: non ha ricevuto niente di quell'invio; il registro viene messo da parte (%3) e "
                       "questo invio parte.\n"
                       "No: non si invia niente per ora; segnare come inviati gli ordini che il "
                       "distributore ha ricevuto, poi inviare di nuovo.")
            .arg(QDir::toNativeSeparators(inCorso), l.illeggibile, QDir::toNativeSeparators(daParte));
    domanda.icon = msg::Icon::Question;
    domanda.buttons = msg::Buttons::YesNo;
    domanda.defaultButton = msg::Answer::No;
    if (messages.show(domanda) != msg::Answer::Yes)
        return Ripresa::NonVerificata;
    if (!QFile::rename(inCorso, daParte)) {
        messages.inform(
            QStringLiteral("L'ordine NON è stato inviato: impossibile mettere da parte il file ") +
                QDir::toNativeSeparators(inCorso) + QLatin1Char('.'),
            msg::Icon::Critical);
        return Ripresa::NonVerificata;
    }
    return Ripresa::Nessuna;
}

Invio::Ripresa Invio::riprendiInterrotto(Esito &esito)
{
    const QString inCorso = percorsoInvioInCorso(m_s);
    const LetturaInCorso lettura = leggiInvioInCorso(inCorso);
    if (!lettura.illeggibile.isEmpty())
        return registroIlleggibile(lettura, inCorso);
    const std::optional<InvioInCorso> &r = lettura.record;
    if (!r)
        return Ripresa::Nessuna;
    // Marked in its own transaction, or since by another road: nothing is left of it.
    if (invioChiuso(m_s.dati, *r)) {
        togliRegistro(inCorso);
        return Ripresa::Nessuna;
    }
    // A mail leaves nothing to ask a server about: it was accepted, or it is the clerk's question.
    if (r->posta && r->arrivato)
        return segnaArrivato(*r, nullptr, esito);
    if (r->posta)
        return chiediInterrotto(
            *r, nullptr, {},
            QStringLiteral("il messaggio è partito, ma la risposta del server di posta non "
                           "è arrivata o il programma si è fermato prima di segnare gli "
                           "ordini."),
            esito);
    MessageService &messages = m_s.messages();
    QStringList nomi;
    QString motivo;
    const std::unique_ptr<Uploader> ftp = cartellaInCorso(*r, &nomi, &motivo);
    if (!ftp)
        return chiediInterrotto(
            *r, nullptr, {}, QStringLiteral("non è stato possibile collegarsi al server: ") + motivo, esito);
    QByteArray copia;
    const Arrivo a = arrivo(*ftp, *r, nomi, &copia);
    if (a == Arrivo::Ignoto) {
        appendErrorLog(m_s.dati.logFile(), QStringLiteral("invio interrotto"), ftp->lastFailure().detail,
                       r->cartella + QLatin1Char('/') + r->file);
        return chiediInterrotto(*r, ftp.get(), nomi, motivoIgnoto(*ftp), esito);
    }
    if (a == Arrivo::Sparito)
        return chiediInterrotto(*r, ftp.get(), nomi, motivoSparito, esito);
    if (a == Arrivo::Intero) {
        ftp->disconnect();
        return segnaArrivato(*r, &copia, esito);
    }
    // It did not arrive whole: what the cut transfer left goes, whatever name this sending's file
    // has, and the sending goes on. A cut file that stays is named: it must not be read, and its
    // number is not given again.
    if (a == Arrivo::Tagliato) {
        if (ftp->remove(r->file)) {
            m_status(QStringLiteral("Il file ") + r->file +
                     QStringLiteral(" dell'invio interrotto era incompleto sul server: è stato cancellato"));
        } else {
            numeroTenuto(*r);
            messages.inform(QStringLiteral("ATTENZIONE: il file ") + r->file +
                                QStringLiteral(" di un invio precedente, interrotto, è arrivato "
                                               "incompleto al server e non è stato possibile "
                                               "cancellarlo: avvisare il distributore di non "
                                               "leggerlo. L'ordine viene inviato di nuovo.\n") +
                                ftp->lastError() + nellaCartella(r->cartella),
                            msg::Icon::Exclamation);
        }
    }
    if (!r->parte.isEmpty() && nomi.contains(r->parte))
        ftp->remove(r->parte);
    ftp->disconnect();
    togliRegistro(inCorso);
    return Ripresa::Nessuna;
}

Invio::Ripresa Invio::chiediInterrotto(const InvioInCorso &r, Uploader *ftp, const QStringList &nomi,
                                       const QString &causa, Esito &esito)
{
    MessageService &messages = m_s.messages();
    Message domanda;
    if (r.posta) {
        QStringList documenti;
        for (const QString &d : r.documenti)
            documenti << QDir::toNativeSeparators(d);
        domanda.text =
            QStringLiteral(
                "Un invio precedente per posta a %1 (%2) si è interrotto, e non si può sapere se il "
                "messaggio è arrivato: %3\n\n"
                "Chiedere al distributore se ha ricevuto il messaggio con %2.\n"
                "Sì: NON l'ha ricevuto; gli ordini che porta vengono inviati di nuovo.\n"
                "No: l'ha ricevuto; gli ordini che porta sono segnati come inviati.\n"
                "Annulla: non si invia niente per ora.")
                .arg(r.destinatari.join(QStringLiteral(", ")), documenti.join(QStringLiteral(", ")), causa);
    } else {
        domanda.text =
            QStringLiteral(
                "Un invio precedente del file %1 si è interrotto, e non si può sapere se il file è "
                "arrivato intero al server: %2\n\n"
                "Chiedere al distributore se ha ricevuto il file %1 intero.\n"
                "Sì: NON l'ha ricevuto; gli ordini che contiene vengono inviati di nuovo.\n"
                "No: l'ha ricevuto; gli ordini che contiene sono segnati come inviati.\n"
                "Annulla: non si invia niente per ora.")
                .arg(r.file, causa);
    }
    domanda.icon = msg::Icon::Question;
    domanda.buttons = msg::Buttons::YesNoCancel;
    domanda.defaultButton = msg::Answer::Cancel;
    const msg::Answer risposta = messages.show(domanda);
    if (risposta == msg::Answer::No) {
        if (ftp)
            ftp->disconnect();
        return segnaArrivato(r, nullptr, esito);
    }
    if (risposta != msg::Answer::Yes) {
        if (ftp)
            ftp->disconnect();
        m_status(testi::nonInviato);
        return Ripresa::NonVerificata;
    }
    if (r.posta) {
        togliRegistro(percorsoInvioInCorso(m_s));
        return Ripresa::Nessuna;
    }
    // Sent again: the file of the cut sending must not be read beside the new one. Unless it is gone
    // from the server by this program's hand, its number stays its own.
    const bool tolto = ftp && nomi.contains(r.file) && ftp->remove(r.file);
    if (!tolto)
        numeroTenuto(r);
    if (ftp && nomi.contains(r.file) && !tolto)
        messages.inform(QStringLiteral("ATTENZIONE: il file ") + r.file +
                            QStringLiteral(" dell'invio interrotto resta sul server e non è stato possibile "
                                           "cancellarlo: avvisare il distributore di non leggerlo.\n") +
                            ftp->lastError() + nellaCartella(r.cartella),
                        msg::Icon::Exclamation);
    else if (!ftp)
        messages.inform(
            QStringLiteral("ATTENZIONE: se il file ") + r.file +
                QStringLiteral(" dell'invio interrotto è sul server, avvisare il distributore di "
                               "non leggerlo: gli ordini che contiene vengono inviati di nuovo.") +
                nellaCartella(r.cartella),
            msg::Icon::Exclamation);
    if (ftp) {
        if (!r.parte.isEmpty() && nomi.contains(r.parte))
            ftp->remove(r.parte);
        ftp->disconnect();
    }
    togliRegistro(percorsoInvioInCorso(m_s));
    return Ripresa::Nessuna;
}

namespace {

// A carried line whose stored content differs from what went: what went is recorded, and what
// the file did not carry goes as a new line.
struct Cambio
{
    LineKey riga;
    Contenuto andato;
    orders::Line ora; // the line as stored now
};

// The line with the quantity that went, its pieces and total in proportion.
orders::Line conQuantita(const orders::Line &ora, double quantita)
{
    orders::Line l = ora;
    l.quantita = quantita;
    if (ora.quantita != 0) {
        l.colli = ora.colli * quantita / ora.quantita;
        l.totrig = Currency::fromDouble(ora.totrig.toDouble() * quantita / ora.quantita);
    } else {
        l.colli = ora.imballo * quantita;
        l.totrig = Currency::fromDouble(ora.prezzo.toDouble() * quantita);
    }
    return l;
}

QString quantitaTesto(double q)
{
    return QString::number(q, 'f', q == std::floor(q) ? 0 : 2);
}

} // namespace

Invio::Ripresa Invio::segnaArrivato(const InvioInCorso &r, const QByteArray *copia, Esito &esito)
{
    // What the file carries, against what is stored now. Lines marked since are not its business. A
    // changed line is recorded as it went, an increase goes as a new line; a decrease, another
    // article or price, a line or order deleted, a site changed is named for the clerk to tell the
    // distributor, who holds the file as it was.
    SentOrders inviati = senzaGiaSegnate(m_s.dati, r.inviati);
    QStringList nonSegnati, diversi;
    if (!r.conContenuto() && copia && !contenutoDalFile(m_s.dati, inviati, *copia)) {
        for (const OrderKey &o : std::as_const(inviati.orders))
            nonSegnati
                << QStringLiteral("l'ordine %1/%2 non corrisponde più al file").arg(o.numero).arg(o.anno);
        inviati = {};
    }
    std::unique_ptr<Transaction> blocco = prendiArchivio();
    if (!blocco)
        return Ripresa::NonVerificata;
    QSet<OrderKey> esclusi;
    QList<Cambio> cambi;
    for (const Rifiuto &rifiuto : nonPiuDaInviare(m_s.dati, inviati)) {
        const OrderKey &o = rifiuto.ordine;
        if (rifiuto.motivo == Rifiuto::Motivo::Sede) {
            diversi << perche(rifiuto) +
                           QStringLiteral(": il distributore lo ha con la sede %1").arg(rifiuto.sedeFile);
            continue;
        }
        if (rifiuto.motivo != Rifiuto::Motivo::Cambiato) {
            esclusi.insert(o);
            nonSegnati << perche(rifiuto);
            continue;
        }
        for (const LineKey &k : std::as_const(inviati.carried)) {
            if (k.anno != o.anno || k.numero != o.numero)
                continue;
            const std::optional<orders::Line> ora = orders::rigaIntera(m_s.dati, k.anno, k.numero, k.bns);
            const auto andato = inviati.contenuto.constFind(k);
            const QString riga =
                QStringLiteral("l'ordine %1/%2, riga %3").arg(o.numero).arg(o.anno).arg(k.bns);
            if (!ora) {
                diversi << riga + QStringLiteral(": cancellata dopo la creazione del file, il distributore "
                                                 "la ha ricevuta");
                continue;
            }
            if (andato == inviati.contenuto.cend())
                continue;
            const Contenuto adesso{ora->articoli, ora->quantita, ora->prezzo.toDouble()};
            if (adesso == *andato)
                continue;
            if (adesso.articoli != andato->articoli || adesso.prezzo != andato->prezzo) {
                diversi << riga + QStringLiteral(": cambiata dopo la creazione del file (articolo o prezzo), "
                                                 "il distributore la ha come era");
                continue;
            }
            cambi.append({k, *andato, *ora});
            if (adesso.quantita > andato->quantita)
                diversi << riga + QStringLiteral(": al distributore sono andati %1, ora sono %2: i %3 in più "
                                                 "restano da inviare")
                                      .arg(quantitaTesto(andato->quantita), quantitaTesto(adesso.quantita),
                                           quantitaTesto(adesso.quantita - andato->quantita));
            else
                diversi << riga + QStringLiteral(": al distributore sono andati %1, ora sono %2: "
                                                 "avvisare il distributore")
                                      .arg(quantitaTesto(andato->quantita), quantitaTesto(adesso.quantita));
        }
    }
    // The file's number is taken whatever its orders: the file is on the server.
    std::optional<NumeroFile> numero = r.numero;
    if (!numero && copia)
        numero = numeroNelRecord(copia->left(copia->indexOf('\n')));
    const Marcatura m = segna(blocco, [&] {
        // The line as it went; what the file did not carry of a line that grew waits as a new line.
        for (const Cambio &c : std::as_const(cambi))
            orders::dividiRighe(m_s.dati, c.riga.anno, c.riga.numero,
                                {{c.riga.bns, conQuantita(c.ora, c.andato.quantita), c.ora}});
        const Marcatura marcatura = segnoTrasmessi(m_s.dati, inviati.senza(esclusi));
        if (numero && !r.posta)
            registraNumero(m_s.dati, *numero, r.file);
        chiudiInvio(m_s.dati, r.id);
        return marcatura;
    });
    if (m.nonSegnato)
        return Ripresa::NonVerificata;
    togliRegistro(percorsoInvioInCorso(m_s));
    esito.marcati = !m.nulla();
    esito.daRifare = true;
    const QString cosa = r.posta
                             ? QStringLiteral("Il messaggio a ") + r.destinatari.join(QStringLiteral(", "))
                             : QStringLiteral("Il file ") + r.file;
    const QString dove = r.posta ? QStringLiteral("al distributore") : QStringLiteral("al server");
    m_status(cosa + QStringLiteral(" dell'invio interrotto è arrivato ") + dove);
    QString testo = cosa + QStringLiteral(" di un invio precedente, interrotto, è arrivato ") + dove;
    if (nonSegnati.isEmpty() && diversi.isEmpty())
        testo += QStringLiteral(": gli ordini che porta sono ora segnati come inviati.");
    else
        testo += QLatin1Char('.');
    if (!nonSegnati.isEmpty()) {
        testo += QStringLiteral("\nQuesti ordini NON sono segnati come inviati: il distributore li ha come "
                                "erano allora, avvisarlo.");
        for (const QString &motivo : std::as_const(nonSegnati)) {
            m_status(QStringLiteral("NON SEGNATO: ") + motivo);
            testo += QStringLiteral("\n- ") + motivo;
        }
    }
    if (!diversi.isEmpty()) {
        testo += QStringLiteral("\nSegnato come è andato, diverso da come è ora:");
        for (const QString &motivo : std::as_const(diversi)) {
            m_status(QStringLiteral("DIVERSO: ") + motivo);
            testo += QStringLiteral("\n- ") + motivo;
        }
    }
    if (!nonSegnati.isEmpty() && !m.nulla())
        testo += QStringLiteral("\nGli altri ordini sono ora segnati come inviati.");
    if (!m.inAttesa.isEmpty())
        testo += QStringLiteral("\nLe righe aggiunte o cresciute dopo restano da inviare.");
    testo += QStringLiteral("\nQuesto invio NON è partito: se restano ordini da inviare, creare di nuovo il "
                            "file.");
    m_s.messages().inform(testo, msg::Icon::Exclamation);
    return Ripresa::Segnata;
}

} // namespace sending
