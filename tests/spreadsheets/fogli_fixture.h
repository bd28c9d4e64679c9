/*
 * Sets up everything a spreadsheet import test needs and reads back what the import wrote. A test
 * makes a workbook in the data folder, either directly as a package or by converting a flat sheet
 * with LibreOffice, then passes its path through a ready-made request to the import. The order
 * lines are afterwards read from the same session's database as short strings to compare.
 * Tear-down turns unexpected lines of the error log into test failures.
 */
#pragma once

#include "platform/workbook/office.h"
#include "spreadsheets/foglio_support.h"
#include "spreadsheets/foglioordine.h"
#include "support/core_testsession.h"
#include "support/testdata.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

// A session on a fresh main database with a small catalogue:
//   101 ACQUA    CT, pack 6,  2.00  barcodes 8000000000017 (its own) and 8000000000024
//   102 PASTA    PZ, pack 6,  2.00  barcode 8000000000031
//   103 BISCOTTI PZ, pack 12, 1.50  barcode 0000012345678 (an EAN-8)
//   barcode 8000000000048 names article 999, which the catalogue lacks.
class FogliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failure here ends the set-up at once, and GoogleTest then skips the test's body but
        // still runs TearDown.
        ASSERT_TRUE(ts.creaDatabase());
        // A fixed clock keeps results independent of the day of the run; its year is the one that
        // richiesta puts in the header and righe reads by default.
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(10, 30)); });
        s.unita_disco = QStringLiteral("C:");
        s.cartella_dati = QStringLiteral("\\tarvek\\");
        s.codice_cliente = 1;
        s.nome_cliente = QStringLiteral("BOTTEGA");
        s.codice_listino = QStringLiteral("01");
        articolo(101, "ACQUA", "CT", 6, 2.00, "8000000000017");
        articolo(102, "PASTA", "PZ", 6, 2.00, "8000000000031");
        articolo(103, "BISCOTTI", "PZ", 12, 1.50, "0000012345678");
        testdata::ean(s.dati, QStringLiteral("8000000000017"), 101);
        // The second barcode is registered only here, not in the article's record, so a row naming
        // it shows whether the line gets the article's own barcode, 8000000000017.
        testdata::ean(s.dati, QStringLiteral("8000000000024"), 101);
        testdata::ean(s.dati, QStringLiteral("8000000000031"), 102);
        testdata::ean(s.dati, QStringLiteral("0000012345678"), 103);
        testdata::ean(s.dati, QStringLiteral("8000000000048"), 999);
        QDir().mkpath(ts.local(QStringLiteral("C:\\tarvek")));
    }

    void TearDown() override
    {
        // Only database failures count here: the servers some windows try are not running.
        QFile log(ts.local(QStringLiteral("C:\\tarvek\\errori.log")));
        // No log file means nothing was logged, so the test passes this check.
        if (!log.open(QIODevice::ReadOnly))
            return;
        // Empty pieces, such as the one after the last newline, and indented lines are passed
        // over. ADD_FAILURE does not stop the loop, so each remaining line is reported.
        for (const QByteArray &line : log.readAll().split('\n'))
            if (!line.isEmpty() && !line.startsWith(' ') && !line.contains(" ftp://") &&
                !line.contains(" smtp://"))
                ADD_FAILURE() << line.toStdString();
    }

    // The price is for one piece and imbart is the pieces in a carton: 5 cartons of article 101
    // are 30 pieces, 60.00 in total.
    void articolo(qint32 codart, const char *desart, const char *umart, int imbart, double przart,
                  const char *ean)
    {
        testdata::articolo(s.dati, codart,
                           {{QStringLiteral("desart"), QString::fromLatin1(desart)},
                            {QStringLiteral("umart"), QString::fromLatin1(umart)},
                            {QStringLiteral("imbart"), imbart},
                            {QStringLiteral("przart"), przart},
                            {QStringLiteral("ivart"), 10},
                            {QStringLiteral("desgru"), QStringLiteral("GRUPPO")},
                            {QStringLiteral("ea1art"), QString::fromLatin1(ean)}});
    }

    // Workbooks of the data folder saved by LibreOffice as .xlsx (or `formato`), from flat sheets, in
    // one start.
    struct FoglioPiatto
    {
        // Only a pointer is kept, so the characters must outlive the call that uses it.
        const char *nome; // "ordine.fods" gives ordine.xlsx
        std::vector<std::vector<QString>> righe;
        QString foglio = QStringLiteral("Foglio1");
    };
    // The ASSERT checks return from this helper only; the calling test goes on after a failure.
    void salvatiDaLibreOffice(const std::vector<FoglioPiatto> &fogli,
                              const QString &formato = QStringLiteral("xlsx"))
    {
        // The flat files live here until the function returns, after the conversion; only the
        // converted ones go to the data folder. Each QFile closes at the end of its loop pass, so
        // its bytes are on disk before LibreOffice reads them.
        QTemporaryDir dir;
        QStringList files;
        for (const FoglioPiatto &p : fogli) {
            QFile f(dir.filePath(QString::fromLatin1(p.nome)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(foglitest::flatSheet(p.righe, p.foglio));
            files << f.fileName();
        }
        QString error;
        ASSERT_TRUE(Office().convert(files, formato, ts.local(QStringLiteral("C:\\tarvek\\")), &error))
            << error.toStdString();
    }
    // A workbook of the data folder with the sheets.
    QString workbook(const QString &nome, const std::vector<foglitest::Foglio> &fogli)
    {
        const QString path = ts.local(QStringLiteral("C:\\tarvek\\") + nome);
        QString error;
        // EXPECT, because ASSERT cannot be used in a function that returns a value; the path comes
        // back even when writing failed.
        EXPECT_TRUE(foglitest::scriviXlsx(path, fogli, &error)) << error.toStdString();
        return path;
    }

    fogli::Richiesta richiesta(const QString &path, bool aggiunge = false)
    {
        fogli::Richiesta r;
        r.percorso = path;
        r.mostrato = path;
        // Rows are counted from 1, and tests that need another range change these fields on the
        // returned request.
        r.prima = 1;
        r.ultima = 2000;
        r.aggiunge = aggiunge;
        r.testata.anno = 2024;
        r.testata.dataor = QDate(2024, 3, 5);
        r.testata.dsccliente = s.nome_cliente;
        r.testata.codlis = s.codice_listino;
        r.ancora = [](const QString &, msg::Buttons) {
            return msg::Answer::Yes;
        }; // the same file again: meant
        return r;
    }

    // The lines of an order as "article unit quantity pieces total barcode", in line order.
    QStringList righe(qint32 numero, qint32 anno = 2024)
    {
        QStringList out;
        QSqlQuery q =
            s.dati.exec(QStringLiteral("SELECT articoli, unitam, quantita, colli, totrig, eanrig FROM "
                                       "movimenti WHERE bannoc = ? AND bnumer = ? ORDER BY bns"),
                        {anno, numero});
        // Only the total has fixed decimals, so 5 cartons of six at 2.00 read "101 CT 5 30 60.00
        // 8000000000017". An order without lines gives an empty list.
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toString())
                       .arg(q.value(2).toDouble())
                       .arg(q.value(3).toDouble())
                       .arg(q.value(4).toDouble(), 0, 'f', 2)
                       .arg(q.value(5).toString());
        return out;
    }

    int conta(const char *tabella)
    {
        // A table name cannot be a bound value, so it is joined into the statement; pass a
        // literal.
        return s.dati.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabella)).toInt();
    }

    CoreTestSession ts;
    // Refers to the session inside ts, so ts must stay declared before it: members are initialised
    // in the order of declaration.
    Session &s = ts.session();
};
