/*
 * Gives tests derived from PromoTest a prepared session and writes their input files. SetUp
 * creates the database, then sets the clock, the drive, the data folder and the process service on
 * the session. The two writers put their text at the same paths that the two path getters name,
 * and conta reads a number back from the main database.
 */
#pragma once

#include "platform/files/textfile.h"
#include "promotions/offerte.h"
#include "support/core_testsession.h"
#include "support/testdata.h"

#include <gtest/gtest.h>
#include <QSqlRecord>

// A session with a fresh main database in ROOT/tarvek/, today 5 March 2024, and writers of
// offers records and files.
class PromoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ts.creaDatabase());
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(10, 30)); });
        s.unita_disco = QStringLiteral("C:");
        s.cartella_dati = QStringLiteral("\\tarvek\\");
        auto processes = std::make_unique<RecordingViewer>();
        // The raw pointer is taken before the move empties the unique_ptr; the session holds the
        // object from then on.
        aperti = processes.get();
        s.setProcessService(std::move(processes));
    }

    // A record of promotion (anno, numero) for an article; the other fields as a flyer has them.
    static promozioni::RigaOfferta offerta(qint32 anno, qint32 numero, qint32 codice, qint64 ean,
                                           qint64 costo = 1000, qint64 pubblico = 1650)
    {
        promozioni::RigaOfferta r = testdata::offerta(anno, numero, codice, ean);
        r.costo = costo;
        r.pubblico = pubblico;
        return r;
    }

    QString fileOfferte() const { return ts.local(QStringLiteral("C:\\tarvek\\voriradura.txt")); }
    QString fileAdesioni() const { return ts.local(QStringLiteral("C:\\tarvek\\darurazavev.txt")); }

    void scriviOfferte(const std::vector<promozioni::RigaOfferta> &righe, const QStringList &extra = {})
    {
        QStringList lines;
        for (const auto &r : righe)
            lines << promozioni::scriviOfferta(r);
        lines << extra;
        // The last line ends in CR LF too, so no records and no extra leave one blank line.
        ts.scriviFile(QStringLiteral("C:\\tarvek\\voriradura.txt"),
                      textfile::toCp1252(lines.join("\r\n") + "\r\n"));
    }
    void scriviAdesioni(const QStringList &lines)
    {
        // An empty list makes a file of zero bytes, not one blank line.
        ts.scriviFile(QStringLiteral("C:\\tarvek\\darurazavev.txt"),
                      lines.isEmpty() ? QByteArray() : textfile::toCp1252(lines.join("\r\n") + "\r\n"));
    }

    int conta(const QString &sql, const QVariantList &params = {})
    {
        return s.dati.scalar(sql, params).toInt();
    }

    RecordingViewer *aperti = nullptr;
    CoreTestSession ts;
    // Refers into ts, so it must stay declared after it: members are built in that order.
    Session &s = ts.session();
};
