#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// The one decision of the encoding a text file is written in, for every reader of the shop's text
// files (price list, offers, invoices, supplier documents, settings, readings). Shop files come in
// the Windows code page (1252); some PC programs write UTF-8. A file is UTF-8 only when it decodes
// as UTF-8 whole (but for a character cut by its end) and either holds a letter or sign a shop's
// file may hold, or carries the mark and no character a shop's file never holds. Code-page text
// whose bytes happen to be valid UTF-8 decodes as such characters: "CAFFÈ€" (C8 80) as U+0200,
// "è", a no-break space and "€" (E8 A0 80) as U+8800, a Chinese ideograph; they tell nothing, so a
// file whose only UTF-8 is such stays in the code page, with or without a mark in front. A file
// that holds UTF-8 among bytes that are no UTF-8 (files of both joined) is Mixed: each text between
// line ends is decided by itself, and a text of both in one is named by its reader. UTF-16 and
// UTF-32 are told by their mark or the NUL bytes beside the letters. The lines of a text as the
// rule reads them (TextLines) are here too; the files' readers and writers are in textfile.h.
namespace textfile {

enum class Encoding
{
    Cp1252,
    Utf8,
    Mixed,
    Utf16,
    Utf32
};

Encoding encodingOf(const QByteArray &file);
// Of a file that rule reads as UTF-16 or UTF-32, whether its byte order is big-endian (BE; false:
// little-endian, LE), by its mark or where the NUL bytes beside its letters stand.
bool bigEndian(const QByteArray &file);

// How one text between line ends of a file of that encoding reads.
enum class PieceKind
{
    Cp1252,
    Utf8,
    Both // UTF-8 and the code page in one text: no field keeps its place
};

struct Piece
{
    PieceKind kind = PieceKind::Cp1252;
    qsizetype cutFrom = -1; // UTF-8 cut by the end of the file: read as one replacement character
};

// `marked`: the file begins with the UTF-8 mark; `last`: the text ends the file, so that only
// there a sequence can be cut by a transfer.
Piece pieceOf(QByteArrayView bytes, Encoding encoding, bool marked, bool last);
// The text as its piece says; a text of both as it can best be shown (its UTF-8 letters as
// UTF-8, its other bytes in the code page).
QString decodePiece(QByteArrayView bytes, const Piece &piece);

// The text in the code page, written so that the one rule reads it back as it stands: a letter
// whose byte begins, with the bytes after it, a UTF-8 character a shop's file may hold ("Ã¨" read
// as "è", "ï»¿" as the mark) is written as '?'. Only text decoded from UTF-8 holds such letters (a
// file the rule reads in the code page has none), so a written line keeps every column.
QByteArray toCp1252AsRead(const QString &text);

// The lines (from 1, as CR LF, CR or LF end them) that decided a UTF-8 or Mixed file: those that
// hold a letter or sign of a shop's file in UTF-8, and of a Mixed file those of both encodings
// among them; what a reader that takes only the code page names. A UTF-8 file none of whose lines
// holds one is UTF-8 by its mark.
struct Utf8Lines
{
    std::vector<qsizetype> utf8;
    std::vector<qsizetype> both;
    bool byMark = false;
};
Utf8Lines utf8Lines(const QByteArray &file);

// The lines of a file's text as the one rule of every text file reads them: the encoding decided
// once on the whole file (textfile::encodingOf), the UTF-8 marks in front and the padding at the
// end dropped (textfile::textBody), each line ended by CR LF, CR or LF; a last line without an end
// counts, an empty text has no line. Each line comes as its bytes, seen in the file, and how they
// read (textfile::pieceOf). The file must outlive it.
class TextLines
{
public:
    struct Line
    {
        QByteArrayView bytes; // without its end
        QByteArrayView end;   // CR LF, CR, LF, or nothing after the last line
        qsizetype number = 0; // from 1
        Piece piece;

        QString text() const { return decodePiece(bytes, piece); }
    };

    explicit TextLines(const QByteArray &file);
    Encoding encoding() const { return m_encoding; }
    bool marked() const { return m_marked; }
    // The text: the file without its marks and end padding.
    QByteArrayView text() const { return m_text; }
    // The next line; false at the end of the text.
    bool next(Line &line);
    bool atEnd() const { return m_pos >= m_text.size(); }

private:
    QByteArrayView m_text;
    Encoding m_encoding = Encoding::Cp1252;
    bool m_marked = false;
    qsizetype m_pos = 0;
    qsizetype m_line = 0;
};

} // namespace textfile
