#include "sending/trasferimento.h"

#include "platform/db/database.h"
#include "platform/vb/dates.h"
#include "platform/vb/format.h"

namespace sending {

QString TotaliScelti::totaleTesto() const
{
    return totale.format(QStringLiteral("###,###,##0.00"));
}

QString TotaliScelti::colliTesto() const
{
    return vb::format(colli, QStringLiteral("###,###,##0"));
}

TotaliScelti totaliScelti(Database &db, qint32 anno)
{
    TotaliScelti t;
    QSqlQuery q = db.exec(QStringLiteral("SELECT m.totrig, m.quantita FROM testa t JOIN movimenti m "
                                         "ON m.bannoc = t.anno AND m.bnumer = t.numero "
                                         "WHERE t.anno = ? AND t.sel = 'X'"),
                          {anno});
    while (q.next())
        t.aggiungi(q.value(0).toDouble(), q.value(1).toDouble());
    return t;
}

QString etichettaTipoOrdine(const QString &tipoMerce)
{
    if (tipoMerce == QLatin1String("O"))
        return QStringLiteral("ORTOFRUTTA");
    if (tipoMerce == QLatin1String("V"))
        return QStringLiteral("VOLANTINO");
    return QStringLiteral("GENERICO");
}

DataConsegna controllaDataConsegna(const QString &datcow, const QDate &oggi)
{
    const std::optional<QDate> data = vb::cDate(datcow, oggi);
    if (!data)
        return DataConsegna::NonValida;
    return *data < oggi ? DataConsegna::Passata : DataConsegna::Valida;
}

QString messaggioDataConsegna(DataConsegna esito)
{
    switch (esito) {
    case DataConsegna::NonValida:
        return QStringLiteral(
            " Attenzione Data consegna non valida o non presente. Inserire una data corretta");
    case DataConsegna::Passata:
        return QStringLiteral(
            " Attenzione Data non valida minore della data attuale. Inserire una data corretta");
    case DataConsegna::Valida:
        break;
    }
    return {};
}

} // namespace sending
