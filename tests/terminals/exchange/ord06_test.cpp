/*
 * Checks how a terminal type turns into a command line and how the Ord06 window starts it.
 * comandiRicezione puts the session's unita_disco in front of the path held for the type. The
 * window tests set unita_disco and tipo_terminale before showing the window, then click Command1.
 * One places a real shell script at the mapped path and waits for the file it writes; the other
 * provides no program and expects a single message with the window still open.
 */
#include "app/windowcatalog.h"
#include "core/session.h"
#include "support/controls.h"
#include "support/core_testsession.h"
#include "terminals/exchange/ord06.h"
#include "terminals/exchange/terminalsettings.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPushButton>

using namespace terminals;

TEST(Ord06, LaunchRows)
{
    CoreTestSession t;
    app::registerWindows(t.session());
    const struct
    {
        // Trailing blanks are ignored but case counts: "ECO486    " finds its command, "eco486"
        // gets an empty list, as do types with no program to launch.
        const char *tipo;
        QStringList commands;
    } cases[] = {
        {"ECO486    ", {QStringLiteral("C:\\tarvek\\aggo.bat")}},
        {"PDTCS", {QStringLiteral("C:\\pdt3100\\scarico.bat")}},
        {"PDT3100", {QStringLiteral("C:\\pdt3100\\scarico.bat")}},
        {"FALCON", {QStringLiteral("C:\\HVTerminal\\hvterminal.exe")}},
        {"C8000", {QStringLiteral("C:\\cipherlab\\ir_read.exe")}},
        {"C8001", {QStringLiteral("C:\\cipherlab\\8001\\ir_read.exe")}},
        {"COOPX", {QStringLiteral("C:\\sm\\SMTrasmetti.exe")}},
        {"TUODI", {}},
        {"MASTERPOS", {}},
        {"", {}},
        {"eco486", {}},
    };
    t.session().unita_disco = QStringLiteral("C:");
    for (const auto &c : cases)
        EXPECT_EQ(comandiRicezione(t.session(), QString::fromLatin1(c.tipo)), c.commands) << c.tipo;
    // The command is a setting; the drive comes first.
    impostazioni::setValore(t.session(), QStringLiteral("ricezione/ECO486"),
                            QStringLiteral("\\meteor\\ricevi.sh"));
    // The drive is joined exactly as given, lower case included, and has no backslash because the
    // path brings its own.
    t.session().unita_disco = QStringLiteral("d:");
    EXPECT_EQ(comandiRicezione(t.session(), QStringLiteral("ECO486")),
              QStringList{QStringLiteral("d:\\meteor\\ricevi.sh")});
}

TEST(Ord06, OkStartsTheProgramDetachedAndHidesItself)
{
    CoreTestSession t;
    app::registerWindows(t.session());
    t.session().unita_disco = QStringLiteral("C:");
    t.session().tipo_terminale = QStringLiteral("ECO486");
    const QString marker = t.local(QStringLiteral("C:\\tarvek\\avviato"));
    t.scriviFile(QStringLiteral("C:\\tarvek\\aggo.bat"),
                 QByteArray("#!/bin/sh\necho \"$#\" > '") + marker.toUtf8() + "'\n");
    // The script can only be started directly if its owner may execute it.
    QFile::setPermissions(t.local(QStringLiteral("C:\\tarvek\\aggo.bat")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    t.session().windows().show(QStringLiteral("Ord06"));
    auto *w = t.session().windows().find<Ord06Window>(QStringLiteral("Ord06"));
    ASSERT_NE(w, nullptr);
    controls::click(*w, "Command1");
    EXPECT_TRUE(t.shown().isEmpty());
    // isVisible is also false for a child of a hidden window, so hiding the window is enough to
    // meet this.
    EXPECT_FALSE(w->findChild<QPushButton *>(QStringLiteral("Command1"))->isVisible());
    // The launcher does not wait: the script writes its mark on its own.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(marker) && !deadline.hasExpired())
        QCoreApplication::processEvents();
    ASSERT_TRUE(QFile::exists(marker));
    // Started with no arguments (the script wrote its argument count).
    QFile f(marker);
    // The shell creates the redirected file before echo writes into it, so the marker can exist
    // while still empty; a second wait covers that gap.
    QDeadlineTimer written(10000);
    while (f.size() == 0 && !written.hasExpired())
        QCoreApplication::processEvents();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().trimmed(), QByteArray("0"));
}

TEST(Ord06, AMissingProgramIsToldAndTheWindowStays)
{
    CoreTestSession t;
    app::registerWindows(t.session());
    t.session().unita_disco = QStringLiteral("C:");
    t.session().tipo_terminale = QStringLiteral("FALCON");
    t.session().windows().show(QStringLiteral("Ord06"));
    auto *w = t.session().windows().find<Ord06Window>(QStringLiteral("Ord06"));
    ASSERT_NE(w, nullptr);
    controls::click(*w, "Command1");
    // Exactly one message is required before front() is read, since front() on an empty list is
    // invalid.
    ASSERT_EQ(t.shown().size(), 1);
    EXPECT_TRUE(t.shown().front().contains(QStringLiteral("hvterminal.exe")));
    EXPECT_TRUE(t.session().windows().isOpen(QStringLiteral("Ord06")));
}
