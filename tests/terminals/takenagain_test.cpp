#include "database/schemaupgrade.h"
#include "orders/orderstore.h"
#include "orders/ordertotals.h"
#include "platform/db/database.h"
#include "platform/files/readfile.h"
#include "platform/ui/messages.h"
#include "readings/readings.h"
#include "spreadsheets/foglio_support.h"
#include "support/filebytes.h"
#include "support/terminals_support.h"
#include "terminals/engine/importwindow.h"
#include "terminals/engine/takenagain.h"

#include <functional>
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QFile>
#include <QKeySequence>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using namespace terminals;
using namespace terminalstest;

namespace {

// The readings of a file: each a barcode and a quantity.
using FileReadings = std::vector<std::pair<const char *, int>>;

// A reading file in the bytes a transfer left of it: its readings, each a code and a quantity as
// the terminal writes it, cut `cut` characters before its end (its last line end among them).
struct Transfer
{
    FileReadings readings;
    int cut = 0;

    QByteArray bytes() const
    {
        QByteArray out;
        for (const auto &[code, quantity] : readings)
            out += code + QByteArray(",") + QByteArray::number(quantity) + "\r\n";
        return out.chopped(cut);
    }
};

// A reading file is known by its content: one that already went into an order still there is taken
// again, by a new order or by "Aggiunge a Ordine", only when the clerk says so.
class TakenAgain : public TerminalWindowsTest
{
protected:
    // The shop's article 1001 and the two of moreArticles().
    static constexpr const char *a = "8001234567897";
    static constexpr const char *b = "8000000000019";
    static constexpr const char *c = "8000000000033";

    // Presses the window's button for a new order, or ticks "Ultimo ordine" and presses
    // "Aggiunge a Ordine".
    void take(const char *window, bool append)
    {
        TerminalImportWindow *w = open(window);
        ASSERT_NE(w, nullptr) << window;
        if (append) {
            QTest::mouseClick(child<QCheckBox>(w, "Check1"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(w, "Command2"), Qt::LeftButton);
        } else {
            QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
        }
        w->close();
    }

    QString lines()
    {
        return value(QStringLiteral("SELECT GROUP_CONCAT(quantita, ' ') FROM movimenti")).toString();
    }

    // The order's lines as "bns:article×quantity".
    QString orderLines(int numero)
    {
        QStringList out;
        QSqlQuery q = t.session().dati.exec(
            QStringLiteral("SELECT bns, articoli, quantita FROM movimenti WHERE bnumer = ? ORDER BY bns"),
            {numero});
        while (q.next())
            out << QStringLiteral("%1:%2×%3")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toInt())
                       .arg(q.value(2).toDouble());
        return out.join(u' ');
    }

    // Two more articles beside the shop's 1001 (8001234567897): 1002 and 1003, of their own types.
    void moreArticles()
    {
        Database &db = t.session().dati;
        testdata::articolo(db, {1002, QStringLiteral("PASTA"), QStringLiteral("CT"), 6, 0.9, 4});
        testdata::ean(db, QStringLiteral("8000000000019"), 1002);
        testdata::articolo(db, {1003, QStringLiteral("SALE"), QStringLiteral("CT"), 6, 0.4, 4});
        testdata::ean(db, QStringLiteral("8000000000033"), 1003);
        db.exec(QStringLiteral("UPDATE articolo SET tipart = '2' WHERE codart = 1002"));
        db.exec(QStringLiteral("UPDATE articolo SET tipart = '3' WHERE codart = 1003"));
    }

    // The questions asked since the messages were cleared.
    std::vector<Message> questions()
    {
        std::vector<Message> asked;
        for (const Message &m : t.messages().shown())
            if (m.text.contains(QStringLiteral("già stato acquisito")))
                asked.push_back(m);
        return asked;
    }

    // The orders and what was kept of the files taken into them, gone.
    void clean()
    {
        for (const char *table : {"movimenti", "testa", "fogli_importati"})
            t.session().dati.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }

    // On no order yet, the C8000 file `earlier` taken into a new one, its file gone.
    void takeEarlier(const QString &file, const Transfer &earlier)
    {
        clean();
        t.scriviFile(file, earlier.bytes());
        take("trxc8000", false);
        ASSERT_EQ(count(t.session().dati, QStringLiteral("testa")), 1) << t.shown().join(u'|').toStdString();
        QFile::remove(t.local(file));
    }

    // The C8000 file taken again by a new order: asked, the question's first sentence matching
    // `said` (a pattern), or not asked (a null text); unanswered, nothing written and the file
    // where it was.
    void expectAskedAgain(const QString &file, const QString &said)
    {
        Database &db = t.session().dati;
        const QString before = lines();
        const int orders = count(db, QStringLiteral("testa"));
        t.messages().clear();
        take("trxc8000", false);
        const std::vector<Message> asked = questions();
        if (said.isNull()) {
            EXPECT_TRUE(asked.empty()) << t.shown().join(u'|').toStdString();
            return;
        }
        ASSERT_EQ(asked.size(), 1u) << t.shown().join(u'|').toStdString();
        const QRegularExpression question(
            QStringLiteral("^Il file .* è già stato acquisito: %1\\. Acquisirlo di nuovo\\?\n").arg(said));
        EXPECT_TRUE(question.match(asked.front().text).hasMatch()) << asked.front().text.toStdString();
        EXPECT_EQ(lines(), before);
        EXPECT_EQ(count(db, QStringLiteral("testa")), orders);
        EXPECT_TRUE(t.esiste(file));
    }
};

// The form of the run's keys of a kind, among those the question reads.
std::vector<quint64> formOfKind(const std::vector<orders::Forma> &forms, const QString &kind)
{
    for (const orders::Forma &f : forms)
        if (f.tipo == kind)
            return f.chiavi;
    ADD_FAILURE() << "no form " << kind.toStdString();
    return {};
}

struct Road
{
    const char *window;
    const char *file;
    QByteArray content;
    QByteArray second;   // the file taken again: the same readings in other bytes, or a line mended
    bool append;         // the file taken again by "Aggiunge a Ordine"
    bool staysAnyway;    // the window never deletes its reading file
    bool kept;           // the first run puts the file back, for lines the clerk must type again
    bool asksReport;     // the window asks whether to print the readings not found
    const char *howMany; // what the question says of the file's readings
    const char *first;
    const char *afterYes; // the quantities of the lines once the clerk takes the file again
};

QByteArray zado(const char *code, const char *quantity)
{
    return zadoRecord(QLatin1String(code), QLatin1String(quantity)).toLatin1();
}

const QByteArray pdtTwo = zado("8001234567897", "000002");
// A record of the code-page and UTF-8 at once: listed, so the file stays.
const QByteArray pdtKept = pdtTwo + "\r\nCAFF\xC3\xA8 CAFF\xE8\r\n";
// A record that ends before its quantity: listed "senza quantità", so the file stays too.
const QByteArray pdtNoQuantity = pdtTwo + "\r\n" + zado("8001234567897", "").left(30) + "\r\n";

TEST_F(TakenAgain, AFileWhoseReadingsWentIntoAnOrderIsTakenAgainOnlyWhenTheClerkSaysSo)
{
    const Road roads[] = {
        // The record refused, mended in an editor: "Crea nuovo Ordine" pressed again.
        {"trxpdt3100", "C:\\PDT3100\\dati.txt", pdtKept,
         pdtTwo + "\r\n" + zado("8001234567897", "000003") + "\r\n", false, false, true, true,
         "1 delle sue 2 letture è", "2.0", "2.0 2.0 3.0"},
        // The reading without its quantity, typed in.
        {"trxpdt3100", "C:\\PDT3100\\dati.txt", pdtNoQuantity,
         pdtTwo + "\r\n" + zado("8001234567897", "000004") + "\r\n", false, false, true, true,
         "1 delle sue 2 letture è", "2.0", "2.0 2.0 4.0"},
        // A file read whole and deleted, saved again with a mark at its start and CR ends.
        {"trxpdt3100", "C:\\PDT3100\\dati.txt", pdtTwo + "\r\n" + pdtTwo + "\r\n",
         "\xEF\xBB\xBF" + pdtTwo + "\r" + pdtTwo + "\r", false, false, false, true, "le sue 2 letture sono",
         "2.0 2.0", "2.0 2.0 2.0 2.0"},
        // A file the window never deletes, its line end written again by another program.
        {"Trxtelex", "C:\\tarvek\\00604.DAT", "80012345678970003\r\n", "80012345678970003\n", false, true,
         false, false, "la sua lettura è", "3.0", "3.0 3.0"},
        // The same readings written again in UTF-8 with its mark and added to the order they made.
        {"trxc8000", "C:\\cipherlab\\dati.txt", "8001234567897,2\r\n",
         "\xEF\xBB\xBF"
         "8001234567897,2\n",
         true, false, false, false, "la sua lettura è", "2.0", "4.0"},
    };
    // The Telxon file's name comes of the shop's settings.
    t.session().cartella_dati = QStringLiteral("\\tarvek\\");
    t.session().codice_cedi = 604352;
    for (const Road &road : roads) {
        SCOPED_TRACE(road.window + (" " + road.content.toStdString()));
        // The question comes first: the clerk is never asked to print for a file he then refuses.
        const auto answer = [&](msg::Answer again) {
            t.messages().clear();
            t.messages().script(again);
            if (road.asksReport)
                t.messages().script(msg::Answer::No);
        };
        Database &db = t.session().dati;
        db.exec(QStringLiteral("DELETE FROM movimenti"));
        db.exec(QStringLiteral("DELETE FROM testa"));
        const QString file = QString::fromLatin1(road.file);
        t.scriviFile(file, road.content);
        if (road.asksReport)
            t.messages().script(msg::Answer::No);
        take(road.window, false);
        ASSERT_EQ(lines(), QLatin1String(road.first)) << t.shown().join(u'|').toStdString();
        EXPECT_EQ(t.esiste(file), road.kept || road.staysAnyway);
        const qint32 numero = value(QStringLiteral("SELECT numero FROM testa")).toInt();
        t.scriviFile(file, road.second);

        // No: nothing written, the file where it was and the clerk told so, nothing else asked.
        answer(msg::Answer::No);
        take(road.window, road.append);
        const std::vector<Message> questionsAsked = questions();
        ASSERT_EQ(questionsAsked.size(), 1u) << t.shown().join(u'|').toStdString();
        const Message &asked = questionsAsked.front();
        EXPECT_TRUE(asked.text.startsWith(
            QStringLiteral("Il file %1 è già stato acquisito: %2 nell'ordine %3/2024 del ")
                .arg(t.local(file), QString::fromUtf8(road.howMany))
                .arg(numero)))
            << asked.text.toStdString();
        EXPECT_TRUE(asked.text.section(u'\n', 0, 0).endsWith(QStringLiteral(". Acquisirlo di nuovo?")))
            << asked.text.toStdString();
        EXPECT_EQ(asked.defaultButton, msg::Answer::No);
        EXPECT_EQ(
            t.shown(),
            (QStringList{asked.text, QStringLiteral("Il file %1 non è stato acquisito e resta al suo posto.")
                                         .arg(t.local(file))}));
        EXPECT_EQ(count(db, QStringLiteral("testa")), 1);
        EXPECT_EQ(lines(), QLatin1String(road.first));
        EXPECT_TRUE(t.esiste(file));

        // Yes: taken again, and only then the window's own question.
        answer(msg::Answer::Yes);
        take(road.window, road.append);
        EXPECT_EQ(questions().size(), 1u);
        ASSERT_FALSE(t.messages().shown().empty());
        EXPECT_TRUE(t.messages().shown().front().text.contains(QStringLiteral("acquisito")));
        EXPECT_EQ(lines(), QLatin1String(road.afterYes));
        EXPECT_EQ(t.esiste(file), road.staysAnyway) << t.shown().join(u'|').toStdString();

        // What pointed at the orders went with them: the same readings are taken without a question.
        QSqlQuery orders = db.exec(QStringLiteral("SELECT anno, numero FROM testa"));
        std::vector<std::pair<qint32, qint32>> all;
        while (orders.next())
            all.emplace_back(orders.value(0).toInt(), orders.value(1).toInt());
        for (const auto &[anno, n] : all)
            orders::eliminaOrdine(db, anno, n);
        t.scriviFile(file, road.content);
        t.messages().clear();
        if (road.asksReport)
            t.messages().script(msg::Answer::No);
        take(road.window, false);
        EXPECT_TRUE(questions().empty()) << t.shown().join(u'|').toStdString();
        EXPECT_EQ(lines(), QLatin1String(road.first));
        if (road.staysAnyway || !road.append)
            continue;
        // Other readings are no question.
        t.scriviFile(file, "8001234567897,5\r\n");
        t.messages().clear();
        take(road.window, true);
        EXPECT_TRUE(questions().empty()) << t.shown().join(u'|').toStdString();
        EXPECT_EQ(lines(), QStringLiteral("7.0"));
    }
}

// A road to the question: a window whose file holds the readings, taken as a new order or added
// to the last one.
struct TakingDoor
{
    const char *window;
    const char *file;
    std::function<QByteArray(const FileReadings &)> write; // the file's bytes; empty: written by writeFile
    bool append;
    // The layout its first run reads a text file by, as an earlier version kept its keys; none: a
    // sheet, whose rows no earlier version kept as text.
    const char *layout = nullptr;
    bool separated = false; // its quantity is written as its digits, a cut inside it read shorter
};

// How the rows an earlier run left are as an older version wrote them.
enum class KeptRow
{
    AsWritten,
    BytesDigest, // the digest of the file's bytes, the readings unknown
    KeysAsText,  // "letture:N:" and the keys in base64, upgraded at the start
    // The readings' fields as written, a quantity's zeros and all ("scritte:"), beside the rest of
    // the row as this version keeps it.
    FieldsAsWritten,
};

struct EarlierRun
{
    const char *what;
    FileReadings first;
    FileReadings second;
    KeptRow row;
    const char *howMany; // what the question says of the file's readings; nullptr: not asked
    const char *rest;    // what it says after the order
    // Characters a transfer cut off the end of the first file (its line end among them): its last
    // reading is read shorter. Only on a door whose quantity a cut leaves readable.
    int cut = 0;
};

// A file that holds an earlier run's readings followed by others, or only its first ones, is asked
// about through every kind of door (a text file, a fixed record, a sheet, the append); readings
// reordered or a quantity changed are another file. The question counts in the order only what
// went into it; a row of an older version asks still.
TEST_F(TakenAgain, AFileHoldingAnEarlierRunsReadingsOrItsFirstOnesIsAsked)
{
    const char *missing = "8009999999991"; // no article
    Database &db = t.session().dati;
    moreArticles();
    const auto separated = [](const FileReadings &readings) {
        QByteArray bytes;
        for (const auto &[code, quantity] : readings)
            bytes += code + QByteArray(",") + QByteArray::number(quantity) + "\r\n";
        return bytes;
    };
    const auto fixed = [](const FileReadings &readings) {
        QByteArray bytes;
        for (const auto &[code, quantity] : readings)
            bytes += zado(code, QByteArray::number(quantity).rightJustified(6, '0').constData()) + "\r\n";
        return bytes;
    };
    const TakingDoor doors[] = {
        {"trxc8000", "C:\\cipherlab\\dati.txt", separated, false, "C8000", true},
        {"trxc8000", "C:\\cipherlab\\dati.txt", separated, true, "C8000", true},
        {"trxpdt3100", "C:\\PDT3100\\dati.txt", fixed, false, "Tipo Zado"},
        {"trxexcel2", "C:\\tarvek\\ordine_del1.xlsx", nullptr, false},
    };
    const EarlierRun cases[] = {
        {"one reading more",
         {{a, 2}, {b, 3}},
         {{a, 2}, {b, 3}, {c, 1}},
         KeptRow::AsWritten,
         "2 delle sue 3 letture sono",
         ", 1 è nuova"},
        {"the first readings only",
         {{a, 2}, {b, 3}, {c, 1}},
         {{a, 2}, {b, 3}},
         KeptRow::AsWritten,
         "le sue 2 letture sono",
         ""},
        {"the same readings",
         {{a, 2}, {b, 3}},
         {{a, 2}, {b, 3}},
         KeptRow::AsWritten,
         "le sue 2 letture sono",
         ""},
        {"reordered", {{a, 2}, {b, 3}}, {{b, 3}, {a, 2}}, KeptRow::AsWritten, nullptr, ""},
        {"one quantity changed",
         {{a, 2}, {b, 3}, {c, 1}},
         {{a, 2}, {b, 4}, {c, 1}},
         KeptRow::AsWritten,
         nullptr,
         ""},
        {"a reading the run did not find",
         {{a, 2}, {missing, 1}},
         {{a, 2}, {missing, 1}},
         KeptRow::AsWritten,
         "1 delle sue 2 letture è",
         ", 1 non è in nessun ordine"},
        {"a row of the bytes' digest",
         {{a, 2}, {b, 3}},
         {{a, 2}, {b, 3}},
         KeptRow::BytesDigest,
         "tale e quale",
         ""},
        {"a row of the keys as text",
         {{a, 2}, {b, 3}},
         {{a, 2}, {b, 3}, {c, 1}},
         KeptRow::KeysAsText,
         "2 delle sue 3 letture sono",
         ", 1 è nuova"},
        // That version kept nothing of a cut: its last reading may be the short form of the file's.
        {"a row of the keys as text, its transfer cut inside its last quantity",
         {{a, 2}, {b, 3}, {c, 17}},
         {{a, 2}, {b, 3}, {c, 17}, {a, 1}},
         KeptRow::KeysAsText,
         "3 delle sue 4 letture sono",
         ", 1 è nuova",
         3},
        {"a run of a transfer cut inside its last quantity",
         {{a, 2}, {b, 3}, {c, 17}},
         {{a, 2}, {b, 3}, {c, 17}, {a, 1}},
         KeptRow::AsWritten,
         "3 delle sue 4 letture sono",
         ", di cui 1 solo in parte (un trasferimento l'aveva interrotta), 1 è nuova",
         3},
        {"a row of the fields as written",
         {{a, 2}, {b, 3}},
         {{a, 2}, {b, 3}, {c, 1}},
         KeptRow::FieldsAsWritten,
         "2 delle sue 3 letture sono",
         ", 1 è nuova"},
        {"a row of the fields as written, its transfer cut inside its last quantity",
         {{a, 2}, {b, 3}, {c, 17}},
         {{a, 2}, {b, 3}, {c, 17}, {a, 1}},
         KeptRow::FieldsAsWritten,
         "3 delle sue 4 letture sono",
         ", di cui 1 solo in parte (un trasferimento l'aveva interrotta), 1 è nuova",
         3},
    };
    const auto write = [&](const TakingDoor &door, const FileReadings &readings) {
        const QString file = QString::fromLatin1(door.file);
        if (door.write) {
            t.scriviFile(file, door.write(readings));
            return;
        }
        foglitest::Foglio sheet{QStringLiteral("Foglio1"), {}};
        for (const auto &[code, quantity] : readings)
            sheet.righe.push_back({foglitest::n(quantity), foglitest::_, QString::fromLatin1(code)});
        QDir().mkpath(QFileInfo(t.local(file)).path());
        QString error;
        ASSERT_TRUE(foglitest::scriviXlsx(t.local(file), {sheet}, &error)) << error.toStdString();
    };
    // The run's row as an older version wrote it: its digest alone.
    const auto keptAs = [&db](const QString &digest) {
        QStringList none;
        for (const QString &column : fogliimportati::colonne.split(QStringLiteral(", ")))
            none << column + QStringLiteral(" = NULL");
        db.exec(QStringLiteral("UPDATE fogli_importati SET impronta = ?, ") + none.join(QStringLiteral(", ")),
                {digest});
    };
    for (const TakingDoor &door : doors) {
        for (const EarlierRun &e : cases) {
            if ((e.cut && !door.separated) ||
                ((e.row == KeptRow::KeysAsText || e.row == KeptRow::FieldsAsWritten) && !door.layout))
                continue;
            SCOPED_TRACE(std::string(door.window) + (door.append ? " append, " : ", ") + e.what);
            for (const char *table : {"movimenti", "testa", "fogli_importati"})
                db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            const QString file = QString::fromLatin1(door.file);
            write(door, e.first);
            const QByteArray firstBytes = readBytes(t.local(file)).chopped(e.cut);
            if (e.cut)
                t.scriviFile(file, firstBytes);
            t.messages().clear();
            take(door.window, false);
            ASSERT_EQ(count(db, QStringLiteral("testa")), 1) << t.shown().join(u'|').toStdString();
            const qint32 numero = value(QStringLiteral("SELECT numero FROM testa")).toInt();
            const QString before = lines();
            if (e.row == KeptRow::BytesDigest) {
                // The previous version kept the digest of the bytes read, nothing of the readings:
                // the same bytes come again.
                write(door, e.second);
                QFile read(t.local(file));
                ASSERT_TRUE(read.open(QIODevice::ReadOnly));
                keptAs(QString::fromLatin1(files::digest(read.readAll())));
            } else if (e.row == KeptRow::KeysAsText || e.row == KeptRow::FieldsAsWritten) {
                const auto row = db.first(QStringLiteral("SELECT sinistra FROM fogli_importati"));
                ASSERT_TRUE(row);
                const std::vector<readings::Reading> read = readings::readingsOf(
                    layoutNamed(door.layout),
                    QString::fromLatin1(firstBytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
                std::vector<const readings::Reading *> taken;
                for (const readings::Reading &r : read)
                    taken.push_back(&r);
                const std::vector<orders::Forma> forms =
                    terminals::formsOf(taken, terminals::readingKeys(taken));
                if (e.row == KeptRow::KeysAsText) {
                    // An earlier version kept the keys of the readings as its road read them in the
                    // digest, as text; the start gives them columns.
                    const std::vector<quint64> keys = formOfKind(forms, fogliimportati::letture);
                    keptAs(QStringLiteral("letture:%1:").arg(row->value(0).toInt()) +
                           QString::fromLatin1(fogliimportati::impacca(keys.data(), keys.size()).toBase64()));
                    schemaupgrade::chiaviDeiFogli(db);
                } else {
                    // The keys of the fields as written, in the columns that hold a run's keys.
                    fogliimportati::Acquisizione kept{fogliimportati::scritte,
                                                      formOfKind(forms, fogliimportati::scritte)};
                    const QVariantList values = fogliimportati::valori(kept);
                    db.exec(QStringLiteral("UPDATE fogli_importati SET impronta = ?, primo = ?, intera = ?, "
                                           "inizio = ?, chiavi = ?"),
                            {kept.tipo, values.at(0), values.at(3), values.at(4), values.at(6)});
                }
            }
            if (e.row != KeptRow::BytesDigest)
                write(door, e.second);
            t.messages().clear();
            take(door.window, door.append);
            const std::vector<Message> asked = questions();
            if (!e.howMany) {
                EXPECT_TRUE(asked.empty()) << t.shown().join(u'|').toStdString();
                EXPECT_NE(lines(), before) << t.shown().join(u'|').toStdString();
                continue;
            }
            EXPECT_EQ(asked.size(), 1u) << t.shown().join(u'|').toStdString();
            if (asked.size() != 1)
                continue;
            const QString text = asked.front().text;
            EXPECT_TRUE(text.startsWith(
                QStringLiteral("Il file %1 è già stato acquisito: %2 nell'ordine %3/2024 del ")
                    .arg(t.local(file), QString::fromUtf8(e.howMany))
                    .arg(numero)))
                << text.toStdString();
            EXPECT_TRUE(text.section(u'\n', 0, 0)
                            .endsWith(QString::fromUtf8(e.rest) + QStringLiteral(". Acquisirlo di nuovo?")))
                << text.toStdString();
            // Unanswered, the box's default: nothing taken.
            EXPECT_EQ(lines(), before);
            EXPECT_EQ(count(db, QStringLiteral("testa")), 1);
            EXPECT_TRUE(t.esiste(file));
        }
    }
}

// A file whose readings the window split into orders by the article's type: the question names
// each order with the readings that went into it.
TEST_F(TakenAgain, AFileSplitIntoOrdersNamesEachOrderWithItsOwnReadings)
{
    moreArticles();
    const QString file = QStringLiteral("C:\\tarvek\\ordine.txt");
    const QByteArray readings =
        crlf({QStringLiteral("A 8001234567897000001"), QStringLiteral("B 8000000000019000003"),
              QStringLiteral("C 8000000000033000002")});
    t.scriviFile(file, readings);
    take("trxpdtxxx", false);
    ASSERT_EQ(count(t.session().dati, QStringLiteral("testa")), 3) << t.shown().join(u'|').toStdString();
    const qint32 first = value(QStringLiteral("SELECT MIN(numero) FROM testa")).toInt();
    t.scriviFile(file, readings);
    t.messages().clear();
    take("trxpdtxxx", false);
    const std::vector<Message> asked = questions();
    ASSERT_EQ(asked.size(), 1u) << t.shown().join(u'|').toStdString();
    const QRegularExpression named(
        QStringLiteral("^Il file .* è già stato acquisito: 1 delle sue 3 letture è "
                       "nell'ordine (\\d+)/2024 del [^,]*, 1 nell'ordine (\\d+)/2024 del [^,]*, "
                       "1 nell'ordine (\\d+)/2024 del [^,]*\\. Acquisirlo di nuovo\\?\n"));
    const QRegularExpressionMatch orders = named.match(asked.front().text);
    ASSERT_TRUE(orders.hasMatch()) << asked.front().text.toStdString();
    EXPECT_EQ((QStringList{orders.captured(1), orders.captured(2), orders.captured(3)}),
              (QStringList{QString::number(first), QString::number(first + 1), QString::number(first + 2)}));
    EXPECT_EQ(count(t.session().dati, QStringLiteral("testa")), 3);
}

// Two earlier runs joined in one file, in either order, or one run standing among other readings:
// each run is named with its own order and count, the others are new. A reading whose line was
// deleted from its order since is in it no more, its line known by its identity (two lines of one
// article, one deleted: the other holds only its own reading). "No" writes nothing.
TEST_F(TakenAgain, JoinedRunsARunAmongOthersAndADeletedLineAreCountedByTheirOrders)
{
    Database &db = t.session().dati;
    moreArticles();
    const QString file = QStringLiteral("C:\\cipherlab\\dati.txt");
    const auto write = [&](const FileReadings &readings) {
        QByteArray bytes;
        for (const auto &[code, quantity] : readings)
            bytes += code + QByteArray(",") + QByteArray::number(quantity) + "\r\n";
        t.scriviFile(file, bytes);
    };
    const FileReadings first{{a, 2}, {b, 3}, {a, 1}};
    const FileReadings second{{c, 4}, {a, 5}, {b, 6}};
    const auto joined = [](std::initializer_list<FileReadings> parts) {
        FileReadings all;
        for (const FileReadings &p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case
    {
        const char *what;
        FileReadings readings;
        std::vector<int> deleted; // the lines deleted from the first run's order
        const char *said;         // with %1 the first run's order, %2 the second's; nullptr: not asked
    };
    const Case cases[] = {
        {"both runs",
         joined({first, second}),
         {},
         "3 delle sue 6 letture sono nell'ordine %2/2024 del [^,]*, 3 nell'ordine %1/2024 del [^,.]*"},
        {"both runs, the second first",
         joined({second, first}),
         {},
         "3 delle sue 6 letture sono nell'ordine %2/2024 del [^,]*, 3 nell'ordine %1/2024 del [^,.]*"},
        {"the first run among others",
         joined({{{c, 9}}, first, {{b, 9}}}),
         {},
         "3 delle sue 5 letture sono nell'ordine %1/2024 del [^,]*, 2 sono nuove"},
        {"a line of the first run deleted",
         first,
         {2},
         "2 delle sue 3 letture sono nell'ordine %1/2024 del [^,]*, 1 non è in nessun ordine"},
        {"one of the two lines of its article deleted",
         first,
         {3},
         "2 delle sue 3 letture sono nell'ordine %1/2024 del [^,]*, 1 non è in nessun ordine"},
        {"every line of the first run deleted", first, {1, 2, 3}, nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        clean();
        write(first);
        take("trxc8000", false);
        const QString one = value(QStringLiteral("SELECT MAX(numero) FROM testa")).toString();
        write(second);
        take("trxc8000", false);
        const QString two = value(QStringLiteral("SELECT MAX(numero) FROM testa")).toString();
        ASSERT_NE(one, two) << t.shown().join(u'|').toStdString();
        // Nothing merges here: a line for every reading.
        ASSERT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE bnumer = %1").arg(one)).toInt(),
                  3);
        for (const int bns : k.deleted)
            ASSERT_TRUE(orders::eliminaRiga(db, 2024, one.toInt(), bns, orders::Eliminazione::DaInviare));
        write(k.readings);
        expectAskedAgain(file, k.said ? QString::fromUtf8(k.said).arg(one, two) : QString());
    }
}

// On a door that merges ("Aggiunge a Ordine"), the readings of an article go into its line: with
// that line deleted, none of them is in the order any more, the others are.
TEST_F(TakenAgain, ALineThatMergedReadingsHoldsNoneOfThemOnceDeleted)
{
    Database &db = t.session().dati;
    moreArticles();
    const QString file = QStringLiteral("C:\\cipherlab\\dati.txt");
    const QByteArray readings = QByteArray(a) + ",2\r\n" + b + ",3\r\n" + a + ",1\r\n";
    // The last order, to send, already holds a line of the first article.
    testdata::testa(db, 2024, 1, {{QStringLiteral("fl3ts"), QStringLiteral("I")}});
    testdata::riga(db, 2024, 1, 1,
                   {{QStringLiteral("articoli"), 1001},
                    {QStringLiteral("quantita"), 4},
                    {QStringLiteral("eanrig"), QLatin1String(a)},
                    {QStringLiteral("identita"), orders::nuovaIdentita()}});
    t.scriviFile(file, readings);
    take("trxc8000", true);
    ASSERT_EQ(lines(), QStringLiteral("7.0 3.0")) << t.shown().join(u'|').toStdString();
    const auto asked = [&] {
        t.scriviFile(file, readings);
        t.messages().clear();
        take("trxc8000", true);
        return questions().empty() ? QString() : questions().front().text.section(u'\n', 0, 0);
    };
    ASSERT_TRUE(orders::eliminaRiga(db, 2024, 1, 2, orders::Eliminazione::DaInviare));
    const QString question = asked();
    EXPECT_TRUE(question.contains(QStringLiteral("2 delle sue 3 letture sono nell'ordine 1/2024 del ")))
        << t.shown().join(u'|').toStdString();
    EXPECT_TRUE(question.endsWith(QStringLiteral(", 1 non è in nessun ordine. Acquisirlo di nuovo?")));
    EXPECT_EQ(lines(), QStringLiteral("7.0"));
    ASSERT_TRUE(orders::eliminaRiga(db, 2024, 1, 1, orders::Eliminazione::DaInviare));
    EXPECT_TRUE(asked().isEmpty()) << t.shown().join(u'|').toStdString();
}

// The third answer takes only what the earlier runs lack: the readings after them (a terminal not
// cleared), into the earlier order while it is to send, through either button, else (the order
// sent or cancelled) into a new order; a reading a cut left short is completed, its line given the
// whole quantity while it is not sent, a sent one the rest as a line of its own, an order no longer
// to send the rest in the new order. The box says what each answer writes, each order with its
// year; once taken so, nothing is lacking any more.
TEST_F(TakenAgain, TheThirdAnswerTakesOnlyWhatTheEarlierRunsLack)
{
    Database &db = t.session().dati;
    moreArticles();
    const QString file = QStringLiteral("C:\\cipherlab\\dati.txt");
    // What the box says the third answer writes.
    const char *cut = "acquisisce la lettura che non è in nessun ordine e completa la lettura interrotta, "
                      "nell'ordine 1/2024";
    // Each state named as it is.
    const char *intoNew = "acquisisce la lettura che non è in nessun ordine, in un nuovo ordine, perché "
                          "l'ordine 1/2024 è già stato trasmesso";
    const char *intoNewCancelled = "acquisisce la lettura che non è in nessun ordine, in un nuovo ordine, "
                                   "perché l'ordine 1/2024 è stato annullato";
    const char *cutIntoNew =
        "acquisisce la lettura che non è in nessun ordine e completa la lettura interrotta, in un nuovo "
        "ordine, perché l'ordine 1/2024 è già stato trasmesso";
    const char *cutIntoNewCancelled =
        "acquisisce la lettura che non è in nessun ordine e completa la lettura interrotta, in un nuovo "
        "ordine, perché l'ordine 1/2024 è stato annullato";
    const struct
    {
        const char *what;
        Transfer earlier;
        const char *sent; // SQL run on the earlier order's lines before the file comes again
        bool append;      // the file taken again by "Aggiunge a Ordine"
        const char *said; // what the third answer writes, as the box says it
        const char *one;  // order 1 afterwards
        const char *two;  // order 2 afterwards (empty: none)
    } cases[] = {
        {"a terminal not cleared",
         {{{a, 2}, {b, 3}}},
         nullptr,
         false,
         "acquisisce la lettura che non è in nessun ordine, nell'ordine 1/2024",
         "1:1001×2 2:1002×3 3:1003×4",
         ""},
        {"a terminal not cleared, added to the last order",
         {{{a, 2}, {b, 3}}},
         nullptr,
         true,
         "acquisisce la lettura che non è in nessun ordine, nell'ordine 1/2024",
         "1:1001×2 2:1002×3 3:1003×4",
         ""},
        {"the earlier order sent",
         {{{a, 2}, {b, 3}}},
         "UPDATE testa SET fl3ts = 'T'",
         false,
         intoNew,
         "1:1001×2 2:1002×3",
         "1:1003×4"},
        {"the earlier order sent, added to the last order",
         {{{a, 2}, {b, 3}}},
         "UPDATE testa SET fl3ts = 'T'",
         true,
         intoNew,
         "1:1001×2 2:1002×3",
         "1:1003×4"},
        {"a cut transfer", {{{a, 2}, {b, 17}}, 3}, nullptr, false, cut, "1:1001×2 2:1002×17 3:1003×4", ""},
        {"a cut transfer, added to the last order",
         {{{a, 2}, {b, 17}}, 3},
         nullptr,
         true,
         cut,
         "1:1001×2 2:1002×17 3:1003×4",
         ""},
        {"a cut transfer whose short line went",
         {{{a, 2}, {b, 17}}, 3},
         "UPDATE movimenti SET bflag3 = 1",
         false,
         cut,
         "1:1001×2 2:1002×1 3:1002×16 4:1003×4",
         ""},
        {"a cut transfer whose short line went, added to the last order",
         {{{a, 2}, {b, 17}}, 3},
         "UPDATE movimenti SET bflag3 = 1",
         true,
         cut,
         "1:1001×2 2:1002×1 3:1002×16 4:1003×4",
         ""},
        {"the earlier order cancelled",
         {{{a, 2}, {b, 3}}},
         "UPDATE testa SET fl3ts = 'A'",
         false,
         intoNewCancelled,
         "1:1001×2 2:1002×3",
         "1:1003×4"},
        {"the earlier order cancelled, added to the last order",
         {{{a, 2}, {b, 3}}},
         "UPDATE testa SET fl3ts = 'A'",
         true,
         intoNewCancelled,
         "1:1001×2 2:1002×3",
         "1:1003×4"},
        // The rest of the cut reading goes with the readings lacking into the new order.
        {"a cut transfer, its order sent",
         {{{a, 2}, {b, 17}}, 3},
         "UPDATE testa SET fl3ts = 'T'",
         false,
         cutIntoNew,
         "1:1001×2 2:1002×1",
         "1:1003×4 2:1002×16"},
        {"a cut transfer, its order sent, added to the last order",
         {{{a, 2}, {b, 17}}, 3},
         "UPDATE testa SET fl3ts = 'T'",
         true,
         cutIntoNew,
         "1:1001×2 2:1002×1",
         "1:1003×4 2:1002×16"},
        {"a cut transfer, its order cancelled, added to the last order",
         {{{a, 2}, {b, 17}}, 3},
         "UPDATE testa SET fl3ts = 'A'",
         true,
         cutIntoNewCancelled,
         "1:1001×2 2:1002×1",
         "1:1003×4 2:1002×16"},
    };
    const Transfer later{{{a, 2}, {b, 17}, {c, 4}}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_NO_FATAL_FAILURE(takeEarlier(file, k.earlier));
        if (k.sent)
            db.exec(QString::fromLatin1(k.sent));
        // Yesterday's readings again, with the whole of the one cut, and today's.
        Transfer again = later;
        if (!k.earlier.cut)
            again.readings[1].second = 3;
        t.scriviFile(file, again.bytes());
        t.messages().clear();
        t.messages().script(msg::Answer::Part);
        take("trxc8000", k.append);
        const std::vector<Message> asked = questions();
        ASSERT_EQ(asked.size(), 1u) << t.shown().join(u'|').toStdString();
        // Added to the last order, which is the earlier one: "Sì" only while it takes lines.
        const QString sent = QString::fromLatin1(k.sent ? k.sent : "");
        const QString state =
            !k.append                                      ? QString()
            : sent.contains(QStringLiteral("fl3ts = 'T'")) ? QStringLiteral("è già stato trasmesso")
            : sent.contains(QStringLiteral("fl3ts = 'A'")) ? QStringLiteral("è stato annullato")
                                                           : QString();
        EXPECT_EQ(asked.front().buttons, state.isEmpty() ? msg::Buttons::YesPartNo : msg::Buttons::PartNo);
        EXPECT_EQ(asked.front().defaultButton, msg::Answer::No);
        // The third answer has its key.
        EXPECT_EQ(QKeySequence::mnemonic(asked.front().part), QKeySequence(Qt::ALT | Qt::Key_M));
        const QString yes =
            state.isEmpty()
                ? QStringLiteral("Sì: acquisisce di nuovo tutte le sue 3 letture.")
                : QStringLiteral("Di nuovo tutte le sue 3 letture non si possono aggiungere: l'ordine "
                                 "1/2024 %1.")
                      .arg(state);
        EXPECT_TRUE(asked.front().text.endsWith(
            QStringLiteral("\n\n%1\nSolo ciò che manca: %2.\nNo: non acquisisce niente.")
                .arg(yes, QString::fromUtf8(k.said))))
            << asked.front().text.toStdString();
        EXPECT_EQ(orderLines(1), QString::fromUtf8(k.one)) << t.shown().join(u'|').toStdString();
        EXPECT_EQ(orderLines(2), QString::fromUtf8(k.two));
        EXPECT_EQ(count(db, QStringLiteral("testa")), *k.two ? 2 : 1);
        // Nothing is lacking now: the same file asks only "Sì" or "No".
        t.scriviFile(file, again.bytes());
        t.messages().clear();
        take("trxc8000", false);
        ASSERT_EQ(questions().size(), 1u) << t.shown().join(u'|').toStdString();
        EXPECT_EQ(questions().front().buttons, msg::Buttons::YesNo) << questions().front().text.toStdString();
    }
}

// A run of one or two readings is no transfer of its own: found inside a later file it asks
// nothing, at the file's start it asks, a cut one as well (its last reading the short form of the
// file's there). Three readings are asked about wherever they stand. "No" writes nothing.
TEST_F(TakenAgain, ARunOfFewerThanThreeReadingsAsksOnlyAtTheStartOfAFile)
{
    moreArticles();
    const QString file = QStringLiteral("C:\\cipherlab\\dati.txt");
    const struct
    {
        const char *what;
        Transfer earlier;
        Transfer later;
        const char *said; // nullptr: not asked
    } cases[] = {
        {"one reading, inside", {{{a, 1}}}, {{{b, 2}, {a, 1}, {c, 3}}}, nullptr},
        {"one reading, at the start",
         {{{a, 1}}},
         {{{a, 1}, {b, 2}, {c, 3}}},
         "1 delle sue 3 letture è nell'ordine 1/2024 del [^,]*, 2 sono nuove"},
        {"two readings, inside", {{{a, 1}, {b, 2}}}, {{{c, 3}, {a, 1}, {b, 2}, {c, 4}}}, nullptr},
        {"two readings, at the start",
         {{{a, 1}, {b, 2}}},
         {{{a, 1}, {b, 2}, {c, 3}}},
         "2 delle sue 3 letture sono nell'ordine 1/2024 del [^,]*, 1 è nuova"},
        {"three readings, inside",
         {{{a, 1}, {b, 2}, {c, 3}}},
         {{{c, 9}, {a, 1}, {b, 2}, {c, 3}}},
         "3 delle sue 4 letture sono nell'ordine 1/2024 del [^,]*, 1 è nuova"},
        {"one reading cut in its quantity, at the start",
         {{{a, 17}}, 3},
         {{{a, 17}, {b, 2}, {c, 3}}},
         "1 delle sue 3 letture è nell'ordine 1/2024 del [^,]*, solo in parte \\(un trasferimento "
         "l'aveva interrotta\\), 2 sono nuove"},
        {"one reading cut after its comma, at the start",
         {{{a, 17}}, 4},
         {{{a, 17}, {b, 2}}},
         "1 delle sue 2 letture è nell'ordine 1/2024 del [^,]*, solo in parte \\(un trasferimento "
         "l'aveva interrotta\\), 1 è nuova"},
        {"two readings cut, at the start",
         {{{a, 2}, {b, 17}}, 3},
         {{{a, 2}, {b, 17}, {c, 3}}},
         "2 delle sue 3 letture sono nell'ordine 1/2024 del [^,]*, di cui 1 solo in parte \\(un "
         "trasferimento l'aveva interrotta\\), 1 è nuova"},
        {"two readings cut, inside", {{{a, 2}, {b, 17}}, 3}, {{{c, 3}, {a, 2}, {b, 17}}}, nullptr},
        {"one reading cut, another code after", {{{a, 17}}, 3}, {{{b, 17}, {a, 2}}}, nullptr},
        {"the later one cut in its first reading",
         {{{a, 17}, {b, 2}, {c, 3}}},
         {{{a, 17}}, 3},
         "la sua lettura, interrotta, può essere l'inizio di una lettura nell'ordine 1/2024 del [^,.]*"},
        {"the later one cut in its second reading",
         {{{a, 17}, {b, 21}, {c, 3}}},
         {{{a, 17}, {b, 21}}, 3},
         "le sue 2 letture sono nell'ordine 1/2024 del [^,.]*"},
        {"the later one cut in another code", {{{a, 17}, {b, 21}, {c, 3}}}, {{{a, 17}, {c, 21}}, 3}, nullptr},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_NO_FATAL_FAILURE(takeEarlier(file, k.earlier));
        t.scriviFile(file, k.later.bytes());
        expectAskedAgain(file, k.said ? QString::fromUtf8(k.said) : QString());
    }
}

// "Solo ciò che manca" is offered only where it writes something: a code the catalogue lacks writes
// no order, whether the road lists it (a new order) or gives it a line of the missing article (the
// append).
TEST_F(TakenAgain, TheThirdAnswerIsOfferedOnlyWhereItWritesSomething)
{
    moreArticles();
    const QString file = QStringLiteral("C:\\cipherlab\\dati.txt");
    const char *unknown = "8009999999991";
    const struct
    {
        const char *what;
        FileReadings later;
        bool append;
        msg::Buttons buttons;
    } cases[] = {
        {"a new reading of no article, by a new order",
         {{a, 2}, {b, 3}, {unknown, 4}},
         false,
         msg::Buttons::YesNo},
        {"a new reading of no article, added to the last order",
         {{a, 2}, {b, 3}, {unknown, 4}},
         true,
         msg::Buttons::YesNo},
        {"a new reading of an article, by a new order",
         {{a, 2}, {b, 3}, {c, 4}},
         false,
         msg::Buttons::YesPartNo},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_NO_FATAL_FAILURE(takeEarlier(file, {{{a, 2}, {b, 3}}}));
        const QString before = lines();
        t.scriviFile(file, Transfer{k.later}.bytes());
        t.messages().clear();
        t.messages().script(msg::Answer::No);
        take("trxc8000", k.append);
        const std::vector<Message> asked = questions();
        ASSERT_EQ(asked.size(), 1u) << t.shown().join(u'|').toStdString();
        EXPECT_EQ(asked.front().buttons, k.buttons) << asked.front().text.toStdString();
        EXPECT_EQ(asked.front().text.contains(QStringLiteral("Solo ciò che manca:")),
                  k.buttons == msg::Buttons::YesPartNo)
            << asked.front().text.toStdString();
        EXPECT_EQ(lines(), before);
    }
}

// A cut left a Meteor reading's short form under no article (its barcode cut, the record's article
// code 0): the third answer gives it back from its line and writes the whole reading. A line that
// went keeps it, the box saying so; one sent while the box waits keeps it too, and the clerk is told.
TEST_F(TakenAgain, AShortFormOfAnotherArticleIsGivenBackOrToldWhereItsLineWent)
{
    moreArticles();
    Database &db = t.session().dati;
    const QString file = QStringLiteral("C:\\meteor\\dati1.dat");
    const auto meteor = [](const char *code, int q) {
        return QStringLiteral("000000") + QString::number(q).rightJustified(5, u'0') + QLatin1String(code);
    };
    // The second reading cut inside its barcode: "8000000" of 8000000000019.
    const QByteArray cut = crlf({meteor(a, 2)}) + meteor(b, 17).left(18).toLatin1();
    const QByteArray whole = crlf({meteor(a, 2), meteor(b, 17), meteor(c, 4)});
    const QString replaced =
        QStringLiteral("acquisisce la lettura che non è in nessun ordine e sostituisce la lettura "
                       "interrotta con quella intera, nell'ordine 1/2024");
    const struct
    {
        const char *what;
        bool sentBefore;
        bool sentWhileAsked;
        QString said;
        const char *lines;
        const char *told; // nullptr: nothing told of it
    } cases[] = {
        {"given back", false, false, replaced, "1:1001×2 2:1003×4 3:1002×17", nullptr},
        {"its line sent before", true, false,
         QStringLiteral(
             "acquisisce la lettura che non è in nessun ordine e acquisisce intera la lettura interrotta, "
             "la cui parte letta come un altro articolo è già stata trasmessa, nell'ordine 1/2024"),
         "1:1001×2 2:0×17 3:1003×4 4:1002×17", nullptr},
        {"its line sent while the box waits", false, true, replaced, "1:1001×2 2:0×17 3:1003×4 4:1002×17",
         "Riga 2 del file: la parte della lettura interrotta resta nell'ordine 1/2024 e la lettura intera è "
         "stata "
         "acquisita. La riga 2 dell'ordine 1/2024 è già stata inviata: non è stata cambiata."},
    };
    const QString sendIt = QStringLiteral("UPDATE movimenti SET bflag3 = 1 WHERE articoli = 0");
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        clean();
        t.scriviFile(file, cut);
        take("trxmete2", false);
        ASSERT_EQ(orderLines(1), QStringLiteral("1:1001×2 2:0×17")) << t.shown().join(u'|').toStdString();
        QFile::remove(t.local(file));
        if (k.sentBefore)
            db.exec(sendIt);
        t.scriviFile(file, whole);
        t.messages().clear();
        t.messages().script(msg::Answer::Part);
        t.messages().whileShown([&](const Message &m) {
            if (k.sentWhileAsked && m.text.contains(QStringLiteral("già stato acquisito")))
                db.exec(sendIt);
        });
        take("trxmete2", false);
        t.messages().whileShown({});
        const std::vector<Message> asked = questions();
        ASSERT_EQ(asked.size(), 1u) << t.shown().join(u'|').toStdString();
        EXPECT_TRUE(asked.front().text.contains(QStringLiteral("\nSolo ciò che manca: %1.\n").arg(k.said)))
            << asked.front().text.toStdString();
        EXPECT_EQ(orderLines(1), QString::fromUtf8(k.lines)) << t.shown().join(u'|').toStdString();
        EXPECT_EQ(count(db, QStringLiteral("testa")), 1);
        EXPECT_EQ(t.shown().join(u'|').contains(QStringLiteral("la parte della lettura interrotta resta")),
                  k.told != nullptr)
            << t.shown().join(u'|').toStdString();
        if (k.told) {
            EXPECT_TRUE(t.shown().join(u'|').contains(QString::fromUtf8(k.told)))
                << t.shown().join(u'|').toStdString();
        }
    }
}

// "Aggiunge a Ordine" to an order that takes nothing more (sent, cancelled, gone): a file never
// taken is refused, the state named; one taken before is asked only what can be taken ("Sì" never,
// the third answer where something lacks, into the earlier order still to send), or told.
TEST_F(TakenAgain, TheAppendOffersOnlyWhatTheOrderItAddsToCanTake)
{
    moreArticles();
    Database &db = t.session().dati;
    const QString file = QStringLiteral("C:\\cipherlab\\dati.txt");
    const struct
    {
        const char *what;
        const char *state;
        const char *said;
    } states[] = {{"sent", "T", "è già stato trasmesso"},
                  {"cancelled", "A", "è stato annullato"},
                  {"of another state", "X", "non è più da trasmettere"}};
    for (const auto &k : states) {
        SCOPED_TRACE(k.what);
        // Never taken: refused, nothing written, the file in its place.
        clean();
        testdata::testa(db, 2024, 1, {{QStringLiteral("fl3ts"), QLatin1String(k.state)}});
        t.scriviFile(file, Transfer{{{a, 2}}}.bytes());
        t.messages().clear();
        take("trxc8000", true);
        EXPECT_TRUE(t.shown().join(u'|').contains(
            QStringLiteral("L'ordine 1/2024 %1: nessuna lettura aggiunta.").arg(QString::fromUtf8(k.said))))
            << t.shown().join(u'|').toStdString();
        EXPECT_EQ(lines(), QString());
        EXPECT_TRUE(t.esiste(file));

        // Taken into order 1, still to send; then order 2, the year's last, no longer takes lines.
        ASSERT_NO_FATAL_FAILURE(takeEarlier(file, {{{a, 2}, {b, 3}}}));
        testdata::testa(db, 2024, 2, {{QStringLiteral("fl3ts"), QLatin1String(k.state)}});
        const QString notAgain =
            QStringLiteral("Di nuovo tutte le sue %2 letture non si possono aggiungere: l'ordine 2/2024 %1.")
                .arg(QString::fromUtf8(k.said));
        // One reading more: only what lacks, into the earlier order.
        t.scriviFile(file, Transfer{{{a, 2}, {b, 3}, {c, 4}}}.bytes());
        t.messages().clear();
        t.messages().script(msg::Answer::Part);
        take("trxc8000", true);
        std::vector<Message> asked = questions();
        ASSERT_EQ(asked.size(), 1u) << t.shown().join(u'|').toStdString();
        EXPECT_EQ(asked.front().buttons, msg::Buttons::PartNo);
        EXPECT_EQ(asked.front().defaultButton, msg::Answer::No);
        EXPECT_TRUE(asked.front().text.endsWith(
            QStringLiteral(
                " Acquisire solo ciò che manca?\n\n%1\nSolo ciò che manca: acquisisce la lettura che "
                "non è in nessun ordine, nell'ordine 1/2024.\nNo: non acquisisce niente.")
                .arg(notAgain.arg(3))))
            << asked.front().text.toStdString();
        EXPECT_EQ(orderLines(1), QStringLiteral("1:1001×2 2:1002×3 3:1003×4"))
            << t.shown().join(u'|').toStdString();
        EXPECT_EQ(orderLines(2), QString());

        // Nothing lacking: told, nothing taken, the file in its place.
        t.scriviFile(file, Transfer{{{a, 2}, {b, 3}}}.bytes());
        t.messages().clear();
        take("trxc8000", true);
        asked = questions();
        ASSERT_EQ(asked.size(), 1u) << t.shown().join(u'|').toStdString();
        EXPECT_EQ(asked.front().buttons, msg::Buttons::Ok);
        EXPECT_TRUE(asked.front().text.endsWith(u'.' + QStringLiteral("\n\n") + notAgain.arg(2)))
            << asked.front().text.toStdString();
        EXPECT_EQ(orderLines(1), QStringLiteral("1:1001×2 2:1002×3 3:1003×4"));
        EXPECT_TRUE(t.esiste(file));
        EXPECT_TRUE(t.shown().contains(
            QStringLiteral("Il file %1 non è stato acquisito e resta al suo posto.").arg(t.local(file))))
            << t.shown().join(u'|').toStdString();
    }
}

} // namespace

// The question counts each reading of the file once, and its third answer is offered only where it
// writes a reading of an article, saying how many and naming apart those it cannot write: on the new
// order, the append and a door that writes a line of every record; a reading a third answer split
// over two orders, and a copy cut inside its first record, on the new order.
TEST_F(TakenAgain, TheQuestionCountsEachReadingOnceAndTheThirdAnswerWritesWhatItSays)
{
    moreArticles();
    Database &db = t.session().dati;
    // The Telxon file's name comes of the shop's settings.
    t.session().cartella_dati = QStringLiteral("\\tarvek\\");
    t.session().codice_cedi = 604352;
    const char *unknown = "8009999999991";
    const char *unknown2 = "8009999999984";
    struct Door
    {
        const char *name;
        const char *window;
        const char *file;
        bool append;
        bool fixed;         // Telxon's records: the code in 13 places, the quantity in 4
        bool notFoundLines; // its import writes a code the catalogue lacks as an article not found
    };
    const Door c8000{"new order", "trxc8000", "C:\\cipherlab\\dati.txt", false, false, false};
    const Door doors[] = {c8000,
                          {"append", "trxc8000", "C:\\cipherlab\\dati.txt", true, false, true},
                          {"every record", "Trxtelex", "C:\\tarvek\\00604.DAT", false, true, true}};
    const auto bytesOf = [](const Door &d, const Transfer &f) {
        if (!d.fixed)
            return f.bytes();
        QByteArray out;
        for (const auto &[code, quantity] : f.readings)
            out += QByteArray(code).leftJustified(13) + QByteArray::number(quantity).rightJustified(4, '0') +
                   "\r\n";
        return out.chopped(f.cut);
    };
    const auto takeOn = [&](const Door &d, const Transfer &f, bool append, msg::Answer again) {
        t.scriviFile(QString::fromLatin1(d.file), bytesOf(d, f));
        t.messages().clear();
        t.messages().script(again);
        take(d.window, append);
    };
    const auto total = [&](qint32 article) {
        return db
            .scalar(QStringLiteral("SELECT TOTAL(quantita) FROM movimenti WHERE articoli = ?"), {article})
            .toDouble();
    };
    struct Row
    {
        const char *what;
        std::vector<Transfer> earlier; // each taken into an order of its own
        const char *between;           // SQL on the orders, then the later file by the third answer
        Transfer later;
        const char *said;  // the question's count, a pattern
        const char *third; // the third answer's line; nullptr: not offered
        const char *apart; // with two answers, the line on what lacks; nullptr: none
        qint32 article;    // what the third answer writes: this article's readings
        double more;
        // The third answer's line where the door writes the codes the catalogue lacks, and the
        // lines it then adds to the order, as "article×quantity".
        const char *thirdNotFound = nullptr;
        QStringList added = {};
        QStringList addedNotFound = {};
    };
    const Row rows[] = {
        {"what lacks has no article",
         {{{{a, 2}, {b, 3}}}},
         nullptr,
         {{{a, 2}, {b, 3}, {unknown, 4}}},
         "2 delle sue 3 letture sono nell'ordine 1/2024 del [^,]*, 1 è nuova",
         nullptr,
         "Delle letture che mancano, 1 ha un codice che l'archivio non ha.",
         0,
         0},
        {"part of what lacks has no article",
         {{{{a, 2}, {b, 3}}}},
         nullptr,
         {{{a, 2}, {b, 3}, {c, 4}, {unknown, 5}, {unknown2, 6}}},
         "2 delle sue 5 letture sono nell'ordine 1/2024 del [^,]*, 3 sono nuove",
         "Solo ciò che manca: acquisisce la lettura che non è in nessun ordine, nell'ordine 1/2024. Delle "
         "letture che mancano, 2 hanno un codice che l'archivio non ha.",
         nullptr,
         1003,
         4,
         "Solo ciò che manca: acquisisce la lettura che non è in nessun ordine e le 2 letture di codici che "
         "l'archivio non ha, scritte come articoli non trovati, nell'ordine 1/2024.",
         {QStringLiteral("1003×4")},
         {QStringLiteral("1003×4"), QStringLiteral("999999×5"), QStringLiteral("999999×6")}},
    };
    // A cut reading completed in a new order, its short part in the first one, sent.
    const Row newOrderRows[] = {
        {"a reading split over two orders",
         {{{{a, 2}, {b, 17}}, 3}},
         "UPDATE testa SET fl3ts = 'T'",
         {{{a, 2}, {b, 17}, {c, 4}}},
         "2 delle sue 3 letture sono nell'ordine 2/2024 del [^,]*, 1 nell'ordine 1/2024 del [^,.]*",
         nullptr,
         nullptr,
         0,
         0},
        {"a copy cut inside its first record",
         {{{{a, 17}, {b, 2}, {c, 3}}}, {{{a, 17}, {c, 5}}}},
         nullptr,
         {{{a, 17}}, 3},
         "la sua lettura, interrotta, può essere l'inizio di una lettura nell'ordine 2/2024 del [^,]* o "
         "nell'ordine 1/2024 del [^,.]*",
         nullptr,
         nullptr,
         0,
         0},
    };
    std::vector<std::pair<Door, Row>> table;
    for (const Door &d : doors)
        for (const Row &r : rows)
            table.emplace_back(d, r);
    for (const Row &r : newOrderRows)
        table.emplace_back(c8000, r);
    for (const auto &[d, r] : table) {
        SCOPED_TRACE(std::string(d.name) + ", " + r.what);
        clean();
        for (const Transfer &f : r.earlier)
            takeOn(d, f, false, msg::Answer::No);
        ASSERT_EQ(count(db, QStringLiteral("testa")), int(r.earlier.size()))
            << t.shown().join(u'|').toStdString();
        if (r.between) {
            db.exec(QString::fromLatin1(r.between));
            takeOn(d, r.later, d.append, msg::Answer::Part);
            ASSERT_EQ(count(db, QStringLiteral("testa")), 2) << t.shown().join(u'|').toStdString();
        }
        // "No": asked, nothing written.
        const QString before = lines();
        takeOn(d, r.later, d.append, msg::Answer::No);
        const std::vector<Message> asked = questions();
        ASSERT_EQ(asked.size(), 1u) << t.shown().join(u'|').toStdString();
        const QString text = asked.front().text;
        EXPECT_TRUE(QRegularExpression(QStringLiteral("è già stato acquisito: %1\\. Acquisirlo").arg(r.said))
                        .match(text)
                        .hasMatch())
            << text.toStdString();
        // The earlier run's time by the session's clock, as every date of the program.
        EXPECT_TRUE(text.contains(QStringLiteral("del ") +
                                  t.session().now().toString(QStringLiteral("dd/MM/yyyy hh:mm"))))
            << text.toStdString();
        EXPECT_EQ(lines(), before);
        EXPECT_EQ(asked.front().buttons, r.third ? msg::Buttons::YesPartNo : msg::Buttons::YesNo)
            << text.toStdString();
        if (r.apart) {
            EXPECT_TRUE(text.contains(u'\n' + QString::fromUtf8(r.apart) + u'\n')) << text.toStdString();
        }
        if (!r.third)
            continue;
        const char *third = d.notFoundLines && r.thirdNotFound ? r.thirdNotFound : r.third;
        EXPECT_TRUE(text.contains(u'\n' + QString::fromUtf8(third) + u'\n')) << text.toStdString();
        // The third answer: exactly what it said, the readings of the order untouched.
        const double a1 = total(1001), b1 = total(1002), was = total(r.article);
        const QString before1 = orderLines(1);
        takeOn(d, r.later, d.append, msg::Answer::Part);
        EXPECT_EQ(total(r.article), was + r.more) << t.shown().join(u'|').toStdString();
        EXPECT_EQ(total(1001), a1);
        EXPECT_EQ(total(1002), b1);
        // Every line it wrote, into the order it named.
        EXPECT_EQ(count(db, QStringLiteral("testa")), 1);
        QStringList added = orderLines(1).split(u' ', Qt::SkipEmptyParts);
        for (const QString &line : before1.split(u' ', Qt::SkipEmptyParts))
            added.removeOne(line);
        for (QString &line : added)
            line = line.section(u':', 1);
        EXPECT_EQ(added, d.notFoundLines && r.thirdNotFound ? r.addedNotFound : r.added)
            << t.shown().join(u'|').toStdString();
    }
}

// A run is named with the time the session's clock kept it at; one kept without its time (a demo
// root an earlier tool made) names its order alone, never "del .".
TEST_F(TakenAgain, ARunKeptWithoutItsTimeNamesItsOrderAlone)
{
    const QString file = QStringLiteral("C:\\cipherlab\\dati.txt");
    const Transfer earlier{{{a, 2}, {a, 3}, {a, 1}}};
    for (const bool senzaOra : {false, true}) {
        SCOPED_TRACE(senzaOra ? "senza ora" : "con l'ora");
        ASSERT_NO_FATAL_FAILURE(takeEarlier(file, earlier));
        if (senzaOra)
            t.session().dati.exec(QStringLiteral("UPDATE fogli_importati SET quando = NULL"));
        const qint32 numero = value(QStringLiteral("SELECT numero FROM testa")).toInt();
        t.scriviFile(file, earlier.bytes());
        t.messages().clear();
        t.messages().script(msg::Answer::No);
        take("trxc8000", false);
        const std::vector<Message> asked = questions();
        ASSERT_EQ(asked.size(), 1u) << t.shown().join(u'|').toStdString();
        EXPECT_EQ(
            asked.front().text.section(u'\n', 0, 0),
            QStringLiteral("Il file %1 è già stato acquisito: le sue 3 letture sono nell'ordine %2/2024%3. "
                           "Acquisirlo di nuovo?")
                .arg(t.local(file))
                .arg(numero)
                .arg(senzaOra ? QString() : QStringLiteral(" del 20/03/2024 10:00")));
    }
}
