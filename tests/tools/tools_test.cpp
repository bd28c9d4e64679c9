#include "app/windowcatalog.h"
#include "core/servers.h"
#include "core/session.h"
#include "core/windownames.h"
#include "platform/ui/messages.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The programs with a command line, run as a user runs them: the program itself, the tools and
// benchmarks of bench/ and the scripts (the build lists them), and the demo root that scripts/run.sh
// starts on.

namespace {

struct Command
{
    QString name;
    QString path;
};

std::vector<Command> commands()
{
    QFile list(QStringLiteral(TARVEK_COMMANDS_LIST));
    std::vector<Command> out;
    if (!list.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : list.readAll().split('\n')) {
        const int space = line.indexOf(' ');
        if (space > 0)
            out.push_back({QString::fromUtf8(line.left(space)), QString::fromUtf8(line.mid(space + 1))});
    }
    return out;
}

struct Outcome
{
    int code = -1;
    QString out;
    QString err;
};

// Where a program is typed: with a screen, or in a terminal with none at all.
enum class Screen
{
    Offscreen,
    None
};

// Runs the program in a folder of its own, with a home of its own; a script that builds would build
// into that folder.
Outcome run(const QString &program, const QStringList &arguments, const QString &folder, const QString &home,
            Screen screen = Screen::Offscreen)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    for (const char *name : {"TARVEK_BUILD_DIR", "TARVEK_ALONE_BUILD_DIR", "TARVEK_FUZZ_BUILD_DIR"})
        env.insert(QLatin1String(name), QDir(folder).filePath(QLatin1String(name)));
    if (screen == Screen::Offscreen) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QLatin1String(name));
    }
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(program, arguments);
    // A program that took the option for a root or a file would go on working, or open its window.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// What a run left in a folder (the hidden files of the libraries' caches aside).
QStringList left(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

// The scripts are listed by their path in the sources, the programs by their bare name.
bool isScript(const Command &c)
{
    return c.name.contains(QLatin1Char('/'));
}

bool saysUsage(const QString &text, const QString &name)
{
    return text.contains(QStringLiteral("usage: ") + name) || text.contains(QStringLiteral("uso: ") + name);
}

TEST(CommandLine, EveryProgramAnswersHelpAndRefusesAnUnknownOptionWritingNothing)
{
    const std::vector<Command> list = commands();
    ASSERT_FALSE(list.empty()) << "no list of programs at " << TARVEK_COMMANDS_LIST;
    for (const Command &c : list) {
        SCOPED_TRACE(c.name.toStdString());
        QTemporaryDir folder, home;
        QElapsedTimer clock;
        clock.start();
        const Outcome help = run(c.path, {QStringLiteral("--help")}, folder.path(), home.path());
        // A script that went on to set up or build would take minutes; half a minute leaves room for a
        // machine busy with other tests while still telling the two apart (and the build folders,
        // pointed into the empty folder, must stay empty below).
        if (isScript(c)) {
            EXPECT_LT(clock.elapsed(), 30000);
        }
        EXPECT_EQ(help.code, 0);
        EXPECT_TRUE(saysUsage(help.out, c.name)) << help.out.toStdString();
        for (const Screen screen : {Screen::Offscreen, Screen::None}) {
            SCOPED_TRACE(screen == Screen::None ? "no screen" : "offscreen");
            const Outcome unknown =
                run(c.path, {QStringLiteral("--nessuna")}, folder.path(), home.path(), screen);
            EXPECT_EQ(unknown.code, 2);
            EXPECT_TRUE(saysUsage(unknown.err, c.name)) << unknown.err.toStdString();
            EXPECT_TRUE(unknown.out.isEmpty()) << unknown.out.toStdString();
        }
        EXPECT_EQ(left(folder.path()), QStringList());
        EXPECT_EQ(left(home.path()), QStringList());
    }
}

std::optional<QString> command(const char *name)
{
    for (const Command &c : commands()) {
        if (c.name == QLatin1String(name))
            return c.path;
    }
    return std::nullopt;
}

// Qt's own options still reach the application (with their value after them or after "="), so the
// program names the first option that is neither Qt's nor its own, not the one before it.
TEST(CommandLine, TheProgramPassesQtsOwnOptionsAndNamesTheUnknownOne)
{
    const auto tarvek = command("tarvek");
    ASSERT_TRUE(tarvek) << "tarvek is not in the list of programs";
    const struct
    {
        QStringList arguments;
        const char *named;
    } casi[] = {
        {{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--nessuna")}, "--nessuna"},
        {{QStringLiteral("--platform=offscreen"), QStringLiteral("-reverse"), QStringLiteral("-x")}, "-x"},
        {{QStringLiteral("--stile"), QStringLiteral("fusion")}, "--stile"},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.arguments.join(QLatin1Char(' ')).toStdString());
        QTemporaryDir folder, home;
        const Outcome out = run(*tarvek, caso.arguments, folder.path(), home.path(), Screen::None);
        EXPECT_EQ(out.code, 2);
        EXPECT_TRUE(out.err.contains(QStringLiteral("argomento non previsto: ") + QLatin1String(caso.named)))
            << out.err.toStdString();
        EXPECT_EQ(left(folder.path()), QStringList());
    }
}

// The entry packer's table test (tests/tools/entries_test.py): the packer run as the build runs it,
// on a fake binary's listing.
TEST(EntryPacker, PacksEveryCaseOnceByItsCosts)
{
    QTemporaryDir folder;
    const Outcome out =
        run(QStringLiteral(TARVEK_PYTHON), {QStringLiteral(TARVEK_SOURCE_DIR "/tests/tools/entries_test.py")},
            folder.path(), folder.path());
    EXPECT_EQ(out.code, 0) << out.err.toStdString();
    EXPECT_TRUE(out.err.contains(QStringLiteral("\nOK"))) << out.err.toStdString();
}

int rows(QWidget *window)
{
    auto *grid = window ? window->findChild<QAbstractItemView *>(QStringLiteral("flex1")) : nullptr;
    return grid && grid->model() ? grid->model()->rowCount() : -1;
}

// The first start of scripts/run.sh: the program on a fresh demo root shows its main window with
// no message, and the buttons a newcomer tries open their windows with something in them, without
// a message either. The demo reaches no real server: every role is on the loopback, where nobody
// answers, and a window that connects says so.
TEST(DemoRoot, OpensWithoutAMessageAndEveryButtonFindsWhatItNeeds)
{
    const auto tool = command("demo_root");
    if (!tool)
        GTEST_SKIP() << "built without bench/";
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("demo"));
    const Outcome demo =
        run(*tool, {QStringLiteral("--articoli"), QStringLiteral("300"), root}, dir.path(), dir.path());
    ASSERT_EQ(demo.code, 0) << demo.err.toStdString();

    auto *messages = new ScriptedMessageService;
    Session s(root, std::unique_ptr<MessageService>(messages));
    app::registerWindows(s);
    QWidget *main = s.windows().show(QLatin1String(win::Main));
    ASSERT_TRUE(main);
    QApplication::processEvents();
    EXPECT_EQ(messages->texts(), QStringList());
    EXPECT_EQ(main->findChild<QLineEdit *>(QStringLiteral("codazw"))->text(), QStringLiteral("000001"));
    EXPECT_EQ(main->findChild<QLineEdit *>(QStringLiteral("desazw"))->text(), QStringLiteral("NEGOZIO DEMO"));

    // The terminal's readings are those the demo's order was made from: taken again, the question
    // names that order with the time it was made.
    auto *acquisizione = s.windows().show(QStringLiteral("trxc8000"));
    ASSERT_TRUE(acquisizione);
    messages->script(msg::Answer::No);
    QTest::mouseClick(acquisizione->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_TRUE(messages->texts().first().contains(QRegularExpression(
        QStringLiteral("è già stato acquisito: le sue \\d+ letture sono nell'ordine 1/%1 del "
                       "\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d\\. Acquisirlo di nuovo\\?")
            .arg(QDate::currentDate().year()))))
        << messages->texts().first().toStdString();
    s.windows().unload(QStringLiteral("trxc8000"));
    QApplication::processEvents();
    messages->clear();

    // The shop's terminal has readings waiting; the order list, the price list and the offers
    // have rows. "Ricezione" clears the readings, so it comes after "Acquisizione".
    const std::pair<const char *, const char *> buttons[] = {
        {"Command2", "trxc8000"}, {"Command3", "Ord03"},  {"Command9", "art06b"}, {"Command10", "art08"},
        {"Command4", "art16t"},   {"Command7", "TrxLis"}, {"Command6", "for01"},  {"Command1", "Ord06"},
    };
    for (const auto &[button, window] : buttons) {
        SCOPED_TRACE(button);
        auto *b = main->findChild<QPushButton *>(QLatin1String(button));
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(messages->texts(), QStringList());
        EXPECT_TRUE(s.windows().isOpen(QLatin1String(window)));
    }
    EXPECT_EQ(rows(s.windows().find(QStringLiteral("Ord03"))), 1);
    EXPECT_GT(rows(s.windows().find(QStringLiteral("art06b"))), 10);
    EXPECT_EQ(rows(s.windows().find(QStringLiteral("art16t"))), 2);

    for (const net::ServerRole *role : {&servers::ordini(), &servers::aggiornamenti(), &servers::documenti(),
                                        &servers::documentiSedi(), &servers::consorzio()})
        EXPECT_EQ(servers::settings(s).value(*role).host, QStringLiteral("127.0.0.1"))
            << role->name.toStdString();
    s.windows().show(QStringLiteral("Trxvar"));
    QApplication::processEvents();
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts().at(0).contains(QStringLiteral("Il server 127.0.0.1 non risponde")));
    s.windows().unloadAll();
}

} // namespace
