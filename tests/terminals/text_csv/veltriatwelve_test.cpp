#include "database/barcodeholders.h"
#include "platform/db/database.h"
#include "support/terminals_support.h"
#include "terminals/engine/importwindow.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <QStringList>
#include <QTest>

using namespace terminals;
using namespace terminalstest;

namespace {

using VeltriaRun = TerminalWindowsTest;

// VELTRIA's look-up of the first barcode of a 12-digit code reads the barcodes sharing the code
// once a run, however many readings name it: a shop with thousands of barcodes on one stem imports
// as fast as one with a few.
TEST_F(VeltriaRun, EachCodeIsLookedUpOnceARun)
{
    Database &db = t.session().dati;
    constexpr int sharers = 2000;
    {
        Transaction tx(db);
        for (int i = 0; i < sharers; ++i)
            testdata::ean(db, QStringLiteral("800555666777") + QString::number(i),
                          i == 0 ? 1001 : 2000000 + i);
        tx.commit();
    }
    QStringList lines;
    for (int i = 0; i < 1000; ++i)
        lines << (i % 2 ? QStringLiteral("8005556667770001") : QStringLiteral("8005556667770002"));
    lines << QStringLiteral("8001234567890003"); // the shop's own barcode, on a stem of its own
    t.scriviFile(QStringLiteral("C:\\e-shop\\inventario.txt"), crlf(lines));
    const qint64 before = catalogo::holders::held(db).rowsRead;
    TerminalImportWindow *w = open("trxveltria");
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) || '/' || TOTAL(quantita) FROM movimenti "
                                   "WHERE eanrig = '8005556667770'"))
                  .toString(),
              QStringLiteral("1000/1500.0"))
        << t.shown().join(u'|').toStdString();
    EXPECT_EQ(
        value(QStringLiteral("SELECT quantita FROM movimenti WHERE eanrig = '8001234567897'")).toDouble(), 3);
    const qint64 read = catalogo::holders::held(db).rowsRead - before;
    EXPECT_GE(read, sharers);
    EXPECT_LT(read, 2 * sharers);
    // The barcodes written between two runs are seen by the next one.
    db.exec(QStringLiteral("DELETE FROM codean WHERE eanare = '8005556667770'"));
    db.exec(QStringLiteral("UPDATE codean SET codare = 1001 WHERE eanare = '8005556667771'"));
    t.scriviFile(QStringLiteral("C:\\e-shop\\inventario.txt"), crlf({QStringLiteral("8005556667770004")}));
    w = open("trxveltria");
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_EQ(
        value(QStringLiteral("SELECT quantita FROM movimenti WHERE eanrig = '8005556667771'")).toDouble(), 4)
        << t.shown().join(u'|').toStdString();
}

} // namespace
