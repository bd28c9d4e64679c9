#include "core/windownames.h"
#include "database/offers.h"
#include "orders/catalog.h"
#include "platform/ui/gridview.h"
#include "platform/ui/sqlgridmodel.h"
#include "promo_fixture.h"
#include "promotions/art16t.h"
#include "promotions/art19.h"
#include "promotions/catalog_promotions.h"
#include "promotions/importofferte.h"
#include "support/controls.h"
#include "support/filebytes.h"
#include "support/ricercaitaliana.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

using namespace promozioni;

namespace {

class FinestreTest : public PromoTest
{
protected:
    void SetUp() override
    {
        PromoTest::SetUp();
        registerPromotionWindows(s.windows(), s);
        registerOrd02(s.windows(), s);
        s.nome_cliente = QStringLiteral("BOTTEGA DI PROVA");
        s.codice_cliente = 1;
        auto nascosta = offerta(2023, 45, 3, 8000000000033LL);
        nascosta.mostra = QStringLiteral("N");
        nascosta.descrizione = QStringLiteral("100% NASCOSTO");
        auto r2 = offerta(2023, 45, 2, 8000000000022LL, 2000);
        r2.unita = QStringLiteral("PZ");
        scriviOfferte({offerta(2023, 45, 1, 8000000000011LL), r2, nascosta,
                       offerta(2023, 46, 4, 8000000000044LL), offerta(2023, 45, 5, 0)});
        scriviAdesioni({});
    }
    void TearDown() override { s.windows().unloadAll(); }

    art16t *offerte() { return qobject_cast<art16t *>(s.windows().show(win::art16t)); }

    static ui::GridView &grigliaDi(QWidget *w)
    {
        auto *grid = w->findChild<ui::GridView *>(QStringLiteral("flex1"));
        EXPECT_TRUE(grid);
        return *grid;
    }

    // A promotion picked by a click on its row, then "Visualizza ".
    art19 *righe(art16t *w, int row)
    {
        controls::clickCell(grigliaDi(w), row, 0);
        controls::click(*w, "Command2");
        return s.windows().find<art19>(win::art19);
    }

    // Typed over what the box holds, as one edit.
    static void scriviSopra(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }

    void guarda(QWidget *w, const QString &nome)
    {
        const QPixmap picture = w->grab();
        EXPECT_GT(coloriDistinti(picture), 20);
        const QString dir = qEnvironmentVariable("TARVEK_GRAB_DIR");
        if (!dir.isEmpty()) {
            EXPECT_TRUE(picture.save(QDir(dir).filePath(nome + QStringLiteral(".png"))));
        }
    }
};

} // namespace

TEST_F(FinestreTest, OffersWindowImportsAndHandsThePromotionOver)
{
    art16t *w = offerte();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->griglia()->rowCount(), 2);
    EXPECT_EQ(w->griglia()->text(0, 4).trimmed(), QStringLiteral("VOLANTINO 45"));
    // Until a row is picked the promotion in hand is the last one read.
    EXPECT_EQ(w->promozione().numero, 45);
    guarda(w, QStringLiteral("art16t"));
    // The title band in its own colour.
    auto *titolo = w->findChild<QLabel *>(QStringLiteral("Label1"));
    ASSERT_TRUE(titolo);
    EXPECT_EQ(titolo->grab().toImage().pixelColor(3, 3), QColor(0xFF, 0xE0, 0xC0));

    ui::GridView &grid = grigliaDi(w);
    controls::clickCell(grid, 1, 0);
    EXPECT_EQ(w->promozione().numero, 46);
    EXPECT_EQ(w->data1w()->text(), QStringLiteral("20/03/2023"));
    EXPECT_EQ(w->data2w()->text(), QStringLiteral("02/04/2023"));
    // A click below the last row: nothing changes.
    const QRect ultima = grid.visualRect(grid.model()->index(1, 0));
    ASSERT_LT(ultima.bottom() + 10, grid.viewport()->height());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(ultima.center().x(), ultima.bottom() + 10));
    EXPECT_EQ(w->promozione().numero, 46);

    controls::type(*w, "data1w", QStringLiteral("2103"));
    controls::click(*w, "Command2");
    art19 *r = s.windows().find<art19>(win::art19);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->promozione(),
              (Promozione{2023, 46, numeroGiorno(QDate(2024, 3, 21)), numeroGiorno(QDate(2023, 4, 2))}));
    // An open lines window stays on its promotion.
    controls::clickCell(grid, 0, 0);
    controls::click(*w, "Command2");
    EXPECT_EQ(s.windows().find<art19>(win::art19)->promozione().numero, 46);
    EXPECT_EQ(s.numero_ordine, 0); // the order number of the session is not touched
}

// The grid's fixed first column is a narrow empty band: no row numbers in it.
TEST_F(FinestreTest, TheFixedColumnShowsNoRowNumbers)
{
    art16t *w = offerte();
    ASSERT_TRUE(w);
    w->show();
    auto *grid = w->findChild<ui::GridView *>(QStringLiteral("flex1"));
    ASSERT_TRUE(grid);
    QHeaderView *fissa = grid->verticalHeader();
    ASSERT_TRUE(fissa->isVisible());
    ASSERT_EQ(grid->model()->rowCount(), 2);
    const QImage band = fissa->grab().toImage();
    // Any glyph breaks a pixel row of a section: the style shades a header from top to bottom only.
    for (int row = 0; row < 2; ++row) {
        const int top = fissa->sectionViewportPosition(row);
        for (int y = top + 2; y < top + fissa->sectionSize(row) - 2; ++y)
            for (int x = 2; x < band.width() - 3; ++x)
                ASSERT_EQ(band.pixel(x, y), band.pixel(2, y)) << "row " << row << " at " << x << "," << y;
    }
}

// A rejected date brings back the box's own last valid date, not one accepted by another box.
TEST_F(FinestreTest, ARejectedDateKeepsTheBoxOwnDate)
{
    art16t *w = offerte();
    controls::type(*w, "data2w", QStringLiteral("0104")); // accepted: 01/04/2024
    EXPECT_EQ(w->data2w()->text(), QStringLiteral("01/04/2024"));
    ts.messages().clear();
    controls::type(*w, "data1w", QStringLiteral("3102")); // 31 February
    EXPECT_EQ(ts.messages().texts(), QStringList{QStringLiteral("La data inserita non è corretta !!!")});
    EXPECT_EQ(w->data1w()->text(), QString());
    controls::type(*w, "data1w", QStringLiteral("0503"));
    controls::type(*w, "data1w", QStringLiteral("3002"));
    EXPECT_EQ(w->data1w()->text(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(w->data2w()->text(), QStringLiteral("01/04/2024"));

    // "Conferma Offerte" checks both dates.
    controls::type(*w, "data2w", QStringLiteral("xx"));
    ts.messages().clear();
    controls::click(*w, "Command1");
    EXPECT_EQ(ts.messages().texts(),
              QStringList{QStringLiteral("La data finale inserita non è corretta !!!")});
}

TEST_F(FinestreTest, MissingOffersFileLeavesTheGridHidden)
{
    QFile::remove(fileOfferte());
    art16t *w = offerte();
    EXPECT_EQ(ts.messages().texts(),
              QStringList{QStringLiteral("ATTENZIONE !!! Le offerte non sono state scaricate.Occorre prima "
                                         "scaricare le offerte dal sito")});
    EXPECT_EQ(w->griglia()->rowCount(), 0);
}

TEST_F(FinestreTest, LinesWindowSearchesUnitsAndQuantities)
{
    art19 *r = righe(offerte(), 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->griglia()->rowCount(), 3); // the hidden line is not shown at load
    EXPECT_EQ(r->nrartw(), QStringLiteral("3"));
    EXPECT_TRUE(r->deslisw().startsWith(
        QStringLiteral("Promozione  Nr. 45 Sell_out dal  20/03/2023  Al 02/04/2023")));
    EXPECT_TRUE(r->windowTitle().startsWith(QStringLiteral("Gestione Promozioni  1 BOTTEGA DI PROVA")));
    EXPECT_EQ(r->griglia()->text(0, ColCosto), QStringLiteral("1,00"));
    guarda(r, QStringLiteral("art19"));

    // Typed texts are matched literally: "100%" finds the hidden line, "'" finds nothing.
    controls::type(*r, "ricw", QStringLiteral("100%"));
    QTest::keyClick(r->findChild<QLineEdit *>(QStringLiteral("ricw")), Qt::Key_Return);
    EXPECT_EQ(r->griglia()->rowCount(), 1);
    controls::type(*r, "ricw", QStringLiteral("O'"));
    QTest::keyClick(r->findChild<QLineEdit *>(QStringLiteral("ricw")), Qt::Key_Return);
    EXPECT_EQ(r->griglia()->rowCount(), 0);
    controls::type(*r, "ricw", QStringLiteral("  ")); // every line of the promotion
    EXPECT_EQ(r->griglia()->rowCount(), 4);

    // Unit cycle on a PZ line: stored.
    int pz = -1;
    for (int i = 0; i < r->griglia()->rowCount(); ++i)
        if (r->griglia()->text(i, ColUM) == QLatin1String("PZ"))
            pz = i;
    ASSERT_GE(pz, 0);
    const int bnsPz = r->griglia()->value(pz, ColBns).toInt();
    controls::clickCell(*r->flex1(), pz, ColUM);
    EXPECT_EQ(r->griglia()->text(pz, ColUM), QStringLiteral("BS"));
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT unitam FROM locmo WHERE bnumer = 45 AND bns = ?"), {bnsPz})
                  .toString(),
              QStringLiteral("BS"));

    // Quantities: main-row digit keys type their digit; a box emptied by the window stores
    // nothing; emptied by the user it stores 0; 2,5 stores 2.
    auto sel = [this](int bns) {
        return s.dati.scalar(QStringLiteral("SELECT sel FROM locmo WHERE bnumer = 45 AND bns = ?"), {bns});
    };
    const int bns0 = r->griglia()->value(0, ColBns).toInt();
    const int bns1 = r->griglia()->value(1, ColBns).toInt();
    controls::clickCell(*r->flex1(), 0, ColQta);
    QTest::keyClicks(r->flex1(), QStringLiteral("30")); // typed on the grid
    EXPECT_EQ(r->quanw()->text(), QStringLiteral("30"));
    EXPECT_EQ(sel(bns0).toDouble(), 30);
    EXPECT_EQ(r->griglia()->text(0, ColQta), QStringLiteral("30"));
    QTest::keyClick(r->quanw(), Qt::Key_Down); // to row 1, the box emptied by the window
    EXPECT_EQ(r->flex1()->currentIndex().row(), 1);
    EXPECT_EQ(sel(bns0).toDouble(), 30);
    EXPECT_TRUE(r->quanw()->text().isEmpty());
    controls::clickCell(*r->flex1(), 1, ColQta);
    scriviSopra(r->quanw(), QStringLiteral("2,5"));
    EXPECT_EQ(sel(bns1).toDouble(), 2);
    scriviSopra(r->quanw(), QStringLiteral("0"));
    EXPECT_EQ(sel(bns1).toDouble(), 2);
    r->quanw()->setFocus();
    QTest::keyClick(r->quanw(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(r->quanw(), Qt::Key_Delete);
    EXPECT_EQ(sel(bns1).toDouble(), 0);
    controls::clickCell(*r->flex1(), 0, ColQta);
    EXPECT_EQ(sel(bns0).toDouble(), 30);
}

// The description box finds the lines an Italian reads as the same words, whatever their case,
// as the text changes and on Enter; the offers file brings them in the distributor's code page.
TEST_F(FinestreTest, LinesWindowSearchIgnoresTheCaseOfAccentedLettersToo)
{
    std::vector<RigaOfferta> righeFile;
    qint32 codice = 0;
    for (const QString &d : ricercaitaliana::descrizioni) {
        ++codice;
        auto riga = offerta(2023, 45, codice, 8000000000000LL + codice);
        riga.descrizione = d;
        riga.descrizioneLunga = d;
        righeFile.push_back(riga);
    }
    scriviOfferte(righeFile);
    art19 *r = righe(offerte(), 0);
    ASSERT_TRUE(r);
    ricercaitaliana::cercaOgniCaso(*r, "ricw", *r->griglia(), ColDescArt, false);
    ricercaitaliana::cercaOgniCaso(*r, "ricw", *r->griglia(), ColDescArt, true);
}

TEST_F(FinestreTest, CreaOrdineOpensTheEditorOnTheNewOrder)
{
    art16t *w = offerte();
    art19 *r = righe(w, 0);
    ASSERT_TRUE(r);
    // Nothing chosen in this promotion (a quantity in another one does not count).
    s.dati.exec(QStringLiteral("UPDATE locmo SET sel = 3 WHERE bnumer = 46"));
    ts.messages().script(msg::Answer::Yes);
    controls::click(*r, "Cmdok");
    EXPECT_EQ(ts.messages().texts().last(),
              QStringLiteral("ATTENZIONE !!! Non è stata fatta nessuna selezione !!!"));
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM testa")).toInt(), 0);

    controls::clickCell(*r->flex1(), 0, ColQta);
    QTest::keyClicks(r->quanw(), QStringLiteral("4"));
    ts.messages().script(msg::Answer::No);
    controls::click(*r, "Cmdok");
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM testa")).toInt(), 0);

    s.orderHandOver().makeCurrent(2019, s.numero_ordine, s.data_ordine);
    ts.messages().script(msg::Answer::Yes);
    controls::click(*r, "Cmdok");
    QApplication::processEvents();
    EXPECT_EQ(s.anno_ordine, 2024);
    EXPECT_EQ(s.numero_ordine, 1);
    EXPECT_EQ(s.data_ordine, QStringLiteral("05/03/2024"));
    EXPECT_TRUE(s.windows().isOpen(win::ord02));
    EXPECT_FALSE(s.windows().isOpen(win::art19));
    EXPECT_FALSE(s.windows().isOpen(win::art16t));
    EXPECT_EQ(
        s.dati.scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE bannoc = 2024 AND bnumer = 1"))
            .toInt(),
        1);
}

TEST_F(FinestreTest, AFailingImportIsShownAndTheWindowOpens)
{
    s.dati.exec(
        QStringLiteral("CREATE TRIGGER rifiuta BEFORE INSERT ON locmo BEGIN SELECT RAISE(ABORT, 'no'); END"));
    art16t *w = offerte();
    ASSERT_TRUE(w);
    EXPECT_EQ(ts.messages().shown().size(), 1u);
    EXPECT_EQ(w->griglia()->rowCount(), 0);
}

// The lines come in the order of their group code, not of the group's description.
TEST_F(FinestreTest, LinesAreSortedByGroupCode)
{
    auto a = offerta(2023, 47, 6, 8000000000066LL);
    a.gruppo = QStringLiteral("0030");
    a.desgru = QStringLiteral("AAA");
    auto b = offerta(2023, 47, 7, 8000000000077LL);
    b.gruppo = QStringLiteral("0010");
    b.desgru = QStringLiteral("ZZZ");
    scriviOfferte({a, b});
    art19 *r = righe(offerte(), 0);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->griglia()->rowCount(), 2);
    EXPECT_EQ(r->griglia()->text(0, ColGruppo).trimmed(), QStringLiteral("ZZZ"));
    EXPECT_EQ(r->griglia()->text(1, ColGruppo).trimmed(), QStringLiteral("AAA"));
}

namespace {

// An offers record written field by field from the distributor's layout: each field at its width,
// each followed by ";".
QByteArray rigaDalTracciato(const QStringList &campi)
{
    static constexpr int larghezze[] = {4,  5, 8, 9, 13, 30, 4,   2,  2,  6,  7, 9, 10,
                                        10, 1, 9, 5, 50, 15, 100, 10, 10, 25, 4, 1};
    QByteArray riga;
    for (int i = 0; i < 25; ++i) {
        const QString campo = campi.value(i);
        // Numbers right-aligned with zeros, texts left-aligned with blanks.
        const bool numero =
            !campo.isEmpty() && std::all_of(campo.begin(), campo.end(), [](QChar c) { return c.isDigit(); });
        const QString pieno =
            numero ? campo.rightJustified(larghezze[i], u'0') : campo.leftJustified(larghezze[i], u' ');
        riga += textfile::toCp1252(pieno) + ';';
    }
    return riga;
}

QByteArray caffe(const QString &anno = QStringLiteral("2023"))
{
    return rigaDalTracciato({anno,
                             QStringLiteral("48"),
                             QStringLiteral("15/03/23"),
                             QStringLiteral("000000005"),
                             QStringLiteral("8000000000055"),
                             QStringLiteral("CAFFÈ MOKA 250 G"),
                             QStringLiteral("12"),
                             QStringLiteral("PZ"),
                             QStringLiteral("22"),
                             QStringLiteral("0"),
                             QStringLiteral("0"),
                             QStringLiteral("1990"),
                             QStringLiteral("  20/03/23"),
                             QStringLiteral("  02/04/23"),
                             QStringLiteral("L"),
                             QStringLiteral("2490"),
                             QString(),
                             QStringLiteral("VOLANTINO NATALE € SPECIALE"),
                             QStringLiteral("NORMALE"),
                             QStringLiteral("CAFFÈ MACINATO PER MOKA"),
                             QStringLiteral("  15/03/23"),
                             QStringLiteral("  31/03/23"),
                             QStringLiteral("DROGHERIA"),
                             QStringLiteral("12"),
                             QStringLiteral("S")});
}

QByteArray utf16(const QByteArray &cp1252)
{
    const QString testo = textfile::fromCp1252(cp1252);
    return QByteArray("\xFF\xFE") +
           QByteArray(reinterpret_cast<const char *>(testo.utf16()), testo.size() * 2);
}

} // namespace

// The distributor's files come in its code page, accents and "€" included, with an old end mark.
TEST_F(FinestreTest, OffersFileInTheCodePageIsImported)
{
    ts.scriviFile(QStringLiteral("C:\\tarvek\\voriradura.txt"), caffe() + "\r\n\x1A");
    art16t *w = offerte();
    ASSERT_TRUE(w);
    EXPECT_EQ(ts.messages().texts(), QStringList());
    ASSERT_EQ(w->griglia()->rowCount(), 1);
    EXPECT_EQ(w->griglia()->text(0, 4).trimmed(), QStringLiteral("VOLANTINO NATALE € SPECIALE"));
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT descrizione FROM locmo")).toString().trimmed(),
              QStringLiteral("CAFFÈ MOKA 250 G"));
}

// A file in a Unicode encoding, offers or participation, is refused before anything changes: the
// promotions and the quantities chosen stay.
TEST_F(FinestreTest, UnicodeOffersOrParticipationFilesChangeNothing)
{
    ts.inserisciNegozio({{QStringLiteral("codfat"), 12345}});
    const QByteArray adesione = "202300045012345S\r\n202300046012345S\r\n";
    ts.scriviFile(QStringLiteral("C:\\tarvek\\darurazavev.txt"), adesione);
    ASSERT_TRUE(offerte());
    s.windows().unloadAll();
    const int testate = conta("SELECT count(*) FROM locte");
    ASSERT_GT(testate, 0);
    s.dati.exec(QStringLiteral("UPDATE locmo SET sel = 3"));
    const int righe = conta("SELECT count(*) FROM locmo WHERE sel = 3");
    ASSERT_GT(righe, 0);

    const QByteArray offerteBuone = readBytes(fileOfferte());
    const QByteArray accentate = offerteBuone + caffe() + "\r\n";
    struct Caso
    {
        const char *nome;
        QByteArray offerte, adesioni;
        const char *codifica;
        bool nelleAdesioni;
    } casi[] = {
        {"offerte UTF-8", textfile::fromCp1252(accentate).toUtf8(), adesione, "UTF-8", false},
        {"offerte UTF-8 con BOM", "\xEF\xBB\xBF" + offerteBuone, adesione, "UTF-8", false},
        {"offerte UTF-16", utf16(accentate), adesione, "UTF-16", false},
        {"adesioni UTF-8 con BOM", accentate, "\xEF\xBB\xBF" + adesione, "UTF-8", true},
        {"adesioni UTF-16", accentate, utf16(adesione), "UTF-16", true},
    };
    for (const Caso &c : casi) {
        ts.messages().clear();
        writeBytes(fileOfferte(), c.offerte);
        writeBytes(fileAdesioni(), c.adesioni);
        ASSERT_TRUE(offerte()) << c.nome;
        const QStringList testi = ts.messages().texts();
        ASSERT_EQ(testi.size(), 1) << c.nome;
        EXPECT_TRUE(testi[0].contains(QStringLiteral("scritto in ") + QLatin1String(c.codifica))) << c.nome;
        EXPECT_TRUE(
            testi[0].contains(QDir::toNativeSeparators(c.nelleAdesioni ? fileAdesioni() : fileOfferte())))
            << c.nome << ": " << testi[0].toStdString();
        EXPECT_EQ(conta("SELECT count(*) FROM locte"), testate) << c.nome;
        EXPECT_EQ(conta("SELECT count(*) FROM locmo WHERE sel = 3"), righe) << c.nome;
        s.windows().unloadAll();
    }
}

// A tab is no blank of the layout: the year "\t025" is refused and listed, not read as 25.
TEST_F(FinestreTest, ATabBeforeTheYearIsListed)
{
    ts.scriviFile(QStringLiteral("C:\\tarvek\\voriradura.txt"),
                  caffe() + "\r\n" + caffe(QStringLiteral("\t025")) + "\r\n");
    ASSERT_TRUE(offerte());
    const QStringList testi = ts.messages().texts();
    ASSERT_EQ(testi.size(), 1);
    EXPECT_TRUE(testi[0].contains(QStringLiteral("riga 2: anno non numerico"))) << testi[0].toStdString();
    EXPECT_TRUE(testi[0].contains(QDir::toNativeSeparators(fileOfferte()))) << testi[0].toStdString();
    EXPECT_EQ(conta("SELECT count(*) FROM locmo"), 1);
}

// The offers file's dates as the program writes them ("dd/mm/yy") and as other programs do
// ("yyyy-mm-dd"), read in the century nearest the session's today: an offer imported on the
// last day of 2029 with its sell-in ending "31/01/30" lasts into 2030, and one ending "2025-03-31"
// lasts to that day. A date that is no date is listed with its line, and its article keeps the
// offer it had.
TEST_F(FinestreTest, OfferDatesAreReadInTheNearestCenturyAndInIsoForm)
{
    const auto alle = [this](const QDate &giorno) {
        s.setClock([giorno] { return QDateTime(giorno, QTime(8, 0)); });
    };
    // Field 22, the sell-in end, written as another program writes it.
    const auto fineSellIn = [](const RigaOfferta &r, const QString &testo) {
        QStringList campi = scriviOfferta(r).split(u';');
        campi[21] = testo;
        return campi.join(u';');
    };
    const auto offertaDel = [](qint32 anno, qint32 codice, const QString &fine) {
        RigaOfferta r = offerta(anno, 45, codice, 8000000000000LL + codice);
        r.dataPromozione = QStringLiteral("15/12/29");
        r.inizio = QStringLiteral("20/12/29");
        r.fine = fine;
        r.inizioSellIn = QStringLiteral("  15/12/29");
        r.fineSellIn = QStringLiteral("  31/01/30");
        return r;
    };
    for (const qint32 codice : {11, 12, 13}) {
        testdata::articolo(
            s.dati, codice,
            {{"numoff", 7}, {"przoff", 0.5}, {"data2I", QStringLiteral("2030-06-30 00:00:00")}});
        testdata::ean(s.dati, QString::number(8000000000000LL + codice), codice);
    }
    const auto fine = [this](qint32 codice) {
        return s.dati.scalar(QStringLiteral("SELECT data2I FROM articolo WHERE codart = ?"), {codice})
            .toString();
    };
    const auto avvio = [this, &alle](const QDate &giorno) {
        alle(giorno);
        return offers::controllo_art(s.dati, s.today());
    };

    alle(QDate(2029, 12, 31));
    scriviOfferte({},
                  {scriviOfferta(offertaDel(2029, 11, QStringLiteral("15/01/30"))),
                   fineSellIn(offertaDel(2029, 12, QStringLiteral("15/01/30")), QStringLiteral("2030-03-31")),
                   fineSellIn(offertaDel(2029, 13, QStringLiteral("15/01/30")), QStringLiteral("31/13/30"))});
    ts.messages().clear();
    ASSERT_TRUE(offerte());
    EXPECT_EQ(ts.shown(),
              QStringList{QStringLiteral("Righe del file ") + QDir::toNativeSeparators(fileOfferte()) +
                          QStringLiteral(
                              " non importate:\nriga 3: data di fine sell-in \"31/13/30\" non leggibile")});
    EXPECT_EQ(fine(11), QStringLiteral("2030-01-31 00:00:00"));
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT data2 FROM articolo WHERE codart = 11")).toString(),
              QStringLiteral("2030-01-15 00:00:00"));
    EXPECT_EQ(fine(12), QStringLiteral("2030-03-31 00:00:00"));
    EXPECT_EQ(fine(13), QStringLiteral("2030-06-30 00:00:00"));
    s.windows().unloadAll();

    // The next starts: every offer lasts to its day.
    EXPECT_EQ(avvio(QDate(2030, 1, 31)), 0);
    EXPECT_EQ(avvio(QDate(2030, 2, 1)), 1);
    EXPECT_EQ(fine(11), QString());
    EXPECT_EQ(fine(12), QStringLiteral("2030-03-31 00:00:00"));

    // An end written in ISO form, eleven days ahead.
    alle(QDate(2025, 3, 20));
    scriviOfferte(
        {}, {fineSellIn(offertaDel(2025, 11, QStringLiteral("15/04/25")), QStringLiteral("2025-03-31"))});
    ts.messages().clear();
    ASSERT_TRUE(offerte());
    EXPECT_EQ(ts.shown(), QStringList());
    s.windows().unloadAll();
    EXPECT_EQ(avvio(QDate(2025, 3, 31)), 0);
    EXPECT_EQ(fine(11), QStringLiteral("2025-03-31 00:00:00"));
    EXPECT_EQ(avvio(QDate(2025, 4, 1)), 1);
}

// Two offers files whose names differ only in case: the window reads neither, names both and
// leaves both as they are.
TEST_F(FinestreTest, OffersWindowReadsNoneOfTwoFilesWhoseNamesDifferInCase)
{
    const QString nostro = fileOfferte(); // mapped before its twin is there
    const QString altro = QFileInfo(nostro).dir().filePath(QStringLiteral("VORIRADURA.TXT"));
    const QByteArray righe =
        textfile::toCp1252(scriviOfferta(offerta(2023, 47, 9, 0)) + QStringLiteral("\r\n"));
    writeBytes(altro, righe);
    const QByteArray nostre = readBytes(nostro);
    const QDateTime quando(QDate(2024, 3, 4), QTime(18, 5));
    for (const QString &path : {altro, nostro}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(quando, QFileDevice::FileModificationTime));
    }
    ts.messages().clear();
    ASSERT_TRUE(offerte());
    const QString detto = QStringLiteral(" (del 04/03/2024 18:05)\n");
    EXPECT_EQ(ts.shown(),
              QStringList{QStringLiteral("Questi file hanno lo stesso nome, diverso solo per maiuscole e "
                                         "minuscole:\n") +
                          QDir::toNativeSeparators(altro) + detto + QDir::toNativeSeparators(nostro) + detto +
                          QStringLiteral("Nessuno è stato letto: togliere dalla cartella quelli da non "
                                         "leggere, lasciandone uno solo, e riprovare.")})
        << ts.shown().join(u'|').toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM locte")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM locmo")), 0);
    EXPECT_EQ(readBytes(altro), righe);
    EXPECT_EQ(readBytes(nostro), nostre);
}
