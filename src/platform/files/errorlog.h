#pragma once

#include <QString>

// The program's error log ("errori.log" in the data folder): the technical side of a failure
// whose plain words were shown to the user. False when the log could not be written (nothing
// then points the user to it).
bool appendErrorLog(const QString &logFile, const QString &where, const QString &detail,
                    const QString &context = {});
