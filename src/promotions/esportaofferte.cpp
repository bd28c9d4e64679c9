/*
 * Rewrites one promotion's records in a semicolon-separated offers file from its rows in locmo.
 * The new records are built from the database first, then merged into the lines read from the
 * file; the old file is copied to its .bak name and the merged lines are written. A file that
 * could not be read or copied is left as it was.
 */
#include "promotions/esportaofferte.h"

#include "platform/db/database.h"
#include "platform/files/fileops.h"
#include "platform/files/readfile.h"
#include "platform/files/textfile.h"
#include "platform/vb/dates.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "promotions/offerte.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

namespace promozioni {

namespace {

QString breve(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yy"));
}

// A stored date as the file writes it; empty for none or the date zero.
QString dataFile(const QVariant &stored)
{
    const auto d = vb::fromDbText(stored.toString());
    if (!d || d->date() == QDate(1899, 12, 30))
        return {};
    return breve(d->date());
}

// Year and number of a record, from its first two fields.
std::pair<qint32, qint32> promozioneDi(const QString &line)
{
    // A line with fewer than two fields counts as 0/0, so the export keeps it unless that is the
    // promotion in hand. The fields are compared as numbers: "0123" and "123" are the same
    // promotion.
    const QStringList parti = line.split(u';');
    if (parti.size() < 2)
        return {0, 0};
    return {qint32(vb::val(parti[0])), qint32(vb::val(parti[1]))};
}

QStringList righePromozione(Database &db, const Promozione &p, const QDate &inizio, const QDate &fine,
                            const QDate &oggi)
{
    // Without a header in locte the name and both sell-in dates stay empty, and the lines are
    // still written.
    const auto testa = db.first(QStringLiteral("SELECT dsccliente, data1I, data2I FROM locte "
                                               "WHERE anno = ? AND numero = ?"),
                                {p.anno, p.numero});
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT * FROM locmo WHERE bannoc = ? AND bnumer = ? ORDER BY bns, rowid"),
                {p.anno, p.numero});
    QStringList out;
    while (q.next()) {
        auto v = [&q](const char *name) { return q.value(QString::fromLatin1(name)); };
        RigaOfferta r;
        r.anno = v("bannoc").toInt();
        r.numero = v("bnumer").toInt();
        const QString anno = QString::number(r.anno).rightJustified(4, u'0');
        // Day and month come from oggi, the year from the promotion: on 15 January 2025 a
        // promotion of 2024 is dated "15/01/24".
        r.dataPromozione = oggi.toString(QStringLiteral("dd/MM/")) + vb::mid(anno, 3, 2);
        r.codice = vb::format(vb::val(v("articoli").toString()), QStringLiteral("000000000"));
        QString ean = v("eanrig").toString();
        if (vb::trim(ean).isEmpty())
            ean = QStringLiteral("0000") + r.codice;
        r.descrizione = vb::left(v("descrizione").toString(), 30);
        // Article 12345 without a barcode gets "0000000012345", whose value passes; article 123
        // gets "0000000000123" and is left out, as 123 is below 10000.
        if (vb::trim(r.descrizione).isEmpty() || !vb::isNumeric(ean) || vb::val(ean) < 10000)
            continue;
        r.ean = qint64(vb::val(ean));
        r.imballo = vb::cLng(v("imballo").toDouble());
        r.unita = v("unitam").toString();
        r.iva = v("iva").toString();
        // The file's masks round halves away from zero.
        r.costo = vb::format(v("costof").toDouble() * 1000, QStringLiteral("0")).toLongLong();
        r.inizio = breve(inizio);
        r.fine = breve(fine);
        r.tipo = r.numero >= 100 && r.numero <= 10000 ? QStringLiteral("L") : QStringLiteral("V");
        // In thousandths like the cost, but rounded to the cent first: 1.99 gives 199, then 1990.
        r.pubblico = vb::format(v("przpub").toDouble() * 100, QStringLiteral("0")).toLongLong() * 10;
        r.nome = testa ? testa->value(0).toString() : QString();
        r.stato = v("taglia").toString();
        r.descrizioneLunga = v("desa100").toString();
        r.inizioSellIn = testa ? dataFile(testa->value(1)) : QString();
        r.fineSellIn = testa ? dataFile(testa->value(2)) : QString();
        r.desgru = v("desgru").toString();
        const QString gruppo = v("gruppo").toString();
        // "12" becomes "0012"; a group that is not a number goes out as stored.
        r.gruppo = vb::isNumeric(gruppo) ? vb::format(vb::val(gruppo), QStringLiteral("0000")) : gruppo;
        r.mostra = v("vedosoloquesto").toString();
        out << scriviOfferta(r);
    }
    return out;
}

} // namespace

QString copiaOfferte(const QString &file)
{
    const QFileInfo info(file);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".bak"));
}

EsitoEsporta esportaOfferte(Database &db, const QString &file, const Promozione &promozione,
                            const QDate &inizio, const QDate &fine, const QDate &oggi)
{
    EsitoEsporta esito;
    const QStringList nuove = righePromozione(db, promozione, inizio, fine, oggi);

    // Of two offers files whose names differ only in case neither is read or rewritten.
    if (esito.errore = files::twinsOf(file); !esito.errore.isEmpty())
        return esito;
    // The promotion's records go where its first record stood; the others stay in place.
    bool letto = false;
    const QStringList prima = QFileInfo::exists(file) ? textfile::readLines(file, &letto) : QStringList();
    // letto is also false when there is no file, so existence is asked again: a missing file is an
    // empty start, an unreadable one an error.
    if (QFileInfo::exists(file) && !letto) {
        esito.errore = QStringLiteral("Il file %1 non si può leggere").arg(file);
        return esito;
    }
    QStringList dopo;
    bool messe = false;
    for (const QString &line : prima) {
        if (promozioneDi(line) != std::pair{promozione.anno, promozione.numero}) {
            dopo << line;
        } else if (!messe) {
            // Lines A, P, B, P with new records P1 and P2 become A, P1, P2, B. With no new records
            // the promotion simply leaves the file.
            dopo << nuove;
            messe = true;
        }
    }
    if (!messe)
        dopo << nuove;

    // Copied before the write, so the earlier contents are still in the .bak file if writing
    // fails. On a first export there is nothing to copy.
    if (QFileInfo::exists(file) && !files::copyReplace(file, copiaOfferte(file))) {
        esito.errore = QStringLiteral("Non si può fare la copia %1").arg(copiaOfferte(file));
        return esito;
    }
    if (!textfile::writeLines(file, dopo, &esito.errore))
        return esito;
    esito.ok = true;
    esito.scritte = int(nuove.size());
    return esito;
}

} // namespace promozioni
