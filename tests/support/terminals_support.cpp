#include "support/terminals_support.h"

#include "platform/db/database.h"
#include "support/core_testsession.h"

namespace terminalstest {

QString zadoRecord(const QString &barcodeField, const QString &quantityField)
{
    return QStringLiteral("0001001230320   0") + barcodeField.leftJustified(13, u' ', true) +
           quantityField.leftJustified(6, u' ', true) + QStringLiteral("000");
}

QByteArray crlf(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += l.toLatin1() + "\r\n";
    return out;
}

bool preparaNegozio(CoreTestSession &t)
{
    if (!t.creaDatabase())
        return false;
    Session &s = t.session();
    s.unita_disco = QStringLiteral("C:");
    s.codice_cliente = 1;
    s.codice_listino = QStringLiteral("01");
    s.setClock([] { return QDateTime(QDate(2024, 3, 20), QTime(10, 0)); });
    t.inserisciNegozio({{QStringLiteral("dsccliente"), QStringLiteral("ALIMENTARI ROSSI")}});
    testdata::articolo(s.dati, {1001, QStringLiteral("ACQUA"), QStringLiteral("CT"), 6, 0.35, 22});
    testdata::ean(s.dati, QStringLiteral("8001234567897"), 1001);
    return true;
}

int count(Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

} // namespace terminalstest
