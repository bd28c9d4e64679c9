#include "database/schema.h"
#include "download/importlistino.h"
#include "listino_support.h"
#include "platform/db/database.h"
#include "platform/db/takeninput.h"
#include "support/childprocess.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <unistd.h>

using namespace download;
using namespace listinotest;

namespace {

const QString nonRiuscita = QStringLiteral("Elaborazione non riuscita,riprovare più tardi ... ");

class ImportListinoTest : public ::testing::Test
{
public: // the table of refused runs prepares files through it
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(schema::createDatabase(dir.filePath(QStringLiteral("dati.db")), schema::Kind::Main));
        ASSERT_TRUE(db.open(dir.filePath(QStringLiteral("dati.db"))));
        db.exec(QStringLiteral("INSERT INTO listini (codlis, dsclistino, note, datafine) "
                               "VALUES ('01', 'LISTINO NEGOZI', 'vecchio', 'vecchio')"));
        ASSERT_TRUE(scriviBytes(partecipazione(), "adesioni\r\n"));
    }

    QString lista() const { return dir.filePath(QStringLiteral("listarvek.txt")); }
    QString partecipazione() const { return dir.filePath(QStringLiteral("darurazavev.txt")); }

    void scriviLista(const QList<Articolo> &articoli, const QStringList &altre = {})
    {
        QStringList righe = altre;
        for (const Articolo &a : articoli)
            righe << riga(a);
        ASSERT_TRUE(textfile::writeLines(lista(), righe));
    }

    // "Manuale" as a child process runs it, the list named by its own path.
    ImportListinoJob lavoroLocale() const
    {
        ImportListinoJob job;
        job.corsa = Corsa::Locale;
        job.localPath = lista();
        job.shownPath = lista();
        job.codiceListino = QStringLiteral("01");
        return job;
    }

    ImportListinoOutcome importa(Corsa corsa = Corsa::Scarico, qint32 cedi = 123)
    {
        ImportListinoJob job;
        job.corsa = corsa;
        job.localPath = lista();
        job.shownPath = QStringLiteral("C:\\tarvek\\listarvek.txt");
        job.codiceListino = QStringLiteral("01");
        job.codiceCedi = cedi;
        job.partecipazioneLocal = partecipazione();
        job.partecipazioneShown = QStringLiteral("C:\\tarvek\\darurazavev.txt");
        job.stato = [this](const QString &t) { stati << t; };
        return importaListino(db, job);
    }

    void articoloVecchio(int codart, double przart, const QVariantMap &altro = {})
    {
        QVariantMap f{{QStringLiteral("codart"), codart},
                      {QStringLiteral("przart"), przart},
                      {QStringLiteral("przori"), przart},
                      {QStringLiteral("desart"), QStringLiteral("VECCHIO")},
                      {QStringLiteral("tipges"), QStringLiteral("M")},
                      {QStringLiteral("numoff"), 12},
                      {QStringLiteral("przoff"), 0.99},
                      {QStringLiteral("tipoff"), QStringLiteral("L")},
                      {QStringLiteral("fl1art"), 1},
                      {QStringLiteral("data1"), QStringLiteral("2024-03-01 00:00:00")},
                      {QStringLiteral("data2I"), QStringLiteral("2024-03-20 00:00:00")},
                      {QStringLiteral("quantiuo"), 5},
                      {QStringLiteral("fl2art"), QStringLiteral("X")},
                      {QStringLiteral("codgru"), 7}};
        for (auto it = altro.cbegin(); it != altro.cend(); ++it)
            f.insert(it.key(), it.value());
        db.insert(QStringLiteral("articolo"), f);
    }

    void ean(const QString &eanare, int codare)
    {
        db.insert(QStringLiteral("codean"),
                  {{QStringLiteral("eanare"), eanare}, {QStringLiteral("codare"), codare}});
    }

    QSqlRecord art(int codart)
    {
        const auto r = db.first(QStringLiteral("SELECT * FROM articolo WHERE codart = ?"), {codart});
        return r ? *r : QSqlRecord();
    }

    QStringList colonna(const QString &sql) { return righeDi(db, sql); }

    // Every row of the four catalogue tables, to tell that a run changed nothing.
    QStringList catalogo()
    {
        QStringList out;
        for (const char *t : {"articolo", "codean", "variazioni", "listini"})
            out << colonna(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(t)));
        return out;
    }

    QTemporaryDir dir;
    Database db;
    QStringList stati;
};

TEST_F(ImportListinoTest, DownloadRunRewritesAddsAndSweeps)
{
    articoloVecchio(1, 2.0, {{QStringLiteral("tipges"), QStringLiteral("D")}});
    articoloVecchio(2, 0.0);
    articoloVecchio(3, 1.5);
    articoloVecchio(4, 3.0);
    ean(QStringLiteral("8000000000041"), 4);
    ean(QStringLiteral("8000000000099"), 3); // an alias added by hand
    db.exec(QStringLiteral("INSERT INTO variazioni (codart, przart) VALUES (77, 1)"));

    Articolo a5 = articolo(5, QStringLiteral("0012500"), QStringLiteral("8000000000058"));
    a5.dal = QStringLiteral("11/03/2024");
    a5.al = QStringLiteral("24/03/2024");
    scriviLista({articolo(1, QStringLiteral("0022500"), QStringLiteral("8000000000010")),
                 articolo(2, QStringLiteral("0015000"), QStringLiteral("8000000000027")),
                 articolo(3, QStringLiteral("0015000"), QStringLiteral("8000000000034")), a5},
                {QStringLiteral("LISTINO DEL 04/03/2024"), QString()});

    const ImportListinoOutcome out = importa();
    ASSERT_TRUE(out.done()) << qPrintable(out.messaggio);
    EXPECT_EQ(out.record, 4);
    EXPECT_EQ(out.nuovi, 1);
    EXPECT_EQ(out.variati, 2);
    EXPECT_EQ(out.eliminati, 1);
    EXPECT_FALSE(out.fileDeleted);
    EXPECT_TRUE(QFile::exists(lista()));
    EXPECT_EQ(stati.last(), QStringLiteral("Elaborazione terminata con successo"));

    EXPECT_EQ(colonna(QStringLiteral("SELECT codart FROM articolo ORDER BY codart")),
              QStringList({"1", "2", "3", "5"}));
    EXPECT_EQ(colonna(QStringLiteral("SELECT eanare, codare, statoe FROM codean ORDER BY eanare")),
              QStringList({"8000000000010|1|", "8000000000027|2|", "8000000000034|3|", "8000000000058|5|"}));
    // Re-priced: 2.00 -> 2.25 (12 per cent as the Italian system cuts it); from 0: no percent; new: 100.
    EXPECT_EQ(colonna(QStringLiteral("SELECT codart, przart, przvec, perc, fl3art, tipges FROM variazioni "
                                     "ORDER BY codart")),
              QStringList({"1|2.25|2|12|Si|M", "2|1.5|0|NULL|Si|M", "5|1.25|NULL|100|Si|M"}));
    EXPECT_EQ(colonna(QStringLiteral("SELECT note, datafine FROM listini")),
              QStringList({"11/03/2024|24/03/2024"}));

    const QSqlRecord uno = art(1);
    EXPECT_EQ(uno.value("desart").toString(), QStringLiteral("ARTICOLO 1").leftJustified(30));
    EXPECT_EQ(uno.value("tipges").toString(), QStringLiteral("M"));
    EXPECT_EQ(uno.value("fl3art").toString(), QStringLiteral("Si"));
    EXPECT_EQ(uno.value("desfor").toString(), QString(35, u' '));
    EXPECT_TRUE(uno.value("colli").isNull());
    EXPECT_EQ(uno.value("codgru").toInt(), 101);
    EXPECT_EQ(uno.value("fattoremd").toInt(), 1);
    EXPECT_EQ(uno.value("ffmd").toString(), QStringLiteral("P"));
    // The download run clears the offers; what the list does not carry stays.
    EXPECT_EQ(uno.value("numoff").toInt(), 0);
    EXPECT_EQ(uno.value("przoff").toDouble(), 0);
    EXPECT_EQ(uno.value("fl1art").toInt(), 0);
    EXPECT_EQ(uno.value("tipoff").toString(), QStringLiteral(" "));
    // Cleared to no date: the order file writes blanks for it, not the zero date.
    EXPECT_TRUE(uno.value("data1").isNull());
    EXPECT_TRUE(uno.value("data2I").isNull());
    EXPECT_EQ(uno.value("quantiuo").toInt(), 5);
    EXPECT_EQ(uno.value("fl2art").toString(), QStringLiteral("X"));
    EXPECT_EQ(art(5).value("przori").toDouble(), 1.25);
}

TEST_F(ImportListinoTest, LocalRunKeepsOffersWritesItsOwnValuesAndDeletesTheFile)
{
    articoloVecchio(1, 2.0);
    Articolo a = articolo(1, QStringLiteral("0022500"), QStringLiteral("8000000000010"));
    a.unita = QStringLiteral("PZ");
    a.tipo = QStringLiteral("2");
    Articolo b = articolo(2, QStringLiteral("  12A  "), QStringLiteral("8000000000027"));
    scriviLista({a, b});

    const ImportListinoOutcome out = importa(Corsa::Locale, 0); // no customer code needed
    ASSERT_TRUE(out.done()) << qPrintable(out.messaggio);
    EXPECT_TRUE(out.fileDeleted);
    EXPECT_FALSE(QFile::exists(lista()));
    const QSqlRecord uno = art(1);
    // Unit and type as the list gives them, as the download writes them.
    EXPECT_EQ(uno.value("umart").toString(), a.unita);
    EXPECT_EQ(uno.value("tipart").toString(), a.tipo);
    EXPECT_EQ(uno.value("dessot").toString(), QString(20, u' '));
    EXPECT_EQ(uno.value("numoff").toInt(), 12);
    EXPECT_EQ(uno.value("tipoff").toString(), QStringLiteral("L"));
    EXPECT_EQ(uno.value("codgru").toInt(), 7); // not written by this run
    // A price that is no number is refused, not read as 0.
    EXPECT_TRUE(art(2).isEmpty());
    EXPECT_EQ(out.ignorate, QStringList{"riga 2 (prezzo non numerico)"});
    EXPECT_EQ(colonna(QStringLiteral("SELECT codart, umart, tipart FROM variazioni ORDER BY codart")),
              QStringList({"1|PZ|2"}));
}

TEST_F(ImportListinoTest, BarcodesFollowTheListAndRepeatedCodesKeepTheLastValues)
{
    articoloVecchio(1, 2.0);
    articoloVecchio(2, 1.0);
    ean(QStringLiteral("8000000000010"), 1);
    ean(QStringLiteral("8000000000027"), 2);
    // The two barcodes swap articles; a third article repeats one of them; article 1 comes twice.
    scriviLista({articolo(1, QStringLiteral("0030000"), QStringLiteral("8000000000027")),
                 articolo(2, QStringLiteral("0010000"), QStringLiteral("8000000000010")),
                 articolo(3, QStringLiteral("0010000"), QStringLiteral("8000000000010")),
                 articolo(1, QStringLiteral("0040000"), QStringLiteral("8000000000034")),
                 // text of the file never becomes part of a statement
                 articolo(4, QStringLiteral("0010000"), QStringLiteral("80' OR 1=1 --")),
                 articolo(5, QStringLiteral("0010000"), QStringLiteral("80' OR 1=1 --"))});

    const ImportListinoOutcome out = importa();
    ASSERT_TRUE(out.done()) << qPrintable(out.messaggio);
    EXPECT_EQ(out.barcode, 4);
    EXPECT_EQ(colonna(QStringLiteral("SELECT eanare, codare FROM codean ORDER BY eanare")),
              QStringList({"80' OR 1=1 --|4", "8000000000010|2", "8000000000027|1", "8000000000034|1"}));
    EXPECT_EQ(art(1).value("przart").toDouble(), 4.0);
    EXPECT_EQ(art(1).value("ea1art").toString(), QStringLiteral("8000000000034"));
    // One change row for article 1, made by its first record.
    EXPECT_EQ(
        colonna(QStringLiteral("SELECT codart, przart, przvec, ea1art FROM variazioni ORDER BY codart")),
        QStringList({"1|3|2|8000000000027", "3|1|NULL|8000000000010", "4|1|NULL|80' OR 1=1 --",
                     "5|1|NULL|80' OR 1=1 --"}));
}

TEST_F(ImportListinoTest, RefusedRunsChangeNothing)
{
    struct Case
    {
        const char *what;
        std::function<void(ImportListinoTest &)> prepara;
        Corsa corsa;
        qint32 cedi;
        QString messaggio; // empty: no message
        QString stato;     // empty: the label is not touched
    };
    const QList<Articolo> buona{articolo(1, QStringLiteral("0022500"), QStringLiteral("8000000000010"))};
    const QList<Case> cases{
        {"cut short",
         [&](ImportListinoTest &t) {
             QByteArray bytes = textfile::toCp1252(riga(buona.first()) + QStringLiteral("\r\n") +
                                                   riga(articolo(2, "0010000", "8000000000027")));
             ASSERT_TRUE(scriviBytes(t.lista(), bytes.left(bytes.size() - 100)));
         },
         Corsa::Scarico, 123,
         QStringLiteral(
             "File C:\\tarvek\\listarvek.txt incompleto: la riga 2 è interrotta .Listino non aggiornato"),
         nonRiuscita},
        {"cut short, local run",
         [&](ImportListinoTest &t) {
             ASSERT_TRUE(scriviBytes(t.lista(), textfile::toCp1252(riga(buona.first()).left(150))));
         },
         Corsa::Locale, 0,
         QStringLiteral(
             "File C:\\tarvek\\listarvek.txt incompleto: la riga 1 è interrotta .Listino non aggiornato"),
         nonRiuscita},
        {"no article record",
         [&](ImportListinoTest &t) {
             t.scriviLista({}, {QStringLiteral("LISTINO"), QString(), QStringLiteral("FINE")});
         },
         Corsa::Scarico, 123,
         QStringLiteral("Il file C:\\tarvek\\listarvek.txt non contiene articoli .Listino non aggiornato"),
         nonRiuscita},
        {"empty file", [&](ImportListinoTest &t) { ASSERT_TRUE(scriviBytes(t.lista(), {})); }, Corsa::Scarico,
         123, QString(), nonRiuscita},
        {"participation file missing",
         [&](ImportListinoTest &t) {
             t.scriviLista(buona);
             QFile::remove(t.partecipazione());
         },
         Corsa::Scarico, 123,
         QStringLiteral("File ") + partecipazione() +
             QStringLiteral(" non esiste .Impossibile proseguire\nIl file arriva con le promozioni: "
                            "scaricare prima le promozioni (scarico con archivi, \"Promozioni\"), poi il "
                            "listino."),
         QString()},
        // UTF-8 in place of Windows-1252 would shift every column after an accented letter.
        {"UTF-8 with a byte-order mark",
         [&](ImportListinoTest &t) {
             ASSERT_TRUE(
                 scriviBytes(t.lista(), "\xEF\xBB\xBF" + textfile::toCp1252(riga(buona.first())) + "\r\n"));
         },
         Corsa::Scarico, 123,
         QStringLiteral("Il file C:\\tarvek\\listarvek.txt è scritto in UTF-8, non nella codifica del "
                        "distributore (Windows-1252): lo dice il segno UTF-8 (BOM) all'inizio della riga 1 "
                        ".Listino non aggiornato"),
         nonRiuscita},
        {"UTF-8 without a mark",
         [&](ImportListinoTest &t) {
             Articolo a = buona.first();
             a.descrizione = QStringLiteral("CAFFÈ MOKA");
             ASSERT_TRUE(scriviBytes(t.lista(), (riga(a) + QStringLiteral("\r\n")).toUtf8()));
         },
         Corsa::Locale, 0,
         QStringLiteral("Il file C:\\tarvek\\listarvek.txt è scritto in UTF-8, non nella codifica del "
                        "distributore (Windows-1252), alla riga 1 .Listino non aggiornato"),
         nonRiuscita},
        {"UTF-16",
         [&](ImportListinoTest &t) {
             const QString testo = riga(buona.first()) + QStringLiteral("\r\n");
             ASSERT_TRUE(scriviBytes(
                 t.lista(), QByteArray("\xFF\xFE") +
                                QByteArray(reinterpret_cast<const char *>(testo.utf16()), testo.size() * 2)));
         },
         Corsa::Locale, 0,
         QStringLiteral("Il file C:\\tarvek\\listarvek.txt è scritto in UTF-16, non nella codifica del "
                        "distributore (Windows-1252) .Listino non aggiornato"),
         nonRiuscita},
        {"UTF-32 without a mark",
         [&](ImportListinoTest &t) {
             const QString testo = riga(buona.first()) + QStringLiteral("\r\n");
             ASSERT_TRUE(scriviBytes(t.lista(), QStringEncoder(QStringEncoder::Utf32LE).encode(testo)));
         },
         Corsa::Locale, 0,
         QStringLiteral("Il file C:\\tarvek\\listarvek.txt è scritto in UTF-32, non nella codifica del "
                        "distributore (Windows-1252) .Listino non aggiornato"),
         nonRiuscita},
        // A NUL inside the text is damage, not an encoding: the line that holds it is named.
        {"a NUL inside the second line",
         [&](ImportListinoTest &t) {
             Articolo caffe = buona.first();
             caffe.descrizione = QStringLiteral("CAFFÈ 1€");
             QByteArray seconda = textfile::toCp1252(riga(caffe));
             seconda[20] = '\0';
             ASSERT_TRUE(scriviBytes(t.lista(), textfile::toCp1252(riga(buona.first())) + "\r\n" + seconda +
                                                    "\r\n\x1A"));
         },
         Corsa::Locale, 0,
         QStringLiteral("Il file C:\\tarvek\\listarvek.txt è danneggiato: la riga 2 contiene un carattere "
                        "nullo (NUL) .Listino non aggiornato"),
         nonRiuscita},
        {"customer code 0", [&](ImportListinoTest &t) { t.scriviLista(buona); }, Corsa::Scarico, 0,
         QStringLiteral("Attenzione !!! Codice Cliente  non inserito .Impossibile proseguire"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(QStringLiteral("DELETE FROM articolo"));
        db.exec(QStringLiteral("DELETE FROM codean"));
        articoloVecchio(9, 2.0);
        ean(QStringLiteral("8000000000099"), 9);
        db.exec(QStringLiteral("INSERT OR REPLACE INTO variazioni (codart, przart) VALUES (77, 1)"));
        scriviBytes(partecipazione(), "adesioni\r\n");
        c.prepara(*this);
        const QStringList prima = catalogo();
        stati.clear();
        const ImportListinoOutcome out = importa(c.corsa, c.cedi);
        EXPECT_EQ(out.status, ImportListinoOutcome::Status::Refused);
        EXPECT_EQ(out.messaggio, c.messaggio);
        EXPECT_EQ(stati, c.stato.isEmpty() ? QStringList() : QStringList{c.stato});
        EXPECT_EQ(catalogo(), prima);
        EXPECT_TRUE(QFile::exists(lista()));
    }
}

// Files as other tools leave them: the last record without its line end, an old end-of-file
// mark, accented letters in Windows-1252.
TEST_F(ImportListinoTest, ALastRecordWithoutLineEndAndAFinalCtrlZAreRead)
{
    Articolo caffe = articolo(2, QStringLiteral("0010000"), QStringLiteral("8000000000027"));
    caffe.descrizione = QStringLiteral("CAFFÈ MOKA");
    const QByteArray due =
        textfile::toCp1252(riga(articolo(1, QStringLiteral("0022500"), QStringLiteral("8000000000010"))) +
                           QStringLiteral("\r\n") + riga(caffe));
    for (const QByteArray &bytes :
         {due, due + "\r\n\x1A", due + "\x1A", due + "\r\n" + QByteArray(300, '\0')}) {
        ASSERT_TRUE(scriviBytes(lista(), bytes));
        const ImportListinoOutcome out = importa();
        ASSERT_TRUE(out.done()) << qPrintable(out.messaggio);
        EXPECT_EQ(out.record, 2);
        EXPECT_TRUE(out.riepilogo.isEmpty()) << qPrintable(out.riepilogo);
        EXPECT_EQ(art(2).value("desart").toString(), QStringLiteral("CAFFÈ MOKA").leftJustified(30));
        EXPECT_EQ(art(2).value("przart").toDouble(), 1.0);
    }
}

// Broken records are refused, each named with its line, and the run ends with the summary; an
// article whose record was refused keeps what it had. A heading is no record and is not named.
TEST_F(ImportListinoTest, BrokenRecordsAreRefusedAndListed)
{
    articoloVecchio(3, 2.0);
    Articolo prezzo = articolo(3, QStringLiteral("00A2500"), QStringLiteral("8000000000034"));
    Articolo iva = articolo(4, QStringLiteral("0010000"), QStringLiteral("8000000000041"));
    iva.iva = QStringLiteral("X4");
    Articolo codice = articolo(5, QStringLiteral("0010000"), QStringLiteral("8000000000058"));
    codice.codice = QStringLiteral("0000O0005");
    scriviLista(
        {articolo(1, QStringLiteral("0022500"), QStringLiteral("8000000000010")), prezzo, iva, codice},
        {QStringLiteral("TESTATA LISTINO"),
         riga(articolo(2, QStringLiteral("0010000"), QStringLiteral("8000000000027"))).left(58)});
    const ImportListinoOutcome out = importa();
    ASSERT_TRUE(out.done()) << qPrintable(out.messaggio);
    EXPECT_EQ(out.record, 1);
    EXPECT_EQ(out.riepilogo, QStringLiteral("4 righe ignorate: riga 2 (riga incompleta), riga 4 (prezzo non "
                                            "numerico), riga 5 (IVA non numerico), riga 6 (codice non "
                                            "numerico)"));
    EXPECT_EQ(colonna(QStringLiteral("SELECT codart, przart FROM articolo ORDER BY codart")),
              QStringList({"1|2.25", "3|2"}));
}

// The line that closes the list after its last record (a count, a date; a DOS end mark after it)
// is no refused line; the same line amid the records still is.
TEST_F(ImportListinoTest, TheTrailerIsNoRefusedLine)
{
    const QString a = riga(articolo(1, QStringLiteral("0022500"), QStringLiteral("8000000000010")));
    const QString b = riga(articolo(2, QStringLiteral("0010000"), QStringLiteral("8000000000027")));
    for (const QString &trailer : {QStringLiteral("         TOTALE ARTICOLI 000002").leftJustified(242),
                                   QStringLiteral("FINE 2024"), QStringLiteral("TOT.00002 RECORD")}) {
        SCOPED_TRACE(trailer.trimmed().toStdString());
        for (const bool endMark : {false, true}) {
            ASSERT_TRUE(textfile::writeLines(lista(), {a, trailer, b, trailer, QString()}));
            if (endMark) {
                QFile f(lista());
                ASSERT_TRUE(f.open(QIODevice::Append));
                f.write("\x1a");
            }
            const ImportListinoOutcome out = importa(Corsa::Locale, 0);
            ASSERT_TRUE(out.done()) << qPrintable(out.messaggio);
            EXPECT_EQ(out.record, 2);
            EXPECT_EQ(out.ignorate, QStringList{"riga 2 (codice non numerico)"});
        }
    }
}

TEST_F(ImportListinoTest, MissingFileChangesNothingAndSaysNothing)
{
    articoloVecchio(9, 2.0);
    const QStringList prima = catalogo();
    const ImportListinoOutcome out = importa();
    EXPECT_EQ(out.status, ImportListinoOutcome::Status::FileMissing);
    EXPECT_TRUE(out.messaggio.isEmpty());
    EXPECT_TRUE(stati.isEmpty());
    EXPECT_EQ(catalogo(), prima);
}

TEST_F(ImportListinoTest, DatabaseFailureRollsEverythingBackAndNamesTheLine)
{
    articoloVecchio(9, 2.0);
    ean(QStringLiteral("8000000000099"), 9);
    db.exec(QStringLiteral("CREATE TRIGGER rifiuta BEFORE INSERT ON articolo WHEN NEW.codart = 3 "
                           "BEGIN SELECT RAISE(ABORT, 'articolo 3 rifiutato'); END"));
    scriviLista({articolo(1, QStringLiteral("0022500"), QStringLiteral("8000000000010")),
                 articolo(2, QStringLiteral("0010000"), QStringLiteral("8000000000027")),
                 articolo(3, QStringLiteral("0010000"), QStringLiteral("8000000000034"))},
                {QStringLiteral("TESTATA")});
    const QStringList prima = catalogo();
    const ImportListinoOutcome out = importa(Corsa::Locale, 0);
    EXPECT_EQ(out.status, ImportListinoOutcome::Status::Failed);
    EXPECT_EQ(out.failedLine, 4);
    EXPECT_TRUE(out.messaggio.contains(QStringLiteral("riga 4"))) << qPrintable(out.messaggio);
    EXPECT_TRUE(out.messaggio.contains(QStringLiteral("listarvek.txt")));
    // The database's reason (which may end with its file in brackets) and the sentence that follows
    // stand apart.
    EXPECT_TRUE(out.messaggio.endsWith(QStringLiteral(". Listino non aggiornato.")) &&
                !out.messaggio.contains(QStringLiteral(" .Listino")))
        << qPrintable(out.messaggio);
    EXPECT_EQ(catalogo(), prima);
    EXPECT_TRUE(QFile::exists(lista())); // the local run deletes its file only after the commit
}

// Another program holds the database when "Manuale" takes its list: nothing changes, the list stays
// under its name, and the words name the database's cause, not the file.
TEST_F(ImportListinoTest, ADatabaseAnotherProgramHoldsLeavesTheListAndSaysSo)
{
    articoloVecchio(9, 2.0);
    scriviLista({articolo(1, QStringLiteral("0022500"), QStringLiteral("8000000000010"))},
                {QStringLiteral("TESTATA")});
    const QStringList prima = catalogo();
    Database altro;
    ASSERT_TRUE(altro.open(db.path()));
    std::optional<Transaction> tenuta(std::in_place, altro);
    const ImportListinoOutcome out = importa(Corsa::Locale, 0);
    tenuta.reset();
    EXPECT_NE(out.status, ImportListinoOutcome::Status::Done);
    const QString detto = out.messaggio + u'|' + stati.join(u'|');
    EXPECT_TRUE(detto.contains(QStringLiteral("il database è occupato da un altro programma")))
        << qPrintable(detto);
    EXPECT_FALSE(detto.contains(QStringLiteral("Impossibile leggere il file"))) << qPrintable(detto);
    EXPECT_EQ(catalogo(), prima);
    EXPECT_TRUE(QFile::exists(lista()));
}

TEST_F(ImportListinoTest, AListCodeWithoutItsRowStoresNoValidity)
{
    db.exec(QStringLiteral("DELETE FROM listini"));
    db.exec(QStringLiteral("INSERT INTO listini (codlis, note) VALUES ('33', 'altro')"));
    scriviLista({articolo(1, QStringLiteral("0022500"), QStringLiteral("8000000000010"))});
    ASSERT_TRUE(importa().done());
    EXPECT_EQ(colonna(QStringLiteral("SELECT codlis, note, datafine FROM listini")),
              QStringList({"33|altro|NULL"}));
    EXPECT_EQ(colonna(QStringLiteral("SELECT codart FROM articolo")), QStringList({"1"}));
}

} // namespace

// An article kept because its record was refused keeps all it had: its barcodes (a scan still
// finds it) and, in the download run, its offer. Every other article's offer is cleared to none,
// not to the zero date.
TEST_F(ImportListinoTest, HeldArticlesKeepTheirBarcodesAndOffers)
{
    articoloVecchio(200, 2.0);
    articoloVecchio(400, 3.0);
    articoloVecchio(1, 1.0);
    ean(QStringLiteral("8000000000200"), 200);
    ean(QStringLiteral("8000000000201"), 200);
    ean(QStringLiteral("8000000000400"), 400);
    ean(QStringLiteral("8000000000010"), 1);
    for (const Corsa corsa : {Corsa::Scarico, Corsa::Locale}) {
        SCOPED_TRACE(corsa == Corsa::Scarico ? "download" : "local");
        scriviLista(
            {articolo(1, QStringLiteral("0022500"), QStringLiteral("8000000000010")),
             articolo(200, QStringLiteral("00A0000"), QStringLiteral("8000000000200"))},
            {riga(articolo(400, QStringLiteral("0030000"), QStringLiteral("8000000000400"))).left(60)});
        const ImportListinoOutcome out = importa(corsa);
        ASSERT_TRUE(out.done()) << qPrintable(out.messaggio);
        EXPECT_EQ(out.ignorate, QStringList({"riga 1 (riga incompleta)", "riga 3 (prezzo non numerico)"}));
        EXPECT_EQ(
            colonna(QStringLiteral("SELECT eanare, codare FROM codean ORDER BY eanare")),
            QStringList({"8000000000010|1", "8000000000200|200", "8000000000201|200", "8000000000400|400"}));
        for (const int held : {200, 400}) {
            EXPECT_EQ(art(held).value("numoff").toInt(), 12) << held;
            EXPECT_EQ(art(held).value("data1").toString(), QStringLiteral("2024-03-01 00:00:00")) << held;
        }
    }
    // The download run cleared the offer of the article it rewrote: no dates.
    EXPECT_EQ(
        colonna(QStringLiteral("SELECT numoff, data1, data2, data1I, data2I FROM articolo WHERE codart = 1")),
        QStringList{"0|NULL|NULL|NULL|NULL"});
}

// A barcode the list gives to another article leaves the kept article that held it: the kept one
// keeps its other barcodes, shows one of them (or none) as its own, and every barcode leads to one
// article.
TEST_F(ImportListinoTest, ABarcodeTheListMovesLeavesAHeldArticle)
{
    articoloVecchio(200, 2.0, {{QStringLiteral("ea1art"), QStringLiteral("8000000000200")}});
    articoloVecchio(400, 3.0, {{QStringLiteral("ea1art"), QStringLiteral("8000000000400")}});
    ean(QStringLiteral("8000000000200"), 200);
    ean(QStringLiteral("8000000000201"), 200);
    ean(QStringLiteral("8000000000400"), 400);
    Articolo rotto200 = articolo(200, QStringLiteral("0020000"), QStringLiteral("8000000000200"));
    rotto200.imballo = QStringLiteral("x1z");
    Articolo rotto400 = articolo(400, QStringLiteral("0030000"), QStringLiteral("8000000000400"));
    rotto400.iva = QStringLiteral("?!");
    scriviLista({rotto200, rotto400, articolo(5, QStringLiteral("0050000"), QStringLiteral("8000000000200")),
                 articolo(6, QStringLiteral("0060000"), QStringLiteral("8000000000400"))});
    const ImportListinoOutcome out = importa(Corsa::Locale);
    ASSERT_TRUE(out.done()) << qPrintable(out.messaggio);
    EXPECT_EQ(out.ignorate, QStringList({"riga 1 (imballo non numerico)", "riga 2 (IVA non numerico)"}));
    EXPECT_EQ(colonna(QStringLiteral("SELECT eanare, codare FROM codean ORDER BY eanare")),
              QStringList({"8000000000200|5", "8000000000201|200", "8000000000400|6"}));
    EXPECT_EQ(colonna(QStringLiteral("SELECT codart, ea1art FROM articolo ORDER BY codart")),
              QStringList({"5|8000000000200", "6|8000000000400", "200|8000000000201", "400|0000000000000"}));
}

// A code is a whole number: "000001.50" is refused and listed like a code with letters, and no
// article is created or overwritten for it.
TEST_F(ImportListinoTest, ACodeWithADecimalPointIsRefused)
{
    articoloVecchio(2, 2.0);
    Articolo rotto = articolo(2, QStringLiteral("0099000"), QStringLiteral("8000000000099"));
    rotto.codice = QStringLiteral("000001.50");
    rotto.descrizione = QStringLiteral("NON È L'ARTICOLO 2");
    Articolo virgola = rotto;
    virgola.codice = QStringLiteral("000001,50");
    // A heading of a record's length is no record either, and is not listed.
    scriviLista({articolo(1, QStringLiteral("0022500"), QStringLiteral("8000000000010")),
                 articolo(2, QStringLiteral("0020000"), QStringLiteral("8000000000027")), rotto, virgola},
                {QStringLiteral("LISTINO NEGOZI    ARTICOLI 000004").leftJustified(242)});
    const ImportListinoOutcome out = importa(Corsa::Locale, 0);
    ASSERT_TRUE(out.done()) << qPrintable(out.messaggio);
    EXPECT_EQ(out.ignorate, QStringList({"riga 4 (codice non numerico)", "riga 5 (codice non numerico)"}));
    EXPECT_EQ(colonna(QStringLiteral("SELECT codart, przart, trim(desart) FROM articolo ORDER BY codart")),
              QStringList({"1|2.25|ARTICOLO 1", "2|2|ARTICOLO 2"}));
    EXPECT_EQ(colonna(QStringLiteral("SELECT codare FROM codean WHERE eanare = '8000000000099'")),
              QStringList());
}

// A run of the local import ends abruptly between its commit and the deletion of the list: the
// next run does not import the list again, so the week's changes stay.
TEST_F(ImportListinoTest, AListKeptAfterItsCommitIsNotImportedAgain)
{
    articoloVecchio(1, 2.0);
    scriviLista({articolo(1, QStringLiteral("0022500"), QStringLiteral("8000000000010")),
                 articolo(2, QStringLiteral("0010000"), QStringLiteral("8000000000027"))});
    db.close();

    // The child ends as a kill would end it: right after the import's commit reached the disk.
    const int code = exitCodeInChild([this] {
        Database own;
        if (!own.open(dir.filePath(QStringLiteral("dati.db"))))
            return 2;
        static bool ultimoPasso = false;
        sqlite3_wal_hook(
            own.handle(),
            [](void *, sqlite3 *, const char *, int) {
                if (ultimoPasso)
                    _exit(0);
                return SQLITE_OK;
            },
            nullptr);
        ImportListinoJob job = lavoroLocale();
        job.stato = [](const QString &t) {
            ultimoPasso = t == QStringLiteral("Pulizia Listino terminata....");
        };
        importaListino(own, job);
        return 3;
    });
    ASSERT_EQ(code, 0);

    ASSERT_TRUE(db.open(dir.filePath(QStringLiteral("dati.db"))));
    const QStringList variazioni =
        colonna(QStringLiteral("SELECT codart, przart FROM variazioni ORDER BY codart"));
    ASSERT_EQ(variazioni, QStringList({"1|2.25", "2|1"}));
    const ImportListinoOutcome again = importa(Corsa::Locale, 0);
    EXPECT_NE(again.status, ImportListinoOutcome::Status::Done);
    EXPECT_EQ(colonna(QStringLiteral("SELECT codart, przart FROM variazioni ORDER BY codart")), variazioni);
    EXPECT_FALSE(QFile::exists(lista()));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".listarvek*")}, QDir::Files | QDir::Hidden),
              QStringList());

    // A new list under the name is imported as usual.
    scriviLista({articolo(1, QStringLiteral("0030000"), QStringLiteral("8000000000010"))});
    const ImportListinoOutcome nuovo = importa(Corsa::Locale, 0);
    ASSERT_TRUE(nuovo.done()) << qPrintable(nuovo.messaggio);
    EXPECT_EQ(colonna(QStringLiteral("SELECT codart, przart FROM variazioni")), QStringList{"1|3"});
}

// "Manuale" stops before its commit, its list left aside. The list that arrives meanwhile (the
// download leaves one, or a copy by hand) is the one read next, whether the start or the next run
// settles the older one: that is set apart under a name of its own and both are named. With no
// newer list the one left aside is read.
TEST_F(ImportListinoTest, AfterAStoppedManualRunTheNewestListIsRead)
{
    const struct
    {
        const char *caso;
        bool nuova; // a newer list came under the name
        bool avvio; // the start settles before the run
    } casi[] = {{"new list, settled by the run", true, false},
                {"new list, settled at the start", true, true},
                {"no new list", false, false}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        for (const QString &f :
             QDir(dir.path()).entryList({QStringLiteral("*listarvek*")}, QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(f));
        db.exec(QStringLiteral("DELETE FROM variazioni"));
        db.exec(QStringLiteral("DELETE FROM articolo"));
        articoloVecchio(1, 2.0);
        scriviLista({articolo(1, QStringLiteral("0022500"), QStringLiteral("8000000000010"))});
        db.close();
        const int code = exitCodeInChild([this] {
            Database own;
            if (!own.open(dir.filePath(QStringLiteral("dati.db"))))
                return 2;
            ImportListinoJob job = lavoroLocale();
            job.stato = [](const QString &t) {
                if (t == QStringLiteral("Pulizia Listino terminata...."))
                    _exit(0);
            };
            importaListino(own, job);
            return 3;
        });
        ASSERT_EQ(code, 0);
        ASSERT_TRUE(db.open(dir.filePath(QStringLiteral("dati.db"))));
        ASSERT_FALSE(QFile::exists(lista()));
        if (c.nuova)
            scriviLista({articolo(1, QStringLiteral("0030000"), QStringLiteral("8000000000010"))});

        QStringList detti;
        if (c.avvio) {
            for (const auto &s : TakenInput::settleAll(db, dir.path()))
                detti << s.text();
        }
        const ImportListinoOutcome out = importa(Corsa::Locale, 0);
        ASSERT_TRUE(out.done()) << qPrintable(out.messaggio);
        EXPECT_EQ(colonna(QStringLiteral("SELECT codart, przart FROM variazioni")),
                  QStringList{c.nuova ? "1|3" : "1|2.25"});
        const QStringList rimasti =
            QDir(dir.path()).entryList({QStringLiteral("*listarvek*")}, QDir::Files | QDir::Hidden);
        if (!c.nuova) {
            EXPECT_EQ(rimasti, QStringList());
            EXPECT_EQ(detti, QStringList());
            EXPECT_EQ(out.messoDaParte, QString());
            continue;
        }
        // The older list waits, visible, under its own name; nothing is left hidden.
        ASSERT_EQ(rimasti.size(), 1) << qPrintable(rimasti.join(u' '));
        EXPECT_TRUE(rimasti[0].startsWith(QStringLiteral("listarvek.txt.vecchio-")))
            << qPrintable(rimasti[0]);
        QFile vecchio(dir.filePath(rimasti[0]));
        ASSERT_TRUE(vecchio.open(QIODevice::ReadOnly));
        EXPECT_TRUE(vecchio.readAll().contains("0022500"));
        const QString parola = (c.avvio ? detti.join(u'\n') : out.messoDaParte);
        EXPECT_TRUE(parola.contains(QDir::toNativeSeparators(dir.filePath(rimasti[0]))))
            << qPrintable(parola);
        EXPECT_TRUE(parola.contains(QStringLiteral("si legge il più recente"))) << qPrintable(parola);
        if (!c.avvio) {
            EXPECT_TRUE(out.messoDaParte.startsWith(
                QStringLiteral("Listino letto dal file C:\\tarvek\\listarvek.txt.")))
                << qPrintable(out.messoDaParte);
        }
    }
}

// A list in the code page whose "CAFFÈ€" (C8 80) happens to be valid UTF-8, among records whose
// accents are no UTF-8 at all, is read as the code page it is, every description as written.
TEST_F(ImportListinoTest, ACodePageListWhoseFewBytesLookLikeUtf8IsRead)
{
    Articolo caffe = articolo(1, QStringLiteral("0012500"), QStringLiteral("8000000000010"));
    caffe.descrizione = QStringLiteral("CAFFÈ€ SPECIALE");
    Articolo pasta = articolo(2, QStringLiteral("0010000"), QStringLiteral("8000000000027"));
    pasta.descrizione = QStringLiteral("PASTA È BUONA");
    Articolo lettere = articolo(3, QStringLiteral("0020000"), QStringLiteral("8000000000034"));
    lettere.descrizione = QStringLiteral("ÀÈÌ");
    scriviLista({caffe, pasta, lettere});
    const ImportListinoOutcome out = importa(Corsa::Locale, 0);
    ASSERT_TRUE(out.done()) << qPrintable(out.messaggio);
    EXPECT_EQ(colonna(QStringLiteral("SELECT codart, trim(desart) FROM articolo ORDER BY codart")),
              QStringList({QStringLiteral("1|CAFFÈ€ SPECIALE"), QStringLiteral("2|PASTA È BUONA"),
                           QStringLiteral("3|ÀÈÌ")}));
}

// A list in the code page that a program saved with a UTF-8 mark (or two) in front keeps its first
// record, whatever its line ends and whether a heading comes first, on both roads: no article is
// swept as gone from the list, none is refused. So does one whose only high bytes read as UTF-8
// too ("è", a no-break space and "€": E8 A0 80, a character no shop writes).
TEST_F(ImportListinoTest, AMarkBeforeACodePageRecordLosesNoRecord)
{
    const struct
    {
        const char *name;
        QString descrizione;
    } accenti[] = {{"a code-page letter", QStringLiteral("CAFFÈ MOKA")},
                   {"bytes that are UTF-8 too", QStringLiteral("OLIO è\u00A0€ EXTRA")}};
    for (const auto &accento : accenti) {
        for (const int marks : {1, 2}) {
            for (const bool heading : {false, true}) {
                for (const QByteArray &end : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
                    for (const Corsa corsa : {Corsa::Locale, Corsa::Scarico}) {
                        SCOPED_TRACE(QStringLiteral("%1, %2 marks%3, line end %4, %5")
                                         .arg(QLatin1String(accento.name))
                                         .arg(marks)
                                         .arg(heading ? QStringLiteral(", a heading") : QString())
                                         .arg(QString::fromLatin1(end.toHex()))
                                         .arg(QLatin1String(corsa == Corsa::Locale ? "Manuale" : "scarico"))
                                         .toStdString());
                        db.exec(QStringLiteral("DELETE FROM articolo"));
                        db.exec(QStringLiteral("DELETE FROM codean"));
                        for (const int codice : {1, 2, 3})
                            articoloVecchio(codice, 2.0);
                        QList<QByteArray> righe;
                        if (heading)
                            righe << "LISTINO DELLA SETTIMANA";
                        for (const int codice : {1, 2, 3}) {
                            Articolo a = articolo(codice, QStringLiteral("0012500"),
                                                  QStringLiteral("800000000001%1").arg(codice));
                            if (codice == 1)
                                a.descrizione = accento.descrizione;
                            righe << textfile::toCp1252(riga(a));
                        }
                        ASSERT_TRUE(scriviBytes(lista(), QByteArray("\xEF\xBB\xBF").repeated(marks) +
                                                             righe.join(end) + end));
                        const ImportListinoOutcome out = importa(corsa);
                        ASSERT_TRUE(out.done()) << qPrintable(out.messaggio);
                        EXPECT_EQ(out.record, 3);
                        EXPECT_EQ(out.eliminati, 0);
                        EXPECT_TRUE(out.ignorate.isEmpty()) << qPrintable(out.ignorate.join(u'|'));
                        EXPECT_EQ(
                            colonna(QStringLiteral("SELECT codart, trim(desart) FROM articolo ORDER BY "
                                                   "codart")),
                            QStringList({QStringLiteral("1|") + accento.descrizione,
                                         QStringLiteral("2|ARTICOLO 2"), QStringLiteral("3|ARTICOLO 3")}));
                    }
                }
            }
        }
    }
}
