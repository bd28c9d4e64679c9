#include "database/schemaupgrade.h"
#include "platform/db/database.h"
#include "platform/db/progresshandler.h"
#include "support/terminals_support.h"
#include "terminals/engine/importwindow.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>

using namespace terminalstest;

namespace {

// An archive made without the barcodes' indexes (`codean_keyean`, `codean_codare`), as a shop's
// older one: after the start's upgrade a terminal import finds each reading's barcode through its
// index. The SQLite steps of an import of 20 readings do not grow with the barcodes the archive
// holds (2,000 or 40,000); without the index each reading reads them all.
class IndiceBarcode : public TerminalWindowsTest
{
protected:
    // The catalogue's barcodes from 1 to `quanti`, each its own article's.
    void barcode(int quanti)
    {
        Database &db = t.session().dati;
        db.exec(QStringLiteral("DELETE FROM codean"));
        db.exec(QStringLiteral("DELETE FROM articolo WHERE codart >= 10000"));
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO articolo (codart, desart, umart, imbart, przart, ivart) "
                               "SELECT 10000 + i, 'ARTICOLO ' || i, 'PZ', 1, 1, 10 FROM n"),
                {quanti});
        db.exec(QStringLiteral("INSERT INTO codean (eanare, codare) SELECT printf('80%011d', codart), codart "
                               "FROM articolo WHERE codart >= 10000"));
    }

    // SQLite's steps for the import, by the C8000 window, of 20 readings spread over the barcodes
    // (from the one after `primo`, each run its own: no run is an earlier one's again).
    qint64 passiDellImportazione(int quanti, int primo = 0)
    {
        QStringList letture;
        for (int i = 0; i < 20; ++i)
            letture << QStringLiteral("80%1,2").arg(10000 + 1 + primo + i * (quanti / 20), 11, 10,
                                                    QLatin1Char('0'));
        t.scriviFile(QStringLiteral("C:\\cipherlab\\dati.txt"), crlf(letture));
        terminals::TerminalImportWindow *w = open("trxc8000");
        EXPECT_NE(w, nullptr);
        if (!w)
            return -1;
        const qint64 righe = value(QStringLiteral("SELECT count(*) FROM movimenti")).toLongLong();
        qint64 passi = 0;
        {
            ProgressHandler conta(t.session().dati, 100, [&passi] { passi += 100; });
            QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
        }
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM movimenti")).toLongLong(), righe + 20)
            << t.shown().join(u'|').toStdString();
        t.session().windows().unloadAll();
        return passi;
    }
};

TEST_F(IndiceBarcode, AnImportOfAnOlderArchiveFindsItsBarcodesThroughTheirIndex)
{
    Database &db = t.session().dati;
    std::map<int, qint64> passi;
    for (const int quanti : {2000, 40000}) {
        SCOPED_TRACE(quanti);
        barcode(quanti);
        db.exec(QStringLiteral("DROP INDEX codean_keyean"));
        db.exec(QStringLiteral("DROP INDEX codean_codare"));
        schemaupgrade::aggiornaArchivio(db);
        ASSERT_TRUE(schemaupgrade::indiciMancanti(db).isEmpty());
        passi[quanti] = passiDellImportazione(quanti);
    }
    // Fewer than one read of every barcode for the whole run.
    EXPECT_LT(passi[40000], 40000);
    EXPECT_LT(passi[40000], passi[2000] * 2) << passi[2000];

    // The same import without the index: each reading reads every barcode.
    db.exec(QStringLiteral("DROP INDEX codean_keyean"));
    EXPECT_GT(passiDellImportazione(40000, 1), qint64(20) * 40000);
}

} // namespace
