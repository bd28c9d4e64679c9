#include "app/identity.h"
#include "platform/ui/messages.h"
#include "support/officestarts.h"
#include "support/testpaths.h"

#include <gmock/gmock.h>
#include <QApplication>
#include <QFile>
#include <QFileInfo>

// Every test binary runs inside one QApplication on the offscreen platform, on one screen of
// 1024x768 at 96 dpi: the smallest screen the program is made for.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(testpaths::fixture(
                                                             QStringLiteral("screen-1024x768.json"))));
    QApplication app(argc, argv);
    // The program's own name: helpers started by the tests see what they see in the program.
    app::setIdentity();
    // scripts/test-times.sh: gtest's timings of each ctest entry in a report of its own, named by
    // the entry ("test_terminals/3of10" -> test_terminals@3of10.json); before gtest reads its flags,
    // which it acts on there.
    if (const QByteArray times = qgetenv("TARVEK_TEST_TIMES"); !times.isEmpty()) {
        QByteArray entry = qgetenv("TARVEK_TEST_ENTRY");
        if (entry.isEmpty())
            entry = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toLocal8Bit();
        entry.replace('/', '@');
        GTEST_FLAG_SET(output, ("json:" + times + '/' + entry + ".json").toStdString());
    }
    ::testing::InitGoogleMock(&argc, argv);
    // A box answered with a button it does not have: the running test fails where the box showed.
    ScriptedMessageService::setNotOffered([](const QString &what) { ADD_FAILURE() << what.toStdString(); });
    // Owned by gtest's listener list once appended.
    if (auto starts = OfficeStarts::install())
        ::testing::UnitTest::GetInstance()->listeners().Append(starts.release());
    return RUN_ALL_TESTS();
}
