#include "catalogue/art06b.h"
#include "catalogue/art06blogic.h"
#include "core/orderentry.h"
#include "core/windownames.h"
#include "finestre_fixture.h"

#include <QScrollBar>

// Another program on the shop's database while the program's windows stand over it: the sqlite3
// shell, as a technician runs it on the shop's file.

namespace {

// The sqlite3 shell on the database file: one statement run and ended, or a write held open until
// it is let go.
class Shell
{
public:
    explicit Shell(const QString &database) : m_database(database) {}
    ~Shell() { lascia(); }

    // Runs the statements and ends: true when the shell said nothing wrong.
    bool esegui(const QString &sql)
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {m_database, sql});
        return p.waitForFinished(30000) && p.exitCode() == 0 && p.readAllStandardError().isEmpty();
    }

    // Takes the write lock and holds it, a write of its own begun, until lascia().
    bool tieni()
    {
        m_tenuto.start(QStringLiteral("sqlite3"), {m_database});
        if (!m_tenuto.waitForStarted(30000))
            return false;
        m_tenuto.write("BEGIN IMMEDIATE;\nUPDATE clienti SET telefono2 = 'tenuto';\nSELECT 'preso';\n");
        QByteArray detto;
        while (!detto.contains("preso") && m_tenuto.waitForReadyRead(30000))
            detto += m_tenuto.readAllStandardOutput();
        return detto.contains("preso");
    }

    void lascia()
    {
        if (m_tenuto.state() == QProcess::NotRunning)
            return;
        m_tenuto.write("ROLLBACK;\n.quit\n");
        m_tenuto.closeWriteChannel();
        m_tenuto.waitForFinished(30000);
    }

private:
    const QString m_database;
    QProcess m_tenuto;
};

// A grid scrolled to its end, as the clerk drags it: the view reads on as it goes.
void scorriInFondo(QAbstractItemView &grid)
{
    grid.resize(900, 400);
    for (int i = 0; i < 3; ++i) {
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
}

} // namespace

// With the editor's article list, the price list and the editor open over a catalogue longer than
// a grid reads at once, each scrolled, the connection holds no read of the database. Another
// program writes the database; then the clerk's writes go through, each as the clerk makes it: a
// quantity typed in the price list, one typed in the article list and confirmed into the order, a
// quick-entry line, and the orders sent and marked. A write another program still holds is told as
// such, and the same write goes once it is let go.
TEST_F(FinestreTest, AfterAnotherProgramsWriteEveryWriteOfTheOpenWindowsGoesThrough)
{
    app::registerWindows(s);
    s.tipo_gestione = QStringLiteral("M");
    s.codice_cliente = 1;
    s.dati.exec(QStringLiteral("UPDATE testa SET cliente = 1"));
    s.dati.exec(
        QStringLiteral("UPDATE articolo SET tipges = 'M', desart = 'ARTICOLO', przart = 1, imbart = 6, "
                       "ivart = 10, umart = 'CT' WHERE codart = 100"));
    s.dati.exec(QStringLiteral("INSERT INTO codean (eanare, codare) VALUES ('8001234567890', 100)"));
    s.dati.exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                       "INSERT INTO articolo (codart, desart, tipges, przart, imbart, ivart, umart, desgru, "
                       "dessot) SELECT 1000 + i, 'VOCE ' || printf('%04d', i), 'M', 1, 1, 10, 'PZ', "
                       "'GRUPPO ' || (i % 7), 'SOTTO' FROM n"));
    auto *lista = qobject_cast<art07 *>(s.windows().show(QStringLiteral("art07")));
    ASSERT_NE(lista, nullptr);
    auto *listino = qobject_cast<art06b *>(s.windows().show(QString::fromLatin1(win::art06b)));
    ASSERT_NE(listino, nullptr);
    QWidget *editore = s.windows().show(QStringLiteral("ord02"));
    ASSERT_NE(editore, nullptr);
    scorriInFondo(*lista->flex1());
    scorriInFondo(*listino->flex1());
    ASSERT_GT(lista->griglia()->rowCount(), 512);
    ASSERT_GT(listino->griglia()->rowCount(), 512);
    EXPECT_EQ(s.dati.openReads(), QStringList());

    Shell shell(ts.datiPath());
    ASSERT_TRUE(
        shell.esegui(QStringLiteral("UPDATE clienti SET telefono1 = '011 555' WHERE codcliente = 1")));
    const auto nessunMessaggio = [this] {
        EXPECT_TRUE(ts.shown().isEmpty()) << ts.shown().join(u'|').toStdString();
        ts.messages().clear();
    };

    // A quantity typed in the price list.
    const auto colliListino = [&](const QString &quanti) {
        listino->flex1()->scrollToTop();
        controls::clickCell(*listino->flex1(), 0, catalogue::listino::ColColli);
        controls::type(*listino, "quanw", quanti);
    };
    const qint32 primo = listino->griglia()->value(0, catalogue::listino::ColCodice).toInt();
    colliListino(QStringLiteral("4"));
    nessunMessaggio();
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT colli FROM articolo WHERE codart = ?"), {primo}).toInt(),
              4);

    // One typed in the article list and confirmed: a line of order 1.
    const auto righe = [this] {
        return s.dati
            .scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE bannoc = 2024 AND bnumer = 1"))
            .toInt();
    };
    const int prima = righe();
    ASSERT_TRUE(
        shell.esegui(QStringLiteral("UPDATE clienti SET telefono1 = '011 556' WHERE codcliente = 1")));
    lista->flex1()->scrollToTop();
    controls::clickCell(*lista->flex1(), 0, orders::articoli::ColColli);
    controls::type(*lista, "quanw", QStringLiteral("2"));
    controls::click(*lista, "Command1");
    nessunMessaggio();
    EXPECT_EQ(righe(), prima + 1);

    // A quick-entry line.
    ASSERT_TRUE(
        shell.esegui(QStringLiteral("UPDATE clienti SET telefono1 = '011 557' WHERE codcliente = 1")));
    QWidget *rapido = caricaPerOrdine(s.windows(), QStringLiteral("Ord01"), OrderKey{2024, 1});
    ASSERT_NE(rapido, nullptr);
    rapido->show();
    controls::click(*rapido, "Sorv");
    controls::type(*rapido, "codarw", QStringLiteral("1001"));
    controls::click(*rapido, "tasto4");
    nessunMessaggio();
    EXPECT_EQ(
        s.dati
            .scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE bannoc = 2024 AND bnumer = 1 AND "
                                   "articoli = 1001 AND quantita = 4"))
            .toInt(),
        1);
    EXPECT_EQ(s.dati.openReads(), QStringList());

    // The orders sent and marked.
    FtpTestServer ftp;
    SmtpTestServer smtp;
    perFtp(ftp, smtp);
    trxordM invio(s);
    figlio<QLineEdit>(invio, "datcow")->setText(QStringLiteral("12-03-2024"));
    premi(invio, "Command1");
    ASSERT_TRUE(attivo(invio, "Command3")) << ts.shown().join(u'|').toStdString();
    ts.messages().clear();
    ASSERT_TRUE(
        shell.esegui(QStringLiteral("UPDATE clienti SET telefono1 = '011 558' WHERE codcliente = 1")));
    premi(invio, "Command3");
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral("L'ordine è stato  trasmesso con successo ")});
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T"));
    EXPECT_EQ(s.dati.openReads(), QStringList());
    ts.messages().clear();

    // A write the other program holds: the typed quantity is refused as busy, and goes once it is
    // let go.
    s.dati.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    ASSERT_TRUE(shell.tieni());
    colliListino(QStringLiteral("7"));
    ASSERT_EQ(ts.shown().size(), 1);
    EXPECT_TRUE(ts.shown().first().contains(QStringLiteral("il database è occupato da un altro programma")))
        << ts.shown().first().toStdString();
    ts.messages().clear();
    shell.lascia();
    colliListino(QStringLiteral("7"));
    nessunMessaggio();
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT colli FROM articolo WHERE codart = ?"), {primo}).toInt(),
              7);
    s.windows().unloadAll();
}
