#include "sending/incorso.h"

#include "core/servers.h"
#include "core/session.h"
#include "platform/db/database.h"
#include "platform/files/errorlog.h"
#include "platform/files/fileops.h"
#include "platform/files/readfile.h"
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
    return QFileInfo(session.dati.path()).dir().filePath(QStringLiteral("invio_in_corso.json"));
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
    return files::writeWhole(localPath, QJsonDocument(o).toJson(QJsonDocument::Compact), error);
}

std::optional<InvioInCorso> leggiInvioInCorso(const QString &localPath)
{
    QFile f;
    if (!files::openToRead(f, localPath))
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(f.read(1 << 27)).object();
    InvioInCorso r;
    r.ruolo = o.value(QStringLiteral("ruolo")).toString();
    r.cartella = o.value(QStringLiteral("cartella")).toString();
    r.file = o.value(QStringLiteral("file")).toString();
    // A record written before the passing name was kept: the upload's own.
    r.parte = o.contains(QStringLiteral("parte")) ? o.value(QStringLiteral("parte")).toString()
                                                  : net::FtpSession::passingName(r.file);
    if (r.file.isEmpty())
        return std::nullopt;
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
    return r;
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

Invio::Ripresa Invio::riprendiInterrotto(Esito &esito)
{
    const QString inCorso = percorsoInvioInCorso(m_s);
    const std::optional<InvioInCorso> r = leggiInvioInCorso(inCorso);
    if (!r)
        return Ripresa::Nessuna;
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
    if (a == Arrivo::Intero) {
        ftp->disconnect();
        return segnaArrivato(*r, &copia, esito);
    }
    // It did not arrive whole: what the cut transfer left goes, whatever name this sending's file
    // has, and the sending goes on. A cut file that stays is named: it must not be read.
    if (a == Arrivo::Tagliato) {
        if (ftp->remove(r->file))
            m_status(QStringLiteral("Il file ") + r->file +
                     QStringLiteral(" dell'invio interrotto era incompleto sul server: è stato cancellato"));
        else
            messages.inform(QStringLiteral("ATTENZIONE: il file ") + r->file +
                                QStringLiteral(" di un invio precedente, interrotto, è arrivato "
                                               "incompleto al server e non è stato possibile "
                                               "cancellarlo: avvisare il distributore di non "
                                               "leggerlo. L'ordine viene inviato di nuovo.\n") +
                                ftp->lastError() + nellaCartella(r->cartella),
                            msg::Icon::Exclamation);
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
    domanda.text =
        QStringLiteral("Un invio precedente del file %1 si è interrotto, e non si può sapere se il file è "
                       "arrivato intero al server: %2\n\n"
                       "Chiedere al distributore se ha ricevuto il file %1 intero.\n"
                       "Sì: NON l'ha ricevuto; gli ordini che contiene vengono inviati di nuovo.\n"
                       "No: l'ha ricevuto; gli ordini che contiene sono segnati come inviati.\n"
                       "Annulla: non si invia niente per ora.")
            .arg(r.file, causa);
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
    // Sent again: the file of the cut sending must not be read beside the new one.
    if (ftp && nomi.contains(r.file) && !ftp->remove(r.file))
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

Invio::Ripresa Invio::segnaArrivato(const InvioInCorso &r, const QByteArray *copia, Esito &esito)
{
    // What the file carries, against what is stored now: an order changed, moved to another site or
    // deleted since the file was built is not marked; it is named, and a changed one stays to send.
    SentOrders inviati = r.inviati;
    QStringList motivi;
    if (!r.conContenuto() && copia && !contenutoDalFile(m_s.dati, inviati, *copia)) {
        for (const OrderKey &o : std::as_const(inviati.orders))
            motivi << QStringLiteral("l'ordine %1/%2 non corrisponde più al file").arg(o.numero).arg(o.anno);
        inviati = {};
    }
    std::unique_ptr<Transaction> blocco = prendiArchivio();
    if (!blocco)
        return Ripresa::NonVerificata;
    QSet<OrderKey> cambiati;
    for (const Rifiuto &rifiuto : nonPiuDaInviare(m_s.dati, inviati)) {
        cambiati.insert(rifiuto.ordine);
        motivi << perche(rifiuto);
    }
    // The file's number is taken whatever its orders: the file is on the server.
    std::optional<NumeroFile> numero = r.numero;
    if (!numero && copia)
        numero = numeroNelRecord(copia->left(copia->indexOf('\n')));
    const Marcatura m = segna(blocco, [&] {
        const Marcatura marcatura = segnoTrasmessi(m_s.dati, inviati.senza(cambiati));
        if (numero)
            registraNumero(m_s.dati, *numero, r.file);
        return marcatura;
    });
    if (m.nonSegnato)
        return Ripresa::NonVerificata;
    togliRegistro(percorsoInvioInCorso(m_s));
    esito.marcati = !m.nulla();
    esito.daRifare = true;
    m_status(QStringLiteral("Il file ") + r.file + QStringLiteral(" dell'invio interrotto è sul server"));
    QString testo = QStringLiteral("Il file ") + r.file +
                    QStringLiteral(" di un invio precedente, interrotto, è arrivato al server");
    if (motivi.isEmpty()) {
        testo += QStringLiteral(": gli ordini che contiene sono ora segnati come inviati.");
    } else {
        testo += QStringLiteral(".\nQuesti ordini del file NON sono segnati come inviati: il file sul server "
                                "li porta come erano allora, avvisare il distributore.");
        for (const QString &motivo : std::as_const(motivi)) {
            m_status(QStringLiteral("NON SEGNATO: ") + motivo);
            testo += QStringLiteral("\n- ") + motivo;
        }
        if (!m.nulla())
            testo += QStringLiteral("\nGli altri ordini del file sono ora segnati come inviati.");
        testo += QStringLiteral("\nUn ordine cambiato resta da inviare.");
    }
    testo += QStringLiteral("\nQuesto invio NON è partito: se restano ordini da inviare, creare di nuovo il "
                            "file.");
    m_s.messages().inform(testo, msg::Icon::Exclamation);
    return Ripresa::Segnata;
}

} // namespace sending
