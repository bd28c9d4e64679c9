#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Whole files as bytes, for tests of what the program reads and writes.

// Writes the bytes to the file, making its folders; fails the test when it cannot.
void writeBytes(const QString &path, const QByteArray &bytes);

// The same, the file then dated as last changed at that time.
void writeBytes(const QString &path, const QByteArray &bytes, const QDateTime &modified);

// The message that names files whose names differ only in case, as the clerk reads it: each local
// path with its time as shown ("dd/mm/yyyy hh:mm"), in the order the message lists them.
QString sameNameText(const QStringList &pathsAndTimes);

// The file's bytes, or "<unreadable>" when it is missing or cannot be read.
QByteArray readBytes(const QString &path);

// The text in UTF-16 (little-endian) with its mark, as some Windows programs save text.
QByteArray utf16WithMark(const QString &text);
