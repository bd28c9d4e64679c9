#pragma once

#include <QByteArray>
#include <QString>

// Whole files as bytes, for tests of what the program reads and writes.

// Writes the bytes to the file, making its folders; fails the test when it cannot.
void writeBytes(const QString &path, const QByteArray &bytes);

// The file's bytes, or "<unreadable>" when it is missing or cannot be read.
QByteArray readBytes(const QString &path);

// The text in UTF-16 (little-endian) with its mark, as some Windows programs save text.
QByteArray utf16WithMark(const QString &text);
