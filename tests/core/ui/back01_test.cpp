/*
 * Checks the backup copy of the program's database at two levels: the functions that resolve a
 * target and write the copy, and the back01 window that lets the user choose the file. The copy
 * tests call the function directly, then judge it by its result, by the message it logged and by
 * reopening the target as a database. The window tests register the catalogue, open back01, drive
 * its widgets and read the path that ends up in Text1. The tests share one fixture, except for the
 * path-joining test, which needs no session.
 */
#include "app/windowcatalog.h"
#include "core/back01.h"
#include "core/backup.h"
#include "support/controls.h"
#include "support/core_testsession.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

// Gives each test its own session whose database holds one shop, Bottega. That name is the proof
// of a good copy, so a test that changes it must change its expectations too.
class BackupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on without its
        // source database.
        ASSERT_TRUE(t.creaDatabase());
        t.inserisciNegozio({{QStringLiteral("dsccliente"), QStringLiteral("Bottega")}});
        s().percorso_database = QStringLiteral("C:\\tarvek\\dati.db");
        // The target folder must exist beforehand, because a copy into a missing folder is
        // refused, as the refusal cases show.
        QDir().mkpath(t.local(QStringLiteral("C:\\backup")));
    }

    Session &s() { return t.session(); }

    // The shop name read back from a copy, or empty when the copy is no database.
    QString negozioIn(const QString &file)
    {
        Database copy;
        // The empty result never equals "Bottega", so an unreadable copy fails the comparison
        // instead of stopping the test.
        if (!copy.open(file))
            return {};
        return copy.scalar(QStringLiteral("SELECT dsccliente FROM clienti WHERE codcliente = 1"))
            .toString()
            .trimmed();
    }

    // A file that cannot be opened gives the same empty array as an empty one. The tests therefore
    // compare with known content, not with emptiness.
    QByteArray contentOf(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    CoreTestSession t;
};

} // namespace

TEST_F(BackupTest, CopiesTheOpenDatabaseAndSaysSo)
{
    const QString target = t.local(QStringLiteral("C:\\backup\\copia.bak"));
    // The target goes in as a program path, while the message must name the place on this machine
    // that t.local gives.
    EXPECT_EQ(backup::copia(s(), QStringLiteral("C:\\backup\\copia.bak")), backup::Result::Done);
    EXPECT_EQ(negozioIn(target), QStringLiteral("Bottega"));
    ASSERT_EQ(t.messages().shown().size(), 1u);
    EXPECT_EQ(t.messages().shown().back().text, QStringLiteral("Copia di backup eseguita in ") + target);
    EXPECT_EQ(t.messages().shown().back().icon, msg::Icon::Information);
    // A finished copy must leave no partial file beside it.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
}

TEST_F(BackupTest, CopiesTheFileOfPercorsoDatabaseWhenTheDatabaseIsClosed)
{
    // With the connection closed the copy has to find its source through percorso_database, set in
    // SetUp.
    s().dati.close();
    const QString target = t.local(QStringLiteral("C:\\backup\\copia.db"));
    EXPECT_EQ(backup::copia(s(), target), backup::Result::Done);
    EXPECT_EQ(negozioIn(target), QStringLiteral("Bottega"));
}

// Runs three rounds on one existing file: an explicit No, no answer, and Yes. The order matters,
// since the last round replaces the content the first two check.
TEST_F(BackupTest, AsksBeforeOverwritingAndNoKeepsTheOldFile)
{
    const QString target = t.local(QStringLiteral("C:\\backup\\copia.db"));
    // This text is no database, so reading the shop name afterwards tells a real overwrite from a
    // file left alone.
    t.scriviFile(QStringLiteral("C:\\backup\\copia.db"), "vecchio");

    t.messages().script(msg::Answer::No);
    EXPECT_EQ(backup::copia(s(), target), backup::Result::Cancelled);
    EXPECT_EQ(contentOf(target), QByteArray("vecchio"));
    ASSERT_EQ(t.messages().shown().size(), 1u);
    const Message question = t.messages().shown().front();
    EXPECT_EQ(question.text,
              QStringLiteral("Il file ") + target + QStringLiteral(" esiste già. Sovrascrivere ?"));
    EXPECT_EQ(question.buttons, msg::Buttons::YesNo);
    EXPECT_EQ(question.defaultButton, msg::Answer::No);

    // Unanswered, the default keeps the file too.
    EXPECT_EQ(backup::copia(s(), target), backup::Result::Cancelled);
    EXPECT_EQ(contentOf(target), QByteArray("vecchio"));

    t.messages().script(msg::Answer::Yes);
    EXPECT_EQ(backup::copia(s(), target), backup::Result::Done);
    EXPECT_EQ(negozioIn(target), QStringLiteral("Bottega"));
    // The log still holds the questions of the earlier rounds, hence the last text is checked and
    // not the count.
    EXPECT_EQ(t.messages().texts().last(), QStringLiteral("Copia di backup eseguita in ") + target);
}

TEST_F(BackupTest, RefusesWhatCannotBeACopyAndSaysWhy)
{
    struct Case
    {
        const char *target;
        const char *reason;
    };
    // The blank target shows that spaces count as empty, and the upper-case one that the
    // comparison with the open database ignores case.
    const Case cases[] = {
        {"", "vuoto"},
        {"   ", "vuoto"},
        {"C:\\manca\\copia.db", "non esiste"},
        {"C:\\backup", "cartella"},
        {"C:\\tarvek\\dati.db", "coincide con il database"},
        {"C:\\TARVEK\\DATI.DB", "coincide con il database"},
        // The other databases the program has open, and the main one's log.
        {"C:\\tarvek\\client.db", "in uso del programma"},
        {"C:\\tarvek\\dati.db-wal", "in uso del programma"},
    };
    for (const Case &c : cases) {
        // Without clearing, the second case would already find two messages and fail the count of
        // one.
        t.messages().clear();
        EXPECT_EQ(backup::copia(s(), QString::fromLatin1(c.target)), backup::Result::Failed) << c.target;
        ASSERT_EQ(t.messages().shown().size(), 1u) << c.target;
        const Message &m = t.messages().shown().front();
        EXPECT_EQ(m.icon, msg::Icon::Critical) << c.target;
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("Copia di backup non eseguita"))) << c.target;
        EXPECT_TRUE(m.text.contains(QString::fromLatin1(c.reason))) << qPrintable(m.text);
    }
    // After the refusals the source itself must still be readable, above all for the cases that
    // aimed at it.
    EXPECT_EQ(negozioIn(t.datiPath()), QStringLiteral("Bottega"));
}

TEST_F(BackupTest, CopiesGoToAnyFolderOfThisMachineAndTheMessageNamesIt)
{
    const QString root = QDir::cleanPath(t.root());
    // Program paths stand for their place below the root, relative ones too.
    EXPECT_EQ(backup::resolveTarget(s(), QStringLiteral("D:\\backup\\dati.db")), root + "/backup/dati.db");
    // The slash after the root matters: without it a sibling folder whose name merely begins like
    // the root would pass as well.
    EXPECT_TRUE(backup::resolveTarget(s(), QStringLiteral("../fuori.db")).startsWith(root + '/'));

    // A folder outside the root (another volume, a USB stick) is taken as it is.
    QTemporaryDir stick;
    ASSERT_TRUE(stick.isValid());
    const QString target = stick.path() + QStringLiteral("/copia.db");
    EXPECT_EQ(backup::resolveTarget(s(), target), target);
    EXPECT_EQ(backup::copia(s(), target), backup::Result::Done);
    EXPECT_EQ(negozioIn(target), QStringLiteral("Bottega"));
    ASSERT_EQ(t.messages().shown().size(), 1u);
    EXPECT_EQ(t.messages().shown().back().text, QStringLiteral("Copia di backup eseguita in ") + target);
}

TEST_F(BackupTest, TheDriveChoiceListsTheMountedVolumes)
{
    app::registerWindows(s());
    auto *window = qobject_cast<back01 *>(s().windows().show(QStringLiteral("back01")));
    ASSERT_NE(window, nullptr);
    auto *drive1 = window->findChild<QComboBox *>(QStringLiteral("Drive1"));
    ASSERT_NE(drive1, nullptr);
    // isHidden reads the widget's own flag, so the check does not depend on its parents being on
    // screen.
    EXPECT_TRUE(drive1->isHidden());
    window->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    EXPECT_FALSE(drive1->isHidden());

    QStringList offered;
    for (int i = 0; i < drive1->count(); ++i)
        offered << drive1->itemText(i);
    // The program's own drive first, then every volume of the machine, the system one included.
    EXPECT_EQ(offered.front(), t.root());
    EXPECT_TRUE(offered.contains(QStorageInfo::root().rootPath())) << offered.join('|').toStdString();
    EXPECT_EQ(offered.mid(1), back01::unita());

    // Choosing a volume shows its folders and its database files.
    QTemporaryDir stick;
    ASSERT_TRUE(stick.isValid());
    // The temporary QFile closes at the end of the statement and leaves an empty file. That is
    // enough, as the list goes by name.
    QFile(stick.path() + QStringLiteral("/vecchia.db")).open(QIODevice::WriteOnly);
    // A temporary folder is no mounted volume, so it is added by hand. setCurrentText can select
    // it only once the list contains it.
    drive1->addItem(stick.path());
    drive1->setCurrentText(stick.path());
    auto *file1 = window->findChild<QListWidget *>(QStringLiteral("File1"));
    ASSERT_EQ(file1->count(), 1);
    emit file1->itemClicked(file1->item(0));
    EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("Text1"))->text(),
              stick.path() + QStringLiteral("/vecchia.db"));
}

TEST(back01, FilePathsJoinWithoutDoublingTheSeparator)
{
    struct Case
    {
        const char *folder, *name, *path;
    };
    const Case cases[] = {
        {"/", "dati.db", "/dati.db"},
        {"/tmp/backup", "dati.db", "/tmp/backup/dati.db"},
        {"/tmp/backup/", "dati.db", "/tmp/backup/dati.db"},
        {"D:\\", "dati.mdb", "D:\\dati.mdb"},
    };
    // Adds a separator only where the folder lacks one: "/tmp/backup" gains a slash, while "D:\"
    // plus "dati.mdb" stays at one backslash.
    for (const Case &c : cases)
        EXPECT_EQ(back01::percorsoFile(QString::fromLatin1(c.folder), QString::fromLatin1(c.name)),
                  QString::fromLatin1(c.path));
}

// Follows the user's whole path: unlock the choice, pick a folder, pick a file, confirm the
// overwrite, close.
TEST_F(BackupTest, TheWindowChoosesAFileAndCopiesOnOk)
{
    app::registerWindows(s());
    auto *window = qobject_cast<back01 *>(s().windows().show(QStringLiteral("back01")));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Creazione copia di Backup"));
    auto *text1 = window->findChild<QLineEdit *>(QStringLiteral("Text1"));
    auto *file1 = window->findChild<QListWidget *>(QStringLiteral("File1"));
    auto *dir1 = window->findChild<QTreeView *>(QStringLiteral("Dir1"));
    ASSERT_TRUE(text1 && file1 && dir1);
    EXPECT_TRUE(text1->isReadOnly());
    EXPECT_TRUE(text1->text().isEmpty());
    EXPECT_TRUE(file1->isHidden());
    EXPECT_TRUE(dir1->isHidden());

    controls::click(*window, "Command1");
    EXPECT_FALSE(text1->isReadOnly());
    EXPECT_FALSE(file1->isHidden());
    EXPECT_FALSE(dir1->isHidden());

    t.scriviFile(QStringLiteral("C:\\backup\\vecchia.db"), "vecchio");
    // The text file is there to be left out: the list must show one entry although the folder
    // holds two files.
    t.scriviFile(QStringLiteral("C:\\backup\\nota.txt"));
    const QString folder = t.local(QStringLiteral("C:\\backup"));
    // The folder chosen in the tree lists its databases.
    auto *folders = qobject_cast<QFileSystemModel *>(dir1->model());
    ASSERT_NE(folders, nullptr);
    const QModelIndex backup = folders->index(folder);
    ASSERT_TRUE(backup.isValid());
    // The row must be scrolled into view first, since visualRect gives no usable rectangle for an
    // item that is not visible and the click would miss.
    dir1->scrollTo(backup);
    QTest::mouseClick(dir1->viewport(), Qt::LeftButton, {}, dir1->visualRect(backup).center());
    ASSERT_EQ(file1->count(), 1);
    EXPECT_EQ(file1->item(0)->text(), QStringLiteral("vecchia.db"));
    controls::clickEntry(*window, "File1", QStringLiteral("vecchia.db"));
    EXPECT_EQ(text1->text(), folder + QStringLiteral("/vecchia.db"));

    // The chosen file exists, so OK asks before overwriting. Without this answer the default No
    // would keep the old content.
    t.messages().script(msg::Answer::Yes);
    controls::click(*window, "cmdok");
    EXPECT_EQ(negozioIn(text1->text()), QStringLiteral("Bottega"));
    // The window stays open after the copy.
    EXPECT_TRUE(s().windows().isOpen(QStringLiteral("back01")));

    controls::click(*window, "Command2");
    EXPECT_FALSE(s().windows().isOpen(QStringLiteral("back01")));
}

TEST_F(BackupTest, DrawsItsControls)
{
    app::registerWindows(s());
    auto *window = qobject_cast<back01 *>(s().windows().show(QStringLiteral("back01")));
    ASSERT_NE(window, nullptr);
    // Reveals the file choice first, so that the picture includes those controls.
    window->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    const QPixmap picture = window->grab();
    EXPECT_EQ(picture.size(), window->size());
    // A blank or barely painted window has few colours; the threshold catches that without
    // comparing pixels.
    EXPECT_GT(coloriDistinti(picture), 20);
    const QString target = qEnvironmentVariable("TARVEK_SCREENSHOT_BACK01");
    // The picture is written only when the environment variable names a file, so an ordinary run
    // leaves nothing behind.
    if (!target.isEmpty()) {
        EXPECT_TRUE(picture.save(target));
    }
}
