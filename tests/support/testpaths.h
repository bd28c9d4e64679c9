#pragma once

#include <QByteArray>
#include <QString>

// The folders of this clone that the tests read: named by the build in one source alone, so that
// every other source of the tests compiles the same in any clone's folder.
namespace testpaths {

// A file below tests/fixtures ("access/nwind.mdb").
QString fixture(const QString &relative);
// The clone's top folder.
QString sourceDir();
// tests/support/servers: the loopback servers' scripts.
QByteArray servers();
// tests/support/office: the counting stand-in for LibreOffice.
QString office();
// Where scripts/ftp-servers.sh unpacks proftpd and pure-ftpd, in the build's folder.
QString ftpServers();

} // namespace testpaths
