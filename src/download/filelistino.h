#pragma once

#include "platform/files/textfile.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

// The price-list file read whole before the import writes anything: its article records, where
// each lies, and the lines it refuses.
namespace download::listino {

// An article record of the file: where its line lies, and its code.
struct RigaLetta
{
    qsizetype inizio = 0;
    qsizetype lunghezza = 0;
    int line = 0;
    qint32 codart = 0;
};

// The list file read whole before anything is written: the article records with their line
// numbers, the number of lines, whether the last line was cut off before its end, and the lines
// refused with the reason. The records' fields are taken one record at a time while they are
// written.
struct FileListino
{
    QByteArray bytes; // read, not mapped: a file cut while it is read must not bring the program down
    std::vector<RigaLetta> righe;
    int linee = 0;
    bool interrotto = false;
    textfile::NotCodePage diverso; // a Unicode encoding or a NUL inside: not read
    QStringList ignorate;          // "riga N (reason)"
    QSet<qint32> trattenuti;       // codes of refused records: their articles stay as they were
};

// A record's text: the list is read only in the code page.
QString decodifica(const char *p, qsizetype n);

// False when the file cannot be read; a file in another encoding is read as `diverso`.
bool leggiFile(const QString &path, FileListino &out);

} // namespace download::listino
