/*
 * Turns the path macros the build defines into Qt values; each must expand to a string literal,
 * since QStringLiteral takes nothing else.
 */
#include "support/testpaths.h"

namespace testpaths {

QString fixture(const QString &relative)
{
    return QStringLiteral(TARVEK_FIXTURES "/") + relative;
}

QString sourceDir()
{
    return QStringLiteral(TARVEK_SOURCE_DIR);
}

QByteArray servers()
{
    return QByteArrayLiteral(TARVEK_TEST_SERVERS);
}

QString office()
{
    return QStringLiteral(TARVEK_TEST_OFFICE);
}

QString ftpServers()
{
    return QStringLiteral(TARVEK_FTP_SERVERS);
}

} // namespace testpaths
