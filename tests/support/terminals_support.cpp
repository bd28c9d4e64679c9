#include "support/terminals_support.h"

#include "platform/db/database.h"

namespace terminalstest {

void addArticle(Database &db, const Article &a)
{
    db.exec(QStringLiteral(
                "INSERT INTO articolo (codart, desart, umart, imbart, przart, ivart) VALUES (?,?,?,?,?,?)"),
            {a.codart, a.desart, a.umart, a.imbart, a.przart, a.ivart});
}

void addBarcode(Database &db, const QString &eanare, qint32 codare)
{
    db.exec(QStringLiteral("INSERT INTO codean (eanare, codare) VALUES (?,?)"), {eanare, codare});
}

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

int count(Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

} // namespace terminalstest
