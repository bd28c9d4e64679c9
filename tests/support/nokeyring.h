#pragma once

#include <QByteArray>
#include <QString>

// Cases that need a machine without a keyring run again in a child process of their own test
// binary, with no D-Bus session and the given (empty) home folder. inNoKeyringChild() tells the child apart;
// runWithoutKeyring() starts it on one case and gives its output; true when the case passed.
bool inNoKeyringChild();
bool runWithoutKeyring(const char *gtestFilter, const QString &home, QByteArray *output);
