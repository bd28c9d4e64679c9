/*
 * Checks how chosen orders become a fixed-width record file, how that file is named here and on
 * the server, and how orders and lines are marked once sent. The build tests put orders, lines and
 * articles in the test database, call build(), then compare the file's bytes, the status messages
 * and the tables. The marking tests take a Selection, turn it into SentOrders and only then mark,
 * so that marking follows what was picked at build time and not what the tables hold later.
 */
#include "core/startup.h"
#include "sending/marking.h"
#include "sending/orderfile.h"
#include "sending/ordfilebuild.h"
#include "sending_fixture.h"
#include "support/fulldisk.h"

#include <QDir>
#include <QTemporaryDir>

using namespace sending;

namespace {

// Brings the text to exactly width characters: shorter text gets blanks on the right, longer text
// is cut because the last argument is true. The 32 characters of the spaghetti description get 18
// blanks to fill a field of 50.
QString pad(const QString &text, int width)
{
    return text.leftJustified(width, u' ', true);
}

} // namespace

class OrderFileTest : public SendingTest
{
protected:
    // The status list is emptied first, so what a test reads afterwards belongs to its latest
    // build alone. The SendingState is not reset here: the build itself has to replace what an
    // earlier one left in it.
    OrdBuildResult build(const QString &datcow = QStringLiteral("12/03/2024"), bool aggiunta = false)
    {
        stato.clear();
        return buildOrdFile(s, state, {datcow, QStringLiteral("2024"), aggiunta}, raccogli());
    }

    // GoogleTest makes a new fixture object for each test, so this starts fresh there, but it
    // lives on between two build() calls of the same test.
    SendingState state;
};

// The example order of the file format: code 1234, order 42, written on 5 March 2024 at 09:15.
TEST_F(OrderFileTest, FileOfOneOrderIsByteExact)
{
    testa(2024, 42);
    Riga r;
    r.numero = 42;
    r.articoli = 12345;
    r.descrizione = QStringLiteral("PASTA DI SEMOLA");
    r.imballo = 12;
    r.iva = 4;
    r.quantita = 3;
    // Prices are written in ten-thousandths, without a decimal point, over nine places: 1.2345
    // becomes 000012345. The article code happens to give the same digits in this record, so tell
    // the two fields apart by position.
    r.prezzo = 1.2345;
    riga(r);
    // The catalogue's description wins over the line's: the record carries SPAGHETTI, not PASTA DI
    // SEMOLA. The offer dates, the L and the 1 near the end of the record come from this row too.
    articolo(12345, {{QStringLiteral("desa50"), QStringLiteral("SPAGHETTI N.5 KG 1 CARTONE DA 12")},
                     {QStringLiteral("tipoff"), QStringLiteral("L")},
                     {QStringLiteral("tipart"), QStringLiteral("1")},
                     {QStringLiteral("data1"), QStringLiteral("2024-03-01 00:00:00")},
                     {QStringLiteral("data2"), QStringLiteral("2024-03-15 00:00:00")}});
    // The same Riga is reused, so a field not set again keeps its value from the first line.
    // Without a catalogue row the record falls back on the line's own description and leaves the
    // offer fields and the type blank, even though tipart is set to 2 below.
    r.bns = 2;
    r.articoli = 999;                                    // not in the catalogue
    r.descrizione = QStringLiteral("CAFFÈ MISCELA;BAR"); // "È" and a separator
    // Text fields are filled with blanks on the right, here up to 13 places, while numbers get
    // zeros on the left. The unit set next loses its trailing blank, as its field has two places.
    r.eanrig = QStringLiteral("123");
    r.unitam = QStringLiteral("PZ ");
    r.imballo = 2.5; // the nearest whole number, halves away from zero
    r.quantita = 2;
    r.prezzo = 0;
    r.iva = 22;
    r.tipart = QStringLiteral("2");
    riga(r);

    // The date is typed with dashes here and comes back with slashes, both in the result and in
    // the line after the records.
    const OrdBuildResult res = build(QStringLiteral("12-03-2024"));
    ASSERT_EQ(res.outcome, OrdBuildResult::Outcome::Built);
    EXPECT_EQ(res.nomefile, QStringLiteral("C:\\tarvek\\ORD00123400042202403050915.TXT"));
    EXPECT_EQ(res.datcow, QStringLiteral("12/03/2024"));

    // A record ends with a separator before its CR LF. The È must be the single byte C8, or the
    // description would take 51 bytes, and the semicolon inside it must turn into a comma, or each
    // later field of the record would shift by one.
    const QByteArray expected = "2024;001234;00042;05/03/2024;000012345;8001234567890;" +
                                pad(QStringLiteral("SPAGHETTI N.5 KG 1 CARTONE DA 12"), 50).toLatin1() +
                                ";012;CT;4 ;00003;01/03/2024;15/03/2024;L;000012345;1; ;     ;\r\n"
                                "2024;001234;00042;05/03/2024;000000999;123          ;" +
                                QByteArray("CAFF\xC8 MISCELA,BAR").leftJustified(50, ' ') +
                                ";003;PZ;22;00002;          ;          ; ;000000000; ; ;     ;\r\n"
                                "12/03/2024\r\n"
                                "FINE FILE\r\n";
    EXPECT_EQ(leggiFile(res.localFile), expected);
    // The build itself stores the order number with the customer, before any marking. An addition
    // built later takes its reference to the last normal order from this column.
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT ultimoordine FROM clienti WHERE codcliente = 1")).toInt(),
              42);
    const QString cartella = QDir::toNativeSeparators(ts.local(QStringLiteral("C:\\tarvek\\ord*.*")));
    EXPECT_EQ(stato, QStringList({QStringLiteral("Controllo cartella Ordini  ") + cartella,
                                  QStringLiteral("INIZIO ELABORAZIONI ORDINI  "),
                                  QStringLiteral("Elaborazione terminata ...")}));
}

// Every field keeps its width whatever the value: a negative price has its sign in the first
// place, a character the code page cannot hold is one byte of the field.
TEST_F(OrderFileTest, FieldsKeepTheirWidthForAnyValue)
{
    testa(2024, 42);
    Riga r;
    r.numero = 42;
    // The strawberry takes two UTF-16 units in a QString but must give one question mark. The text
    // is then 15 bytes, followed by 35 blanks.
    r.descrizione = QStringLiteral("FRAGOLE \U0001F353 DOLCI");
    r.prezzo = -1.5;
    riga(r);
    const OrdBuildResult res = build();
    ASSERT_EQ(res.outcome, OrdBuildResult::Outcome::Built);
    // Eighteen separators make nineteen pieces, the last one being the CR that splitting at LF
    // leaves behind. The count is asserted before any piece is read by index, and it also shows
    // that no value added a separator of its own.
    const QList<QByteArray> campi = leggiFile(res.localFile).split('\n').first().split(';');
    ASSERT_EQ(campi.size(), 19);
    EXPECT_EQ(campi[6], QByteArray("FRAGOLE ? DOLCI").leftJustified(50, ' '));
    // The price -1.5 is -15000 ten-thousandths. The sign uses one of the nine places, which leaves
    // eight for the digits.
    EXPECT_EQ(campi[14], QByteArray("-00015000"));
}

// The start-up clears an offer that ended before today: its article's line then carries no
// offer dates (blanks), as for an article that never had one, not the zero date.
TEST_F(OrderFileTest, AnOfferClearedAtStartUpWritesNoOfferDates)
{
    testa(2024, 42);
    Riga r;
    r.numero = 42;
    r.articoli = 700; // offer ended yesterday
    riga(r);
    r.bns = 2;
    r.articoli = 701; // offer still running
    riga(r);
    // Both articles share data1 and data2, so those cannot decide which offer is cleared: data2I
    // does. It ends one second before 5 March for article 700 and at the first instant of that day
    // for article 701. The record prints data1 and data2, which is why the running offer shows
    // 04/03/2024 as its end.
    const QVariantMap offerta = {{QStringLiteral("numoff"), 7},
                                 {QStringLiteral("tipoff"), QStringLiteral("L")},
                                 {QStringLiteral("data1"), QStringLiteral("2024-02-26 00:00:00")},
                                 {QStringLiteral("data2"), QStringLiteral("2024-03-04 00:00:00")},
                                 {QStringLiteral("data1I"), QStringLiteral("2024-02-26 00:00:00")}};
    QVariantMap finita = offerta, inCorso = offerta;
    finita.insert(QStringLiteral("data2I"), QStringLiteral("2024-03-04 23:59:59"));
    inCorso.insert(QStringLiteral("data2I"), QStringLiteral("2024-03-05 00:00:00"));
    articolo(700, finita);
    articolo(701, inCorso);

    MainWindowState avvio;
    // The start-up has to run before the build, as it is the step that clears the ended offer; the
    // build then reads the articles as it left them.
    ASSERT_TRUE(startup::run(s, avvio)) << ts.shown().join(u'|').toStdString();
    const OrdBuildResult res = build();
    ASSERT_EQ(res.outcome, OrdBuildResult::Outcome::Built);
    const QList<QByteArray> righe = leggiFile(res.localFile).split('\n');
    ASSERT_GE(righe.size(), 2);
    const QList<QByteArray> finitaCampi = righe[0].split(';'), inCorsoCampi = righe[1].split(';');
    ASSERT_EQ(finitaCampi.size(), 19);
    ASSERT_EQ(inCorsoCampi.size(), 19);
    EXPECT_EQ(finitaCampi[4], "000000700");
    EXPECT_EQ(finitaCampi[11], QByteArray(10, ' '));
    EXPECT_EQ(finitaCampi[12], QByteArray(10, ' '));
    EXPECT_EQ(finitaCampi[13], " ");
    EXPECT_EQ(inCorsoCampi[4], "000000701");
    EXPECT_EQ(inCorsoCampi[11], "26/02/2024");
    EXPECT_EQ(inCorsoCampi[12], "04/03/2024");
    EXPECT_EQ(inCorsoCampi[13], "L");
}

// A name is the kind, the customer code over six places, the order number over five, then year,
// month, day, hour and minute: ORD, 001234, 00042, 202403050915. With the extension that makes 30
// characters.
TEST(OrderFileNames, CodeNumberAndMoment)
{
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 15));
    EXPECT_EQ(orderFileName(OrderFileKind::Ord, 1234, 42, when),
              QStringLiteral("ORD00123400042202403050915.TXT"));
    EXPECT_EQ(orderFileName(OrderFileKind::Xxx, 1234, 42, when),
              QStringLiteral("XXX00123400042202403050915.TXT"));
    // A seven-digit code keeps every digit: the name is one character longer.
    EXPECT_EQ(orderFileName(OrderFileKind::Ord, 1234567, 42, when).size(), 31);
    // The remote name keeps the whole customer code, so two shops never share a name.
    EXPECT_EQ(remoteOrderName(QStringLiteral("C:\\tarvek\\ORD00123400042202403050915.TXT")),
              QStringLiteral("00123400042202403050915.TXT"));
    // The two codes differ only in their first two digits and both end in 1234. A remote name that
    // kept just the last four digits would come out the same for both shops.
    EXPECT_NE(remoteOrderName(orderFileName(OrderFileKind::Ord, 111234, 42, when)),
              remoteOrderName(orderFileName(OrderFileKind::Ord, 221234, 42, when)));
}

// A name the server holds, or holds in flight, moves to the next free minute; the rest of the name
// stays as the distributor reads it.
TEST(OrderFileNames, NextFreeNameOnTheServer)
{
    const QString nome = QStringLiteral("00123400042202403050915.TXT");
    // The rows step the minute in the name: 0915 taken gives 0916, and with 0916 in flight as well
    // it gives 0917. Names compare without regard to case, and a name with .part added counts as
    // taken. At 23:59 on 29 February 2024 the step carries into the date and gives 1 March, 00:00.
    // A name without a minute cannot be stepped, so the answer is an empty string.
    const struct
    {
        const char *caso;
        QString nome;
        QStringList presenti;
        QString atteso;
    } casi[] = {
        {"libero", nome, {QStringLiteral("00123400041202403050915.TXT")}, nome},
        {"preso", nome, {nome}, QStringLiteral("00123400042202403050916.TXT")},
        {"preso, minuscole", nome, {nome.toLower()}, QStringLiteral("00123400042202403050916.TXT")},
        {"in volo", nome, {nome + QStringLiteral(".part")}, QStringLiteral("00123400042202403050916.TXT")},
        {"due presi",
         nome,
         {nome, QStringLiteral("00123400042202403050916.TXT.part")},
         QStringLiteral("00123400042202403050917.TXT")},
        {"a mezzanotte",
         QStringLiteral("00123400042202402292359.TXT"),
         {QStringLiteral("00123400042202402292359.TXT")},
         QStringLiteral("00123400042202403010000.TXT")},
        {"senza minuto", QStringLiteral("ordine.xls"), {QStringLiteral("ordine.xls")}, QString()},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(nomeLibero(c.nome, c.presenti), c.atteso);
    }
}

TEST_F(OrderFileTest, FrozenMinimum)
{
    // The limit is inclusive: 15 passes and 14 does not. Zero stands for an order without frozen
    // goods, which the minimum does not concern. The negative row shows that a total below zero is
    // refused too, so a test for totals from 1 to 14 would not be enough.
    struct Case
    {
        double frozen;
        bool built;
    } cases[] = {{15, true}, {14, false}, {1, false}, {0, true}, {-1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frozen);
        // All the rows use one database, so the orders, lines and messages of the previous row
        // must go first; otherwise its quantities would count towards this one.
        s.dati.execScript(QStringLiteral("DELETE FROM testa; DELETE FROM movimenti"));
        ts.messages().clear();
        testa(2024, 1);
        Riga r;
        riga(r);
        // For zero no frozen line is added at all, instead of one with quantity 0. The line with
        // tipart 0 is the one whose quantity is counted.
        if (c.frozen != 0) {
            r.bns = 2;
            r.tipart = QStringLiteral("0");
            r.quantita = c.frozen;
            riga(r);
        }
        const OrdBuildResult res = build();
        EXPECT_EQ(res.outcome == OrdBuildResult::Outcome::Built, c.built);
        if (!c.built) {
            EXPECT_EQ(res.outcome, OrdBuildResult::Outcome::FrozenTooFew);
            EXPECT_EQ(ts.shown(),
                      QStringList(QStringLiteral("Attenzione Numero colli surgelati insufficienti"
                                                 "(minimo 15 colli), l'ordine non verrà trasmesso")));
            // One line says that the build stopped, and why.
            EXPECT_EQ(
                stato.mid(stato.size() - 2),
                (QStringList{QStringLiteral("INIZIO ELABORAZIONI ORDINI  "),
                             QStringLiteral("Elaborazione interrotta, nessun file creato. Colli surgelati "
                                            "insufficienti (minimo 15 colli)")}));
            EXPECT_TRUE(res.localFile.isEmpty());
        }
    }
}

TEST_F(OrderFileTest, SeveralOrdersShareTheLastOrderNumber)
{
    // The lines sort by type first: orders 3 and 9 have type 1 and order 7 has type 2, so 7 comes
    // last and gives its number to the whole file. It is neither the highest number nor the last
    // one inserted.
    testa(2024, 7);
    testa(2024, 3);
    testa(2023, 9); // another year: written too
    Riga r;
    r.numero = 7;
    r.tipart = QStringLiteral("2");
    riga(r);
    r.numero = 3;
    r.tipart = QStringLiteral("1");
    riga(r);
    r.anno = 2023;
    r.numero = 9;
    r.tipart = QStringLiteral("1");
    r.codgru = 50;
    riga(r);

    const OrdBuildResult res = build();
    ASSERT_EQ(res.outcome, OrdBuildResult::Outcome::Built);
    const QList<QByteArray> lines = leggiFile(res.localFile).split('\n');
    ASSERT_EQ(lines.size(), 6); // three records, date, end, and the empty rest after the last CR LF
    // The year and the customer code with their separators take twelve characters, so the order
    // number starts at offset 12 in each record.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines[i].mid(12, 6), "00007;") << i; // the order of the last line in type, group order
    EXPECT_EQ(state.numero_ordine, 7);
    EXPECT_EQ(res.selection.orders.size(), 3);
}

TEST_F(OrderFileTest, AdditionCarriesTheLastNormalOrder)
{
    testa(2024, 41);
    Riga r;
    r.numero = 41;
    riga(r);
    // This normal build is needed first: it stores 41 as the customer's last order, which the
    // addition then refers to.
    ASSERT_EQ(build().outcome, OrdBuildResult::Outcome::Built);
    // The order is renumbered in both tables, because its lines are tied to it by bnumer. The
    // addition is thus number 43 and still has to name 41.
    s.dati.exec(QStringLiteral("UPDATE testa SET numero = 43 WHERE numero = 41"));
    s.dati.exec(QStringLiteral("UPDATE movimenti SET bnumer = 43"));

    const OrdBuildResult res = build(QStringLiteral("12/03/2024"), true);
    ASSERT_EQ(res.outcome, OrdBuildResult::Outcome::Built);
    EXPECT_TRUE(leggiFile(res.localFile).startsWith("2024;001234;00043;"));
    EXPECT_TRUE(leggiFile(res.localFile).contains(";A;00041;\r\n"));
    // An addition leaves the stored number alone, so another one would again refer to order 41 and
    // not to the addition before it.
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT ultimoordine FROM clienti WHERE codcliente = 1")).toInt(),
              41);
}

TEST_F(OrderFileTest, DeliverySiteCodeIsResetForEveryBuild)
{
    s.dati.insert(QStringLiteral("sedi"), {{QStringLiteral("codcliente"), 1},
                                           {QStringLiteral("codsede"), 2},
                                           {QStringLiteral("dscsede"), QStringLiteral("FILIALE NORD")},
                                           {QStringLiteral("codfat"), 777}});
    // The third argument is the site, matching codsede 2 above. Its codfat 777 takes the place of
    // the shop's 1234 in the file name.
    testa(2024, 1, 2);
    riga({});
    OrdBuildResult res = build();
    ASSERT_EQ(res.outcome, OrdBuildResult::Outcome::Built);
    EXPECT_TRUE(QFileInfo(res.localFile).fileName().startsWith(QStringLiteral("ORD000777")));
    EXPECT_EQ(state.nome_sede.text().trimmed(), QStringLiteral("FILIALE NORD"));

    // The next sending is for the shop itself: its own code, not the site's of the last build.
    s.dati.exec(QStringLiteral("UPDATE testa SET codsede = 0"));
    res = build();
    ASSERT_EQ(res.outcome, OrdBuildResult::Outcome::Built);
    EXPECT_TRUE(QFileInfo(res.localFile).fileName().startsWith(QStringLiteral("ORD001234")));
    EXPECT_EQ(state.codice_cedi_sede, 0);
}

TEST_F(OrderFileTest, SingleFileModeDeletesOnlyThisShopsOrderFiles)
{
    s.tipo_file_ordine = 0;
    // All three names match the pattern ord*.* that the status message shows, yet only the first
    // may go. What is deleted is therefore decided by the shop's code after ORD and not by that
    // pattern.
    const QString own = QStringLiteral("C:\\tarvek\\ORD00123400001202401010000.TXT");
    const QString otherShop = QStringLiteral("C:\\tarvek\\ORD00999900001202401010000.TXT");
    const QString otherFile = QStringLiteral("C:\\tarvek\\ordini.xls");
    for (const QString &f : {own, otherShop, otherFile})
        ts.scriviFile(f);
    testa(2024, 1);
    riga({});
    ASSERT_EQ(build().outcome, OrdBuildResult::Outcome::Built);
    EXPECT_FALSE(ts.esiste(own));
    EXPECT_TRUE(ts.esiste(otherShop));
    EXPECT_TRUE(ts.esiste(otherFile));
    EXPECT_TRUE(stato.contains(QStringLiteral("Cancello Ordine vecchio  ") +
                               QDir::toNativeSeparators(ts.local(QStringLiteral("C:\\tarvek\\ord*.*")))));

    // Keeping earlier files: nothing deleted, no status about the folder.
    s.tipo_file_ordine = 1;
    // The first build deleted this file, so it is written again to show that the other mode leaves
    // it in place.
    ts.scriviFile(own);
    ASSERT_EQ(build().outcome, OrdBuildResult::Outcome::Built);
    EXPECT_TRUE(ts.esiste(own));
    EXPECT_EQ(stato.first(), QStringLiteral("INIZIO ELABORAZIONI ORDINI  "));
}

TEST_F(OrderFileTest, RefusalsLeaveNoFile)
{
    // There is no order at all yet, and still the date is what gets reported: it is checked before
    // the lines and before the first status message.
    OrdBuildResult res = build(QStringLiteral("31/02/2024"));
    EXPECT_EQ(res.outcome, OrdBuildResult::Outcome::InvalidDate);
    EXPECT_EQ(ts.shown(), QStringList(QStringLiteral("La data inserita non è corretta !!!")));
    EXPECT_TRUE(stato.isEmpty());

    s.tipo_file_ordine = 1;
    testa(2024, 1, 0, QStringLiteral("T")); // chosen but already sent
    res = build();
    EXPECT_EQ(res.outcome, OrdBuildResult::Outcome::NoLines);
    EXPECT_EQ(stato,
              (QStringList{QStringLiteral("INIZIO ELABORAZIONI ORDINI  "),
                           QStringLiteral("Elaborazione interrotta, nessun file creato. Nessuna riga da "
                                          "inviare: nessun ordine in stato \"I\" scelto per l'invio")}));
    EXPECT_TRUE(QDir(ts.local(QStringLiteral("C:\\tarvek"))).entryList({QStringLiteral("ORD*")}).isEmpty());
}

// --- Marking ------------------------------------------------------------------------------

class MarkingTest : public SendingTest
{
};

TEST_F(MarkingTest, MarksOnlyTheOrdersThatWereSent)
{
    testa(2024, 1);
    testa(2023, 5); // another year, sent in the same file: marked as well
    testa(2024, 2); // no lines: nothing to send, not taken
    riga({});
    Riga r;
    r.bns = 2;
    riga(r);
    r.anno = 2023;
    r.numero = 5;
    riga(r);
    const Selection sent = chosenOrders(s.dati, LineOrder::TypeGroup);
    testa(2024, 3); // chosen after the file was built: not sent, not marked
    r.anno = 2024;
    r.numero = 3;
    riga(r);

    EXPECT_EQ(sent.orders, (QList<OrderKey>{{2023, 5}, {2024, 1}}));
    // Orders are listed by year and then by number, so ultimo is 1, from 2024, although 5 from
    // 2023 is the higher number.
    EXPECT_EQ(segnoTrasmessi(s.dati, SentOrders::from(sent, Documento::FileOrdine)).ultimo, 1);
    for (auto [anno, numero] : {std::pair{2024, 1}, {2023, 5}}) {
        EXPECT_EQ(leggiTesta(anno, numero).value(0).toString(), QStringLiteral("T"));
        EXPECT_EQ(leggiTesta(anno, numero).value(1).toString(), QStringLiteral(" "));
    }
    EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("I"));
    EXPECT_EQ(righeInviate(2024, 1), 2);
    EXPECT_EQ(righeInviate(2023, 5), 1);
    EXPECT_EQ(leggiTesta(2024, 3).value(0).toString(), QStringLiteral("I"));
    EXPECT_EQ(leggiTesta(2024, 3).value(1).toString(), QStringLiteral("X"));
    EXPECT_EQ(righeInviate(2024, 3), 0);
}

// An order is sent only when all its lines went: the lines left out or added after the build
// wait, marked apart, and the next sending takes them alone.
TEST_F(MarkingTest, LinesLeftOutOrAddedLaterWaitWithTheirOrder)
{
    testa(2024, 1);
    testa(2024, 2);
    testa(2024, 3);
    riga({});
    Riga r;
    r.bns = 2;
    riga(r);
    r.numero = 2;
    r.bns = 1;
    riga(r);
    r.numero = 3;
    riga(r);
    const Selection sel = chosenOrders(s.dati, LineOrder::Group);
    r.bns = 2; // added to order 3 between the build and the sending
    riga(r);
    const Marcatura m =
        segnoTrasmessi(s.dati, SentOrders::from(sel, Documento::FileOrdine, {{2024, 1, 2}, {2024, 2, 1}}));
    EXPECT_EQ(m.completi, 0);
    // Order 2 none of whose lines went waits too, and is counted.
    EXPECT_EQ(m.righeInAttesa, 3);
    EXPECT_EQ(m.inAttesa, (QList<OrderKey>{{2024, 1}, {2024, 2}, {2024, 3}}));
    for (int numero : {1, 3}) {
        EXPECT_EQ(leggiTesta(2024, numero).value(0).toString(), QStringLiteral("I"));
        EXPECT_EQ(leggiTesta(2024, numero).value(1).toString(), QStringLiteral("X"));
        EXPECT_EQ(righeInviate(2024, numero), 1);
        EXPECT_EQ(s.dati
                      .scalar(QStringLiteral("SELECT bns FROM movimenti WHERE bannoc = 2024 AND "
                                             "bnumer = ? AND sel = 'P' AND bflag3 = 0"),
                              {numero})
                      .toInt(),
                  2);
    }
    // Every line of order 2 was left out: it went nowhere and stays as it was.
    EXPECT_EQ(leggiTesta(2024, 2).value(0).toString(), QStringLiteral("I"));
    EXPECT_EQ(righeInviate(2024, 2), 0);

    // The next sending takes the waiting lines only, and then the orders are sent.
    const Selection poi = chosenOrders(s.dati, LineOrder::Group);
    QList<qint32> righe;
    for (const SelectedLine &l : poi.lines)
        righe << l.key.numero * 10 + l.key.bns;
    EXPECT_EQ(righe, (QList<qint32>{12, 21, 32}));
    EXPECT_EQ(segnoTrasmessi(s.dati, SentOrders::from(poi, Documento::FileOrdine)).completi, 3);
    for (int numero : {1, 2, 3})
        EXPECT_EQ(leggiTesta(2024, numero).value(0).toString(), QStringLiteral("T"));
}

TEST_F(MarkingTest, AFailureMarksNothing)
{
    testa(2024, 1);
    testa(2024, 2);
    riga({});
    Riga r;
    r.numero = 2;
    riga(r);
    const Selection sel = chosenOrders(s.dati, LineOrder::Group);
    // SQLite's ABORT undoes only the statement that failed and leaves the transaction open. Order
    // 1 can stay untouched only if both orders are marked in one transaction that is rolled back
    // as a whole.
    s.dati.exec(QStringLiteral("CREATE TRIGGER guasto BEFORE UPDATE ON testa WHEN NEW.numero = 2 "
                               "BEGIN SELECT RAISE(ABORT, 'guasto'); END"));
    EXPECT_THROW(segnoTrasmessi(s.dati, SentOrders::from(sel, Documento::FileOrdine)), DbError);
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
    EXPECT_EQ(righeInviate(2024, 1), 0);
}

TEST_F(MarkingTest, MailVariantWritesTheCopy)
{
    testa(2024, 8);
    Riga r;
    r.numero = 8;
    r.descrizione = QStringLiteral("ZUCCHERO");
    r.codgru = 20;
    r.quantita = 3;
    r.unitam = QStringLiteral("PZ");
    r.iva = 4;
    r.prezzo = 0.85;
    riga(r);
    r.bns = 2;
    r.descrizione = QStringLiteral("BISCOTTI");
    r.quantita = 1;
    riga(r);
    // Unlike the order file, the copy takes the description from the line, so this catalogue text
    // must not appear in it.
    articolo(100, {{QStringLiteral("desa50"), QStringLiteral("NON USATA NELLA COPIA")}});
    XxxCopy copy;
    copy.localPath = ts.local(QStringLiteral("C:\\tarvek\\XXX00123400008202403050915.TXT"));
    copy.oggi = QDate(2024, 3, 5);
    copy.codiceFile = 1234;

    EXPECT_EQ(segnoTrasmessiPosta(
                  s.dati, SentOrders::from(chosenOrders(s.dati, LineOrder::Group), Documento::Reparti), copy)
                  .ultimo,
              8);
    ASSERT_TRUE(copy.written);
    EXPECT_EQ(leggiFile(copy.localPath),
              QByteArray("2024;001234;00008;05/03/2024;000000100;8001234567890;BISCOTTI;006;PZ;4 ;00001;;;;"
                         "000008500;;;;\r\n"
                         "2024;001234;00008;05/03/2024;000000100;8001234567890;ZUCCHERO;006;PZ;4 ;00003;;;;"
                         "000008500;;;;\r\n"));
    EXPECT_EQ(righeInviate(2024, 8), 2);
    EXPECT_EQ(leggiTesta(2024, 8).value(0).toString(), QStringLiteral("T"));
    // The lines keep their flag until the copy is on the site: a copy that does not get there leaves
    // them to the next one.
    const auto segnate = [this] {
        return s.dati.scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE sel = 'X'")).toInt();
    };
    EXPECT_EQ(segnate(), 2);
    EXPECT_EQ(copy.righe.carried, (QSet<LineKey>{{2024, 8, 1}, {2024, 8, 2}}));
    EXPECT_EQ(copy.righe.orders, (QList<OrderKey>{OrderKey{2024, 8}}));
    {
        // The caller opens and commits the transaction around segnaCopiate. Passing one line
        // clears the flag of that line alone, so the count falls from 2 to 1.
        Transaction tx(s.dati);
        SentOrders una;
        una.carried = {{2024, 8, 1}};
        segnaCopiate(s.dati, una);
        tx.commit();
    }
    EXPECT_EQ(segnate(), 1);
    {
        Transaction tx(s.dati);
        segnaCopiate(s.dati, copy.righe);
        tx.commit();
    }
    EXPECT_EQ(segnate(), 0);

    // A second marking finds nothing: the copy is empty.
    EXPECT_EQ(segnoTrasmessiPosta(
                  s.dati, SentOrders::from(chosenOrders(s.dati, LineOrder::Group), Documento::Reparti), copy)
                  .ultimo,
              0);
    // The same path held two records before, so an empty file means that it was written anew and
    // not left with the old copy.
    EXPECT_TRUE(leggiFile(copy.localPath).isEmpty());
}

// A record file that does not fit on the disk fails with the cause and keeps the file that was
// there: never a file without its last records.
TEST(OrderRecordFile, AFullDiskKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ORD0012340001.TXT"));
    ASSERT_TRUE(writeRecordFile(path, {QStringLiteral("VECCHIO"), QStringLiteral("FINE FILE")}));
    QStringList records;
    for (int i = 0; i < 200; ++i)
        records << QStringLiteral("RECORD %1;CAFFÈ €").arg(i).leftJustified(120, u' ');
    records << QStringLiteral("FINE FILE");
    QString error;
    {
        // Each record is 120 bytes plus CR LF, so 200 of them need 24,400 bytes. The limit of
        // 24,300 is reached inside the last of these, before the end line. The limit is confined
        // to this block, so the checks after it run without it.
        const FileSizeLimit fullDisk(200 * 122 - 100);
        EXPECT_FALSE(writeRecordFile(path, records, &error));
    }
    EXPECT_EQ(error, QStringLiteral("disco pieno"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "VECCHIO\r\nFINE FILE\r\n");
    // Hidden files are listed as well, so a temporary file left behind by the failed write would
    // raise the count above 1.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
