#include "platform/ui/messages.h"

#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <memory>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <string>
#include <utility>

TEST(ScriptedMessages, RecordsWhatWasShownAndAnswersFromTheScript)
{
    ScriptedMessageService messages;
    messages.script(msg::Answer::Yes);
    messages.inform(QStringLiteral("Primo"), msg::Icon::Critical, QStringLiteral("Titolo"));
    EXPECT_TRUE(messages.askYesNo(QStringLiteral("Secondo ?")));

    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.texts(), QStringList({QStringLiteral("Primo"), QStringLiteral("Secondo ?")}));
    const Message &first = messages.shown().at(0);
    EXPECT_EQ(first.icon, msg::Icon::Critical);
    EXPECT_EQ(first.buttons, msg::Buttons::Ok);
    EXPECT_EQ(first.title, QStringLiteral("Titolo"));
    const Message &second = messages.shown().at(1);
    EXPECT_EQ(second.icon, msg::Icon::Question);
    EXPECT_EQ(second.buttons, msg::Buttons::YesNo);
    EXPECT_EQ(second.defaultButton, msg::Answer::No);
    EXPECT_TRUE(second.title.isEmpty());

    messages.clear();
    EXPECT_TRUE(messages.shown().empty());
}

TEST(ScriptedMessages, WithoutScriptTheDefaultButtonAnswers)
{
    struct Case
    {
        msg::Buttons buttons;
        msg::Answer defaultButton;
        msg::Answer expected;
    };
    const Case cases[] = {
        {msg::Buttons::YesNo, msg::Answer::No, msg::Answer::No},
        {msg::Buttons::YesNo, msg::Answer::Yes, msg::Answer::Yes},
        // A default the box does not have falls back to its first button.
        {msg::Buttons::YesNo, msg::Answer::Ok, msg::Answer::Yes},
        {msg::Buttons::RetryCancel, msg::Answer::Ok, msg::Answer::Retry},
        {msg::Buttons::OkCancel, msg::Answer::Cancel, msg::Answer::Cancel},
        {msg::Buttons::Ok, msg::Answer::Ok, msg::Answer::Ok},
    };
    for (const Case &c : cases) {
        ScriptedMessageService messages;
        Message m;
        m.text = QStringLiteral("?");
        m.buttons = c.buttons;
        m.defaultButton = c.defaultButton;
        EXPECT_EQ(messages.show(m), c.expected) << int(c.buttons) << " " << int(c.defaultButton);
    }
}

TEST(ScriptedMessages, AskYesNoDefaultsFollowTheArgument)
{
    ScriptedMessageService messages;
    EXPECT_FALSE(messages.askYesNo(QStringLiteral("a")));
    EXPECT_TRUE(messages.askYesNo(QStringLiteral("b"), msg::Icon::Exclamation, false));
    EXPECT_EQ(messages.shown().at(1).icon, msg::Icon::Exclamation);
    messages.script(msg::Answer::No);
    EXPECT_FALSE(messages.askYesNo(QStringLiteral("c"), msg::Icon::Question, false));
}

// A scripted answer the box does not offer fails the test: the clerk could not have given it. The
// box answers with its default instead, and the script goes on with the next answer.
TEST(ScriptedMessages, AnAnswerTheBoxDoesNotOfferFailsTheTest)
{
    struct Case
    {
        msg::Buttons buttons;
        msg::Answer scripted;
        msg::Answer defaultButton;
        const char *offered;
    };
    const Case cases[] = {
        {msg::Buttons::PartNo, msg::Answer::Yes, msg::Answer::No, "Part (\"Solo ciò che manca\"), No"},
        {msg::Buttons::YesNo, msg::Answer::Part, msg::Answer::No, "Yes, No"},
        {msg::Buttons::YesNo, msg::Answer::Cancel, msg::Answer::Yes, "Yes, No"},
        {msg::Buttons::YesPartNo, msg::Answer::Ok, msg::Answer::Part,
         "Yes, Part (\"Solo ciò che manca\"), No"},
        {msg::Buttons::OkCancel, msg::Answer::Yes, msg::Answer::Cancel, "Ok, Cancel"},
        {msg::Buttons::RetryCancel, msg::Answer::No, msg::Answer::Retry, "Retry, Cancel"},
        {msg::Buttons::YesNoCancel, msg::Answer::Retry, msg::Answer::Cancel, "Yes, No, Cancel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offered);
        ScriptedMessageService messages;
        messages.script(c.scripted);
        messages.script(msg::Answer::No);
        Message m;
        m.text = QStringLiteral("Acquisire?");
        m.buttons = c.buttons;
        m.defaultButton = c.defaultButton;
        m.part = QStringLiteral("Solo ciò che manca");
        msg::Answer answer = msg::Answer::Ok;
        EXPECT_NONFATAL_FAILURE(answer = messages.show(m),
                                std::string("offering only ") + c.offered + ": \"Acquisire?\"");
        EXPECT_EQ(answer, c.defaultButton);
        // The answer was the box's: the next box takes the next one.
        EXPECT_FALSE(messages.askYesNo(QStringLiteral("Ancora?"), msg::Icon::Question, false));
    }
    // Every answer a box offers is taken as scripted, without a failure.
    for (const auto &[buttons, answer] : {std::pair{msg::Buttons::PartNo, msg::Answer::Part},
                                          {msg::Buttons::YesPartNo, msg::Answer::Yes},
                                          {msg::Buttons::YesNoCancel, msg::Answer::Cancel},
                                          {msg::Buttons::RetryCancel, msg::Answer::Retry}}) {
        ScriptedMessageService messages;
        messages.script(answer);
        Message m;
        m.buttons = buttons;
        EXPECT_EQ(messages.show(m), answer);
    }
}

// The password is asked for in a box that does not show what is typed; giving up is no password.
TEST(WidgetMessages, PasswordIsTypedUnseen)
{
    WidgetMessageService messages;
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        QLineEdit::EchoMode mode = QLineEdit::Normal;
        QString question;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            question = dialog->labelText();
            auto *edit = dialog->findChild<QLineEdit *>();
            ASSERT_NE(edit, nullptr);
            mode = edit->echoMode();
            QTest::keyClicks(edit, QStringLiteral("k7pq 2mzw"));
            QTest::keyClick(edit, accept ? Qt::Key_Return : Qt::Key_Escape);
        });
        const std::optional<QString> password = messages.askPassword(QStringLiteral("Password del server:"));
        EXPECT_EQ(mode, QLineEdit::Password);
        EXPECT_EQ(question, QStringLiteral("Password del server:"));
        EXPECT_EQ(password, accept ? std::optional<QString>(QStringLiteral("k7pq 2mzw")) : std::nullopt);
    }
}

// However long the text, the box fits the smallest screen with its button on it, and its text
// begins at the first line; a text taller than the screen scrolls, a short one shows as it is.
TEST(WidgetMessages, ALongTextScrollsInABoxThatFitsTheScreen)
{
    QStringList lunghe;
    for (int riga = 1; riga <= 2000; ++riga)
        lunghe << QStringLiteral("Riga %1: codice a barre 8000000000055 non presente").arg(riga);
    struct Case
    {
        const char *name;
        QString text;
        bool scrolls;
    };
    const Case cases[] = {
        {"short", QStringLiteral("Ordine n. 1 creato.\nRighe lette: 3"), false},
        {"many lines", QStringLiteral("Ordine n. 1 creato.\n") + lunghe.join(u'\n'), true},
        {"one long line", lunghe.join(u' '), true},
    };
    WidgetMessageService messages;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QRect box, button;
        bool scrolls = false;
        int firstShown = -1;
        QTimer::singleShot(0, [&] {
            QWidget *shown = QApplication::activeModalWidget();
            ASSERT_NE(shown, nullptr);
            box = shown->frameGeometry();
            auto *ok = shown->findChild<QAbstractButton *>();
            ASSERT_NE(ok, nullptr);
            button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            if (auto *area = shown->findChild<QScrollArea *>()) {
                scrolls = area->verticalScrollBar()->maximum() > 0;
                firstShown = area->verticalScrollBar()->value();
            }
            // Looked at by eye when the box changes.
            const QString dir = QDir::tempPath() + QStringLiteral("/tarvek-finestre");
            QDir().mkpath(dir);
            shown->grab().save(
                dir +
                QStringLiteral("/messaggio-%1.png").arg(QString::fromLatin1(c.name).replace(u' ', u'-')));
            QTest::keyClick(shown, Qt::Key_Return);
        });
        EXPECT_EQ(messages.show({c.text, msg::Icon::Exclamation}), msg::Answer::Ok);
        const QRect screen(0, 0, 1024, 768);
        EXPECT_TRUE(screen.contains(box))
            << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
        EXPECT_TRUE(screen.contains(button));
        EXPECT_EQ(scrolls, c.scrolls);
        if (c.scrolls) {
            EXPECT_EQ(firstShown, 0);
        }
    }
}

// A box of three answers shows "Sì", the third answer in its own words and "No": each button gives
// its answer, the third one's accelerator too, Enter the default one (No) and Esc No. Where "Sì"
// cannot be taken, the box shows the third answer and "No" only.
TEST(WidgetMessages, AThirdAnswerIsAButtonOfItsOwnWords)
{
    WidgetMessageService messages;
    const struct
    {
        const char *name;
        std::function<void(QMessageBox &)> answer;
        msg::Answer expected;
        bool withoutYes = false;
    } cases[] = {
        {"Sì", [](QMessageBox &box) { box.button(QMessageBox::Yes)->click(); }, msg::Answer::Yes},
        {"third",
         [](QMessageBox &box) {
             auto *part = box.findChild<QPushButton *>(QStringLiteral("risposta_parte"));
             ASSERT_NE(part, nullptr);
             EXPECT_EQ(part->text(), QStringLiteral("Solo ciò che &manca"));
             QTest::mouseClick(part, Qt::LeftButton);
         },
         msg::Answer::Part},
        // Its accelerator, as the keyboard gives it.
        {"Alt+M",
         [](QMessageBox &box) {
             QApplication::setActiveWindow(&box);
             EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
             QTest::keyClick(box.windowHandle(), Qt::Key_M, Qt::AltModifier);
             // The button answers as a click it shows; one the accelerator missed answers No.
             QTimer::singleShot(5000, &box, [&box] {
                 if (!box.clickedButton())
                     box.button(QMessageBox::No)->click();
             });
         },
         msg::Answer::Part},
        {"Enter", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); }, msg::Answer::No},
        {"Esc", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }, msg::Answer::No},
        {"without Sì, the third",
         [](QMessageBox &box) {
             QTest::mouseClick(box.findChild<QPushButton *>(QStringLiteral("risposta_parte")),
                               Qt::LeftButton);
         },
         msg::Answer::Part, true},
        {"without Sì, No", [](QMessageBox &box) { box.button(QMessageBox::No)->click(); }, msg::Answer::No,
         true},
        {"without Sì, Enter", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); },
         msg::Answer::No, true},
        {"without Sì, Esc", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }, msg::Answer::No,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->buttons().size(), c.withoutYes ? 2 : 3);
            EXPECT_EQ(box->button(QMessageBox::Yes) == nullptr, c.withoutYes);
            ASSERT_NE(box->findChild<QPushButton *>(QStringLiteral("risposta_parte")), nullptr);
            // Looked at by eye when the box changes.
            const QString dir = QDir::tempPath() + QStringLiteral("/tarvek-finestre");
            QDir().mkpath(dir);
            box->grab().save(dir + (c.withoutYes ? QStringLiteral("/messaggio-senza-si.png")
                                                 : QStringLiteral("/messaggio-tre-risposte.png")));
            c.answer(*box);
        });
        const QString yes = c.withoutYes
                                ? QStringLiteral("Di nuovo tutte le sue 3 letture non si possono "
                                                 "aggiungere: l'ordine 5/2024 è già stato trasmesso.")
                                : QStringLiteral("Sì: acquisisce di nuovo tutte le sue 3 letture.");
        Message question{
            QStringLiteral("Il file dati.txt è già stato acquisito: 2 delle sue 3 letture sono "
                           "nell'ordine 4/2024 del 20/03/2024 10:00, 1 è nuova. %1\n\n%2\n"
                           "Solo ciò che manca: acquisisce la lettura che non è in nessun ordine, "
                           "nell'ordine 4/2024.\nNo: non acquisisce niente.")
                .arg(c.withoutYes ? QStringLiteral("Acquisire solo ciò che manca?")
                                  : QStringLiteral("Acquisirlo di nuovo?"),
                     yes),
            msg::Icon::Question, c.withoutYes ? msg::Buttons::PartNo : msg::Buttons::YesPartNo,
            msg::Answer::No};
        question.part = QStringLiteral("Solo ciò che &manca");
        EXPECT_EQ(messages.show(question), c.expected);
    }
}

// A box stays on screen until the clerk answers it, whatever happens around it meanwhile: the
// program asked to quit (its last other window closed), the window that asked it closed or deleted,
// a box asked for by a job's own thread.
TEST(WidgetMessages, ABoxStaysUntilTheClerkAnswers)
{
    const struct
    {
        const char *nome;
        std::function<void(std::unique_ptr<QWidget> &)> intanto; // while the box waits
        bool daUnThread;
    } casi[] = {
        {"il programma chiede di uscire", [](std::unique_ptr<QWidget> &) { QCoreApplication::exit(0); },
         false},
        {"la finestra che chiede si chiude", [](std::unique_ptr<QWidget> &w) { w->close(); }, false},
        {"la finestra che chiede è cancellata", [](std::unique_ptr<QWidget> &w) { w.reset(); }, false},
        {"chiesta dal thread di un lavoro", [](std::unique_ptr<QWidget> &) {}, true},
    };
    WidgetMessageService messages;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        auto finestra = std::make_unique<QWidget>();
        finestra->show();
        QPointer<QWidget> chiede = finestra.get();
        bool disturbato = false, vista = false;
        QTimer intanto, impiegato;
        QObject::connect(&intanto, &QTimer::timeout, [&] {
            if (!qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                return;
            intanto.stop();
            disturbato = true;
            c.intanto(finestra);
        });
        // The clerk answers some time after the disturbance, if the box is still there to answer.
        QObject::connect(&impiegato, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!disturbato || !box)
                return;
            impiegato.stop();
            vista = box->isVisible();
            box->button(QMessageBox::Yes)->click();
        });
        intanto.start(20);
        impiegato.start(150);
        Message domanda{QStringLiteral("Confermi?"), msg::Icon::Question, msg::Buttons::YesNo,
                        msg::Answer::No};
        msg::Answer risposta = msg::Answer::Cancel;
        if (c.daUnThread) {
            bool finito = false;
            std::unique_ptr<QThread> lavoro(QThread::create([&] { risposta = messages.show(domanda); }));
            QObject::connect(lavoro.get(), &QThread::finished, &intanto, [&] { finito = true; });
            lavoro->start();
            while (!finito)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            lavoro->wait();
        } else {
            risposta = messages.show(domanda, chiede);
        }
        EXPECT_TRUE(vista);
        EXPECT_EQ(risposta, msg::Answer::Yes);
        // The quit asked for ends with a loop of its own, so the cases after run as before.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
}
