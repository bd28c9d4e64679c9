#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/ui/messages.h"
#include "support/terminals_support.h"
#include "terminals/engine/importwindow.h"

#include <functional>
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace terminals;
using namespace terminalstest;

namespace {

// A reading file is known by its content: one that already went into an order still there is taken
// again, by a new order or by "Aggiunge a Ordine", only when the clerk says so.
class TakenAgain : public TerminalWindowsTest
{
protected:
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

    // The questions asked since the messages were cleared.
    std::vector<Message> questions()
    {
        std::vector<Message> asked;
        for (const Message &m : t.messages().shown())
            if (m.buttons == msg::Buttons::YesNo && m.text.contains(QStringLiteral("acquisito")))
                asked.push_back(m);
        return asked;
    }
};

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
        EXPECT_TRUE(
            asked.text.startsWith(QStringLiteral("Il file %1 è già stato acquisito: %2 nell'ordine %3 del ")
                                      .arg(t.local(file), QString::fromUtf8(road.howMany))
                                      .arg(numero)))
            << asked.text.toStdString();
        EXPECT_TRUE(asked.text.endsWith(QStringLiteral(". Acquisirlo di nuovo?")))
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

} // namespace
