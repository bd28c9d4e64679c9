#pragma once

#include <QString>

// The program's error log ("errori.log" in the data folder): the technical side of a failure
// whose plain words were shown to the user. A log that cannot be written is passed over.
void appendErrorLog(const QString &logFile, const QString &where, const QString &detail,
                    const QString &context = {});
