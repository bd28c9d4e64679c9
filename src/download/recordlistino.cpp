#include "download/recordlistino.h"

#include "platform/vb/vb.h"

namespace download {

std::optional<RecordListino> leggiRecordListino(const QString &line)
{
    const QString riga = vb::fixed(vb::left(line, larghezzaRiga), larghezzaRiga);
    const auto col = [&riga](int start, int length) { return riga.mid(start - 1, length); };
    const QString codice = col(1, 9);
    if (!vb::isNumeric(codice))
        return std::nullopt;
    RecordListino r;
    r.codart = vb::cLng(vb::val(codice));
    r.desart = col(10, 30);
    r.umart = col(40, 2);
    r.imbart = vb::cLng(vb::val(col(42, 3)));
    r.ivart = vb::cLng(vb::val(col(45, 2)));
    const QString prezzo = col(47, 7);
    r.prezzoNumerico = vb::isNumeric(prezzo);
    r.prezzo = vb::toSingle(vb::val(prezzo) / 10000.0);
    r.ean = col(54, 13);
    r.desgru = col(67, 20);
    r.dessot = col(87, 20);
    r.codgru = vb::cLng(vb::val(col(148, 3)));
    r.validoDal = col(154, 10);
    r.validoAl = col(164, 10);
    r.tipart = col(182, 1);
    r.ffmd = col(193, 1);
    r.desa50 = col(193, 50);
    return r;
}

QString fileListino(const QString &codiceListino)
{
    const QString codice = vb::fixed(codiceListino, 2);
    if (codice == QLatin1String("33"))
        return QStringLiteral("agelistarvek.txt");
    if (codice == QLatin1String("04"))
        return QStringLiteral("listarvek4.txt");
    return QStringLiteral("listarvek.txt");
}

} // namespace download
