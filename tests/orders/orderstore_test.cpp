#include "orders/orders_fixture.h"

#include "orders/orderstore.h"
#include "orders/ordertotals.h"

#include <cmath>
#include <functional>
#include <QSet>
#include <QSqlQuery>
#include <stdexcept>
#include <string_view>
#include <tuple>

using namespace orders;

TEST_F(OrdersTest, NextNumberIsHighestOfTheYearPlusOne)
{
    EXPECT_EQ(nextNumber(s.dati, 2024), 1);
    testa(2024, 3);
    testa(2024, 7);
    testa(2023, 9);
    EXPECT_EQ(nextNumber(s.dati, 2024), 8);
    EXPECT_EQ(nextNumber(s.dati, 2023), 10);
    EXPECT_EQ(nextNumber(s.dati, 2025), 1);
}

// The one reader of an order's lines gives, in line order, each field a merge reads as it was
// written, and the line a merge rewrites from them; the lines of another order are not its own.
TEST_F(OrdersTest, TheOrdersLinesReadAsWritten)
{
    EXPECT_TRUE(righeDaUnire(s.dati, 2024, 1).empty());
    EXPECT_FALSE(ultimoOrdine(s.dati, 2024));
    Line prima = riga(7, "PZ", 1.25, 16, 8, 20, 10, 4711);
    prima.eanrig = QStringLiteral("8001234567890");
    prima.colli = 128;
    prima.bflag3 = true;
    Line seconda = riga(2, "CT", 2.5, 3, 12, 90, 4, 4712);
    seconda.eanrig = QStringLiteral("8009876543210");
    seconda.colli = 36;
    Line altrove = seconda;
    altrove.bnumer = 2;
    for (const Line &l : {prima, seconda, altrove})
        scrivi(l);
    testa(2024, 1);
    testa(2024, 2);
    EXPECT_EQ(ultimoOrdine(s.dati, 2024), 2);
    EXPECT_EQ(numeroRighe(s.dati, 2024, 1), 2);
    EXPECT_TRUE(esisteRiga(s.dati, 2024, 1, 7));
    EXPECT_FALSE(esisteRiga(s.dati, 2024, 1, 3));

    const std::vector<RigaDaUnire> lette = righeDaUnire(s.dati, 2024, 1);
    ASSERT_EQ(lette.size(), 2u);
    for (const auto &[letta, scritta] : {std::pair(lette[0], seconda), std::pair(lette[1], prima)}) {
        SCOPED_TRACE(scritta.bns);
        const Line l = letta.riga({2024, 1});
        EXPECT_EQ(std::tuple(l.bannoc, l.bnumer, l.bns, l.articoli, l.eanrig, l.unitam, l.imballo, l.prezzo,
                             l.quantita, l.colli, l.totrig, l.bflag3),
                  std::tuple(scritta.bannoc, scritta.bnumer, scritta.bns, scritta.articoli, scritta.eanrig,
                             scritta.unitam, scritta.imballo, scritta.prezzo, scritta.quantita, scritta.colli,
                             scritta.totrig, scritta.bflag3));
        EXPECT_EQ(letta.inviata, scritta.bflag3);
        EXPECT_EQ(l.identita, s.dati
                                  .scalar(QStringLiteral("SELECT identita FROM movimenti WHERE bannoc = 2024 "
                                                         "AND bnumer = 1 AND bns = ?"),
                                          {scritta.bns})
                                  .toLongLong());
    }
    // A sending reads the same lines, without what only a merge reads.
    const std::vector<RigaSalvata> confronto = righeSalvate(s.dati, 2024, 1);
    ASSERT_EQ(confronto.size(), lette.size());
    for (size_t i = 0; i < lette.size(); ++i) {
        const RigaSalvata &c = confronto[i], &u = lette[i];
        EXPECT_EQ(std::tuple(c.bns, c.identita, c.inviata, c.articoli, c.quantita, c.prezzo),
                  std::tuple(u.bns, u.identita, u.inviata, u.articoli, u.quantita, u.prezzo));
    }
}

TEST_F(OrdersTest, NextLineIsHighestOfTheOrderPlusOne)
{
    EXPECT_EQ(nextLine(s.dati, 2024, 1), 1);
    scrivi(riga(1, "CT", 1, 1, 1));
    scrivi(riga(5, "CT", 1, 1, 1));
    auto other = riga(9, "CT", 1, 1, 1);
    other.bnumer = 2;
    scrivi(other);
    EXPECT_EQ(nextLine(s.dati, 2024, 1), 6);
    EXPECT_EQ(nextLine(s.dati, 2024, 2), 10);
    EXPECT_EQ(nextLine(s.dati, 2023, 1), 1);
    // A full order: the next number is past the bound, not wrapped to a negative one.
    scrivi(riga(righeMassime, "CT", 1, 1, 1));
    EXPECT_EQ(nextLine(s.dati, 2024, 1), righeMassime + 1);
}

TEST_F(OrdersTest, InsertHeaderAllocatesWhenZeroOrTaken)
{
    struct Case
    {
        qint32 asked;
        qint32 written;
    };
    testa(2024, 3);
    testa(2024, 7);
    // 0 and a taken number take the next free one; a free number is kept even below the highest.
    for (const Case c : {Case{0, 8}, Case{7, 9}, Case{4, 4}, Case{20, 20}}) {
        Header h;
        h.anno = 2024;
        h.numero = c.asked;
        h.dataor = QDate(2024, 3, 5);
        insertHeader(s.dati, h);
        EXPECT_EQ(h.numero, c.written) << "asked " << c.asked;
        EXPECT_TRUE(leggiTesta(2024, c.written).has_value());
    }
}

TEST_F(OrdersTest, InsertHeaderStoresFieldsAndDateText)
{
    s.dati.insert(QStringLiteral("sedi"), {{"codcliente", 1}, {"codsede", 2}, {"dscsede", "SEDE DUE"}});
    Header h;
    h.anno = 2024;
    h.dataor = QDate(2024, 3, 5);
    h.dsccliente = QStringLiteral("NEGOZIO");
    h.codsede = 2;
    h.codlis = QStringLiteral("03");
    h.cliente_nome = QStringLiteral("ROSSI MARIO");
    h.cliente_indirizzo = QStringLiteral("VIA DEI MI");
    insertHeader(s.dati, h);
    const auto r = leggiTesta(2024, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value("dataor").toString(), "2024-03-05 00:00:00");
    EXPECT_EQ(r->value("fl3ts").toString(), "I");
    EXPECT_EQ(r->value("fl1ts").toString(), "1");
    EXPECT_EQ(r->value("cliente").toInt(), 1);
    EXPECT_EQ(r->value("dsccliente").toString(), "NEGOZIO");
    EXPECT_EQ(r->value("codsede").toInt(), 2);
    EXPECT_EQ(r->value("dscsede").toString(), QString("SEDE DUE").leftJustified(35));
    EXPECT_EQ(r->value("codlis").toString(), "03");
    EXPECT_EQ(r->value("cliente_nome").toString(), "ROSSI MARIO");
    EXPECT_EQ(r->value("cliente_indirizzo").toString(), "VIA DEI MI");
    const auto letta = testataSalvata(s.dati, 2024, 1);
    ASSERT_TRUE(letta);
    EXPECT_EQ(letta->cliente_nome, "ROSSI MARIO");
    EXPECT_EQ(letta->cliente_indirizzo, "VIA DEI MI");
    // A header of no workbook's client holds none.
    h.numero = 0;
    h.cliente_nome = h.cliente_indirizzo = QString();
    insertHeader(s.dati, h);
    EXPECT_TRUE(leggiTesta(2024, 2)->value("cliente_nome").isNull());
    EXPECT_TRUE(testataSalvata(s.dati, 2024, 2)->cliente_nome.isNull());
}

// Every write of a header names its site by the code it writes, whatever name the writer had: the
// site's own name, the shop's own site's where the table no longer holds it (or holds it only for
// another customer), blanks where the shop has no site row either. The header's other fields and
// the workbook's client stay.
TEST_F(OrdersTest, EveryHeaderWriteNamesTheSiteOfItsCode)
{
    const auto sede = [this](qint32 cliente, qint16 codsede, const char *nome) {
        s.dati.insert(QStringLiteral("sedi"),
                      {{"codcliente", cliente}, {"codsede", codsede}, {"dscsede", nome}});
    };
    // Header 2024/1 of a workbook's client, at the site given.
    const auto testataDelCliente = [](Database &db, qint16 codsede) {
        Header h;
        h.anno = 2024;
        h.numero = 1;
        h.codsede = codsede;
        h.cliente_nome = QStringLiteral("ROSSI");
        insertHeader(db, h);
    };
    const auto testataDellaFinestra = [](Database &db, qint16 codsede) {
        testata(db, {2024, 1},
                {1, QStringLiteral("NEGOZIO"), QStringLiteral("01"), codsede, QDate(2024, 3, 5)});
    };
    const struct
    {
        const char *nome;
        bool dopoLaTestata; // rewrites header 2024/1 of the client at site 0
        std::function<void(Database &, qint16)> scrivi;
    } scritture[] = {
        {"insertHeader", false, testataDelCliente},
        {"testata su una testata che non c'è", false, testataDellaFinestra},
        {"testata su una testata che c'è", true, testataDellaFinestra},
        {"scriviSede", true,
         [](Database &db, qint16 codsede) { ASSERT_TRUE(scriviSede(db, 2024, 1, codsede)); }},
    };
    const struct
    {
        const char *nome;
        qint16 codsede;
        bool negozio; // the shop's own site row is there
        const char *atteso;
    } casi[] = {
        {"la sua sede", 2, true, "FILIALE"},
        {"la sede del negozio", 0, true, "NEGOZIO DEMO"},
        {"una sede tolta", 4, true, "NEGOZIO DEMO"},
        {"una sede di un altro cliente", 3, true, "NEGOZIO DEMO"},
        {"una sede tolta, senza la sede del negozio", 4, false, ""},
        {"la sua sede, senza la sede del negozio", 2, false, "FILIALE"},
    };
    for (const auto &w : scritture) {
        for (const auto &c : casi) {
            SCOPED_TRACE(std::string(w.nome) + ": " + c.nome);
            s.dati.exec(QStringLiteral("DELETE FROM testa"));
            s.dati.exec(QStringLiteral("DELETE FROM sedi"));
            sede(1, 2, "FILIALE");
            sede(7, 3, "ALTRO CLIENTE");
            if (c.negozio)
                sede(1, 0, "NEGOZIO DEMO");
            if (w.dopoLaTestata)
                testataDelCliente(s.dati, 0);
            ASSERT_NO_FATAL_FAILURE(w.scrivi(s.dati, c.codsede));
            const auto r = leggiTesta(2024, 1);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->value("codsede").toInt(), c.codsede);
            EXPECT_EQ(r->value("dscsede").toString(), QString::fromLatin1(c.atteso).leftJustified(35));
            EXPECT_EQ(nomeSede(s.dati, 1, c.codsede), r->value("dscsede").toString());
            // A rewrite keeps the workbook's client.
            if (w.dopoLaTestata) {
                EXPECT_EQ(r->value("cliente_nome").toString(), "ROSSI");
            }
        }
    }
}

TEST_F(OrdersTest, InsertHeaderInsideAFailedTransactionLeavesNothing)
{
    {
        Transaction tx(s.dati);
        Header h;
        h.anno = 2024;
        insertHeader(s.dati, h);
        EXPECT_EQ(h.numero, 1);
        // no commit: the creator failed after the header
    }
    EXPECT_FALSE(leggiTesta(2024, 1).has_value());
}

TEST_F(OrdersTest, TheLineWriterStoresEveryField)
{
    Line l = riga(3, "PZ", 1.25, 4, 6, 5, 22, 1234);
    l.bdator = QDate(2024, 3, 5);
    l.eanrig = QStringLiteral("8001234567890");
    l.note = QStringLiteral("nota");
    l.tipoff = QStringLiteral("L");
    LineWriter(s.dati).write(l);
    const QSqlRecord r = leggiRiga(3);
    EXPECT_EQ(r.value("bdator").toString(), "2024-03-05 00:00:00");
    EXPECT_EQ(r.value("articoli").toInt(), 1234);
    EXPECT_EQ(r.value("eanrig").toString(), "8001234567890");
    EXPECT_EQ(r.value("unitam").toString(), "PZ");
    EXPECT_DOUBLE_EQ(r.value("prezzo").toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(r.value("quantita").toDouble(), 4);
    EXPECT_DOUBLE_EQ(r.value("imballo").toDouble(), 6);
    EXPECT_DOUBLE_EQ(r.value("totrig").toDouble(), 5);
    EXPECT_EQ(r.value("iva").toInt(), 22);
    EXPECT_EQ(r.value("note").toString(), "nota");
    EXPECT_EQ(r.value("tipoff").toString(), "L");
    EXPECT_EQ(r.value("bflag3").toInt(), 0);
}

TEST_F(OrdersTest, InsertLineTwiceIsAnError)
{
    scrivi(riga(1, "CT", 1, 1, 1));
    EXPECT_THROW(scrivi(riga(1, "CT", 1, 1, 1)), DbError);
}

TEST_F(OrdersTest, WriteOrderNumbersHeaderAndLinesInOneTransaction)
{
    testa(2024, 1);
    OrderDraft draft;
    draft.header.anno = 2024;
    draft.header.numero = 1; // taken: the next free number is used
    draft.header.dataor = QDate(2024, 3, 5);
    for (qint16 bns : {7, 3})
        draft.lines.push_back(riga(bns, "CT", 1, 2, 3));
    int progress = 0;
    EXPECT_EQ(writeOrder(s.dati, draft, [&] { ++progress; }), 2);
    EXPECT_EQ(progress, 2);
    // Renumbered from 1 under the order written, in the draft's order.
    EXPECT_EQ(leggiRiga(1, 2024, 2).value("descrizione").toString(), "RIGA 7");
    EXPECT_EQ(leggiRiga(2, 2024, 2).value("descrizione").toString(), "RIGA 3");

    // A line that cannot be written leaves no header and no line behind.
    OrderDraft bad;
    bad.header.anno = 2024;
    bad.lines.push_back(riga(1, "CT", 1, 2, 3));
    s.dati.exec(QStringLiteral("CREATE TRIGGER no_lines BEFORE INSERT ON movimenti WHEN NEW.bnumer = 3 "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(writeOrder(s.dati, bad), DbError);
    EXPECT_FALSE(leggiTesta(2024, 3).has_value());
}

// Line numbers are 16 bits: a new order of 32,767 lines is written whole, one line more is refused
// and leaves nothing (it would have wrapped to line -32768).
TEST_F(OrdersTest, WriteOrderTakesNoLinePast32767)
{
    for (const qsizetype righe : {qsizetype(righeMassime), qsizetype(righeMassime) + 1}) {
        SCOPED_TRACE(righe);
        s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
        s.dati.exec(QStringLiteral("DELETE FROM testa"));
        OrderDraft draft;
        draft.header.anno = 2024;
        draft.lines.assign(std::size_t(righe), riga(1, "CT", 1, 2, 3));
        const bool scritto = righe <= righeMassime;
        if (scritto) {
            EXPECT_EQ(writeOrder(s.dati, draft), 1);
        } else {
            EXPECT_THROW(writeOrder(s.dati, draft), Refused);
        }
        EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM movimenti")).toInt(),
                  scritto ? righe : 0);
        EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM testa")).toInt(), scritto ? 1 : 0);
        EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT MIN(bns) FROM movimenti")).toInt(), scritto ? 1 : 0);
    }
}

TEST_F(OrdersTest, AppendLinesTakesTheNextFreeNumbers)
{
    testa(2024, 1);
    scrivi(riga(4, "CT", 1, 1, 1));
    std::vector<Line> lines{riga(1, "PZ", 2, 1, 1), riga(1, "PZ", 3, 1, 1)};
    EXPECT_EQ(appendLines(s.dati, 2024, 1, lines), 6);
    EXPECT_DOUBLE_EQ(leggiRiga(5).value("prezzo").toDouble(), 2);
    EXPECT_DOUBLE_EQ(leggiRiga(6).value("prezzo").toDouble(), 3);
    EXPECT_EQ(appendLines(s.dati, 2024, 1, {}), 0);
}

// An order without a header takes lines only when the caller writes the header, in the same
// transaction: the order's rules are read from the header written, and a refusal leaves neither.
TEST_F(OrdersTest, AppendLinesWritesAMissingHeaderOnlyThroughTheCaller)
{
    const auto count = [this](const char *table) {
        return s.dati.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt();
    };
    const auto header = [this](const QString &fl3ts) {
        return [this, fl3ts] {
            Header h;
            h.anno = 2024;
            h.numero = 1;
            h.fl3ts = fl3ts;
            insertHeader(s.dati, h);
        };
    };
    EXPECT_THROW(appendLines(s.dati, 2024, 1, {riga(1, "PZ", 2, 1, 1)}), Refused);
    EXPECT_THROW(appendLines(s.dati, 2024, 1, {riga(1, "PZ", 2, 1, 1)}, header(QStringLiteral("S"))),
                 Refused);
    EXPECT_EQ(count("testa"), 0);
    EXPECT_EQ(count("movimenti"), 0);

    // Lines left without a header fill the order: the header written for the line goes with it.
    scrivi(riga(righeMassime, "PZ", 2, 1, 1));
    EXPECT_THROW(appendLines(s.dati, 2024, 1, {riga(1, "PZ", 2, 1, 1)}, header(QStringLiteral("I"))),
                 Refused);
    EXPECT_EQ(count("testa"), 0);
    EXPECT_EQ(count("movimenti"), 1);

    s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
    EXPECT_EQ(appendLines(s.dati, 2024, 1, {riga(1, "PZ", 2, 3, 1, 6)}, header(QStringLiteral("I"))), 1);
    ASSERT_TRUE(leggiTesta().has_value());
    EXPECT_DOUBLE_EQ(leggiTesta()->value("impon").toDouble(), 6);
    EXPECT_DOUBLE_EQ(leggiRiga(1).value("quantita").toDouble(), 3);
}

// A reading or row merged into a line of an order that is no longer to send changes nothing,
// whichever rewrite carries it; an order still to send takes it.
TEST_F(OrdersTest, RewritesTouchOnlyAnOrderStillToSend)
{
    testa(2024, 1);
    scrivi(riga(1, "PZ", 2, 3, 1, 6));
    Line nuova = riga(1, "PZ", 2, 5, 1, 10);
    for (const char *stato : {"T", "S"}) {
        SCOPED_TRACE(stato);
        s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = ?"), {QString::fromLatin1(stato)});
        EXPECT_THROW(rewriteQuantity(s.dati, nuova), Refused);
        EXPECT_THROW(rewriteEntry(s.dati, nuova), Refused);
        EXPECT_DOUBLE_EQ(leggiRiga(1).value("quantita").toDouble(), 3);
    }
    s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = 'I'"));
    EXPECT_TRUE(rewriteQuantity(s.dati, nuova));
    EXPECT_DOUBLE_EQ(leggiRiga(1).value("quantita").toDouble(), 5);
}

// A line already sent stays as it went, whichever door brings a change: the pieces merged into it
// go as a new line of the pieces added (the two total what the one would), fewer pieces and a
// replaced line are refused with the reason, the header's totals count what the lines hold.
TEST_F(OrdersTest, ALineAlreadySentIsNeverChanged)
{
    testa(2024, 1);
    Line inviata = riga(1, "PZ", 2, 3, 1, 6);
    inviata.bflag3 = true;
    inviata.colli = 3;
    scrivi(inviata);
    const struct
    {
        const char *caso;
        double quantita;
        double totale;
        bool sostituita;             // rewriteEntry rather than rewriteQuantity
        std::optional<double> nuova; // the new line's quantity; nothing: refused
    } casi[] = {
        {"più pezzi", 5, 10, false, 2},
        {"gli stessi", 3, 6, false, std::nullopt},
        {"meno pezzi", 1, 2, false, std::nullopt},
        {"riga sostituita", 5, 10, true, std::nullopt},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        s.dati.exec(QStringLiteral("DELETE FROM movimenti WHERE bns > 1"));
        totalizza(s.dati, 2024, 1, TotalMode::GridChange);
        Line nuova = inviata;
        nuova.bflag3 = false;
        nuova.quantita = c.quantita;
        nuova.colli = c.quantita;
        nuova.totrig = Currency::fromDouble(c.totale);
        const bool rifiuto = !c.nuova && c.quantita != 3;
        if (rifiuto) {
            try {
                c.sostituita ? rewriteEntry(s.dati, nuova) : rewriteQuantity(s.dati, nuova);
                ADD_FAILURE() << "not refused";
            } catch (const Refused &e) {
                EXPECT_STREQ(e.what(), c.sostituita
                                           ? "La riga 1 dell'ordine 1/2024 è già stata inviata: non è "
                                             "stata cambiata."
                                           : "La riga 1 dell'ordine 1/2024 è già stata inviata: la sua "
                                             "quantità non è stata cambiata.");
            }
        } else {
            EXPECT_TRUE(rewriteQuantity(s.dati, nuova));
        }
        EXPECT_DOUBLE_EQ(leggiRiga(1).value("quantita").toDouble(), 3);
        EXPECT_EQ(leggiRiga(1).value("bflag3").toInt(), 1);
        const auto aggiunta = s.dati.first(QStringLiteral("SELECT * FROM movimenti WHERE bns = 2"));
        ASSERT_EQ(aggiunta.has_value(), c.nuova.has_value());
        if (aggiunta) {
            EXPECT_DOUBLE_EQ(aggiunta->value("quantita").toDouble(), *c.nuova);
            EXPECT_DOUBLE_EQ(aggiunta->value("colli").toDouble(), *c.nuova);
            EXPECT_DOUBLE_EQ(aggiunta->value("totrig").toDouble(), 4);
            EXPECT_EQ(aggiunta->value("bflag3").toInt(), 0);
        }
        EXPECT_DOUBLE_EQ(leggiTesta()->value("impon").toDouble(), c.nuova ? 10 : 6);
    }
}

// At start no window holds an order: every order still to send without a line goes, with its
// digest; a sent one, or one with lines, stays.
TEST_F(OrdersTest, EmptyOrdersToSendGoAtStart)
{
    testa(2024, 1);
    testa(2024, 2);
    testa(2024, 3);
    s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = 'T' WHERE numero = 3"));
    scrivi(riga(1, "PZ", 2, 3, 1, 6));
    s.dati.exec(QStringLiteral("INSERT INTO fogli_importati (impronta, anno, numero) VALUES ('a', 2024, 2)"));
    EXPECT_EQ(eliminaOrdiniVuoti(s.dati), 1);
    EXPECT_TRUE(leggiTesta(2024, 1));
    EXPECT_FALSE(leggiTesta(2024, 2));
    EXPECT_TRUE(leggiTesta(2024, 3));
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT COUNT(*) FROM fogli_importati")).toInt(), 0);
}

TEST_F(OrdersTest, LineReadBackAsWritten)
{
    Line l = riga(3, "CT", 1.2345, 2.5, 6, 18.5175, 22, 501);
    l.bdator = QDate(2024, 3, 5);
    l.eanrig = QStringLiteral("8001234567890");
    l.desgru = QStringLiteral("PASTA");
    l.codgru = 40;
    l.note = QStringLiteral("nota");
    l.bflag3 = true;
    l.colli = 15;
    scrivi(l);
    const Line back = lineFromRecord(leggiRiga(3));
    EXPECT_EQ(back.bns, 3);
    EXPECT_EQ(back.bdator, l.bdator);
    EXPECT_EQ(back.articoli, 501);
    EXPECT_EQ(back.eanrig, l.eanrig);
    EXPECT_EQ(back.prezzo, l.prezzo);
    EXPECT_EQ(back.totrig, l.totrig);
    EXPECT_DOUBLE_EQ(back.quantita, 2.5);
    EXPECT_DOUBLE_EQ(back.colli, 15);
    EXPECT_EQ(back.iva, 22);
    EXPECT_EQ(back.desgru, l.desgru);
    EXPECT_EQ(back.codgru, 40);
    EXPECT_EQ(back.note, l.note);
    EXPECT_TRUE(back.bflag3);
    EXPECT_TRUE(back.sel.isNull()); // a null text stays NULL
    EXPECT_TRUE(leggiRiga(3).value("sel").isNull());
}

// Order 2024/1 in a given state, its lines flagged as given (1: went).
class StatoOrdiniTest : public OrdersTest
{
protected:
    void ordine(const QString &stato, const QList<int> &flags)
    {
        s.dati.exec(QStringLiteral("DELETE FROM testa"));
        s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
        testa(2024, 1);
        s.dati.update(QStringLiteral("testa"),
                      {{QStringLiteral("fl3ts"), stato}, {QStringLiteral("sel"), "X"}},
                      QStringLiteral("numero = 1"));
        for (int b = 0; b < flags.size(); ++b) {
            Line l = riga(qint16(b + 1), "CT", 1, 1, 1, 1);
            l.bflag3 = flags.at(b) != 0;
            scrivi(l);
        }
    }
    QList<int> flags()
    {
        QList<int> f;
        for (QSqlQuery q = s.dati.exec(QStringLiteral(
                 "SELECT bflag3 FROM movimenti WHERE bannoc = 2024 AND bnumer = 1 ORDER BY bns"));
             q.next();)
            f << q.value(0).toInt();
        return f;
    }
    QString stato()
    {
        return s.dati.scalar(QStringLiteral("SELECT fl3ts FROM testa WHERE numero = 1")).toString();
    }
};

// "Riattivazione" changes an order sent or cancelled only, putting every line of it back to send;
// on any other it changes nothing and says why.
TEST_F(StatoOrdiniTest, ReactivationTakesOnlyASentOrCancelledOrderWhole)
{
    const struct
    {
        const char *stato;
        QList<int> flags;
        const char *rifiuto; // nullptr: reactivated
    } casi[] = {
        {"T", {1, 1}, nullptr},
        {"A", {0, 1}, nullptr},
        {"I",
         {1, 0},
         "L'ordine 1/2024 è trasmesso in parte: non è stato riattivato. Le righe già inviate non "
         "partono di nuovo, le altre partono con il prossimo invio."},
        {"I", {0, 0}, "L'ordine 1/2024 è già da trasmettere: non è stato riattivato."},
        {"X", {1}, "L'ordine 1/2024 non è né trasmesso né annullato: non è stato riattivato."},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(std::string(c.stato) + " " + std::to_string(c.flags.size()));
        ordine(QString::fromLatin1(c.stato), c.flags);
        if (c.rifiuto) {
            try {
                riattiva(s.dati, 2024, 1);
                ADD_FAILURE() << "not refused";
            } catch (const Refused &e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.rifiuto));
            }
            EXPECT_EQ(stato(), QString::fromLatin1(c.stato));
            EXPECT_EQ(flags(), c.flags);
        } else {
            EXPECT_TRUE(riattiva(s.dati, 2024, 1));
            EXPECT_EQ(stato(), QStringLiteral("I"));
            EXPECT_EQ(flags(), QList<int>(c.flags.size(), 0));
        }
    }
    EXPECT_FALSE(riattiva(s.dati, 2024, 77));
}

// What a sending did, as the store records it: the lines that went are flagged, the others wait
// marked; the order closes only when none of its lines waits, also when nothing went this time.
TEST_F(StatoOrdiniTest, ASendingIsRecordedByOneVerbThatClosesTheOrderWhenNothingWaits)
{
    const struct
    {
        const char *caso;
        QList<int> prima;
        QList<qint32> andate;
        QList<int> dopo;
        EsitoInvio esito;
        const char *stato;
    } casi[] = {
        {"tutte", {0, 0}, {1, 2}, {1, 1}, {2, 0, true}, "T"},
        {"una resta", {0, 0}, {1}, {1, 0}, {1, 1, false}, "I"},
        {"nessuna", {0, 0}, {}, {0, 0}, {0, 2, false}, "I"},
        {"l'ultima", {1, 0}, {2}, {1, 1}, {1, 0, true}, "T"},
        {"già andate", {1, 1}, {}, {1, 1}, {0, 0, true}, "T"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        ordine(QStringLiteral("I"), c.prima);
        Transaction tx(s.dati);
        const EsitoInvio e = registraInvio(s.dati, 2024, 1, c.andate, false, QStringLiteral("P"));
        tx.commit();
        EXPECT_EQ(e.andate, c.esito.andate);
        EXPECT_EQ(e.inAttesa, c.esito.inAttesa);
        EXPECT_EQ(e.inviato, c.esito.inviato);
        EXPECT_EQ(flags(), c.dopo);
        EXPECT_EQ(stato(), QString::fromLatin1(c.stato));
        // The lines left behind by a sending that took others are told apart.
        EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE sel = 'P'")).toInt(),
                  c.andate.isEmpty() ? 0 : c.esito.inAttesa);
    }
}

// The writers that join their caller's transaction refuse to write outside one.
TEST_F(StatoOrdiniTest, WritersOfASendingRefuseToWriteOutsideATransaction)
{
    const std::pair<const char *, std::function<void(Database &)>> scrittori[] = {
        {"registraInvio", [](Database &db) { registraInvio(db, 2024, 1, {1}, true, QStringLiteral("P")); }},
        {"chiudiSeInviato", [](Database &db) { chiudiSeInviato(db, 2024, 1); }},
        {"segnaCopiate",
         [](Database &db) {
             segnaCopiate(db, {{OrderKey{2024, 1}, 1}});
         }},
        {"registraTotali", [](Database &db) { registraTotali(db, 2024, 1, SommeRighe{}); }},
    };
    for (const auto &[nome, scrivi] : scrittori) {
        SCOPED_TRACE(nome);
        ordine(QStringLiteral("I"), {1});
        s.dati.exec(QStringLiteral("UPDATE movimenti SET sel = 'X', bflag3 = 0"));
        EXPECT_THROW(scrivi(s.dati), std::logic_error);
        EXPECT_EQ(flags(), QList<int>{0});
        EXPECT_EQ(stato(), QStringLiteral("I"));
        EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT sel FROM movimenti")).toString(), QStringLiteral("X"));
    }
}

// A new line never went anywhere, whatever its creator's draft says.
TEST_F(StatoOrdiniTest, NewLinesAreUnsent)
{
    OrderDraft draft;
    draft.header.anno = 2024;
    Line inviata = riga(1, "CT", 1, 1, 1, 1);
    inviata.bflag3 = true;
    draft.lines = {inviata};
    const qint32 numero = writeOrder(s.dati, draft);
    appendLines(s.dati, 2024, numero, {inviata});
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE bflag3 <> 0")).toInt(), 0);
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM movimenti")).toInt(), 2);
}

// Every order and line the store writes has an identity of its own, which no deletion passes on:
// an order under a deleted order's number, a line under a deleted line's number, and a line that
// copies another (what a sent line gained) are other ones. The sending's readers give them back.
TEST_F(StatoOrdiniTest, NoDeletionPassesAnOrderOrLineIdentityOn)
{
    OrderDraft draft;
    draft.header.anno = 2024;
    draft.lines = {riga(1, "CT", 1, 3, 1, 3), riga(2, "CT", 1, 1, 1, 1)};
    ASSERT_EQ(writeOrder(s.dati, draft), 1);
    const auto testata = testataSalvata(s.dati, 2024, 1);
    ASSERT_TRUE(testata);
    const std::vector<RigaSalvata> prima = righeSalvate(s.dati, 2024, 1);
    ASSERT_EQ(prima.size(), 2u);
    QSet<qint64> viste{testata->identita, prima[0].identita, prima[1].identita};
    EXPECT_EQ(viste.size(), 3);
    EXPECT_FALSE(viste.contains(0));

    ASSERT_TRUE(eliminaRiga(s.dati, 2024, 1, 2, Eliminazione::DaInviare));
    ASSERT_EQ(appendLines(s.dati, 2024, 1, {riga(2, "CT", 1, 1, 1, 1)}), 2);
    const std::vector<RigaSalvata> dopo = righeSalvate(s.dati, 2024, 1);
    ASSERT_EQ(dopo.size(), 2u);
    EXPECT_EQ(dopo[0].identita, prima[0].identita);
    EXPECT_FALSE(viste.contains(dopo[1].identita));
    viste.insert(dopo[1].identita);

    // Line 1 went; 2 cartons more go as a line of their own.
    {
        Transaction tx(s.dati);
        registraInvio(s.dati, 2024, 1, {1}, false, QStringLiteral("P"));
        tx.commit();
    }
    Line cresciuta = riga(1, "CT", 1, 5, 1, 5);
    ASSERT_TRUE(rewriteQuantity(s.dati, cresciuta));
    const std::vector<RigaSalvata> cresciute = righeSalvate(s.dati, 2024, 1);
    ASSERT_EQ(cresciute.size(), 3u);
    EXPECT_TRUE(cresciute[0].inviata);
    EXPECT_EQ(cresciute[0].quantita, 3);
    EXPECT_EQ(cresciute[2].quantita, 2);
    EXPECT_FALSE(viste.contains(cresciute[2].identita));

    // The year's last order deleted: a new order takes its number, and is another one.
    OrderDraft ultimo;
    ultimo.header.anno = 2024;
    ultimo.lines = {riga(1, "CT", 1, 3, 1, 3)};
    ASSERT_EQ(writeOrder(s.dati, ultimo), 2);
    eliminaOrdine(s.dati, 2024, 2);
    EXPECT_FALSE(testataSalvata(s.dati, 2024, 2));
    OrderDraft nuovo = ultimo;
    nuovo.header.numero = 0;
    ASSERT_EQ(writeOrder(s.dati, nuovo), 2);
    EXPECT_EQ(nuovo.header.identita, testataSalvata(s.dati, 2024, 2)->identita);
    EXPECT_NE(nuovo.header.identita, ultimo.header.identita);
    EXPECT_NE(righeSalvate(s.dati, 2024, 2).at(0).identita, 0);
}

// Every deletion of orders keeps a line the distributor has with its order: "Elimina Ordine" and
// the range deletion refuse an order still to send one of whose lines went, deleting nothing of
// the range; the deletions of empty orders never meet one. Beside it in the range, an order still
// to send (2024/2) goes or stays with the deletion.
TEST_F(StatoOrdiniTest, NoDeletionTakesAPartlySentOrder)
{
    enum Esito
    {
        Eliminato,
        Rifiutato, // Refused, nothing deleted
        Resta,     // not the deletion's to take
    };
    constexpr size_t quante = 5; // the deletions below
    const std::pair<const char *, std::function<void()>> cancellazioni[quante] = {
        {"Elimina Ordine", [this] { eliminaOrdine(s.dati, 2024, 1); }},
        {"range of the order",
         [this] {
             cancellaIntervallo(s.dati, {2024, 1, 1});
         }},
        {"range with another order",
         [this] {
             cancellaIntervallo(s.dati, {2024, 1, 2});
         }},
        {"empty header on leaving the editor", [this] { eliminaTestataVuota(s.dati, 2024, 1); }},
        {"empty orders at start", [this] { eliminaOrdiniVuoti(s.dati); }},
    };
    const struct
    {
        const char *stato;
        QList<int> flags;
        Esito esiti[quante];
    } casi[] = {
        {"I", {0, 0}, {Eliminato, Eliminato, Eliminato, Resta, Resta}},
        {"I", {1, 0}, {Rifiutato, Rifiutato, Rifiutato, Resta, Resta}},
        {"I", {1, 1}, {Rifiutato, Rifiutato, Rifiutato, Resta, Resta}},
        {"T", {1, 1}, {Rifiutato, Eliminato, Eliminato, Resta, Resta}},
        {"I", {}, {Eliminato, Eliminato, Eliminato, Eliminato, Eliminato}},
    };
    for (const auto &c : casi) {
        for (size_t k = 0; k < std::size(cancellazioni); ++k) {
            const auto &[nome, cancella] = cancellazioni[k];
            SCOPED_TRACE(std::string(nome) + " " + c.stato + " " + std::to_string(c.flags.count(1)) + "/" +
                         std::to_string(c.flags.size()));
            ordine(QString::fromLatin1(c.stato), c.flags);
            testa(2024, 2);
            Line altra = riga(1, "CT", 1, 1, 1, 1);
            altra.bnumer = 2;
            scrivi(altra);
            const Esito e = c.esiti[k];
            if (e == Rifiutato) {
                try {
                    cancella();
                    ADD_FAILURE() << "not refused";
                } catch (const Refused &r) {
                    if (c.stato == QLatin1String("I")) {
                        EXPECT_EQ(
                            QString::fromUtf8(r.what()),
                            QStringLiteral("L'ordine 1/2024 è già stato inviato in parte: %1. Le righe non "
                                           "ancora inviate si eliminano una per una.")
                                .arg(k == 0 ? QStringLiteral("non è stato eliminato")
                                            : QStringLiteral("nessun ordine è stato eliminato")));
                    }
                }
            } else {
                cancella();
            }
            EXPECT_EQ(leggiTesta().has_value(), e != Eliminato);
            EXPECT_EQ(flags(), e == Eliminato ? QList<int>{} : c.flags);
            EXPECT_EQ(leggiTesta(2024, 2).has_value(),
                      std::string_view(nome) != "range with another order" || e == Rifiutato);
            s.dati.exec(QStringLiteral("DELETE FROM testa WHERE numero = 2"));
            s.dati.exec(QStringLiteral("DELETE FROM movimenti WHERE bnumer = 2"));
        }
    }
}

// Every writer of an order's lines leaves the header's totals equal to its lines, in its own
// transaction: a terminal import's new order, lines added, rewritten, merged into a sent line,
// changed in the grid, deleted, flagged by a sending, put back by a reactivation or by "Sistema
// Ordini", refreshed by a totalling run. The sums are read from the lines by SQL alone, each write
// in turn on the order the one before left (an order written whole is the import's, 2024/2).
TEST_F(StatoOrdiniTest, EveryWriterOfLinesLeavesTheHeaderTotalsEqualToItsLines)
{
    articolo(501);
    ordine(QStringLiteral("I"), {});
    const auto nuova = [this](qint16 bns, double quantita, double totale, qint32 iva) {
        Line l = riga(bns, "PZ", 1.23, quantita, 1, totale, iva, 501);
        l.colli = quantita;
        return l;
    };
    const std::pair<const char *, std::function<void()>> scrittori[] = {
        {"writeOrder",
         [&] {
             OrderDraft d;
             d.header.anno = 2024;
             d.header.numero = 2;
             d.lines = {nuova(1, 3, 3.69, 10), nuova(2, 7, 8.61, 22), nuova(3, 1, 1.23, 4)};
             writeOrder(s.dati, d);
         }},
        {"appendLines",
         [&] {
             appendLines(s.dati, 2024, 1, {nuova(0, 2, 2.46, 10), nuova(0, 5, 6.15, 22)});
         }},
        {"appendLines again", [&] { appendLines(s.dati, 2024, 1, {nuova(0, 1, 1.23, 4)}); }},
        {"rewriteEntry", [&] { rewriteEntry(s.dati, nuova(1, 4, 4.92, 4)); }},
        {"rewriteQuantity", [&] { rewriteQuantity(s.dati, nuova(2, 9, 11.07, 22)); }},
        {"cambiaQuantita", [&] { cambiaQuantita(s.dati, 2024, 1, 3, QStringLiteral("6")); }},
        {"cambiaUnita", [&] { cambiaUnita(s.dati, 2024, 1, 3, QStringLiteral("CT")); }},
        {"registraInvio",
         [&] {
             Transaction tx(s.dati);
             registraInvio(s.dati, 2024, 1, {1}, false, QStringLiteral("P"));
             tx.commit();
         }},
        {"rewriteQuantity of a sent line", [&] { rewriteQuantity(s.dati, nuova(1, 6, 7.38, 4)); }},
        {"eliminaRiga", [&] { eliminaRiga(s.dati, 2024, 1, 2, Eliminazione::DaInviare); }},
        {"totalizza", [&] { totalizza(s.dati, 2024, 1, TotalMode::Full); }},
        {"totalizza after a grid change", [&] { totalizza(s.dati, 2024, 1, TotalMode::GridChange); }},
        {"sistemaOrdini", [&] { sistemaOrdini(s.dati); }},
        {"registraInvio of the rest",
         [&] {
             Transaction tx(s.dati);
             registraInvio(s.dati, 2024, 1, {3, 4}, false, QStringLiteral("P"));
             tx.commit();
         }},
        {"riattiva", [&] { riattiva(s.dati, 2024, 1); }},
        {"eliminaRiga after the reactivation",
         [&] { eliminaRiga(s.dati, 2024, 1, 4, Eliminazione::DaInviare); }},
    };
    const auto controlla = [this](qint32 numero) {
        const auto righe = s.dati.first(
            QStringLiteral(
                "SELECT count(*), total(totrig), total(totrig * iva) FROM movimenti WHERE bannoc = "
                "2024 AND bnumer = ?"),
            {numero});
        const auto t = leggiTesta(2024, numero);
        ASSERT_TRUE(righe && t);
        ASSERT_GT(righe->value(0).toInt(), 0);
        const double impon = righe->value(1).toDouble();
        const double iva = righe->value(2).toDouble() / 100;
        EXPECT_NEAR(t->value("impon").toDouble(), std::round(impon * 100) / 100, 1e-9) << numero;
        EXPECT_NEAR(t->value("iva").toDouble(), std::round(iva * 100) / 100, 1e-9) << numero;
        EXPECT_NEAR(t->value("totale").toDouble(), std::round((impon + iva) * 100) / 100, 1e-9) << numero;
    };
    for (const auto &[nome, scrivi] : scrittori) {
        SCOPED_TRACE(nome);
        scrivi();
        controlla(std::string_view(nome) == "writeOrder" ? 2 : 1);
    }
}
