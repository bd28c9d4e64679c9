#include "platform/workbook/office.h"

#include "platform/archive/zippackage.h"
#include "platform/files/fileops.h"
#include "platform/files/readfile.h"
#include "platform/process/waitprocess.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Named .xls or holding one, whatever its name: LibreOffice reads it through the Excel filter.
bool isXls(const QString &path)
{
    return QFileInfo(path).suffix().compare(QStringLiteral("xls"), Qt::CaseInsensitive) == 0 ||
           workbookKind(path) == WorkbookKind::Xls;
}

QByteArray contentOf(const QString &path, bool *read)
{
    QFile file;
    *read = files::openToRead(file, path);
    return *read ? file.readAll() : QByteArray();
}

// A new profile that LibreOffice takes as set up. LibreOffice records the version that last ran
// on a profile only when it shows a document, never in a headless conversion: every start would
// be taken for the first after an upgrade and run the graphics self-test, most of a start's time
// (5 of 6 seconds). The profile is this program's own and never shown, so it is marked as last
// run by a version no LibreOffice reaches: no start of any version is an upgrade.
bool makeProfile(const QString &folder)
{
    static const QByteArray settings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
        "oor:op=\"fuse\"><value>999.9</value></prop></item>\n"
        "</oor:items>\n";
    return QDir(folder).mkpath(QStringLiteral("user")) &&
           files::writeWhole(folder + QStringLiteral("/user/registrymodifications.xcu"), settings);
}

} // namespace

QString unreadableWorkbook(const QString &path)
{
    return path + QStringLiteral(": non è una cartella di lavoro leggibile");
}

WorkbookKind workbookKind(const QString &path)
{
    static const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    static const QByteArray zip("PK\x03\x04", 4);
    // Never a file the program holds (its databases and their logs). Two names differing only in
    // case are both listed, and refused when read.
    QFile file;
    if (!files::openToPeek(file, path))
        return WorkbookKind::Other;
    const QByteArray head = file.read(compound.size());
    if (head == compound)
        return WorkbookKind::Xls;
    // A zip is a workbook only with a workbook inside: a downloaded archive is none.
    return head.startsWith(zip) && ZipPackage::holds(path, QStringLiteral("xl/workbook.xml"))
               ? WorkbookKind::Xlsx
               : WorkbookKind::Other;
}

Office::Office(std::chrono::seconds timeLimit) : m_timeLimit(timeLimit) {}

QString Office::program()
{
    QString path = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    return path;
}

std::unique_ptr<QTemporaryDir> Office::workFolder()
{
    // Not named after the application, whose name holds a blank: LibreOffice takes its profile
    // as a URL and gets stuck on a blank in it.
    return std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tarvek-office-XXXXXX"));
}

bool Office::run(const QStringList &files, const QString &format, const QString &folder, QString *error,
                 QString *output)
{
    const QString soffice = program();
    if (soffice.isEmpty()) {
        *error =
            QStringLiteral("LibreOffice Calc non è installato: i fogli Excel (.xls) non si possono aprire né "
                           "salvare.");
        return false;
    }
    if (!m_profile) {
        auto profile = workFolder();
        if (profile->isValid() && makeProfile(profile->path()))
            m_profile = std::move(profile);
    }
    if (!m_profile) {
        *error = QStringLiteral("Impossibile creare la cartella di lavoro di LibreOffice.");
        return false;
    }
    QProcess office;
    office.setProgram(soffice);
    QStringList arguments{
        QStringLiteral("-env:UserInstallation=") +
            QUrl::fromLocalFile(m_profile->path()).toString(QUrl::FullyEncoded),
        QStringLiteral("--headless"),
        QStringLiteral("--invisible"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"),
    };
    // LibreOffice reads what its own filters do not recognise as text: an .xls goes through the
    // Excel filter only, so a file that is no workbook fails instead of becoming rows of junk.
    if (std::all_of(files.begin(), files.end(), isXls))
        arguments << QStringLiteral("--infilter=MS Excel 97");
    arguments << QStringLiteral("--convert-to") << format << QStringLiteral("--outdir") << folder;
    office.setArguments(arguments + files);
    office.setProcessChannelMode(QProcess::MergedChannels);
    // Its own session: LibreOffice's launcher starts soffice.bin, and the whole group is ended.
    office.setChildProcessModifier([] { ::setsid(); });
    office.start();
    if (!office.waitForStarted()) {
        *error = QStringLiteral("LibreOffice non si avvia: ") + office.errorString();
        return false;
    }
    const process::Wait end =
        process::waitFor(office, m_timeLimit, QStringLiteral("LibreOffice converte il foglio di lavoro..."),
                         QStringLiteral("Conversione"));
    m_givenUp = end == process::Wait::GivenUp;
    if (end != process::Wait::Finished) {
        process::endGroup(office);
        *error = end == process::Wait::GivenUp
                     ? QStringLiteral("Conversione con LibreOffice interrotta.")
                     : QStringLiteral("LibreOffice non ha finito la conversione entro %1 secondi.")
                           .arg(m_timeLimit.count());
        return false;
    }
    *output = QString::fromLocal8Bit(office.readAll()).trimmed();
    return true;
}

bool Office::convert(const QStringList &files, const QString &format, const QString &folder, QString *error)
{
    QString output;
    if (!run(files, format, folder, error, &output))
        return false;
    const QString suffix = format.section(QLatin1Char(':'), 0, 0);
    const bool allXls = std::all_of(files.begin(), files.end(), isXls);
    for (const QString &file : files) {
        const QString out =
            folder + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QLatin1Char('.') + suffix;
        if (!QFileInfo::exists(out)) {
            *error = allXls ? unreadableWorkbook(file)
                            : QStringLiteral("LibreOffice non ha convertito ") + file + QStringLiteral(": ") +
                                  output;
            return false;
        }
    }
    return true;
}

bool Office::readAhead(const QStringList &xlsFiles, QString *error)
{
    if (!m_copiesFolder)
        m_copiesFolder = workFolder();
    if (!m_copiesFolder->isValid()) {
        *error = QStringLiteral("Impossibile creare la cartella di lavoro di LibreOffice.");
        return false;
    }
    // Each content goes in once, under a name of its own: files of the same name in different
    // folders do not meet in the output folder.
    QStringList inputs;
    std::vector<QByteArray> keys;
    for (const QString &path : xlsFiles) {
        bool read = false;
        const QByteArray bytes = contentOf(path, &read);
        if (!read)
            continue; // xlsxCopy says so
        const QByteArray key = files::digest(bytes);
        if (m_copies.contains(key) || std::find(keys.begin(), keys.end(), key) != keys.end())
            continue;
        if (bytes.isEmpty()) { // LibreOffice would open it as a new, empty book
            m_copies[key] = QString();
            continue;
        }
        const QString input = m_copiesFolder->filePath(QString::fromLatin1(key) + QStringLiteral(".xls"));
        QFile copy(input);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size()) {
            *error = QStringLiteral("Impossibile scrivere ") + input;
            return false;
        }
        inputs << input;
        keys.push_back(key);
    }
    if (inputs.isEmpty())
        return true;
    QString output;
    const bool ran = run(inputs, QStringLiteral("xlsx"), m_copiesFolder->path(), error, &output);
    for (size_t i = 0; i < keys.size(); ++i) {
        QFile::remove(inputs.at(static_cast<qsizetype>(i)));
        const QString out = m_copiesFolder->filePath(QString::fromLatin1(keys[i]) + QStringLiteral(".xlsx"));
        if (ran)
            m_copies[keys[i]] = QFileInfo::exists(out) ? out : QString();
    }
    return ran;
}

QString Office::xlsxCopy(const QString &xls, QString *error)
{
    bool read = false;
    const QByteArray key = files::digest(contentOf(xls, &read));
    if (read && !m_copies.contains(key) && !readAhead({xls}, error))
        return {};
    const auto copy = read ? m_copies.find(key) : m_copies.end();
    if (copy == m_copies.end() || copy->second.isEmpty()) {
        *error = unreadableWorkbook(xls);
        return {};
    }
    return copy->second;
}
