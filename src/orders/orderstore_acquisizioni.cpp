#include "orders/acquisizioni.h"

#include "platform/db/database.h"

namespace orders {

using fogliimportati::Acquisizione;

void registraAcquisizione(Database &db, const Acquisizione &run, qint32 anno, qint32 numero,
                          const QString &file, const QDateTime &quando)
{
    if (run.chiavi.empty())
        return;
    db.exec(QStringLiteral("INSERT INTO fogli_importati (impronta, anno, numero, file, quando, %1) "
                           "VALUES (?, ?, ?, ?, ?, %2)")
                .arg(fogliimportati::colonne, fogliimportati::parametri()),
            QVariantList{run.tipo, anno, numero, file, quando.toString(QStringLiteral("dd/MM/yyyy hh:mm"))} +
                fogliimportati::valori(run));
}

} // namespace orders
