#include "download/documenti.h"

#include "platform/files/rootmap.h"
#include "platform/files/textfile.h"
#include "platform/vb/vb.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace download {

namespace {

bool cifre(const QString &text)
{
    return !text.isEmpty() &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString numeroDocumento(const QString &fileName)
{
    return fileName.left(7);
}

// Writes the lines into a file that replaces the target only once it is complete.
bool scriviRighe(const QString &path, const QStringList &righe)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &r : righe)
        file.write(textfile::toCp1252(r) + "\r\n");
    return file.commit();
}

} // namespace

QString codice6(qint64 codice)
{
    return QStringLiteral("%1").arg(codice, 6, 10, QLatin1Char('0'));
}

bool nomeDocumento(const QString &fileName, const QString &code6)
{
    if (fileName.size() != 21 || !fileName.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        return false;
    const QString codice = fileName.mid(11, 6);
    return cifre(fileName.left(7)) && cifre(codice) && (code6.isEmpty() || codice == code6);
}

QStringList documenti(const QString &folder, const QString &code6)
{
    QStringList nomi;
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        if (nomeDocumento(name, code6))
            nomi << name;
    }
    std::sort(nomi.begin(), nomi.end(), RootMap::nameLess);
    QStringList out;
    for (const QString &n : nomi)
        out << QDir(folder).filePath(n);
    return out;
}

DocumentiOutcome copieDocumenti(const QString &folder, const QString &code6)
{
    DocumentiOutcome out;
    for (const QString &sorgente : documenti(folder, code6)) {
        const QString nome = QFileInfo(sorgente).fileName();
        const QString copia = QDir(folder).filePath(numeroDocumento(nome) + QStringLiteral(".txt"));
        bool ok = false;
        QStringList righe = textfile::readLines(sorgente, &ok);
        if (!ok) {
            out.error = sorgente;
            return out;
        }
        for (QString &r : righe)
            r = vb::fixed(r, larghezzaDocumento);
        if (!scriviRighe(copia, righe)) {
            out.error = copia;
            return out;
        }
        out.scritti << copia;
        out.eliminati += QFile::remove(sorgente);
    }
    out.done = true;
    return out;
}

DocumentiOutcome unisciDocumenti(const QString &folder)
{
    DocumentiOutcome out;
    QStringList uniti;
    QStringList righe;
    for (const QString &sorgente : documenti(folder)) {
        const QString nome = QFileInfo(sorgente).fileName();
        if (!nome.startsWith(u'0'))
            continue;
        bool ok = false;
        const QStringList linee = textfile::readLines(sorgente, &ok);
        if (!ok) {
            out.error = sorgente;
            return out;
        }
        const QString coda = numeroDocumento(nome) + QString::number(nome.mid(11, 6).toLongLong());
        for (const QString &l : linee)
            righe << vb::fixed(l, larghezzaDocumento) + coda;
        uniti << sorgente;
    }
    const QString fatture = QDir(folder).filePath(QStringLiteral("fatture.txt"));
    if (!scriviRighe(fatture, righe)) {
        out.error = fatture;
        return out;
    }
    out.scritti << fatture;
    for (const QString &s : uniti)
        out.eliminati += QFile::remove(s);
    out.done = true;
    return out;
}

} // namespace download
