#include "sending/incorso.h"

#include "core/session.h"
#include "platform/files/fileops.h"
#include "platform/net/ftpsession.h"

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

} // namespace sending
