#include "download/filelistino.h"

#include "download/recordlistino.h"
#include "platform/files/readfile.h"

#include <algorithm>
#include <QFile>

namespace download::listino {

namespace {

// Blanks (read as 0) or a number: a field holding anything else is no number.
bool campoNumerico(QStringView riga, int colonna, int larghezza)
{
    const QStringView campo = riga.mid(colonna - 1, larghezza);
    return campo.trimmed().isEmpty() || formaNumero(campo);
}

// Why an article record cannot be taken, or nothing when it can.
QString difetto(QStringView riga)
{
    if (riga.size() < 66)
        return QStringLiteral("riga incompleta");
    struct Campo
    {
        int colonna, larghezza;
        const char *nome;
    };
    for (const Campo &c : {Campo{42, 3, "imballo"}, Campo{45, 2, "IVA"}, Campo{47, 7, "prezzo"},
                           Campo{148, 3, "codice gruppo"}})
        if (riga.size() >= c.colonna && !campoNumerico(riga, c.colonna, c.larghezza))
            return QLatin1String(c.nome) + QStringLiteral(" non numerico");
    return {};
}

} // namespace

QString decodifica(const char *p, qsizetype n)
{
    return textfile::fromCp1252(QByteArrayView(p, n));
}

bool leggiFile(const QString &path, FileListino &out)
{
    QFile file;
    if (!files::openToRead(file, path))
        return false;
    out.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    // Lines as every text file's are read: the encoding decided on the whole file, the marks in
    // front and the padding at the end (a Ctrl-Z, NUL bytes) no text, a line ended by CR LF, CR or
    // LF. Only the code page is read; anything else is named with the lines that say so.
    textfile::TextLines lines(out.bytes);
    if (lines.encoding() != textfile::Encoding::Cp1252 || lines.text().contains('\0')) {
        out.diverso = textfile::notCodePage(out.bytes);
        return true;
    }
    const char *p = out.bytes.constData();
    out.righe.reserve(size_t(lines.text().size() / 200 + 16));
    qsizetype recordPiuCorto = larghezzaRiga; // of the records ended by their line end
    // The last line with text, and the last line listed as a broken code that may be a trailer.
    int ultimaConTesto = 0, ultimoCodiceRotto = 0;
    for (textfile::TextLines::Line riga; lines.next(riga);) {
        ++out.linee;
        const qsizetype start = riga.bytes.data() - p;
        const bool ultima = riga.end.isEmpty();
        const qsizetype lunghezza = qMin<qsizetype>(riga.bytes.size(), larghezzaRiga);
        // Columns 1-9 tell an article record; the bytes that are no digit, sign, point or blank
        // count alike.
        const QString testo = decodifica(p + start, lunghezza);
        const auto codice = codiceRecord(testo);
        if (ultima && codice && lunghezza < qMin<qsizetype>(recordPiuCorto, 242)) {
            // The last record may lack its line end; one shorter than the records was cut short.
            out.interrotto = true;
        } else if (!codice) {
            // A heading, a blank line or a trailer is no record; a line with digits in the code, or
            // of the length of a record with no code at all, is one whose code is broken.
            const QStringView nove = QStringView(testo).left(9);
            if ((lunghezza >= 54 && nove.trimmed().isEmpty()) ||
                std::any_of(nove.begin(), nove.end(), [](QChar c) { return c.isDigit(); })) {
                out.ignorate << QStringLiteral("riga %1 (codice non numerico)").arg(out.linee);
                // Only a line without a code or too short for a record may close the list.
                ultimoCodiceRotto = nove.trimmed().isEmpty() || lunghezza < 66 ? out.linee : 0;
            }
        } else if (const QString perche = difetto(testo); !perche.isEmpty()) {
            out.ignorate << QStringLiteral("riga %1 (%2)").arg(out.linee).arg(perche);
            out.trattenuti.insert(*codice);
        } else {
            out.righe.push_back({start, lunghezza, out.linee, *codice});
            if (!ultima)
                recordPiuCorto = qMin(recordPiuCorto, lunghezza);
        }
        if (!QStringView(testo).trimmed().isEmpty())
            ultimaConTesto = out.linee;
    }
    // The line that closes the list after its last record (a count, a date) is its trailer, no
    // broken record.
    if (ultimoCodiceRotto > 0 && ultimoCodiceRotto == ultimaConTesto)
        out.ignorate.removeLast();
    return true;
}

} // namespace download::listino
