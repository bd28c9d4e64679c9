#include "platform/workbook/office.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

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

bool Office::convert(const QStringList &files, const QString &format, const QString &folder, QString *error)
{
    const QString soffice = program();
    if (soffice.isEmpty()) {
        *error =
            QStringLiteral("LibreOffice Calc non è installato: i fogli Excel (.xls) non si possono aprire né "
                           "salvare.");
        return false;
    }
    if (!m_profile)
        m_profile = workFolder();
    if (!m_profile->isValid()) {
        *error = QStringLiteral("Impossibile creare la cartella di lavoro di LibreOffice.");
        return false;
    }
    QProcess office;
    office.setProgram(soffice);
    office.setArguments(QStringList{
                            QStringLiteral("-env:UserInstallation=") +
                                QUrl::fromLocalFile(m_profile->path()).toString(QUrl::FullyEncoded),
                            QStringLiteral("--headless"),
                            QStringLiteral("--invisible"),
                            QStringLiteral("--norestore"),
                            QStringLiteral("--nolockcheck"),
                            QStringLiteral("--convert-to"),
                            format,
                            QStringLiteral("--outdir"),
                            folder,
                        } +
                        files);
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start();
    const int limit = static_cast<int>(std::chrono::milliseconds(m_timeLimit).count());
    if (!office.waitForFinished(limit)) {
        // Only the converter started here is ended; nothing else of the user's.
        const bool started = office.state() != QProcess::NotRunning;
        office.kill();
        office.waitForFinished(5000);
        *error = started ? QStringLiteral("LibreOffice non ha finito la conversione entro %1 secondi.")
                               .arg(m_timeLimit.count())
                         : QStringLiteral("LibreOffice non si avvia: ") + office.errorString();
        return false;
    }
    const QString suffix = format.section(QLatin1Char(':'), 0, 0);
    for (const QString &file : files) {
        const QString out =
            folder + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QLatin1Char('.') + suffix;
        if (!QFileInfo::exists(out)) {
            *error = QStringLiteral("LibreOffice non ha convertito ") + file + QStringLiteral(": ") +
                     QString::fromLocal8Bit(office.readAll()).trimmed();
            return false;
        }
    }
    return true;
}
