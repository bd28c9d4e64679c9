#include "sending/incorso.h"

#include <gtest/gtest.h>
#include <limits>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

// The record of a sending in flight reads back every value it wrote, whatever a line's words hold.

namespace {

using namespace sending;

TEST(RegistroInCorso, EveryValueALineCarriedReadsBackAsItWas)
{
    const QString parole[] = {QString(),
                              QStringLiteral("CAFFÈ 250 g \"ORO\" €"),
                              QStringLiteral("back\\slash / e tab\there"),
                              QStringLiteral("a capo\r\nNUL\u0000 e \u001f fine"),
                              QStringLiteral("\U0001F600 tazza"),
                              QStringLiteral("ñ µ ß \u00a0 \u2028")};
    const double numeri[] = {0,
                             0.1,
                             -2.5,
                             1e-7,
                             0.30000000000000004,
                             123456789.12345678,
                             1e21,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             -0.0};
    InvioInCorso r;
    r.ruolo = QStringLiteral("ordini");
    r.file = QStringLiteral("ORD.TXT");
    r.id = QStringLiteral("id");
    SentOrders &inviati = r.inviati;
    inviati.orders << OrderKey{2024, 7};
    qint32 bns = 0;
    for (const QString &testo : parole)
        for (const double numero : numeri) {
            const LineKey k{2024, 7, ++bns};
            Contenuto c;
            c.articoli = bns == 1 ? std::numeric_limits<qint32>::max() : -bns;
            c.unita = c.descrizione = c.nota = c.reparto = c.tipoListino = testo;
            c.ean = QStringLiteral("8001234567890");
            c.quantita = c.prezzo = numero;
            c.imballo = -numero;
            c.importo = numero / 3;
            inviati.carried.insert(k);
            inviati.contenuto.insert(k, c);
            if (bns % 2)
                inviati.identita.insert(k, std::numeric_limits<qint64>::max() - bns);
        }
    inviati.carried.insert({2024, 7, 999}); // a line the record keeps by its key alone
    inviati.leftOut = {{2024, 7, 1000}, {2024, 8, 1}};

    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("invio_in_corso.json"));
    QString error;
    ASSERT_TRUE(scriviInvioInCorso(percorso, r, &error)) << error.toStdString();
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonParseError parse;
    QJsonDocument::fromJson(f.readAll(), &parse);
    ASSERT_EQ(parse.error, QJsonParseError::NoError) << parse.errorString().toStdString();

    const LetturaInCorso letto = leggiInvioInCorso(percorso);
    ASSERT_TRUE(letto.record) << letto.illeggibile.toStdString();
    const SentOrders riletti = contenutiLetti(*letto.record);
    EXPECT_EQ(riletti.carried, inviati.carried);
    EXPECT_EQ(riletti.leftOut, inviati.leftOut);
    EXPECT_EQ(riletti.identita, inviati.identita);
    ASSERT_EQ(riletti.contenuto.size(), inviati.contenuto.size());
    for (auto c = inviati.contenuto.cbegin(); c != inviati.contenuto.cend(); ++c) {
        const Contenuto &rc = riletti.contenuto.value(c.key());
        EXPECT_EQ(rc, c.value()) << c.key().bns << " " << rc.descrizione.toStdString() << " " << rc.quantita;
    }
}

} // namespace
