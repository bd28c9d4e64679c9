#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The bytes of a text file below any decision of its encoding: the Windows code page (1252) both
// ways, and where the text and its lines end. The one rule of the encoding (codepage.h) and the
// files' readers and writers (textfile.h) both stand on it.
namespace textfile {

// The UTF-8 byte-order mark.
inline constexpr QByteArrayView utf8Mark("\xEF\xBB\xBF", 3);

// Characters that Windows-1252 cannot hold become '?'.
QByteArray toCp1252(const QString &text);
QString fromCp1252(QByteArrayView bytes);

// The size of the text without the padding at its end: trailing Ctrl-Z (the DOS end-of-file mark)
// and NUL bytes, which some terminals write after the last line, end the text.
qsizetype textSize(const QByteArray &bytes);
// The text of a file: without that padding and without the UTF-8 byte-order marks in front (Notepad
// writes one; a file saved twice may carry two).
QByteArrayView textBody(const QByteArray &bytes);
// The place of the first line end (CR or LF) at or after `from`, or the end of the text.
qsizetype lineEnd(QByteArrayView text, qsizetype from);
// The place after the line end at `at` (CR LF, CR or LF; nothing at the end of the text).
qsizetype afterLineEnd(QByteArrayView text, qsizetype at);

} // namespace textfile
