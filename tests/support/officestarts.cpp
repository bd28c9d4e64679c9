/*
 * Counts LibreOffice starts through a file that gains a line for each one, and fails a test case
 * that caused some without saying so in its name. install() prepares the environment that child
 * processes inherit, and OnTestEnd() compares the count with the one seen after the case before.
 */
#include "support/officestarts.h"

#include "platform/workbook/office.h"
#include "support/testpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

std::unique_ptr<OfficeStarts> OfficeStarts::install()
{
    const QString program = Office::program();
    if (program.isEmpty())
        return nullptr;
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid())
        return nullptr;
    qputenv("TARVEK_OFFICE_PROGRAM", QFile::encodeName(program));
    qputenv("TARVEK_OFFICE_STARTS", QFile::encodeName(folder->filePath(QStringLiteral("starts"))));
    qputenv("PATH", QFile::encodeName(testpaths::office()) + ':' + qgetenv("PATH"));
    return std::unique_ptr<OfficeStarts>(new OfficeStarts(std::move(folder)));
}

OfficeStarts::OfficeStarts(std::unique_ptr<QTemporaryDir> folder)
    : m_folder(std::move(folder)), m_counter(m_folder->filePath(QStringLiteral("starts")))
{}

qint64 OfficeStarts::starts() const
{
    QFile file(m_counter);
    // No file yet means nothing was started.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().count('\n');
}

void OfficeStarts::OnTestEnd(const ::testing::TestInfo &test)
{
    // Starts made while the suite was set up count for its first case.
    const qint64 now = starts();
    // With 3 starts seen before and 5 now, this case answers for 2. m_seen moves on even when the
    // case may start it, so the next one is not charged.
    const qint64 started = now - m_seen;
    m_seen = now;
    if (started > 0 && !QString::fromUtf8(test.name()).contains(QStringLiteral("LibreOffice")))
        ADD_FAILURE()
            << test.test_suite_name() << "." << test.name() << " started LibreOffice " << started
            << " time(s): put \"LibreOffice\" in its name, so it runs in the \"office\" ctest entry "
               "(label office) and not in the ordinary entry of its binary.";
}
