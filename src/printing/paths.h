#pragma once

#include <QString>

class Session;

// Where the prints find their files: the data folder on drive C: and on the program's drive.
namespace printing {

QString cartellaDati(const Session &session);
// "C:" + the data folder + name: the files that live on drive C: whatever the program's drive.
QString suC(const Session &session, const QString &name);
// The program's drive + the data folder + name.
QString suUnita(const Session &session, const QString &name);

} // namespace printing
