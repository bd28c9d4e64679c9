#include "app/windowcatalog.h"
#include "catalogue/importcatalogo.h"
#include "download/aggiornamento.h"
#include "listino_support.h"
#include "promotions/offerte.h"
#include "promotions/promo_fixture.h"
#include "support/childprocess.h"
#include "support/core_testsession.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>

// A child process runs a download's import (the list, then the offers) under the quantities the
// clerk typed and is killed (SIGKILL) between its steps. After every kill the next start gives
// each quantity back on the article it was typed on, or names it: none is lost unseen, and none
// passes to the product a code names now.

using namespace listinotest;

namespace {

const char *const rootVariable = "TARVEK_KILL_ROOT";
const char *const stopVariable = "TARVEK_KILL_AT";

void say(const QByteArray &line)
{
    std::fputs(("@@" + line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// At the chosen point the child says so and waits for its end.
void stopIfAt(const QByteArray &point, const QString &here)
{
    if (point != here.toUtf8())
        return;
    say("stop " + here.toUtf8());
    std::getchar();
    std::_Exit(9);
}

void prepara(Session &s)
{
    s.unita_disco = QStringLiteral("C:");
    s.cartella_dati = QStringLiteral("\\tarvek\\");
    s.codice_listino = QStringLiteral("01");
    s.codice_cedi = 123;
    s.codice_cliente = 1;
    s.applica_tabella = 1;
    s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(10, 30)); });
}

struct OfferteUccise : PromoTest
{
    using PromoTest::offerta;
};

QByteArray fileListino(const QList<Articolo> &articoli)
{
    QString testo;
    for (const Articolo &a : articoli)
        testo += riga(a) + QStringLiteral("\r\n");
    return textfile::toCp1252(testo);
}

// Last week's list has A at 3,00 and B "DETERSIVO PIATTI"; this week's re-prices A and gives B's
// code to another product. The offers bring article 77, which no list names. The conversion table
// sells A by six (18,00, then 59,94) and gives it two barcodes more.
QList<Articolo> lista(bool nuova)
{
    Articolo a =
        articolo(1, QString::fromLatin1(nuova ? "0099900" : "0030000"), QStringLiteral("8000000000013"));
    Articolo b = articolo(2, QStringLiteral("0020000"), QStringLiteral("8000000000020"));
    b.descrizione = QString::fromLatin1(nuova ? "AMMORBIDENTE LAVANDA 3L" : "DETERSIVO PIATTI");
    return {a, b};
}

} // namespace

// The child's side; run only by the kill test below.
TEST(KillCatalogoChild, DISABLED_Import)
{
    const QString root = qEnvironmentVariable(rootVariable);
    ASSERT_FALSE(root.isEmpty());
    const QByteArray stopAt = qgetenv(stopVariable);
    Session s(root, std::make_unique<ScriptedMessageService>(),
              std::make_unique<FixedPrinterList>(QStringList{QStringLiteral("PDFCreator")},
                                                 QStringLiteral("PDFCreator")));
    prepara(s);
    ASSERT_TRUE(s.dati.open(s.local(QStringLiteral("C:\\tarvek\\dati.db"))));
    ImportCatalogo import(s);
    stopIfAt(stopAt, QStringLiteral("prese"));
    download::Avvisi avvisi;
    avvisi.stato = [&](const QString &testo) { stopIfAt(stopAt, testo); };
    const download::EsitoAggiornamento esito = download::aggiornaListino(s, {}, {}, avvisi);
    ASSERT_TRUE(esito.importazione.done()) << qPrintable(esito.importazione.messaggio);
    ASSERT_TRUE(esito.offerte && esito.offerte->applicate);
    stopIfAt(stopAt, QStringLiteral("offerte"));
    import.fine();
    say("done");
}

// Every converted price and alternative barcode is there after every stop too, and the start's box
// names the price the catalogue holds: the conversion goes in the list's own commit.
TEST(KillCatalogo, AStopAnywhereInTheImportKeepsTheTypedQuantitiesOrNamesThem)
{
    const QString tolta2 =
        QStringLiteral("DETERSIVO PIATTI (cod. 2): quantità 5, ora AMMORBIDENTE LAVANDA 3L");
    const QString tolta77 = QStringLiteral("ARTICOLO 77 (cod. 77): quantità 3");
    const QString cambiataA = QStringLiteral("ARTICOLO 1 (cod. 1): prezzo da 18,00 a 59,94");
    const struct
    {
        const char *punto;
        QStringList nominate;      // what the next start names as dropped
        QStringList cambiate;      // and as kept at a new price
        bool offerteTolte = false; // told that the list took the offers away
    } punti[] = {
        {"prese", {}, {}},                         // taken, nothing imported
        {"Pulizia Listino terminata....", {}, {}}, // the list's transaction open
        {"Elaborazione terminata con successo",
         {tolta77, tolta2},
         {cambiataA},
         true},                             // the list in, the offers not yet
        {"offerte", {tolta2}, {cambiataA}}, // both in, nothing given back
        {"", {}, {}},                       // the import's end ran
    };
    for (const auto &punto : punti) {
        SCOPED_TRACE(punto.punto);
        CoreTestSession t;
        ASSERT_TRUE(t.creaDatabase());
        Session &s = t.session();
        prepara(s);
        t.inserisciNegozio({{QStringLiteral("listino"), QStringLiteral("01")},
                            {QStringLiteral("codfat"), QStringLiteral("123")},
                            {QStringLiteral("dsccliente"), QStringLiteral("BOTTEGA DI PROVA")}});
        t.scriviFile(QStringLiteral("C:\\tarvek\\darurazavev.txt"), "202400031000123S\r\n");
        t.scriviFile(QStringLiteral("C:\\tarvek\\voriradura.txt"),
                     textfile::toCp1252(
                         promozioni::scriviOfferta(OfferteUccise::offerta(2024, 31, 77, 8000000000778, 900)) +
                         QStringLiteral("\r\n")));
        t.scriviFile(QStringLiteral("C:\\tarvek\\listarvek.txt"), fileListino(lista(false)));
        s.dati.exec(QStringLiteral("INSERT INTO eanconv (codfor, ean, azione, fatconv, eanalternativo, "
                                   "eanalternativo2) VALUES (1, '8000000000013', 'M', 6, '8000000000990', "
                                   "'8000000000991')"));
        const download::EsitoAggiornamento primo = download::aggiornaListino(s, {}, {}, {});
        ASSERT_TRUE(primo.importazione.done()) << qPrintable(primo.importazione.messaggio);
        t.scriviFile(QStringLiteral("C:\\tarvek\\listarvek.txt"), fileListino(lista(true)));
        // Typed in the lists: 4 of A, 5 of "DETERSIVO PIATTI", 3 of the offers' article.
        const QList<std::pair<int, int>> digitate{{1, 4}, {2, 5}, {77, 3}};
        for (const auto &[codice, colli] : digitate)
            s.dati.exec(QStringLiteral("UPDATE articolo SET colli = ? WHERE codart = ?"), {colli, codice});
        s.dati.close();

        QProcess child;
        QProcessEnvironment env = environmentForOneCase();
        env.insert(QString::fromLatin1(rootVariable), t.root());
        env.insert(QString::fromLatin1(stopVariable), QString::fromUtf8(punto.punto));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=KillCatalogoChild.DISABLED_Import"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray detto;
        while (detto.isEmpty()) {
            if (!child.canReadLine() && !child.waitForReadyRead(60000))
                break;
            while (child.canReadLine() && detto.isEmpty()) {
                const QByteArray line = child.readLine().trimmed();
                if (line.startsWith("@@"))
                    detto = line.mid(2);
            }
        }
        if (detto.startsWith("stop"))
            child.kill();
        child.waitForFinished(60000);
        ASSERT_EQ(detto, *punto.punto ? "stop " + QByteArray(punto.punto) : QByteArray("done"))
            << child.readAll().toStdString();

        // The next start: the program's main window.
        app::registerWindows(s);
        ASSERT_NE(s.windows().show(QStringLiteral("Main")), nullptr);
        QString messaggio;
        for (const QString &m : t.shown())
            if (m.startsWith(
                    QStringLiteral("L'ultima importazione del listino si è fermata prima della fine")))
                messaggio = m;
        // Offers the list cleared and no offers step put back are told, once.
        const auto tolte = [&t] {
            const QStringList mostrati = t.shown();
            return std::count_if(mostrati.begin(), mostrati.end(), [](const QString &m) {
                return m.contains(QStringLiteral("prima di importare le offerte"));
            });
        };
        EXPECT_EQ(tolte(), punto.offerteTolte ? 1 : 0);
        // Told exactly where the offers' own article is gone.
        EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM articolo WHERE codart = 77")).toInt(),
                  punto.offerteTolte ? 0 : 1);
        // The quantities dropped, as the message lists them (those kept at a new price apart).
        QStringList nominate;
        for (const QString &riga : messaggio.section(QStringLiteral("\n\nCambiate"), 0, 0).split(u'\n'))
            if (riga.contains(QStringLiteral("(cod. ")))
                nominate << riga;
        EXPECT_EQ(nominate, punto.nominate) << qPrintable(messaggio);
        QStringList cambiate;
        for (const QString &riga : messaggio.section(QStringLiteral("\n\nCambiate"), 1).split(u'\n'))
            if (riga.contains(QStringLiteral("(cod. ")))
                cambiate << riga;
        EXPECT_EQ(cambiate, punto.cambiate) << qPrintable(messaggio);
        // The list as the conversion table turns it: A's price from its list price, its barcodes.
        EXPECT_EQ(
            righeDi(s.dati, QStringLiteral("SELECT round(przart, 4) = round(przori * 6, 4) FROM articolo "
                                           "WHERE codart = 1")),
            QStringList{QStringLiteral("1")});
        EXPECT_EQ(righeDi(s.dati, QStringLiteral("SELECT eanare, codare FROM codean WHERE eanare IN "
                                                 "('8000000000990', '8000000000991') ORDER BY eanare")),
                  QStringList({QStringLiteral("8000000000990|1"), QStringLiteral("8000000000991|1")}));
        EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT COUNT(*) FROM quantita_sospese")).toInt(), 0);
        // Each quantity is on the article it was typed on, or on no article.
        for (const auto &[codice, colli] : digitate) {
            SCOPED_TRACE(codice);
            QSqlQuery q = s.dati.exec(
                QStringLiteral("SELECT trim(desart), colli FROM articolo WHERE codart = ?"), {codice});
            const bool esiste = q.next();
            const bool stesso = esiste && q.value(0).toString() != QStringLiteral("AMMORBIDENTE LAVANDA 3L");
            EXPECT_EQ(esiste ? q.value(1).toInt() : 0, stesso ? colli : 0);
            const QString nome = QStringLiteral("(cod. %1)").arg(codice);
            const bool nominata = std::any_of(nominate.begin(), nominate.end(),
                                              [&nome](const QString &n) { return n.contains(nome); });
            EXPECT_FALSE(stesso && nominata);
        }
        s.windows().unloadAll();
        ASSERT_NE(s.windows().show(QStringLiteral("Main")), nullptr);
        EXPECT_EQ(tolte(), punto.offerteTolte ? 1 : 0);
        s.windows().unloadAll();
    }
}
