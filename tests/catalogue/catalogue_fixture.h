/*
 * Gives the catalogue tests a session on a new database and short helpers to fill and query it.
 * Rows written through articolo and ean are what the windows and cards then read, and campo and
 * conta look at what they stored. A derived class with its own SetUp must run this one first,
 * since it creates the tables.
 */
#pragma once

#include "catalogue/catalog_cattools.h"
#include "core/session.h"
#include "platform/print/recordingprinter.h"
#include "support/core_testsession.h"
#include "support/testdata.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QSqlRecord>

// A session on a fresh main database with the catalogue tools' windows registered and a
// recording printer.
class CatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failure here ends SetUp, and the test body is then not run.
        ASSERT_TRUE(ts.creaDatabase());
        s.unita_disco = QStringLiteral("C:");
        auto factory = std::make_unique<RecordingPrinterFactory>();
        // Kept before the move: afterwards the session owns the factory, and this pointer only
        // looks at it.
        recording = factory.get();
        s.setPrinterFactory(std::move(factory));
        registerCatalogueTools(s.windows(), s);
    }
    void TearDown() override
    {
        s.windows().unloadAll();
        QApplication::processEvents();
    }

    // campi wins over the defaults: {"przart", 1.0} replaces the 2.0 below.
    void articolo(qint32 codart, const QVariantMap &campi = {})
    {
        testdata::articolo(
            s.dati, codart,
            testdata::over({{QStringLiteral("desart"), QStringLiteral("ARTICOLO %1").arg(codart)},
                            {QStringLiteral("umart"), QStringLiteral("CT")},
                            {QStringLiteral("imbart"), 6},
                            {QStringLiteral("ivart"), 22},
                            {QStringLiteral("przart"), 2.0},
                            {QStringLiteral("przori"), 1.5}},
                           campi));
    }
    void ean(const QString &eanare, qint32 codare) { testdata::ean(s.dati, eanare, codare); }
    QVariant campo(const QString &sql, const QVariantList &params = {}) { return s.dati.scalar(sql, params); }
    int conta(const QString &tabella)
    {
        return campo(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabella)).toInt();
    }

    // Keeps a picture of the window for a look when TARVEK_GRAB_DIR names a folder.
    static void guarda(QWidget *w, const QString &nome)
    {
        const QString dir = qEnvironmentVariable("TARVEK_GRAB_DIR");
        if (!dir.isEmpty())
            w->grab().save(dir + QLatin1Char('/') + nome + QStringLiteral(".png"));
    }

    CoreTestSession ts;
    // Declared after ts, because it is bound to ts's session at construction.
    Session &s = ts.session();
    RecordingPrinterFactory *recording = nullptr;
};
