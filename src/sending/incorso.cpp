#include "sending/incorso.h"

#include "core/servers.h"
#include "core/session.h"
#include "platform/db/database.h"
#include "platform/files/fileops.h"
#include "platform/net/ftpsession.h"
#include "sending/arrivo.h"
#include "sending/invio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace sending {
namespace {

QJsonArray righe(const QSet<LineKey> &keys)
{
    QJsonArray a;
    for (const LineKey &k : keys)
        a.append(QJsonArray{k.anno, k.numero, k.bns});
    return a;
}

QSet<LineKey> righe(const QJsonValue &value)
{
    QSet<LineKey> keys;
    for (const QJsonValue &v : value.toArray()) {
        const QJsonArray k = v.toArray();
        if (k.size() == 3)
            keys.insert({k.at(0).toInt(), k.at(1).toInt(), k.at(2).toInt()});
    }
    return keys;
}

} // namespace

QString percorsoInvioInCorso(const Session &session)
{
    return QFileInfo(session.dati.path()).dir().filePath(QStringLiteral("invio_in_corso.json"));
}

bool scriviInvioInCorso(const QString &localPath, const InvioInCorso &r, QString *error)
{
    QJsonArray ordini;
    for (const OrderKey &o : r.inviati.orders)
        ordini.append(QJsonArray{o.anno, o.numero});
    QJsonObject o{{QStringLiteral("ruolo"), r.ruolo},
                  {QStringLiteral("cartella"), r.cartella},
                  {QStringLiteral("file"), r.file},
                  {QStringLiteral("parte"), r.parte},
                  {QStringLiteral("ordini"), ordini},
                  {QStringLiteral("righe"), righe(r.inviati.carried)},
                  {QStringLiteral("escluse"), righe(r.inviati.leftOut)}};
    if (r.dimensione)
        o.insert(QStringLiteral("dimensione"), *r.dimensione);
    return files::writeWhole(localPath, QJsonDocument(o).toJson(), error);
}

std::optional<InvioInCorso> leggiInvioInCorso(const QString &localPath)
{
    QFile f(localPath);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(f.read(1 << 24)).object();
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
    for (const QJsonValue &v : o.value(QStringLiteral("ordini")).toArray()) {
        const QJsonArray k = v.toArray();
        if (k.size() == 2)
            r.inviati.orders.append({k.at(0).toInt(), k.at(1).toInt()});
    }
    r.inviati.carried = righe(o.value(QStringLiteral("righe")));
    r.inviati.leftOut = righe(o.value(QStringLiteral("escluse")));
    return r;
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
    const auto nonVerificato = [&](const QString &motivo) {
        messages.inform(
            QStringLiteral("L'ordine NON è stato inviato: un invio precedente del file ") + r->file +
                QStringLiteral(" si è interrotto e non è stato possibile controllare se il file è "
                               "arrivato intero al server.\n") +
                motivo,
            msg::Icon::Critical);
        return Ripresa::NonVerificata;
    };
    QStringList nomi;
    QString motivo;
    const std::unique_ptr<Uploader> ftp = cartellaInCorso(*r, &nomi, &motivo);
    if (!ftp)
        return nonVerificato(motivo);
    const Arrivo a = arrivo(*ftp, *r, nomi);
    if (a == Arrivo::Ignoto) {
        motivo = ftp->lastError();
        ftp->disconnect();
        return nonVerificato(motivo);
    }
    if (a != Arrivo::Intero) {
        // It did not arrive whole: what the cut transfer left goes, whatever name this sending's
        // file has, and the sending goes on. A cut file that stays is named: it must not be read.
        if (a == Arrivo::Tagliato) {
            if (ftp->remove(r->file))
                m_status(
                    QStringLiteral("Il file ") + r->file +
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
    ftp->disconnect();
    std::unique_ptr<Transaction> blocco = prendiArchivio();
    if (!blocco)
        return Ripresa::NonVerificata;
    const Marcatura m = segna(blocco, [&] { return segnoTrasmessi(m_s.dati, r->inviati); });
    if (m.nonSegnato)
        return Ripresa::NonVerificata;
    togliRegistro(inCorso);
    esito.marcati = !m.nulla();
    m_status(QStringLiteral("Il file ") + r->file + QStringLiteral(" dell'invio interrotto è sul server"));
    messages.inform(
        QStringLiteral("Il file ") + r->file +
            QStringLiteral(" di un invio precedente, interrotto, è arrivato al server: gli ordini "
                           "che contiene sono ora segnati come inviati.\nIl nuovo file NON è "
                           "stato inviato; se restano ordini da inviare, crearlo di nuovo."),
        msg::Icon::Exclamation);
    return Ripresa::Segnata;
}

} // namespace sending
