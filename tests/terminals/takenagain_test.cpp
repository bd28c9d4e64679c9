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
    bool append;      // the file taken again by "Aggiunge a Ordine"
    bool staysAnyway; // the window never deletes its reading file
    bool asksReport;  // the window first asks whether to print the readings not found
    const char *first;
    const char *afterYes; // the quantities of the lines once the clerk takes the file again
};

const QByteArray pdtKept =
    // The second line holds UTF-8 and the code page at once: listed, so the file stays.
    zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000002")).toLatin1() +
    "\r\nCAFF\xC3\xA8 CAFF\xE8\r\n";

TEST_F(TakenAgain, AFileWhoseContentWentIntoAnOrderIsTakenAgainOnlyWhenTheClerkSaysSo)
{
    const Road roads[] = {
        // A record refused keeps the file: "Crea nuovo Ordine" pressed again.
        {"trxpdt3100", "C:\\PDT3100\\dati.txt", pdtKept, false, false, true, "2.0", "2.0 2.0"},
        // A file the window never deletes.
        {"Trxtelex", "C:\\tarvek\\00604.DAT", "80012345678970003\r\n", false, true, false, "3.0", "3.0 3.0"},
        // The same content written again and added to the order it made.
        {"trxc8000", "C:\\cipherlab\\dati.txt", "8001234567897,2\r\n", true, false, false, "2.0", "4.0"},
    };
    // The Telxon file's name comes of the shop's settings.
    t.session().cartella_dati = QStringLiteral("\\tarvek\\");
    t.session().codice_cedi = 604352;
    for (const Road &road : roads) {
        SCOPED_TRACE(road.window);
        const auto answer = [&](msg::Answer again) {
            t.messages().clear();
            if (road.asksReport)
                t.messages().script(msg::Answer::No);
            t.messages().script(again);
        };
        Database &db = t.session().dati;
        db.exec(QStringLiteral("DELETE FROM movimenti"));
        db.exec(QStringLiteral("DELETE FROM testa"));
        const QString file = QString::fromLatin1(road.file);
        t.scriviFile(file, road.content);
        take(road.window, false);
        ASSERT_EQ(lines(), QLatin1String(road.first)) << t.shown().join(u'|').toStdString();
        const qint32 numero = value(QStringLiteral("SELECT numero FROM testa")).toInt();
        if (!t.esiste(file))
            t.scriviFile(file, road.content);

        // No: nothing written, the file where it was.
        answer(msg::Answer::No);
        take(road.window, road.append);
        const std::vector<Message> questionsAsked = questions();
        ASSERT_EQ(questionsAsked.size(), 1u) << t.shown().join(u'|').toStdString();
        const Message &asked = questionsAsked.front();
        EXPECT_TRUE(
            asked.text.startsWith(QStringLiteral("Il file %1 è già stato acquisito nell'ordine %2 del ")
                                      .arg(t.local(file))
                                      .arg(numero)))
            << asked.text.toStdString();
        EXPECT_TRUE(asked.text.endsWith(QStringLiteral(": acquisirlo di nuovo?")))
            << asked.text.toStdString();
        EXPECT_EQ(asked.defaultButton, msg::Answer::No);
        // Nothing else is said.
        EXPECT_EQ(t.messages().shown().size(), road.asksReport ? 2u : 1u)
            << t.shown().join(u'|').toStdString();
        EXPECT_EQ(count(db, QStringLiteral("testa")), 1);
        EXPECT_EQ(lines(), QLatin1String(road.first));
        EXPECT_TRUE(t.esiste(file));

        // Yes: taken again.
        answer(msg::Answer::Yes);
        take(road.window, road.append);
        EXPECT_EQ(questions().size(), 1u);
        EXPECT_EQ(lines(), QLatin1String(road.afterYes));
        EXPECT_EQ(t.esiste(file), road.staysAnyway || !road.append);

        // What pointed at the orders went with them: the same content is taken without a question.
        QSqlQuery orders = db.exec(QStringLiteral("SELECT anno, numero FROM testa"));
        std::vector<std::pair<qint32, qint32>> all;
        while (orders.next())
            all.emplace_back(orders.value(0).toInt(), orders.value(1).toInt());
        for (const auto &[anno, n] : all)
            orders::eliminaOrdine(db, anno, n);
        if (!t.esiste(file))
            t.scriviFile(file, road.content);
        t.messages().clear();
        take(road.window, false);
        EXPECT_TRUE(questions().empty()) << t.shown().join(u'|').toStdString();
        EXPECT_EQ(lines(), QLatin1String(road.first));
        if (road.staysAnyway || !road.append)
            continue;
        // Another content is no question.
        t.scriviFile(file, "8001234567897,5\r\n");
        t.messages().clear();
        take(road.window, true);
        EXPECT_TRUE(questions().empty()) << t.shown().join(u'|').toStdString();
        EXPECT_EQ(lines(), QStringLiteral("7.0"));
    }
}

} // namespace
