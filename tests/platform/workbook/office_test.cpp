#include "platform/workbook/office.h"
#include "platform/workbook/workbook.h"
#include "xlsxfixture.h"

#include "support/pathsetting.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using workbook::Workbook;

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// The first bytes of an .xls: what is looked at before the converter is started.
QByteArray compoundFile()
{
    return QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0');
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// True once the process is gone (or a zombie no one waits for).
bool ended(qint64 pid)
{
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z "))
            return true;
        QThread::yieldCurrentThread();
    }
    return false;
}

// A stand-in for LibreOffice that never ends: its launcher waits on the program it started, as
// soffice waits on soffice.bin; that one's process id is written beside it.
QString stuckOffice(const QTemporaryDir &dir)
{
    const QString script = dir.filePath(QStringLiteral("soffice"));
    writeBytes(script, "#!/bin/sh\nsleep 600 &\necho $! > \"$(dirname \"$0\")/bin.pid\"\nwait\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir.filePath(QStringLiteral("bin.pid"));
}

qint64 pidIn(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

} // namespace

// The .xls road through LibreOffice, and proof that LibreOffice reads what the layer writes:
// an .xls template becomes a new workbook, is filled and saved as .xls; that file and an .xlsx
// written by the package layer are read back by LibreOffice (as CSV) in one start. Workbooks
// read ahead in one start open afterwards without LibreOffice, each as what it holds (two of
// the same name in different folders too), and one cut short is refused by its name. Every start
// of one converter goes to one profile of its own, which LibreOffice never takes for a new
// version's first start: no graphics self-test, seconds of every start.
TEST(Office, XlsRoundTripAndWrittenFilesOpenInLibreOffice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tmp")));
    const EnvSetting temp("TMPDIR", dir.filePath(QStringLiteral("tmp"))); // where the converter works
    QString error;
    const QString fixture = dir.filePath(QStringLiteral("origine.xlsx"));
    ASSERT_TRUE(xlsxFixture(fixtureRows).write(fixture, &error)) << error.toStdString();
    auto office = std::make_shared<Office>();
    ASSERT_TRUE(office->convert({fixture}, QStringLiteral("xls:MS Excel 97"), dir.path(), &error))
        << error.toStdString();

    const QString origine = dir.filePath(QStringLiteral("origine.xls"));
    QFile whole(origine);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tronco")));
    const QString cut = dir.filePath(QStringLiteral("tronco/origine.xls"));
    writeBytes(cut, whole.read(whole.size() / 2));
    ASSERT_TRUE(office->readAhead({origine, cut}, &error)) << error.toStdString();

    const QString ordine = dir.filePath(QStringLiteral("ordine.xls"));
    std::unique_ptr<Workbook> book;
    {
        PathSetting noOffice(dir.filePath(QStringLiteral("vuota")));
        EXPECT_FALSE(Workbook::open(cut, &error, office));
        EXPECT_EQ(error, cut + QStringLiteral(": non è una cartella di lavoro leggibile"));
        book = Workbook::createFromTemplate(origine, ordine, &error, office);
    }
    ASSERT_TRUE(book) << error.toStdString();
    workbook::Sheet *sheet = book->sheet(0);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->cell(1, 1).text, QStringLiteral("Codice")); // what the template held
    EXPECT_EQ(sheet->cell(2, 2).kind, workbook::Cell::Kind::Date);
    sheet->setText(4, 1, QStringLiteral("8001234567890"));
    sheet->setNumber(4, 2, 24);
    sheet->setText(4, 5, QStringLiteral("Caffè"));
    ASSERT_TRUE(book->save(&error)) << error.toStdString();

    // An .xlsx written by the package layer alone.
    auto xlsx = Workbook::open(fixture, &error);
    ASSERT_TRUE(xlsx);
    xlsx->sheet(0)->setNumber(4, 1, 2.5);
    xlsx->sheet(0)->setText(4, 2, QStringLiteral("scritto"));
    // Texts XML cannot carry as they stand, each in a row, and how LibreOffice writes that row.
    const std::pair<QString, QString> texts[] = {
        {QStringLiteral("a\x01z"), QStringLiteral("a\x01z")},
        {QStringLiteral("r\rs"), QStringLiteral("\"r\rs\"")},
        {QStringLiteral("_x0041_"), QStringLiteral("_x0041_")},
        {QStringLiteral("\uFFFD|"), QStringLiteral("\uFFFD|")},
        {QStringLiteral("t\tn\nx"), QStringLiteral("\"t\tn\nx\"")},
    };
    int row = 5;
    for (const auto &text : texts)
        xlsx->sheet(0)->setText(row++, 1, text.first);
    const QString written = dir.filePath(QStringLiteral("scritto.xlsx"));
    ASSERT_TRUE(xlsx->saveAs(written, &error)) << error.toStdString();

    const QString csv = dir.filePath(QStringLiteral("csv"));
    ASSERT_TRUE(office->convert({ordine, written}, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                csv, &error))
        << error.toStdString();
    const QStringList ordineRows = readText(csv + QStringLiteral("/ordine.csv")).split(QLatin1Char('\n'));
    ASSERT_GE(ordineRows.size(), 4);
    EXPECT_TRUE(ordineRows[0].startsWith(QStringLiteral("Codice,Descrizione è")))
        << ordineRows[0].toStdString();
    EXPECT_TRUE(ordineRows[3].startsWith(QStringLiteral("8001234567890,24,,,Caffè")))
        << ordineRows[3].toStdString();
    const QStringList writtenRows = readText(csv + QStringLiteral("/scritto.csv")).split(QLatin1Char('\n'));
    ASSERT_GE(writtenRows.size(), 4);
    EXPECT_TRUE(writtenRows[3].startsWith(QStringLiteral("2.5,scritto"))) << writtenRows[3].toStdString();
    const QString writtenCsv = readText(csv + QStringLiteral("/scritto.csv"));
    for (const auto &text : texts)
        EXPECT_TRUE(writtenCsv.contains(u'\n' + text.second + u',')) << text.second.toStdString();

    // Read back by the layer too.
    auto reread = Workbook::open(ordine, &error, office);
    ASSERT_TRUE(reread) << error.toStdString();
    EXPECT_EQ(reread->sheet(0)->cell(4, 2).number, 24);
    EXPECT_EQ(reread->sheet(QStringLiteral("Altro"))->cell(1, 1).text, QStringLiteral("resta così"));

    QStringList profiles;
    for (const QString &folder :
         QDir(dir.filePath(QStringLiteral("tmp"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(dir.filePath(QStringLiteral("tmp/") + folder + QStringLiteral("/user"))))
            profiles << dir.filePath(QStringLiteral("tmp/") + folder + QStringLiteral("/user"));
    ASSERT_EQ(profiles.size(), 1) << profiles.join(u' ').toStdString();
    EXPECT_TRUE(QFileInfo::exists(profiles[0] + QStringLiteral("/config"))); // LibreOffice made it its own
    EXPECT_FALSE(QFileInfo::exists(profiles[0] + QStringLiteral("/GraphicsRenderTests.log")));
}

// Without LibreOffice, or when it does not finish in time, an .xls operation fails with a
// message; the converter that hangs is ended with everything it started.
TEST(Office, MissingOrStuckLibreOfficeIsAnError)
{
    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("ordine.xls"));
    writeBytes(xls, compoundFile());
    QString error;
    {
        PathSetting path(dir.filePath(QStringLiteral("vuota")));
        EXPECT_FALSE(Workbook::open(xls, &error));
        EXPECT_EQ(error,
                  QStringLiteral("LibreOffice Calc non è installato: i fogli Excel (.xls) non si possono "
                                 "aprire né salvare."));
    }
    const QString binPid = stuckOffice(dir);
    PathSetting path(dir.path() + QStringLiteral(":/usr/bin:/bin"));
    auto office = std::make_shared<Office>(std::chrono::seconds(1));
    EXPECT_FALSE(Workbook::open(xls, &error, office));
    EXPECT_EQ(error, QStringLiteral("LibreOffice non ha finito la conversione entro 1 secondi."));
    const qint64 pid = pidIn(binPid);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(ended(pid));
}

// While LibreOffice works the windows go on: a dialog shows the time passed, and "Interrompi"
// gives up at once and ends the converter.
TEST(Office, TheUserMayGiveUpWaiting)
{
    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("ordine.xls"));
    writeBytes(xls, compoundFile());
    const QString binPid = stuckOffice(dir);
    PathSetting path(dir.path() + QStringLiteral(":/usr/bin:/bin"));
    QString shown;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->value() < 1)
            return; // not yet; the dialog counts the seconds
        clicker.stop();
        shown = dialog->labelText();
        QPushButton *button = dialog->findChild<QPushButton *>();
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), QStringLiteral("Interrompi"));
        const QPointF at = QRectF(button->rect()).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(button, &event);
        }
    });
    clicker.start(50);
    QElapsedTimer clock;
    clock.start();
    QString error;
    auto office = std::make_shared<Office>(std::chrono::seconds(60));
    EXPECT_FALSE(Workbook::open(xls, &error, office));
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(error, QStringLiteral("Conversione con LibreOffice interrotta."));
    EXPECT_EQ(shown.toStdString(), "LibreOffice converte il foglio di lavoro... (1 s su 60 al massimo)");
    EXPECT_TRUE(ended(pidIn(binPid)));
    EXPECT_FALSE(QApplication::activeModalWidget());
}

// A file that is no workbook is refused with its name; an .xls is never read as text.
TEST(Office, NotAWorkbookIsRefusedByNameByLibreOffice)
{
    QTemporaryDir dir;
    QString error;
    QByteArray xlsx;
    {
        const QString whole = dir.filePath(QStringLiteral("intero.xlsx"));
        ASSERT_TRUE(xlsxFixture(fixtureRows).write(whole, &error)) << error.toStdString();
        QFile f(whole);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        xlsx = f.readAll();
    }
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"vuoto.xls", {}},
        {"vuoto.xlsx", {}},
        {"testo.xls", "Codice;Quantita\n8001234567890;12\nnote del cliente\n"},
        {"tronco.xlsx", xlsx.left(xlsx.size() / 2)},
        {"caso.xlsx", QByteArray(3000, '\x9c')},
    };
    auto office = std::make_shared<Office>();
    for (const auto &c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        writeBytes(file, c.bytes);
        EXPECT_FALSE(Workbook::open(file, &error, office)) << c.name;
        EXPECT_EQ(error, file + QStringLiteral(": non è una cartella di lavoro leggibile")) << c.name;
    }
}

// Keys typed while LibreOffice works (a scanner's Enter, a blank) leave the conversion waiting to
// its end; Esc gives it up, as the button does.
TEST(Office, AStrayKeyDoesNotGiveUpTheConversion)
{
    struct Caso
    {
        Qt::Key tasto;
        bool interrompe;
    };
    const Caso casi[] = {
        {Qt::Key_Return, false}, {Qt::Key_Enter, false}, {Qt::Key_Space, false}, {Qt::Key_Escape, true}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.tasto);
        QTemporaryDir dir;
        const QString xls = dir.filePath(QStringLiteral("ordine.xls"));
        writeBytes(xls, compoundFile());
        const QString binPid = stuckOffice(dir);
        PathSetting path(dir.path() + QStringLiteral(":/usr/bin:/bin"));
        bool premuto = false;
        QTimer tastiera;
        QObject::connect(&tastiera, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->value() < 1)
                return;
            tastiera.stop();
            premuto = true;
            // Where the window system sends a key: the focused control, else the window.
            QWidget *destinatario = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
            QTest::keyClick(destinatario, c.tasto);
        });
        tastiera.start(50);
        QString error;
        auto office = std::make_shared<Office>(std::chrono::seconds(2));
        EXPECT_FALSE(Workbook::open(xls, &error, office));
        EXPECT_TRUE(premuto);
        EXPECT_EQ(error.toStdString(), c.interrompe
                                           ? "Conversione con LibreOffice interrotta."
                                           : "LibreOffice non ha finito la conversione entro 2 secondi.");
        EXPECT_TRUE(ended(pidIn(binPid)));
    }
}
