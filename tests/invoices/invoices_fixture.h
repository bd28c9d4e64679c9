/*
 * Gives the invoice tests a database with three articles and four barcodes, and builds the text
 * lines of both supplier layouts. A test composes lines with drave() or vermot(), puts them on
 * disk with scrivi(), hands the returned path to the code under test and reads variatil back with
 * righe(). The line builders are public and static so that tests without the fixture can use them
 * too.
 */
#pragma once

#include "invoices/importfattura.h"
#include "platform/db/database.h"
#include "platform/vb/vb.h"
#include "support/core_testsession.h"
#include "support/files_print.h"
#include "support/testdata.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

// A shop with a small catalogue and the invoice folders of both suppliers.
class InvoicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(t.creaDatabase());
        Database &db = t.session().dati;
        testdata::articolo(db, 100,
                           {{"przart", 11.5}, {"desgru", "PASTA E RISO"}, {"dessot", "PASTA SECCA"}});
        // Its cost equals the one on the test invoices, it has an offer price, and its group text
        // is empty; the import test relies on all three.
        testdata::articolo(db, 200, {{"przart", 1.2345}, {"przoff", 2.5}, {"desgru", ""}});
        testdata::articolo(db, 300, {{"przart", 1.0}});
        testdata::ean(db, QStringLiteral("8001234567890"), 100);
        testdata::ean(db, QStringLiteral("8000000000017"), 200);
        testdata::ean(db, QStringLiteral("0000000012345"), 300);
        testdata::ean(db, QStringLiteral("8000000000024"), 999); // an article that is gone
    }

    Database &db() { return t.session().dati; }

public:
    // A line of the first supplier's layout.
    static QString drave(const QString &data, const QString &ean, const QString &quantita,
                         const QString &costo, const QString &iva,
                         const QString &codice = QStringLiteral("A1"))
    {
        // The columns are: date 2-9, barcode 10-22, text 23-47, quantity 48-56, cost 58-68, VAT
        // 70-71, supplier's code 75-83.
        return QStringLiteral(" ") + vb::fixed(data, 8) + vb::fixed(ean, 13) +
               vb::fixed(QStringLiteral("ARTICOLO"), 25) + vb::fixed(quantita, 9) + QStringLiteral(" ") +
               vb::fixed(costo, 11) + QStringLiteral(" ") + vb::fixed(iva, 2) + QStringLiteral("   ") +
               vb::fixed(codice, 9);
    }

    // A line of the second supplier's layout: number at 8-12, date YYMMDD at 16-21, ";" fields.
    static QString vermot(const QString &numero, const QString &data, const QString &codice,
                          const QString &ean, const QString &quantita = QStringLiteral("000250"),
                          const QString &costo = QStringLiteral("00012345"),
                          const QString &iva = QStringLiteral("22"))
    {
        // Nothing is padded here, so the number and date must be passed with five and six
        // characters to stay in their columns.
        return QStringLiteral("FT0001;") + numero + QStringLiteral(";XX") + data + QLatin1Char(';') + codice +
               QLatin1Char(';') + ean + QStringLiteral(";DESCRIZIONE;6;") + quantita + QLatin1Char(';') +
               costo + QLatin1Char(';') + iva + QLatin1Char(';');
    }

protected:
    QString scrivi(invoices::Fornitore f, const QString &name, const QStringList &lines)
    {
        // The folder goes through the test session's mapping, so "C:" is a local directory. An
        // existing file of that name is replaced.
        const QString folder = t.local(invoices::cartellaFatture(f, QStringLiteral("C:")));
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(name));
        // An ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QString &l : lines)
            file.write(l.toLatin1() + "\r\n");
        return file.fileName();
    }

    // Rows come in the order of bns, and the values follow the order of the fields asked for.
    QList<QVariantList> righe(const QString &fields)
    {
        QList<QVariantList> out;
        QSqlQuery q =
            db().exec(QStringLiteral("SELECT ") + fields + QStringLiteral(" FROM variatil ORDER BY bns"));
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i);
            out << r;
        }
        return out;
    }

    CoreTestSession t;
};
