/*
 * Runs the list update end to end against a test database and a test disk, with the download and
 * the documents step replaced by lambdas. The fixture seeds one shop, one old article and one
 * conversion row, and its fake download writes the files that the import then reads. Each test
 * starts a run, then checks the outcome it returns, the steps recorded in passi and what is left
 * in the tables. The cases cover a full run, offers lost or ambiguous, a failed download, the mode
 * that skips the download, and the local import.
 */
#include "download/aggiornamento.h"
#include "listino_support.h"
#include "support/core_testsession.h"
#include "support/filebytes.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

using namespace download;
using namespace listinotest;

namespace {

// Fixture shared by the tests below. SetUp leaves the database as it stands before an update, so a
// test that expects no import can look for article 9 still at price 1.
class AggiornamentoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(t.creaDatabase());
        Session &s = t.session();
        s.unita_disco = QStringLiteral("C:");
        s.cartella_dati.clear(); // the run takes "\tarvek\" then
        s.codice_listino = QStringLiteral("01");
        s.codice_cedi = 123;
        s.applica_tabella = 1;
        t.inserisciNegozio({{QStringLiteral("passm"), QStringLiteral("del negozio")},
                            {QStringLiteral("postam"), QStringLiteral("negozio@example.it")}});
        // Article 9 is missing from the list that scarica writes, so its presence afterwards tells
        // whether the import replaced the table.
        s.dati.exec(QStringLiteral("INSERT INTO articolo (codart, przart, przori) VALUES (9, 1, 1)"));
        // The ean here is the barcode of the article in the downloaded list, which is how the
        // conversion finds it. Factor 6 turns the imported 1.25 into 7.5, and the alternative
        // '123' ends up in codean padded to thirteen digits, 0000000000123.
        s.dati.exec(QStringLiteral("INSERT INTO eanconv (codfor, ean, azione, fatconv, eanalternativo) "
                                   "VALUES (1, '8000000000010', 'M', 6, '123')"));
    }

    // The download: the list and the participation file put into the data folder.
    bool scarica(bool riesce)
    {
        // Recorded before the result is decided, so a failed attempt shows up in passi too.
        passi << QStringLiteral("scarico");
        if (!riesce)
            return false;
        // This path is unita_disco followed by the default data folder; the files must lie where
        // the run looks for them.
        t.scriviFile(QStringLiteral("C:\\tarvek\\darurazavev.txt"), "adesioni\r\n");
        // One article, code 1, with the price written as digits without a decimal point: "0012500"
        // is imported as 1.25.
        t.scriviFile(
            QStringLiteral("C:\\tarvek\\listarvek.txt"),
            textfile::toCp1252(riga(articolo(1, QStringLiteral("0012500"), QStringLiteral("8000000000010"))) +
                               QStringLiteral("\r\n")));
        return true;
    }

    // Reads back the two columns SetUp filled with known text, to show that the shop's row came
    // through a run unchanged.
    QStringList negozio()
    {
        const auto r =
            t.session().dati.first(QStringLiteral("SELECT passm, postam FROM clienti WHERE codcliente = 1"));
        return {r->value(0).toString(), r->value(1).toString()};
    }

    // Gives the whole table as "code|price" strings in code order, so comparing with a single
    // entry such as "1|7.5" also proves that no other article is left.
    QStringList articoli()
    {
        QStringList out;
        QSqlQuery q =
            t.session().dati.exec(QStringLiteral("SELECT codart, przart FROM articolo ORDER BY codart"));
        while (q.next())
            out << q.value(0).toString() + u'|' + q.value(1).toString();
        return out;
    }

    CoreTestSession t;
    // Names of the steps in the order they ran; the lambdas passed to the run append to it.
    QStringList passi;
};

TEST_F(AggiornamentoTest, DownloadDocumentsImportThenConversionAndTheShopRecordKept)
{
    SceltaAggiornamento scelta;
    scelta.documenti = true;
    const EsitoAggiornamento esito =
        aggiornaListino(t.session(), scelta,
                        {[this](const SceltaAggiornamento &) { return scarica(true); },
                         [this] { passi << QStringLiteral("documenti"); }});
    EXPECT_EQ(passi, QStringList({"scarico", "documenti"}));
    ASSERT_TRUE(esito.importato);
    EXPECT_TRUE(esito.importazione.done()) << qPrintable(esito.importazione.messaggio);
    EXPECT_TRUE(esito.conversione.done);
    // Imported at 1.25, then converted: the barcode leads to article 1, six times its list price.
    EXPECT_EQ(articoli(), QStringList({"1|7.5"}));
    EXPECT_EQ(t.session()
                  .dati.scalar(QStringLiteral("SELECT codare FROM codean WHERE eanare = '0000000000123'"))
                  .toInt(),
              1);
    EXPECT_EQ(negozio(), QStringList({"del negozio", "negozio@example.it"}));
    EXPECT_EQ(t.session().cartella_dati, QStringLiteral("\\tarvek\\"));
}

// The import clears the offers; without an offers file to import them again the clerk is told,
// unless there was no offer to lose.
TEST_F(AggiornamentoTest, OffersClearedWithoutTheirFileAreNamed)
{
    for (const bool offerta : {true, false}) {
        SCOPED_TRACE(offerta ? "an offer there" : "no offer");
        // The previous pass has left its imported article 1 behind; the table is emptied so that
        // the insert below is the only article and alone decides whether there is an offer to
        // lose.
        t.session().dati.exec(QStringLiteral("DELETE FROM articolo"));
        t.session().dati.exec(QStringLiteral("INSERT INTO articolo (codart, przart, przori, fl1art, przoff) "
                                             "VALUES (1, 1, 1, ?, ?)"),
                              {offerta ? 1 : 0, offerta ? 0.9 : 0.0});
        const EsitoAggiornamento esito = aggiornaListino(
            t.session(), {}, {[this](const SceltaAggiornamento &) { return scarica(true); }, {}});
        ASSERT_TRUE(esito.importazione.done()) << qPrintable(esito.importazione.messaggio);
        // offerte is optional and is dereferenced next, so the test has to stop here if it is
        // empty.
        ASSERT_TRUE(esito.offerte);
        EXPECT_FALSE(esito.offerte->applicate);
        EXPECT_EQ(esito.avvisi(),
                  offerta
                      ? QStringList{QStringLiteral(
                            "ATTENZIONE !!! Le offerte non sono state scaricate.Occorre prima scaricare le "
                            "offerte dal sito\nLe offerte sono state tolte dall'aggiornamento del listino.")}
                      : QStringList{});
    }
}

// Two offers files whose names differ only in case: neither is read, both are named and kept.
TEST_F(AggiornamentoTest, OffersOfTwoFilesWhoseNamesDifferInCaseAreNotReapplied)
{
    // Puts article 9 on offer, so that the import has an offer to clear and the notice opens with
    // that sentence.
    t.session().dati.exec(QStringLiteral("UPDATE articolo SET fl1art = 1, przoff = 0.9"));
    const QString offerte = t.local(QStringLiteral("C:\\tarvek\\voriradura.txt"));
    // Same folder and same letters in upper case. The test needs a file system that tells case
    // apart, otherwise both writes would land in one file.
    const QString gemello = QFileInfo(offerte).dir().filePath(QStringLiteral("VORIRADURA.TXT"));
    // Each file holds its own name, so reading them back at the end shows that neither was
    // overwritten by the other. The different dates let the notice tell them apart.
    writeBytes(offerte, "voriradura.txt", QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    writeBytes(gemello, "VORIRADURA.TXT", QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
    const EsitoAggiornamento esito =
        aggiornaListino(t.session(), {}, {[this](const SceltaAggiornamento &) { return scarica(true); }, {}});
    ASSERT_TRUE(esito.importazione.done()) << qPrintable(esito.importazione.messaggio);
    ASSERT_TRUE(esito.offerte);
    EXPECT_FALSE(esito.offerte->applicate);
    EXPECT_EQ(esito.avvisi(),
              QStringList{QStringLiteral("Le offerte sono state tolte dall'aggiornamento del listino.\n") +
                          sameNameText({gemello, QStringLiteral("15/12/2026 09:30"), offerte,
                                        QStringLiteral("14/12/2026 08:00")})});
    EXPECT_EQ(readBytes(offerte), QByteArray("voriradura.txt"));
    EXPECT_EQ(readBytes(gemello), QByteArray("VORIRADURA.TXT"));
}

TEST_F(AggiornamentoTest, AFailedDownloadImportsNothingButTheConversionStillRuns)
{
    SceltaAggiornamento scelta;
    scelta.documenti = true;
    const EsitoAggiornamento esito =
        aggiornaListino(t.session(), scelta,
                        {[this](const SceltaAggiornamento &) { return scarica(false); },
                         [this] { passi << QStringLiteral("documenti"); }});
    // The documents step was chosen, yet it is not reached once the download has failed.
    EXPECT_EQ(passi, QStringList({"scarico"}));
    EXPECT_TRUE(esito.scaricoFallito);
    EXPECT_FALSE(esito.importato);
    EXPECT_EQ(articoli(), QStringList({"9|1"}));
    EXPECT_TRUE(esito.conversione.done);
    // The conversion still handles its one row, but article 9 has no barcode from the fixture and
    // so keeps its price.
    EXPECT_EQ(esito.conversione.barcode, 1);
    EXPECT_EQ(negozio(), QStringList({"del negozio", "negozio@example.it"}));
}

TEST_F(AggiornamentoTest, BatchFtpModeImportsTheFileAlreadyThereWithoutDownloading)
{
    t.session().modo_ftp = 1;
    passi.clear();
    scarica(true); // an earlier download
    // Drops the entry made by the direct call above, so that an empty passi proves the run never
    // called its download step. That step would also fail if it were called.
    passi.clear();
    const EsitoAggiornamento esito = aggiornaListino(
        t.session(), {}, {[this](const SceltaAggiornamento &) { return scarica(false); }, {}});
    EXPECT_TRUE(passi.isEmpty());
    EXPECT_TRUE(esito.importazione.done());
}

// The local run too ends with the conversion: the price and the alternative barcode of the OK run.
TEST_F(AggiornamentoTest, LocalRunOnlyWhenTheListIsChosenAndThenConverted)
{
    scarica(true);
    // With the list not chosen the result is empty and the file already in place is left unread,
    // so the second call can still import it.
    EXPECT_FALSE(importaListinoLocale(t.session(), false));
    EXPECT_EQ(articoli(), QStringList({"9|1"}));
    const auto esito = importaListinoLocale(t.session(), true);
    ASSERT_TRUE(esito);
    EXPECT_TRUE(esito->importazione.done()) << qPrintable(esito->importazione.messaggio);
    EXPECT_TRUE(esito->conversione.done);
    EXPECT_EQ(articoli(), QStringList({"1|7.5"}));
    EXPECT_EQ(t.session()
                  .dati.scalar(QStringLiteral("SELECT codare FROM codean WHERE eanare = '0000000000123'"))
                  .toInt(),
              1);
    EXPECT_FALSE(esito->offerte); // the local run leaves the offers alone
    // The list file is gone after a successful local import, so a further run would need a new
    // one.
    EXPECT_FALSE(t.esiste(QStringLiteral("C:\\tarvek\\listarvek.txt")));
}

} // namespace
