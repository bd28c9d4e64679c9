#include "app/windowcatalog.h"
#include "core/servers.h"
#include "core/windownames.h"
#include "orders/editor/ord02.h"
#include "orders/editor/orderlinesmodel.h"
#include "orders/lists/ord03.h"
#include "orders/ordertotals.h"
#include "platform/archive/zippackage.h"
#include "platform/db/database.h"
#include "platform/files/readfile.h"
#include "platform/ui/messages.h"
#include "platform/ui/sqlgridmodel.h"
#include "platform/vb/vb.h"
#include "spreadsheets/fogli_fixture.h"
#include "spreadsheets/for01.h"
#include "spreadsheets/lis06.h"
#include "support/controls.h"
#include "support/testpaths.h"
#include "support/testservers.h"

#include <algorithm>
#include <map>
#include <optional>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class FinestreFogliTest : public FogliTest
{
protected:
    void SetUp() override
    {
        FogliTest::SetUp();
        // The pending order download at load meets a port where nobody listens.
        net::ServerRole chiuso = servers::aggiornamenti();
        chiuso.host = QStringLiteral("127.0.0.1");
        chiuso.port = closedPort();
        servers::settings(s).store(chiuso);
        app::registerWindows(s);
    }

    template <class W> W *get(QWidget *w, const char *name)
    {
        W *c = w->findChild<W *>(QLatin1String(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    QStringList mostrati() const { return ts.shown(); }

    // "Importa" in lis06b on a workbook of its list, with the kind of run and the layout chosen as
    // the clerk clicks them and the answer to a question scripted; the window closed after.
    void importaDaLis06b(const QString &nome, std::optional<msg::Answer> risposta, const char *tipo = "nuovo",
                         const char *tracciato = "nor")
    {
        ts.messages().clear();
        if (risposta)
            ts.messages().script(*risposta);
        auto *w = qobject_cast<fogli::Lis06 *>(s.windows().show(QStringLiteral("lis06b")));
        ASSERT_TRUE(w);
        controls::clickEntry(*w, "File1", nome);
        controls::click(*w, tipo);
        controls::click(*w, tracciato);
        QTest::mouseClick(get<QPushButton>(w, "Command4"), Qt::LeftButton);
        s.windows().unloadAll();
        QApplication::processEvents();
    }
};

} // namespace

// The workbook chosen in the list and removed from the folder since (by the file manager) is
// forgotten when the window comes back: neither listed nor shown as chosen, and "Importa" says that
// no file is chosen; a chosen workbook still there stays chosen.
TEST_F(FinestreFogliTest, AChosenWorkbookGoneFromTheFolderIsForgottenWhenTheWindowComesBack)
{
    workbook(QStringLiteral("ordine.xlsx"), {{"O", {{2.0, 8000000000017.0}}}});
    workbook(QStringLiteral("altro.xlsx"), {{"O", {{1.0, 8000000000031.0}}}});
    auto *w = qobject_cast<fogli::Lis06 *>(s.windows().show(QStringLiteral("lis06b")));
    ASSERT_TRUE(w);
    for (const bool tolto : {false, true}) {
        SCOPED_TRACE(tolto ? "tolto" : "ancora lì");
        controls::clickEntry(*w, "File1", QStringLiteral("ordine.xlsx"));
        ASSERT_EQ(get<QLineEdit>(w, "numfatw")->text(), QStringLiteral("ordine.xlsx"));
        if (tolto) {
            ASSERT_TRUE(QFile::remove(ts.local(QStringLiteral("C:\\tarvek\\ordine.xlsx"))));
        }
        // Back from the file manager.
        QEvent attivata(QEvent::WindowActivate);
        QCoreApplication::sendEvent(w, &attivata);
        EXPECT_EQ(get<QLineEdit>(w, "numfatw")->text(), tolto ? QString() : QStringLiteral("ordine.xlsx"));
        EXPECT_EQ(w->elencoFile(),
                  tolto ? QStringList{QStringLiteral("altro.xlsx")}
                        : QStringList({QStringLiteral("altro.xlsx"), QStringLiteral("ordine.xlsx")}));
    }
    controls::click(*w, "nor");
    controls::click(*w, "Command4");
    EXPECT_EQ(mostrati(), QStringList{QStringLiteral(
                              "ATTENZIONE !!!! Non è stato selezionato un file da elaborare ...")});
    EXPECT_EQ(conta("testa"), 0);
}

// lis06b: the layout must be chosen; the run writes the order, hands it over as the current one,
// tells the counts, closes the window and shows the order list.
TEST_F(FinestreFogliTest, ImportHandsTheOrderToTheList)
{
    workbook(QStringLiteral("ordine.xlsx"), {{"O", {{2.0, 8000000000017.0}, {1.0, 8000000000031.0}}}});
    workbook(QStringLiteral("vecchio.xls"), {{"O", {}}});
    ts.scriviFile(QStringLiteral("C:\\tarvek\\note.txt"));
    auto *w = qobject_cast<fogli::Lis06 *>(s.windows().show(QStringLiteral("lis06b")));
    ASSERT_TRUE(w);
    EXPECT_TRUE(
        get<QLabel>(w, "Label3")
            ->text()
            .startsWith(QStringLiteral("Connessione al server non riuscita.Rprovare più tardi....\n")));
    EXPECT_EQ(w->elencoFile(), QStringList({"ordine.xlsx", "vecchio.xls"}));
    EXPECT_EQ(get<QLineEdit>(w, "finew")->text(), QStringLiteral("2000"));
    EXPECT_TRUE(get<QRadioButton>(w, "nuovo")->isChecked());

    controls::clickEntry(*w, "File1", QStringLiteral("ordine.xlsx"));
    EXPECT_EQ(get<QLineEdit>(w, "numfatw")->text(), QStringLiteral("ordine.xlsx"));
    controls::click(*w, "Command4");
    EXPECT_EQ(conta("testa"), 0) << "no layout chosen: nothing runs";
    EXPECT_TRUE(mostrati().isEmpty());

    QStringList annunciati;
    QString dataAnnunciata;
    QObject::connect(&s.orderHandOver(), &CurrentOrderHandOver::currentOrderChanged,
                     [&](qint32 anno, qint32 numero, QObject *) {
                         annunciati << QStringLiteral("%1/%2").arg(anno).arg(numero);
                         if (numero != 0)
                             dataAnnunciata = s.data_ordine;
                     });
    controls::click(*w, "nor");
    s.percorso_database = QStringLiteral("D:\\altrove\\dati.mdb");
    controls::click(*w, "Command4");
    EXPECT_EQ(s.percorso_database, QStringLiteral("D:\\altrove\\dati.mdb")) << "the open database stays";
    // The order written, then the list's opening with no order chosen.
    EXPECT_EQ(annunciati, QStringList({"2024/1", "2024/0"}));
    EXPECT_EQ(dataAnnunciata, QStringLiteral("05/03/2024"));
    ASSERT_FALSE(mostrati().isEmpty());
    EXPECT_TRUE(mostrati().last().contains(QStringLiteral("Righe lette: 2\nRighe scritte: 2")));
    EXPECT_FALSE(s.windows().isOpen(QStringLiteral("lis06b")));
    EXPECT_TRUE(s.windows().isOpen(win::Ord03));
}

// A row the order cannot carry is refused and listed like a quantity in words: a negative
// quantity, one beyond the order record's five digits; a row with no quantity orders nothing and
// is counted, so that every row read is written, refused or counted.
TEST_F(FinestreFogliTest, RowsTheOrderCannotCarryAreListedAndCountedFromALibreOfficeWorkbook)
{
    salvatiDaLibreOffice({{"ordine.fods",
                           {{"2", "8000000000017"},
                            {"-3", "8000000000031"},
                            {"", "8000000000017"},
                            {"1e15", "0000012345678"},
                            {"tre", "8000000000031"},
                            {"1", "8000000000031"}}}});
    auto *w = qobject_cast<fogli::Lis06 *>(s.windows().show(QStringLiteral("lis06b")));
    ASSERT_TRUE(w);
    QTest::mouseClick(get<QRadioButton>(w, "nor"), Qt::LeftButton);
    QTest::keyClicks(get<QLineEdit>(w, "numfatw"), QStringLiteral("ordine.xlsx"));
    QTest::mouseClick(get<QPushButton>(w, "Command4"), Qt::LeftButton);
    ASSERT_FALSE(mostrati().isEmpty());
    const QString resoconto = mostrati().last();
    for (const char *riga :
         {"Riga 2: quantità negativa", "Riga 4: quantità 1000000000000000 oltre il massimo",
          "Riga 5: quantità zero o non numerica"})
        EXPECT_TRUE(resoconto.contains(QString::fromUtf8(riga))) << riga << "\n" << resoconto.toStdString();
    const QRegularExpressionMatch conti =
        QRegularExpression(
            QStringLiteral("Righe lette: (\\d+)\nRighe scritte: (\\d+)\nRighe scartate: (\\d+)\n"
                           "Righe senza quantità: (\\d+)\n"))
            .match(resoconto);
    ASSERT_TRUE(conti.hasMatch()) << resoconto.toStdString();
    EXPECT_EQ(conti.captured(1).toInt(), 6);
    EXPECT_EQ(conti.captured(4).toInt(), 1);
    EXPECT_EQ(conti.captured(1).toInt(),
              conti.captured(2).toInt() + conti.captured(3).toInt() + conti.captured(4).toInt());
    EXPECT_EQ(conti.captured(2).toInt(), conta("movimenti"));
    EXPECT_EQ(
        s.dati
            .scalar(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE quantita <= 0 OR quantita > 99999"))
            .toInt(),
        0);
}

// A book saved with an opening password (tests/fixtures/workbook/README.md), as .xls (LibreOffice
// must fail at once, not wait for a password no one types) and as .xlsx (an encrypted package is a
// compound file, no ZIP): refused by name, no order written.
TEST_F(FinestreFogliTest, PasswordProtectedBooksAreRefusedByNameAlsoByLibreOffice)
{
    auto *w = qobject_cast<fogli::Lis06 *>(s.windows().show(QStringLiteral("lis06b")));
    ASSERT_TRUE(w);
    QTest::mouseClick(get<QRadioButton>(w, "nor"), Qt::LeftButton);
    for (const QString &nome : {QStringLiteral("protetto.xls"), QStringLiteral("protetto.xlsx")}) {
        const QString file = ts.local(QStringLiteral("C:\\tarvek\\") + nome);
        ASSERT_TRUE(QFile::copy(testpaths::fixture(QStringLiteral("workbook/")) + nome, file));
        ts.messages().clear();
        auto *numfatw = get<QLineEdit>(w, "numfatw");
        numfatw->clear();
        QTest::keyClicks(numfatw, nome);
        QTest::mouseClick(get<QPushButton>(w, "Command4"), Qt::LeftButton);
        EXPECT_EQ(mostrati(), QStringList(QStringLiteral("Il file %1 non si può leggere: non è "
                                                         "una cartella di lavoro leggibile")
                                              .arg(QDir::toNativeSeparators(file))));
    }
    EXPECT_EQ(conta("testa"), 0);
    EXPECT_EQ(conta("movimenti"), 0);
}

// A template formatted down to row 300 with two real refusals far down: its empty rows are passed
// over and counted on one line, so that the refusals come in the first lines of a box that fits
// the smallest screen.
TEST_F(FinestreFogliTest, EmptyRowsOfAStyledTemplateAreCountedOnOneLine)
{
    using foglitest::n;
    using foglitest::stile;
    using foglitest::t;
    std::vector<foglitest::Riga> modello(300, foglitest::Riga{stile, stile, stile});
    modello[0] = {n(2), n(8000000000017), t("ACQUA")};
    modello[1] = {n(3), n(8000000000031), stile};
    modello[249] = {n(1), n(8000000000055), stile};
    modello[259] = {t("2,5"), n(8000000000031), stile};
    workbook(QStringLiteral("modello.xlsx"), {{QStringLiteral("Ordine"), modello}});
    auto *w = qobject_cast<fogli::Lis06 *>(s.windows().show(QStringLiteral("lis06b")));
    ASSERT_TRUE(w);
    QTest::mouseClick(get<QRadioButton>(w, "nor"), Qt::LeftButton);
    controls::clickEntry(*w, "File1", QStringLiteral("modello.xlsx"));
    QTest::mouseClick(get<QPushButton>(w, "Command4"), Qt::LeftButton);
    // The barcode not found goes to the printed list, which follows the summary.
    const QStringList detti = mostrati().filter(QStringLiteral("Ordine n. 1 creato."));
    ASSERT_EQ(detti.size(), 1) << mostrati().join(u'|').toStdString();
    const QString resoconto = detti.front();
    EXPECT_EQ(resoconto, QStringLiteral("Ordine n. 1 creato.\n"
                                        "Righe lette: 260\nRighe scritte: 2\nRighe scartate: 2\n"
                                        "Righe senza quantità: 256\n"
                                        "Riga 250: codice a barre 8000000000055 non presente\n"
                                        "Riga 260: quantità non intera nella cella A260 (\"2,5\")"));
    EXPECT_EQ(righe(1), QStringList({"101 CT 2 12 24.00 8000000000017", "102 PZ 3 3 6.00 8000000000031"}));

    // The same text in a real box: on the screen whole, its button too.
    QRect box, ok;
    QTimer::singleShot(0, [&] {
        QWidget *shown = QApplication::activeModalWidget();
        ASSERT_TRUE(shown);
        box = shown->frameGeometry();
        auto *button = shown->findChild<QPushButton *>();
        ASSERT_TRUE(button);
        ok = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        const QString dir = QDir::tempPath() + QStringLiteral("/tarvek-finestre");
        QDir().mkpath(dir);
        shown->grab().save(dir + QStringLiteral("/lis06b-resoconto.png"));
        QTest::keyClick(shown, Qt::Key_Return);
    });
    WidgetMessageService().show({resoconto, msg::Icon::Exclamation});
    EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(box));
    EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(ok));
}

// A flyer workbook named after its promotion, with no extension, saved by LibreOffice as .xls: the
// window lists it and reads it by its content.
TEST_F(FinestreFogliTest, AFlyerWorkbookWithNoExtensionIsReadByItsContentFromLibreOffice)
{
    QTemporaryDir dir;
    QFile flat(dir.filePath(QStringLiteral("volantino.fods")));
    ASSERT_TRUE(flat.open(QIODevice::WriteOnly));
    flat.write(foglitest::flatSheet({{"s:000000101", "2", ""}, {"8000000000031", "3", "PEZZO"}}));
    flat.close();
    QString error;
    ASSERT_TRUE(Office().convert({flat.fileName()}, QStringLiteral("xls:MS Excel 97"), dir.path(), &error))
        << error.toStdString();
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("volantino.xls")),
                            ts.local(QStringLiteral("C:\\tarvek\\VOLANTINO CASSA MARZO"))));
    ts.scriviFile(QStringLiteral("C:\\tarvek\\note"));

    auto *w = qobject_cast<fogli::Lis06 *>(s.windows().show(QStringLiteral("lis06f")));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->elencoFile(), QStringList({"VOLANTINO CASSA MARZO"}));
    controls::clickEntry(*w, "File1", QStringLiteral("VOLANTINO CASSA MARZO"));
    QTest::mouseClick(get<QPushButton>(w, "Command4"), Qt::LeftButton);
    ASSERT_FALSE(mostrati().isEmpty());
    EXPECT_EQ(mostrati().last().section(u'\n', 0, 0), QStringLiteral("Ordine n. 1 creato."))
        << mostrati().join(u'|').toStdString();
    EXPECT_EQ(righe(1), QStringList({"101 CT 2 12 24.00 8000000000017", "102 PZ 3 3 6.00 8000000000031"}));
}

// The list holds the workbooks the clerk may import: not the archives a download leaves in the
// data folder (zip packages of text, whatever their name says), nor the program's own templates.
// A workbook removed or added outside the window is followed when the clerk comes back to it.
TEST_F(FinestreFogliTest, TheListHoldsTheShopsWorkbooksAndFollowsTheFolder)
{
    for (const char *nome : {"ordine.xlsx", "origine.xls", "origine.xlsx"})
        workbook(QString::fromLatin1(nome), {{"O", {}}});
    for (const char *nome : {"listarvek.rar", "voriradura.zip"}) {
        ZipPackage archivio;
        archivio.setEntry(QStringLiteral("listarvek.txt"), "000000001ARTICOLO 1\r\n");
        QString error;
        ASSERT_TRUE(archivio.write(ts.local(QStringLiteral("C:\\tarvek\\") + QLatin1String(nome)), &error))
            << error.toStdString();
    }
    auto *w = qobject_cast<fogli::Lis06 *>(s.windows().show(QStringLiteral("lis06f")));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->elencoFile(), QStringList({"ordine.xlsx"}));

    // In the file manager the clerk removes the workbook and saves another; the window system
    // then gives the window back its activation.
    ASSERT_TRUE(QFile::remove(ts.local(QStringLiteral("C:\\tarvek\\ordine.xlsx"))));
    workbook(QStringLiteral("nuovo.xlsx"), {{"O", {}}});
    EXPECT_EQ(w->elencoFile(), QStringList({"ordine.xlsx"}));
    QEvent attivata(QEvent::WindowActivate);
    QApplication::sendEvent(w, &attivata);
    EXPECT_EQ(w->elencoFile(), QStringList({"nuovo.xlsx"}));
    if (const QString grabs = qEnvironmentVariable("TARVEK_GRAB_DIR"); !grabs.isEmpty())
        w->grab().save(grabs + QStringLiteral("/lis06f-elenco.png"));
}

// "Importa" checks the last row, then the file; "Elimina file" deletes only a workbook of the list.
TEST_F(FinestreFogliTest, ChecksAndDeletion)
{
    ts.scriviFile(QStringLiteral("C:\\emailcedi\\email.xls"));
    auto *w = qobject_cast<fogli::Lis06 *>(s.windows().show(QStringLiteral("lis06e")));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->elencoFile(), QStringList({"email.xls"}));
    auto *numfatw = get<QLineEdit>(w, "numfatw");
    for (const char *fine : {"", "0", "abc", "2000"}) {
        controls::type(*w, "finew", QString::fromLatin1(fine));
        controls::click(*w, "Command4");
    }
    const QString riga =
        QStringLiteral("ATTENZIONE !!!! Inserire il numero della riga finale da elaborare ...");
    EXPECT_EQ(mostrati(), QStringList({riga, riga, riga,
                                       "ATTENZIONE !!!! Non è stato selezionato un file da elaborare ..."}));

    const QString selezionare = QStringLiteral("Attenzione !!! Devi prima selezionare il file ...");
    for (const char *nome : {"..\\tarvek\\dati.db", "dati.db", ""}) {
        ts.messages().clear();
        controls::type(*w, "numfatw", QString::fromLatin1(nome));
        ts.messages().script(msg::Answer::Yes);
        controls::click(*w, "Command3");
        EXPECT_EQ(mostrati().value(1), selezionare) << nome;
    }
    EXPECT_TRUE(QFileInfo::exists(ts.datiPath()));

    ts.messages().clear();
    ts.messages().script(msg::Answer::No);
    controls::clickEntry(*w, "File1", QStringLiteral("email.xls"));
    controls::click(*w, "Command3");
    EXPECT_EQ(ts.messages().shown().at(0).defaultButton, msg::Answer::No);
    EXPECT_TRUE(ts.esiste(QStringLiteral("C:\\emailcedi\\email.xls")));
    ts.messages().script(msg::Answer::Yes);
    controls::click(*w, "Command3");
    EXPECT_FALSE(ts.esiste(QStringLiteral("C:\\emailcedi\\email.xls")));
    EXPECT_TRUE(w->elencoFile().isEmpty());
    EXPECT_TRUE(numfatw->text().isEmpty());
}

// for01: the mapping of the shop record on screen; the run takes the columns as they are on screen;
// an empty name keeps the window open.
TEST_F(FinestreFogliTest, SupplierListWindow)
{
    ts.inserisciNegozio({{QStringLiteral("dsccliente"), QStringLiteral("BOTTEGA")},
                         {QStringLiteral("posiz1"), QStringLiteral("0")},
                         {QStringLiteral("posiz3"), QStringLiteral("24")},
                         {QStringLiteral("posiz7"), QStringLiteral("6")},
                         {QStringLiteral("posiz5"), QStringLiteral("")},
                         {QStringLiteral("dec"), 2}});
    auto *w = qobject_cast<for01 *>(s.windows().show(QStringLiteral("for01")));
    ASSERT_TRUE(w);
    EXPECT_EQ(get<QLineEdit>(w, "desforw")->text(), QStringLiteral("BOTTEGA"));
    EXPECT_EQ(get<QLineEdit>(w, "decw")->text(), QStringLiteral("2"));
    EXPECT_TRUE(get<QCheckBox>(w, "Check1(3)")->isChecked());
    EXPECT_EQ(get<QComboBox>(w, "posiz(3)")->currentText(), QStringLiteral("Y"));
    EXPECT_FALSE(get<QCheckBox>(w, "Check1(5)")->isChecked());
    // The import tab, for a look (TARVEK_GRAB_DIR).
    get<QTabWidget>(w, "SSTab1")->setCurrentIndex(1);
    if (const QString grabs = qEnvironmentVariable("TARVEK_GRAB_DIR"); !grabs.isEmpty())
        w->grab().save(grabs + QStringLiteral("/for01_importa.png"));

    get<QComboBox>(w, "posiz(7)")->setCurrentIndex(3);
    get<QCheckBox>(w, "Check1(2)")->setChecked(true);
    get<QComboBox>(w, "posiz(2)")->setCurrentIndex(1);
    fogli::Colonne attese;
    attese[1] = 0;
    attese[2] = 1;
    attese[3] = 24;
    attese[7] = 3;
    EXPECT_EQ(w->colonne(), attese);

    auto *conferma = get<QPushButton>(w, "Command4");
    get<QTabWidget>(w, "SSTab1")->setCurrentIndex(0);
    get<QLineEdit>(w, "desforw")->clear();
    QTest::mouseClick(conferma, Qt::LeftButton);
    EXPECT_EQ(mostrati(), QStringList({"La descrizione del Fornitore non puo essere blanks...."}));
    EXPECT_TRUE(s.windows().isOpen(QStringLiteral("for01")));
    get<QLineEdit>(w, "desforw")->setText(QStringLiteral(" "));
    QTest::mouseClick(conferma, Qt::LeftButton);
    EXPECT_FALSE(s.windows().isOpen(QStringLiteral("for01")));
    EXPECT_EQ(fogli::leggiMappatura(s.dati).colonne, attese);
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT dsccliente FROM clienti WHERE codcliente = 1")).toString(),
              QStringLiteral("BOTTEGA"));
}

// for01's "Elaborati" counts every row of the range read, not the position of the last row
// written: a refused row at the end counts too.
TEST_F(FinestreFogliTest, SupplierListCountsEveryRowRead)
{
    workbook(QStringLiteral("listino.xlsx"),
             {{"L",
               {{QStringLiteral("8000000000017"), 17.0},
                {QStringLiteral("8000000000031"), 31.0},
                {QStringLiteral("8000000000048"), QStringLiteral("senza codice")}}}});
    ts.inserisciNegozio(
        {{QStringLiteral("posiz1"), QStringLiteral("0")}, {QStringLiteral("posiz7"), QStringLiteral("1")}});
    auto *w = qobject_cast<for01 *>(s.windows().show(QStringLiteral("for01")));
    ASSERT_TRUE(w);
    get<QTabWidget>(w, "SSTab1")->setCurrentIndex(1);
    get<QLineEdit>(w, "numfatw")->setText(QStringLiteral("listino.xlsx"));
    ts.messages().script(msg::Answer::Yes);
    auto *importa = get<QPushButton>(w, "Command2");
    const QPointF at = QRectF(importa->rect()).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, importa->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(importa, &e);
    }
    EXPECT_EQ(conta("articolo"), 2) << mostrati().join(u'|').toStdString();
    EXPECT_EQ(get<QLineEdit>(w, "artw")->text(), QStringLiteral("3"));
}

// A VAT cell shown as a percentage ("22%", which holds 0,22) is the rate it shows.
TEST_F(FinestreFogliTest, SupplierListReadsAPercentageVatAsItsPercentFromLibreOffice)
{
    salvatiDaLibreOffice({{"listino.fods",
                           {{"8000000000017", "PASTA", "CT", "p:0.22", "6", "3.5", "17"},
                            {"8000000000031", "RISO", "CT", "p:0.04", "6", "3.5", "31"},
                            {"8000000000048", "OLIO", "CT", "10", "6", "3.5", "48"}}}});
    ts.inserisciNegozio({{QStringLiteral("posiz1"), QStringLiteral("0")},
                         {QStringLiteral("posiz4"), QStringLiteral("3")},
                         {QStringLiteral("posiz7"), QStringLiteral("6")}});
    auto *w = qobject_cast<for01 *>(s.windows().show(QStringLiteral("for01")));
    ASSERT_TRUE(w);
    get<QTabWidget>(w, "SSTab1")->setCurrentIndex(1);
    QTest::keyClicks(get<QLineEdit>(w, "numfatw"), QStringLiteral("listino.xlsx"));
    ts.messages().script(msg::Answer::Yes);
    QTest::mouseClick(get<QPushButton>(w, "Command2"), Qt::LeftButton);
    const auto iva = [&](int codart) {
        return s.dati.scalar(QStringLiteral("SELECT ivart FROM articolo WHERE codart = ?"), {codart}).toInt();
    };
    EXPECT_EQ(iva(17), 22) << mostrati().join(u'|').toStdString();
    EXPECT_EQ(iva(31), 4);
    EXPECT_EQ(iva(48), 10);
}

// for01 opens on "Parametri" with the cursor on the first field's check box: a stray key changes
// the mapping on screen, not the shop's name, which the window does not save. The name box is
// yellow from the loading, and again each time it takes the focus; Enter in it goes on.
TEST_F(FinestreFogliTest, SupplierListOpensOnTheMapping)
{
    ts.inserisciNegozio({{QStringLiteral("dsccliente"), QStringLiteral("BOTTEGA")}});
    auto *w = qobject_cast<for01 *>(s.windows().show(QStringLiteral("for01")));
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto *check = get<QCheckBox>(w, "Check1(1)");
    auto *desforw = get<QLineEdit>(w, "desforw");
    const auto yellow = [desforw] { return desforw->palette().color(QPalette::Base) == Form::focusColour(); };
    EXPECT_EQ(get<QTabWidget>(w, "SSTab1")->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), check);
    EXPECT_TRUE(yellow());

    // Keys as the window system delivers them: to the focus.
    QTest::keyClick(w->windowHandle(), Qt::Key_X);
    QTest::keyClick(w->windowHandle(), Qt::Key_Space);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(desforw->text(), QStringLiteral("BOTTEGA"));
    w->grab().save(QDir::temp().filePath(QStringLiteral("tarvek-for01.png")));

    auto *decw = get<QLineEdit>(w, "decw");
    QTest::mouseClick(decw, Qt::LeftButton);
    EXPECT_FALSE(yellow());
    QTest::mouseClick(desforw, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), desforw);
    EXPECT_TRUE(yellow());
    QTest::keyClick(w->windowHandle(), Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), desforw);
    EXPECT_EQ(desforw->text(), QStringLiteral("BOTTEGA"));
}

// An order list left open behind the import follows the new order: its number, and the totals of
// its header, written with the order.
TEST_F(FinestreFogliTest, AnOpenOrderListShowsTheImportedOrderWithItsTotals)
{
    workbook(QStringLiteral("ordine.xlsx"), {{"O", {{2.0, 8000000000017.0}, {1.0, 8000000000031.0}}}});
    auto *lista = qobject_cast<Ord03 *>(s.windows().show(win::Ord03));
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->ultimoNumero(), QStringLiteral("0"));
    auto *w = qobject_cast<fogli::Lis06 *>(s.windows().show(QStringLiteral("lis06b")));
    ASSERT_TRUE(w);
    auto *file1 = get<QListWidget>(w, "File1");
    const auto trovati = file1->findItems(QStringLiteral("ordine.xlsx"), Qt::MatchExactly);
    ASSERT_EQ(trovati.size(), 1);
    QTest::mouseClick(file1->viewport(), Qt::LeftButton, {}, file1->visualItemRect(trovati.first()).center());
    QTest::mouseClick(get<QRadioButton>(w, "nor"), Qt::LeftButton);
    QTest::mouseClick(get<QPushButton>(w, "Command4"), Qt::LeftButton);

    ASSERT_EQ(s.windows().find(win::Ord03), lista);
    EXPECT_EQ(lista->ultimoNumero(), QStringLiteral("1"));
    ASSERT_EQ(lista->griglia()->rowCount(), 1);
    const double totale = s.dati.scalar(QStringLiteral("SELECT totale FROM testa")).toDouble();
    EXPECT_GT(totale, 0);
    EXPECT_EQ(lista->griglia()->value(0, orders::lista::ColTotale).toDouble(), totale);
    EXPECT_FALSE(lista->griglia()->text(0, orders::lista::ColTotale).isEmpty());
}

// The highlighted workbook is the one acted on: the box follows the list moved with the keyboard,
// "Elimina file" names and deletes that file, "Importa" reads it.
TEST_F(FinestreFogliTest, TheHighlightedWorkbookIsTheOneActedOn)
{
    workbook(QStringLiteral("a.xlsx"), {{"O", {{1.0, 8000000000017.0}}}});
    workbook(QStringLiteral("b.xlsx"), {{"O", {{2.0, 8000000000031.0}}}});
    workbook(QStringLiteral("c.xlsx"), {{"O", {{3.0, 12345678.0}}}});
    auto *w = qobject_cast<fogli::Lis06 *>(s.windows().show(QStringLiteral("lis06b")));
    ASSERT_TRUE(w);
    auto *file1 = get<QListWidget>(w, "File1");
    auto *numfatw = get<QLineEdit>(w, "numfatw");
    controls::clickEntry(*w, "File1", QStringLiteral("a.xlsx"));
    EXPECT_EQ(numfatw->text(), QStringLiteral("a.xlsx"));
    QTest::keyClick(file1, Qt::Key_Down);
    EXPECT_EQ(numfatw->text(), QStringLiteral("b.xlsx"));
    QTest::keyClick(file1, Qt::Key_End);
    EXPECT_EQ(numfatw->text(), QStringLiteral("c.xlsx"));

    ts.messages().clear();
    ts.messages().script(msg::Answer::Yes);
    QTest::mouseClick(get<QPushButton>(w, "Command3"), Qt::LeftButton);
    ASSERT_FALSE(mostrati().isEmpty());
    EXPECT_TRUE(mostrati().first().endsWith(ts.local(QStringLiteral("C:\\tarvek\\c.xlsx"))))
        << mostrati().first().toStdString();
    EXPECT_FALSE(ts.esiste(QStringLiteral("C:\\tarvek\\c.xlsx")));
    EXPECT_TRUE(ts.esiste(QStringLiteral("C:\\tarvek\\a.xlsx")));
    EXPECT_TRUE(ts.esiste(QStringLiteral("C:\\tarvek\\b.xlsx")));
    EXPECT_EQ(w->elencoFile(), QStringList({"a.xlsx", "b.xlsx"}));

    file1->setFocus();
    QTest::keyClick(file1, Qt::Key_Home);
    QTest::keyClick(file1, Qt::Key_Down);
    EXPECT_EQ(numfatw->text(), QStringLiteral("b.xlsx"));
    QTest::mouseClick(get<QRadioButton>(w, "nor"), Qt::LeftButton);
    QTest::mouseClick(get<QPushButton>(w, "Command4"), Qt::LeftButton);
    EXPECT_EQ(righe(1), QStringList({"102 PZ 2 2 4.00 8000000000031"}))
        << mostrati().join(u'|').toStdString();
}

// for01's list too: the workbook highlighted with the keyboard is the one imported.
TEST_F(FinestreFogliTest, SupplierListImportsTheHighlightedWorkbook)
{
    workbook(QStringLiteral("primo.xlsx"), {{"L", {{QStringLiteral("8000000000017"), 17.0}}}});
    workbook(QStringLiteral("secondo.xlsx"), {{"L", {{QStringLiteral("8000000000031"), 31.0}}}});
    ts.inserisciNegozio(
        {{QStringLiteral("posiz1"), QStringLiteral("0")}, {QStringLiteral("posiz7"), QStringLiteral("1")}});
    auto *w = qobject_cast<for01 *>(s.windows().show(QStringLiteral("for01")));
    ASSERT_TRUE(w);
    get<QTabWidget>(w, "SSTab1")->setCurrentIndex(1);
    auto *file1 = get<QListWidget>(w, "File1");
    controls::clickEntry(*w, "File1", QStringLiteral("primo.xlsx"));
    QTest::keyClick(file1, Qt::Key_Down);
    EXPECT_EQ(get<QLineEdit>(w, "numfatw")->text(), QStringLiteral("secondo.xlsx"));
    ts.messages().script(msg::Answer::Yes);
    QTest::mouseClick(get<QPushButton>(w, "Command2"), Qt::LeftButton);
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT group_concat(codart) FROM articolo")).toString(),
              QStringLiteral("31"))
        << mostrati().join(u'|').toStdString();
    // The question names the file where it is on this machine.
    ASSERT_FALSE(mostrati().isEmpty());
    EXPECT_TRUE(mostrati().first().contains(ts.local(QStringLiteral("C:\\tarvek\\secondo.xlsx"))))
        << mostrati().first().toStdString();
}

// A workbook is imported once: a run that ended after its commit (here a failure right after it)
// and is retried asks before writing the same order again, and writes nothing when told No.
TEST_F(FinestreFogliTest, AWorkbookIsImportedOnceAlsoWhenTheRunIsRetried)
{
    workbook(QStringLiteral("ordine.xlsx"), {{"O", {{2.0, 8000000000017.0}, {1.0, 8000000000031.0}}}});
    auto *w = qobject_cast<fogli::Lis06 *>(s.windows().show(QStringLiteral("lis06b")));
    ASSERT_TRUE(w);
    bool guasto = true;
    QObject::connect(&s.orderHandOver(), &CurrentOrderHandOver::currentOrderChanged,
                     [&](qint32, qint32, QObject *) {
                         if (guasto)
                             throw std::runtime_error("interrotto dopo la scrittura");
                     });
    controls::clickEntry(*w, "File1", QStringLiteral("ordine.xlsx"));
    QTest::mouseClick(get<QRadioButton>(w, "nor"), Qt::LeftButton);
    QTest::mouseClick(get<QPushButton>(w, "Command4"), Qt::LeftButton);
    ASSERT_EQ(conta("testa"), 1) << mostrati().join(u'|').toStdString();
    ASSERT_TRUE(s.windows().isOpen(QStringLiteral("lis06b")));

    guasto = false;
    ts.messages().clear();
    ts.messages().script(msg::Answer::No);
    QTest::mouseClick(get<QPushButton>(w, "Command4"), Qt::LeftButton);
    ASSERT_FALSE(mostrati().isEmpty());
    EXPECT_TRUE(mostrati().first().contains(
        QStringLiteral("già stato importato: le sue 2 righe sono nell'ordine n. 1/2024 (")))
        << mostrati().join(u'|').toStdString();
    // The question names the workbook where it is on this machine.
    EXPECT_TRUE(mostrati().first().startsWith(QStringLiteral("Il file ") +
                                              ts.local(QStringLiteral("C:\\tarvek\\ordine.xlsx")) +
                                              QStringLiteral(" è già")))
        << mostrati().first().toStdString();
    EXPECT_EQ(conta("testa"), 1);
    EXPECT_EQ(conta("movimenti"), 2);

    // Once its order is gone, the file imports again unasked.
    s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
    s.dati.exec(QStringLiteral("DELETE FROM testa"));
    ts.messages().clear();
    QTest::mouseClick(get<QPushButton>(w, "Command4"), Qt::LeftButton);
    EXPECT_EQ(conta("testa"), 1) << mostrati().join(u'|').toStdString();
}

// A workbook's row counts as in its order while the line it went into is there, known by that line's
// identity, whether the row made the line or merged into it, by a new order or "Aggiunge a ultimo":
// with a line deleted, its rows are in no order, and a workbook all of whose lines are gone asks
// nothing.
TEST_F(FinestreFogliTest, ARowWhoseLineWasDeletedIsInNoOrder)
{
    const auto importa = [&](const QString &nome, bool aggiunge) {
        ts.messages().clear();
        ts.messages().script(msg::Answer::No);
        auto *w = qobject_cast<fogli::Lis06 *>(s.windows().show(QStringLiteral("lis06b")));
        ASSERT_TRUE(w);
        controls::clickEntry(*w, "File1", nome);
        QTest::mouseClick(get<QRadioButton>(w, aggiunge ? "aggiunge" : "nuovo"), Qt::LeftButton);
        QTest::mouseClick(get<QRadioButton>(w, "nor"), Qt::LeftButton);
        QTest::mouseClick(get<QPushButton>(w, "Command4"), Qt::LeftButton);
        s.windows().unloadAll();
        QApplication::processEvents();
    };
    const auto asked = [&] {
        const QStringList shown = mostrati().filter(QStringLiteral("già stato importato:"));
        return shown.isEmpty() ? QString() : shown.first();
    };
    const auto elimina = [&](qint32 articolo) {
        const QVariant bns = s.dati.scalar(
            QStringLiteral("SELECT bns FROM movimenti WHERE bnumer = 1 AND articoli = ?"), {articolo});
        ASSERT_TRUE(bns.isValid());
        ASSERT_TRUE(orders::eliminaRiga(s.dati, 2024, 1, bns.toInt(), orders::Eliminazione::DallaGriglia));
    };
    // Two rows of 101 (its two barcodes) merge into its line.
    workbook(
        QStringLiteral("primo.xlsx"),
        {{"O", {{2.0, 8000000000017.0}, {1.0, 8000000000031.0}, {3.0, 8000000000024.0}, {4.0, 12345678.0}}}});
    workbook(QStringLiteral("secondo.xlsx"), {{"O", {{5.0, 8000000000031.0}}}});
    importa(QStringLiteral("primo.xlsx"), false);
    ASSERT_EQ(righe(1).size(), 3) << mostrati().join(u'|').toStdString();
    // The second merges into the line of 102.
    importa(QStringLiteral("secondo.xlsx"), true);
    ASSERT_EQ(righe(1).size(), 3) << mostrati().join(u'|').toStdString();

    elimina(101);
    const QStringList scritte = righe(1);
    importa(QStringLiteral("primo.xlsx"), false);
    EXPECT_TRUE(asked().contains(
        QStringLiteral("è già stato importato: 2 delle sue 4 righe sono nell'ordine n. 1/2024 (")))
        << asked().toStdString();
    EXPECT_TRUE(asked().contains(QStringLiteral("), 2 non sono in nessun ordine.\n")))
        << asked().toStdString();
    EXPECT_EQ(righe(1), scritte);
    EXPECT_EQ(conta("testa"), 1);

    importa(QStringLiteral("secondo.xlsx"), true);
    EXPECT_TRUE(asked().contains(QStringLiteral("la sua riga è nell'ordine n. 1/2024")))
        << asked().toStdString();
    elimina(102);
    importa(QStringLiteral("secondo.xlsx"), true);
    EXPECT_TRUE(asked().isEmpty()) << asked().toStdString();
    EXPECT_EQ(righe(1).size(), 2) << mostrati().join(u'|').toStdString();
}

// A workbook taken again is asked about when its rows are an earlier workbook's, or an earlier
// workbook's of three rows or more followed by more: with a line of its order deleted (its row in no
// order) or with rows added, "Sì" takes every row again into a new order, "Solo ciò che manca" only
// the rows no order holds, into the earlier order while it is still to send, else into a new one,
// and "No" nothing. The box names the earlier order with its year and its date. A list that is only
// an earlier one's first rows, or begins with an earlier file's one or two rows, is asked nothing: a
// workbook is never cut between its rows.
TEST_F(FinestreFogliTest, AWorkbookTakenAgainIsAskedByItsRowsAndTheThirdAnswerTakesWhatNoOrderHolds)
{
    using Righe = std::vector<foglitest::Riga>;
    const Righe tre{{2.0, 8000000000017.0}, {1.0, 8000000000031.0}, {3.0, 12345678.0}};
    const Righe piuDue{{2.0, 8000000000017.0},
                       {1.0, 8000000000031.0},
                       {3.0, 12345678.0},
                       {4.0, 8000000000024.0},
                       {1.0, 12345678.0}};
    const Righe piuIgnota{
        {2.0, 8000000000017.0}, {1.0, 8000000000031.0}, {3.0, 12345678.0}, {5.0, 8009999999991.0}};
    Righe piuDueEIgnota = piuDue;
    piuDueEIgnota.push_back({5.0, 8009999999991.0});
    const Righe una{{2.0, 8000000000017.0}};
    const Righe due{{2.0, 8000000000017.0}, {1.0, 8000000000031.0}};
    // The order's lines as "article×quantity", in line order.
    const auto ordine = [&](qint32 numero) {
        QStringList out;
        QSqlQuery q = s.dati.exec(
            QStringLiteral("SELECT articoli, quantita FROM movimenti WHERE bnumer = ? ORDER BY bns"),
            {numero});
        while (q.next())
            out << QStringLiteral("%1×%2").arg(q.value(0).toInt()).arg(q.value(1).toDouble());
        return out.join(u' ');
    };
    const auto importa = [&](const Righe &righe, std::optional<msg::Answer> risposta) {
        workbook(QStringLiteral("ordine.xlsx"), {{"O", righe}});
        ts.messages().clear();
        if (risposta)
            ts.messages().script(*risposta);
        auto *w = qobject_cast<fogli::Lis06 *>(s.windows().show(QStringLiteral("lis06b")));
        ASSERT_TRUE(w);
        controls::clickEntry(*w, "File1", QStringLiteral("ordine.xlsx"));
        QTest::mouseClick(get<QRadioButton>(w, "nor"), Qt::LeftButton);
        QTest::mouseClick(get<QPushButton>(w, "Command4"), Qt::LeftButton);
        s.windows().unloadAll();
        QApplication::processEvents();
    };
    const QString mancaUna = QStringLiteral("Solo ciò che manca: importa la riga che non è in nessun ordine, "
                                            "nell'ordine n. 1/2024.");
    const QString mancanoDue = QStringLiteral("Solo ciò che manca: importa le 2 righe che non sono in nessun "
                                              "ordine, nell'ordine n. 1/2024.");
    const struct
    {
        const char *cosa;
        Righe prima;
        Righe file;
        const char *prima_; // SQL on the earlier order before the file comes again
        msg::Answer risposta;
        QString detto;   // how the question counts the rows (before its date); empty: not asked
        QString terza;   // what the third answer writes, as the box says it; empty: not offered
        const char *uno; // order 1 afterwards
        const char *due; // order 2 afterwards
        int gia = 0;     // the rows the third answer leaves out, an order holding them
    } casi[] = {
        {"a line deleted, Sì", tre, tre, "DELETE FROM movimenti WHERE articoli = 102", msg::Answer::Yes,
         QStringLiteral("2 delle sue 3 righe sono nell'ordine n. 1/2024"), mancaUna, "101×2 103×3",
         "101×2 102×1 103×3"},
        {"a line deleted, the third answer", tre, tre, "DELETE FROM movimenti WHERE articoli = 102",
         msg::Answer::Part, QStringLiteral("2 delle sue 3 righe sono nell'ordine n. 1/2024"), mancaUna,
         "101×2 103×3 102×1", "", 2},
        {"a line deleted, No", tre, tre, "DELETE FROM movimenti WHERE articoli = 102", msg::Answer::No,
         QStringLiteral("2 delle sue 3 righe sono nell'ordine n. 1/2024"), mancaUna, "101×2 103×3", ""},
        {"rows added, Sì", tre, piuDue, nullptr, msg::Answer::Yes,
         QStringLiteral("3 delle sue 5 righe sono nell'ordine n. 1/2024"), mancanoDue, "101×2 102×1 103×3",
         "101×6 102×1 103×4"},
        {"rows added, the third answer", tre, piuDue, nullptr, msg::Answer::Part,
         QStringLiteral("3 delle sue 5 righe sono nell'ordine n. 1/2024"), mancanoDue, "101×6 102×1 103×4",
         "", 3},
        {"rows added, No", tre, piuDue, nullptr, msg::Answer::No,
         QStringLiteral("3 delle sue 5 righe sono nell'ordine n. 1/2024"), mancanoDue, "101×2 102×1 103×3",
         ""},
        {"rows added, the earlier order sent, the third answer", tre, piuDue, "UPDATE testa SET fl3ts = 'T'",
         msg::Answer::Part, QStringLiteral("3 delle sue 5 righe sono nell'ordine n. 1/2024"),
         QStringLiteral("Solo ciò che manca: importa le 2 righe che non sono in nessun ordine, in un nuovo "
                        "ordine, perché l'ordine n. 1/2024 è già stato trasmesso."),
         "101×2 102×1 103×3", "101×4 103×1", 3},
        // What lacks the door cannot import: two answers, the row named; part of it: the third
        // answer counts and writes only the rows it can.
        {"a row added the door refuses", tre, piuIgnota, nullptr, msg::Answer::No,
         QStringLiteral("3 delle sue 4 righe sono nell'ordine n. 1/2024"), QString(), "101×2 102×1 103×3",
         ""},
        {"rows added, one the door refuses, the third answer", tre, piuDueEIgnota, nullptr, msg::Answer::Part,
         QStringLiteral("3 delle sue 6 righe sono nell'ordine n. 1/2024"),
         QStringLiteral(
             "Solo ciò che manca: importa le 2 righe che non sono in nessun ordine, nell'ordine n. "
             "1/2024. Delle righe che mancano, 1 riga non si può importare: riga 6: codice a barre "
             "8009999999991 non presente."),
         "101×6 102×1 103×4", "", 3},
        {"an earlier one-row file again", una, una, nullptr, msg::Answer::No,
         QStringLiteral("la sua riga è nell'ordine n. 1/2024"), QString(), "101×2", ""},
        {"only the first rows of an earlier one", tre, due, nullptr, msg::Answer::No, QString(), QString(),
         "101×2 102×1 103×3", "101×2 102×1"},
        {"the first row of an earlier one alone", tre, una, nullptr, msg::Answer::No, QString(), QString(),
         "101×2 102×1 103×3", "101×2"},
        {"an earlier one-row file's row, then more", una, due, nullptr, msg::Answer::No, QString(), QString(),
         "101×2", "101×2 102×1"},
        {"an earlier two-row file's rows, then more", due, tre, nullptr, msg::Answer::No, QString(),
         QString(), "101×2 102×1", "101×2 102×1 103×3"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.cosa);
        for (const char *tabella : {"movimenti", "testa", "fogli_importati"})
            s.dati.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabella)));
        importa(c.prima, std::nullopt);
        ASSERT_EQ(conta("testa"), 1) << mostrati().join(u'|').toStdString();
        if (c.prima_)
            s.dati.exec(QString::fromLatin1(c.prima_));
        importa(c.file, c.risposta);
        std::vector<Message> domande;
        for (const Message &m : ts.messages().shown())
            if (m.text.contains(QStringLiteral("già stato importato:")))
                domande.push_back(m);
        EXPECT_EQ(ordine(1), QString::fromUtf8(c.uno)) << mostrati().join(u'|').toStdString();
        EXPECT_EQ(ordine(2), QString::fromUtf8(c.due));
        if (c.detto.isEmpty()) {
            EXPECT_TRUE(domande.empty()) << mostrati().join(u'|').toStdString();
            continue;
        }
        ASSERT_EQ(domande.size(), 1u) << mostrati().join(u'|').toStdString();
        const Message &domanda = domande.front();
        // The earlier order by its number, its year and its date.
        EXPECT_TRUE(domanda.text.contains(QRegularExpression(QRegularExpression::escape(c.detto) +
                                                             QStringLiteral(" \\(\\d\\d/\\d\\d/\\d{4} "))))
            << domanda.text.toStdString();
        // Its time by the session's clock.
        EXPECT_TRUE(domanda.text.contains(s.now().toString(QStringLiteral("(dd/MM/yyyy hh:mm)"))))
            << domanda.text.toStdString();
        EXPECT_EQ(domanda.defaultButton, msg::Answer::No);
        if (c.terza.isEmpty()) {
            EXPECT_EQ(domanda.buttons, msg::Buttons::YesNo) << domanda.text.toStdString();
            continue;
        }
        EXPECT_EQ(domanda.buttons, msg::Buttons::YesPartNo);
        EXPECT_EQ(QKeySequence::mnemonic(domanda.part), QKeySequence(Qt::ALT | Qt::Key_M));
        EXPECT_TRUE(domanda.text.contains(u'\n' + c.terza + u'\n')) << domanda.text.toStdString();
        if (c.risposta != msg::Answer::Part)
            continue;
        EXPECT_TRUE(mostrati().join(u'|').contains(
            QStringLiteral("Righe già in un ordine, non importate di nuovo: %1").arg(c.gia)))
            << mostrati().join(u'|').toStdString();
        // Nothing is lacking now: the same file asks only "Sì" or "No".
        importa(c.file, msg::Answer::No);
        const QStringList ancora = mostrati().filter(QStringLiteral("già stato importato:"));
        ASSERT_EQ(ancora.size(), 1) << mostrati().join(u'|').toStdString();
        EXPECT_EQ(ts.messages().shown().front().buttons, msg::Buttons::YesNo) << ancora.first().toStdString();
    }
}

// "Aggiunge a ultimo" with a workbook taken again, in both layouts of the window, from workbooks
// LibreOffice saved: each answer the box offers names where it writes and writes there, every line as
// said. "Sì" takes the year's last order while it is still to send; the third answer the earlier order
// while it is, else the year's last one, saying why. An answer whose place takes nothing is not
// offered, and with none to offer the run is refused unasked. The client layout's box, and its closing
// message, say when its client's rows go into the shop's own order.
TEST_F(FinestreFogliTest, AppendingToTheLastOrderEachAnswerWritesWhereTheBoxSaysFromLibreOffice)
{
    articolo(105, "OLIO", "PZ", 1, 3.00, "8000000000055");
    testdata::ean(s.dati, QStringLiteral("8000000000055"), 105);
    struct Riga
    {
        qint32 articolo;
        int quantita; // in the article's unit
        const char *barcode;
    };
    const std::vector<Riga> prima{{101, 2, "8000000000017"}, {102, 1, "8000000000031"}, {103, 3, "12345678"}};
    std::vector<Riga> dopo = prima;
    dopo.push_back({101, 4, "8000000000024"});
    dopo.push_back({103, 1, "12345678"});
    const QString cliente = QStringLiteral("ROSSI MARIO");
    // The generic layout: A quantity, B barcode. The client's: C address, D name, K barcode, N pieces
    // (article 101 comes in cartons of 6).
    const auto foglio = [&](const std::vector<Riga> &righe, bool delCliente) {
        std::vector<std::vector<QString>> celle;
        for (const Riga &r : righe) {
            const QString barcode = QString::fromLatin1(r.barcode);
            if (!delCliente) {
                celle.push_back({QString::number(r.quantita), barcode});
                continue;
            }
            std::vector<QString> riga(14);
            riga[2] = QStringLiteral("VIA ROMA 1");
            riga[3] = cliente;
            riga[10] = barcode;
            riga[13] = QString::number(r.articolo == 101 ? r.quantita * 6 : r.quantita);
            celle.push_back(riga);
        }
        return celle;
    };
    salvatiDaLibreOffice({{"prima.fods", foglio(prima, false)},
                          {"dopo.fods", foglio(dopo, false)},
                          {"primacliente.fods", foglio(prima, true)},
                          {"dopocliente.fods", foglio(dopo, true)},
                          {"altro.fods", {{QStringLiteral("5"), QStringLiteral("8000000000055")}}}});
    const auto importa = [&](const QString &nome, bool delCliente, bool aggiunge,
                             std::optional<msg::Answer> risposta) {
        importaDaLis06b(nome, risposta, aggiunge ? "aggiunge" : "nuovo", delCliente ? "vqn" : "nor");
    };
    // An order's lines as "article×quantity", in line order.
    const auto ordine = [&](qint32 numero) {
        QStringList out;
        QSqlQuery q = s.dati.exec(
            QStringLiteral("SELECT articoli, quantita FROM movimenti WHERE bannoc = 2024 AND bnumer = ? "
                           "ORDER BY bns"),
            {numero});
        while (q.next())
            out << QStringLiteral("%1×%2").arg(q.value(0).toInt()).arg(q.value(1).toDouble());
        return out;
    };
    // The lines of an order once rows are added: each into its article's line, or a line of its own.
    const auto conRighe = [](QStringList righe, const std::vector<Riga> &nuove) {
        for (const Riga &r : nuove) {
            const QString sua = QStringLiteral("%1×").arg(r.articolo);
            const auto it = std::find_if(righe.begin(), righe.end(),
                                         [&sua](const QString &l) { return l.startsWith(sua); });
            if (it == righe.end())
                righe << sua + QString::number(r.quantita);
            else
                *it = sua + QString::number(it->mid(sua.size()).toInt() + r.quantita);
        }
        return righe;
    };
    enum class Ultimo
    {
        LoStesso,
        AltroDaInviare,
        AltroInviato
    };
    const std::vector<Riga> mancanti(dopo.begin() + 3, dopo.end());
    for (const bool delCliente : {false, true})
        for (const bool primaInviato : {false, true})
            for (const Ultimo ultimo : {Ultimo::LoStesso, Ultimo::AltroDaInviare, Ultimo::AltroInviato})
                for (const msg::Answer risposta : {msg::Answer::Yes, msg::Answer::Part}) {
                    SCOPED_TRACE(
                        QStringLiteral("%1, l'ordine di prima %2, l'ultimo %3, risposta %4")
                            .arg(delCliente ? QStringLiteral("cliente") : QStringLiteral("generico"),
                                 primaInviato ? QStringLiteral("inviato") : QStringLiteral("da inviare"))
                            .arg(int(ultimo))
                            .arg(risposta == msg::Answer::Yes ? QStringLiteral("Sì")
                                                              : QStringLiteral("terza"))
                            .toStdString());
                    for (const char *tabella : {"movimenti", "testa", "fogli_importati"})
                        s.dati.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabella)));
                    const QString suffisso = delCliente ? QStringLiteral("cliente") : QString();
                    importa(QStringLiteral("prima%1.xlsx").arg(suffisso), delCliente, false, std::nullopt);
                    ASSERT_EQ(ordine(1), QStringList({"101×2", "102×1", "103×3"}))
                        << mostrati().join(u'|').toStdString();
                    std::map<qint32, QStringList> attese{{1, ordine(1)}};
                    if (ultimo != Ultimo::LoStesso) {
                        // The shop's own order, of the generic layout.
                        importa(QStringLiteral("altro.xlsx"), false, false, std::nullopt);
                        ASSERT_EQ(ordine(2), QStringList{"105×5"}) << mostrati().join(u'|').toStdString();
                        attese[2] = ordine(2);
                    }
                    if (primaInviato)
                        s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = 'T' WHERE numero = 1"));
                    if (ultimo == Ultimo::AltroInviato)
                        s.dati.exec(QStringLiteral("UPDATE testa SET fl3ts = 'T' WHERE numero = 2"));

                    // What each answer's place is, as the box must name it.
                    const qint32 numeroUltimo = ultimo == Ultimo::LoStesso ? 1 : 2;
                    const bool ultimoPrende =
                        ultimo == Ultimo::LoStesso ? !primaInviato : ultimo == Ultimo::AltroDaInviare;
                    const QString delNegozio =
                        delCliente && numeroUltimo == 2
                            ? QStringLiteral(", che è un ordine del negozio e non di ") + cliente
                            : QString();
                    const QString nellUltimo =
                        QStringLiteral("nell'ultimo ordine dell'anno, n. %1/2024").arg(numeroUltimo) +
                        delNegozio;
                    const std::optional<qint32> diSi =
                        ultimoPrende ? std::optional(numeroUltimo) : std::nullopt;
                    const std::optional<qint32> diTerza = !primaInviato ? std::optional(1) : diSi;
                    const QString terza = !primaInviato ? QStringLiteral("nell'ordine n. 1/2024")
                                                        : nellUltimo + QStringLiteral(", perché l'ordine n. "
                                                                                      "1/2024 è già stato "
                                                                                      "trasmesso");
                    if (risposta == msg::Answer::Yes && !diSi && diTerza)
                        continue; // not offered: the third answer's row says so
                    importa(QStringLiteral("dopo%1.xlsx").arg(suffisso), delCliente, true, risposta);

                    const std::optional<qint32> scritto = risposta == msg::Answer::Yes ? diSi : diTerza;
                    if (scritto)
                        attese[*scritto] =
                            conRighe(attese[*scritto], risposta == msg::Answer::Yes ? dopo : mancanti);
                    for (const auto &[numero, righe] : attese)
                        EXPECT_EQ(ordine(numero), righe)
                            << numero << ": " << mostrati().join(u'|').toStdString();
                    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT count(*) FROM testa")).toInt(),
                              int(attese.size()));

                    std::vector<Message> domande;
                    for (const Message &m : ts.messages().shown())
                        if (m.text.contains(QStringLiteral("già stato importato:")))
                            domande.push_back(m);
                    if (!diTerza) {
                        // Nothing could be written: refused, unasked.
                        EXPECT_TRUE(domande.empty()) << mostrati().join(u'|').toStdString();
                        EXPECT_EQ(
                            mostrati(),
                            QStringList{QStringLiteral("L'ultimo ordine dell'anno, n. %1/2024, è già stato "
                                                       "trasmesso: le righe non si aggiungono a un "
                                                       "ordine inviato o annullato.")
                                            .arg(numeroUltimo)});
                        continue;
                    }
                    ASSERT_EQ(domande.size(), 1u) << mostrati().join(u'|').toStdString();
                    const Message &domanda = domande.front();
                    EXPECT_EQ(domanda.buttons, diSi ? msg::Buttons::YesPartNo : msg::Buttons::PartNo);
                    EXPECT_EQ(domanda.defaultButton, msg::Answer::No);
                    const QString riga =
                        diSi ? QStringLiteral("\nSì: importa di nuovo tutte le sue 5 righe %1.\n")
                                   .arg(nellUltimo)
                             : QStringLiteral("\nNon si importano di nuovo tutte le sue 5 righe: "
                                              "l'ultimo ordine dell'anno, n. %1/2024, è già stato "
                                              "trasmesso.\n")
                                   .arg(numeroUltimo);
                    EXPECT_TRUE(domanda.text.contains(riga)) << domanda.text.toStdString();
                    EXPECT_TRUE(domanda.text.contains(
                        QStringLiteral(
                            "\nSolo ciò che manca: importa le 2 righe che non sono in nessun ordine, "
                            "%1.\nNo: non importa niente.")
                            .arg(terza)))
                        << domanda.text.toStdString();
                    // The closing message says whose order the client's rows went into.
                    const QString chiusura = mostrati().last();
                    EXPECT_TRUE(chiusura.startsWith(
                        QStringLiteral("Ordine n. %1 aggiornato%2.\n")
                            .arg(*scritto)
                            .arg(delCliente && *scritto == 2
                                     ? QStringLiteral(", un ordine del negozio e non di ") + cliente
                                     : QString())))
                        << chiusura.toStdString();
                }
}

// A workbook taken again names its order with the time the session's clock kept its run at; a run
// kept without its time names its order alone, never "()".
TEST_F(FinestreFogliTest, ARunKeptWithoutItsTimeNamesItsOrderAlone)
{
    workbook(QStringLiteral("ordine.xlsx"), {{"O", {{2.0, 8000000000017.0}, {1.0, 8000000000031.0}}}});
    for (const bool senzaOra : {false, true}) {
        SCOPED_TRACE(senzaOra ? "senza ora" : "con l'ora");
        for (const char *tabella : {"movimenti", "testa", "fogli_importati"})
            s.dati.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabella)));
        importaDaLis06b(QStringLiteral("ordine.xlsx"), std::nullopt);
        ASSERT_EQ(conta("testa"), 1) << mostrati().join(u'|').toStdString();
        if (senzaOra)
            s.dati.exec(QStringLiteral("UPDATE fogli_importati SET quando = NULL"));
        importaDaLis06b(QStringLiteral("ordine.xlsx"), msg::Answer::No);
        ASSERT_FALSE(mostrati().isEmpty());
        EXPECT_EQ(
            mostrati().first().section(u'\n', 0, 0),
            QStringLiteral("Il file %1 è già stato importato: le sue 2 righe sono nell'ordine n. 1/2024%2.")
                .arg(ts.local(QStringLiteral("C:\\tarvek\\ordine.xlsx")),
                     senzaOra ? QString() : QStringLiteral(" (05/03/2024 10:30)")));
        EXPECT_EQ(conta("testa"), 1);
    }
}

// A workbook is known by the rows it reads (the code and quantity of each, in order), not by its
// bytes: the same 600-row sheet saved again by LibreOffice, or saved as .xls, is asked about
// naming the order its rows went into, and No writes nothing; a sheet differing in one quantity is
// another order, unasked.
TEST_F(FinestreFogliTest, AWorkbookSavedAgainByLibreOfficeOrAsXlsIsAskedAbout)
{
    const double barcodes[] = {8000000000017.0, 8000000000031.0, 12345678.0};
    std::vector<foglitest::Riga> celle;
    for (int i = 0; i < 600; ++i)
        celle.push_back({foglitest::n(1 + i % 5), foglitest::n(barcodes[i % 3])});
    const QString ordine = workbook(QStringLiteral("ordine.xlsx"), {{"O", celle}});
    celle[300][0] = foglitest::n(7);
    workbook(QStringLiteral("diverso.xlsx"), {{"O", celle}});
    const auto importa = [&](const QString &nome, std::optional<msg::Answer> risposta) {
        importaDaLis06b(nome, risposta);
    };
    importa(QStringLiteral("ordine.xlsx"), std::nullopt);
    ASSERT_EQ(conta("testa"), 1) << mostrati().join(u'|').toStdString();
    EXPECT_FALSE(mostrati().join(u'|').contains(QStringLiteral("già stato importato")));
    const QStringList scritte = righe(1);

    // Saved again by LibreOffice, then as .xls: other bytes, the same rows.
    const QByteArray prima = *files::digestOf(ordine);
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(Office().convert({ordine}, QStringLiteral("xlsx"), dir.path(), &error))
        << error.toStdString();
    ASSERT_TRUE(Office().convert({ordine}, QStringLiteral("xls:MS Excel 97"),
                                 ts.local(QStringLiteral("C:\\tarvek")), &error))
        << error.toStdString();
    QFile::remove(ordine);
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("ordine.xlsx")), ordine));
    ASSERT_NE(*files::digestOf(ordine), prima);
    for (const char *nome : {"ordine.xlsx", "ordine.xls"}) {
        SCOPED_TRACE(nome);
        const QString percorso = ts.local(QStringLiteral("C:\\tarvek\\") + QLatin1String(nome));
        importa(QString::fromLatin1(nome), msg::Answer::No);
        ASSERT_GE(mostrati().size(), 2) << mostrati().join(u'|').toStdString();
        const QString domanda = mostrati().first();
        EXPECT_TRUE(
            domanda.startsWith(QStringLiteral("Il file %1 è già stato importato: le sue 600 righe sono "
                                              "nell'ordine n. 1/2024 (")
                                   .arg(percorso)))
            << domanda.toStdString();
        EXPECT_TRUE(
            domanda.endsWith(QStringLiteral(").\nImportarlo di nuovo ?\n\nSì: importa di nuovo tutte le "
                                            "sue 600 righe in un nuovo ordine.\nNo: non importa niente.")))
            << domanda.toStdString();
        EXPECT_EQ(mostrati().at(1),
                  QStringLiteral("Il file %1 è già stato importato nell'ordine n. 1/2024: non "
                                 "è stato importato di nuovo.")
                      .arg(percorso));
        EXPECT_EQ(conta("testa"), 1);
        EXPECT_EQ(righe(1), scritte);
    }

    importa(QStringLiteral("diverso.xlsx"), std::nullopt);
    EXPECT_FALSE(mostrati().join(u'|').contains(QStringLiteral("già stato importato")))
        << mostrati().join(u'|').toStdString();
    EXPECT_EQ(conta("testa"), 2);
}

// Numbers written as text the Italian way, in a workbook saved by LibreOffice, through both
// windows: a quantity "1.000" is a thousand, a price "2,50 €" is 2,50; text that is no such
// number ("2.5", "abc", "2.50") and an empty price are refused and listed, never read as 1 or 0;
// a unit word after a quantity is left aside ("3 pezzi" is 3). A sheet going on past "Alla riga" is told with
// its last row (article 100042 on row 2401 of 2,500 is not ordered unseen); with the range covering it,
// nothing is told.
TEST_F(FinestreFogliTest, TextNumbersAndRowsPastTheRangeAreToldFromLibreOffice)
{
    articolo(100042, "CAFFE", "PZ", 1, 3.00, "8000001000422");
    testdata::ean(s.dati, QStringLiteral("8000001000422"), 100042);
    // A quantity, B barcode.
    std::vector<std::vector<QString>> ordine = {
        {"s:1.000", "8000000000017"}, {"s:1.234", "8000000000031"}, {"s:3 pezzi", "0000012345678"},
        {"s:2.5", "0000012345678"},   {"s: 12 ", "12345678"},       {"2", "8000000000017"},
    };
    while (ordine.size() < 2500)
        ordine.push_back({"1", "8000000000024"});
    ordine[2400] = {"1", "8000001000422"};
    // A barcode, B description, C price, D code, E recommended price.
    const std::vector<std::vector<QString>> listino = {
        {"8000000000017", "UNO", "s:2,50 €", "1"},
        {"8000000000024", "DUE", "s:1.234,50", "2", "s:1,99 €"},
        {"8000000000031", "TRE", "s:€ 3", "3"},
        {"8000000000048", "QUATTRO", "s:abc", "4"},
        {"8000000000055", "CINQUE", "", "5"},
        {"8000000000062", "SEI", "s:2.50", "6"},
        {"8000000000079", "SETTE", "4.5", "7"},
        {""},
        {"8000000000086", "NOVE", "s:1.000", "9"},
        {"8000000000093", "DIECI", "1", "10", "s:x"},
        {""},
        {"8000000000109", "DODICI", "s:0,99", "12"},
    };
    salvatiDaLibreOffice({{"ordine.fods", ordine}, {"listino.fods", listino}});
    ts.inserisciNegozio({{QStringLiteral("posiz1"), QStringLiteral("0")},
                         {QStringLiteral("posiz2"), QStringLiteral("1")},
                         {QStringLiteral("posiz6"), QStringLiteral("2")},
                         {QStringLiteral("posiz7"), QStringLiteral("3")},
                         {QStringLiteral("posiz11"), QStringLiteral("4")}});

    auto *w = qobject_cast<fogli::Lis06 *>(s.windows().show(QStringLiteral("lis06b")));
    ASSERT_TRUE(w);
    controls::clickEntry(*w, "File1", QStringLiteral("ordine.xlsx"));
    controls::click(*w, "nor");
    controls::click(*w, "Command4");
    ASSERT_FALSE(mostrati().isEmpty());
    EXPECT_EQ(mostrati().last(), QStringLiteral("Ordine n. 1 creato.\n"
                                                "Righe lette: 2000\nRighe scritte: 1999\nRighe scartate: 1\n"
                                                "Il foglio continua fino alla riga 2500, oltre \"Alla riga\" "
                                                "2000: le righe da 2001 a 2500 non sono state lette.\n"
                                                "Riga 4: quantità zero o non numerica (\"2.5\")"));
    EXPECT_EQ(righe(1),
              QStringList({"101 CT 2996 17976 35952.00 8000000000017",
                           "102 PZ 1234 1234 2468.00 8000000000031", "103 PZ 15 15 22.50 0000012345678"}));

    auto *f = qobject_cast<for01 *>(s.windows().show(QStringLiteral("for01")));
    ASSERT_TRUE(f);
    get<QTabWidget>(f, "SSTab1")->setCurrentIndex(1);
    const auto importa = [&](const QString &allaRiga) {
        ts.messages().clear();
        ts.messages().script(msg::Answer::Yes);
        controls::clickEntry(*f, "File1", QStringLiteral("listino.xlsx"));
        controls::type(*f, "finew", allaRiga);
        controls::click(*f, "Command2");
        return mostrati();
    };
    const auto articoli = [&] {
        return s.dati
            .scalar(QStringLiteral("SELECT group_concat(codart || ':' || przart, ' ') FROM "
                                   "(SELECT * FROM articolo ORDER BY codart)"))
            .toString();
    };
    const QString nonLette = QStringLiteral("Il foglio continua fino alla riga 12, oltre \"Alla riga\" 10: "
                                            "le righe da 11 a 12 non sono state lette.");
    QStringList detti = importa(QStringLiteral("10"));
    ASSERT_EQ(detti.size(), 2) << detti.join(u'|').toStdString();
    EXPECT_TRUE(detti[0].contains(QStringLiteral("le 5 righe del file")) && detti[0].contains(nonLette))
        << detti[0].toStdString();
    EXPECT_EQ(detti[1],
              QStringLiteral("Listino importato.\n"
                             "Righe lette: 10\nRighe scritte: 5\nRighe scartate: 4\n"
                             "Articoli: 5, codici a barre: 5, gruppi: 0\n") +
                  nonLette +
                  QStringLiteral("\nRiga 4: prezzo non numerico nella cella C4 (\"abc\")\n"
                                 "Riga 5: manca il prezzo nella cella C5\n"
                                 "Riga 6: prezzo non numerico nella cella C6 (\"2.50\")\n"
                                 "Riga 10: prezzo consigliato non numerico nella cella E10 (\"x\")"));
    EXPECT_EQ(articoli(), QStringLiteral("1:2.5 2:1234.5 3:3.0 7:4.5 9:1000.0"));
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT przpub FROM articolo WHERE codart = 2")).toDouble(),
              vb::toSingle(1.99));

    // The range covering the sheet: nothing past it is told.
    detti = importa(QStringLiteral("12"));
    ASSERT_EQ(detti.size(), 2) << detti.join(u'|').toStdString();
    EXPECT_FALSE(detti[0].contains(QStringLiteral("continua"))) << detti[0].toStdString();
    EXPECT_TRUE(detti[1].startsWith(QStringLiteral("Listino importato.\nRighe lette: 12\nRighe scritte: 6\n"
                                                   "Righe scartate: 4\nArticoli: 6, codici a barre: 6, "
                                                   "gruppi: 0\nRiga 4:")))
        << detti[1].toStdString();
    EXPECT_TRUE(articoli().endsWith(QStringLiteral(" 9:1000.0 12:0.99"))) << articoli().toStdString();
}

// A workbook's digest goes with its order, however the order goes: the editor's "Elimina Ordine",
// the range deletion, or its lines deleted in the grid and the editor left. Once another workbook's
// order has taken the number, the first workbook imports again into a new order, unasked.
TEST_F(FinestreFogliTest, AWorkbookWhoseOrderIsGoneImportsAgainUnasked)
{
    workbook(QStringLiteral("ordine.xlsx"), {{"O", {{2.0, 8000000000017.0}, {1.0, 8000000000031.0}}}});
    workbook(QStringLiteral("altro.xlsx"), {{"O", {{4.0, 8000000000031.0}}}});
    const auto importa = [&](const QString &file) {
        auto *w = qobject_cast<fogli::Lis06 *>(s.windows().show(QStringLiteral("lis06b")));
        ASSERT_TRUE(w);
        controls::clickEntry(*w, "File1", file);
        QTest::mouseClick(get<QRadioButton>(w, "nor"), Qt::LeftButton);
        QTest::mouseClick(get<QPushButton>(w, "Command4"), Qt::LeftButton);
        QApplication::processEvents();
    };
    // The editor on order 1, from the order list the import left open.
    const auto editore = [&]() -> ord02 * {
        auto *lista = s.windows().find<Ord03>(win::Ord03);
        EXPECT_TRUE(lista);
        if (!lista)
            return nullptr;
        for (int r = 0; r < lista->griglia()->rowCount(); ++r)
            if (lista->griglia()->value(r, orders::lista::ColNumero).toInt() == 1)
                controls::clickCell(*lista->flex1(), r, orders::lista::ColNumero);
        QTest::mouseClick(get<QPushButton>(lista, "Command4"), Qt::LeftButton);
        return s.windows().find<ord02>(win::ord02);
    };
    const auto testo = [&](QWidget *w, const char *box, const QString &t) {
        auto *e = get<QLineEdit>(w, box);
        e->selectAll();
        QTest::keyClicks(e, t);
    };

    enum class Via
    {
        EliminaOrdine,
        Intervallo,
        RigheEUscita,
    };
    for (const Via via : {Via::EliminaOrdine, Via::Intervallo, Via::RigheEUscita}) {
        SCOPED_TRACE(int(via));
        importa(QStringLiteral("ordine.xlsx"));
        ASSERT_EQ(conta("testa"), 1) << mostrati().join(u'|').toStdString();
        const QStringList attese = righe(1);
        switch (via) {
        case Via::EliminaOrdine: {
            ord02 *editor = editore();
            ASSERT_TRUE(editor);
            ts.messages().script(msg::Answer::Yes);
            QTest::mouseClick(get<QPushButton>(editor, "Command6"), Qt::LeftButton);
            break;
        }
        case Via::Intervallo: {
            QWidget *cancella = s.windows().show(QStringLiteral("ord04"));
            ASSERT_TRUE(cancella);
            testo(cancella, "annow", QStringLiteral("2024"));
            testo(cancella, "num1w", QStringLiteral("1"));
            testo(cancella, "num2w", QStringLiteral("1"));
            ts.messages().script(msg::Answer::Yes);
            QTest::mouseClick(get<QPushButton>(cancella, "Command2"), Qt::LeftButton);
            break;
        }
        case Via::RigheEUscita: {
            ord02 *editor = editore();
            ASSERT_TRUE(editor);
            editor->show();
            auto *grid = get<QTableView>(editor, "flex1");
            while (editor->righe()->rowCount() > 0) {
                controls::clickCell(*grid, 0, OrderLinesModel::Descrizione);
                QTest::keyClick(grid, Qt::Key_Delete);
            }
            QTest::mouseClick(get<QPushButton>(editor, "Command2"), Qt::LeftButton);
            break;
        }
        }
        QApplication::processEvents();
        ASSERT_EQ(conta("testa"), 0) << mostrati().join(u'|').toStdString();
        importa(QStringLiteral("altro.xlsx"));
        ASSERT_EQ(s.dati.scalar(QStringLiteral("SELECT group_concat(numero) FROM testa")).toString(),
                  QStringLiteral("1"));

        ts.messages().clear();
        importa(QStringLiteral("ordine.xlsx"));
        const QString detto = mostrati().join(u'|');
        EXPECT_FALSE(detto.contains(QStringLiteral("già stato importato"))) << detto.toStdString();
        EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT group_concat(numero) FROM testa")).toString(),
                  QStringLiteral("1,2"));
        EXPECT_EQ(righe(2), attese);

        s.windows().unloadAll();
        QApplication::processEvents();
        s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
        s.dati.exec(QStringLiteral("DELETE FROM testa"));
        s.dati.exec(QStringLiteral("DELETE FROM fogli_importati"));
    }
}

// A spreadsheet of another program (OpenDocument) named ".xlsx", picked from each workbook window's
// list: refused, its path named once.
TEST_F(FinestreFogliTest, AnOpenDocumentSheetNamedXlsxIsRefusedNamingItOnce)
{
    ZipPackage ods;
    ods.setEntry(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet");
    ods.setEntry(QStringLiteral("content.xml"), "<?xml version=\"1.0\"?><office:document-content/>");
    const QString file = ts.local(QStringLiteral("C:\\tarvek\\listino ods.xlsx"));
    QString error;
    ASSERT_TRUE(ods.write(file, &error)) << error.toStdString();
    for (const char *finestra : {"lis06c", "for01"}) {
        SCOPED_TRACE(finestra);
        ts.messages().clear();
        QWidget *w = s.windows().show(QString::fromLatin1(finestra));
        ASSERT_TRUE(w);
        if (auto *schede = w->findChild<QTabWidget *>(QStringLiteral("SSTab1"))) {
            // The supplier's list has its barcode and code columns.
            for (const char *colonna : {"Check1(1)", "Check1(7)"})
                w->findChild<QCheckBox *>(QLatin1String(colonna))->setChecked(true);
            schede->setCurrentIndex(1);
        }
        controls::clickEntry(*w, "File1", QStringLiteral("listino ods.xlsx"));
        controls::click(*w, qstrcmp(finestra, "for01") == 0 ? "Command2" : "Command4");
        const QString said = mostrati().join(u'|');
        EXPECT_EQ(said.count(QDir::toNativeSeparators(file)), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("non è una cartella di lavoro leggibile")))
            << said.toStdString();
        s.windows().unloadAll();
    }
}

namespace {

// Counts the paint events a widget receives.
struct Paints : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        count += e->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

// for01: a folder typed as the file is named as a folder; once the clerk answers the question, the
// window paints what the box covered before the long write begins.
TEST_F(FinestreFogliTest, SupplierListNamesAFolderAndPaintsAfterItsQuestion)
{
    workbook(QStringLiteral("listino.xlsx"), {{"L", {{QStringLiteral("8000000000017"), 17.0}}}});
    ASSERT_TRUE(QDir().mkpath(ts.local(QStringLiteral("C:\\tarvek\\fogli"))));
    ts.inserisciNegozio(
        {{QStringLiteral("posiz1"), QStringLiteral("0")}, {QStringLiteral("posiz7"), QStringLiteral("1")}});
    auto *w = qobject_cast<for01 *>(s.windows().show(QStringLiteral("for01")));
    ASSERT_TRUE(w);
    get<QTabWidget>(w, "SSTab1")->setCurrentIndex(1);
    auto *numfatw = get<QLineEdit>(w, "numfatw");
    QTest::keyClicks(numfatw, QStringLiteral("fogli"));
    QTest::mouseClick(get<QPushButton>(w, "Command2"), Qt::LeftButton);
    EXPECT_EQ(mostrati(),
              QStringList{QStringLiteral("La cartella %1 non è un file: scegliere un foglio")
                              .arg(QDir::toNativeSeparators(ts.local(QStringLiteral("C:\\tarvek\\fogli"))))});

    ts.messages().clear();
    numfatw->clear();
    QTest::keyClicks(numfatw, QStringLiteral("listino.xlsx"));
    Paints paints;
    w->installEventFilter(&paints);
    std::vector<int> atEachBox;
    ts.messages().whileShown([&](const Message &) { atEachBox.push_back(paints.count); });
    ts.messages().script(msg::Answer::Yes);
    QTest::mouseClick(get<QPushButton>(w, "Command2"), Qt::LeftButton);
    ts.messages().whileShown({});
    w->removeEventFilter(&paints);
    ASSERT_EQ(atEachBox.size(), 2u) << mostrati().join(u'|').toStdString(); // the question, the outcome
    EXPECT_GT(atEachBox[1], atEachBox[0]);
    EXPECT_EQ(conta("articolo"), 1);
}
