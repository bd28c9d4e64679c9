/*
 * Writes and reads whole files for tests and builds two expected texts, a message and a UTF-16
 * byte string. The dated writeBytes() goes through the plain one and then changes the file's time.
 */
#include "support/filebytes.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

void writeBytes(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void writeBytes(const QString &path, const QByteArray &bytes, const QDateTime &modified)
{
    writeBytes(path, bytes);
    QFile file(path);
    // ReadWrite keeps the bytes just written, where WriteOnly alone would truncate them;
    // setFileTime needs the file open.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

QString sameNameText(const QStringList &pathsAndTimes)
{
    QString text =
        QStringLiteral("Questi file hanno lo stesso nome, diverso solo per maiuscole e minuscole:");
    // Entries are taken in pairs, path then time; a last path without a time is left out.
    for (qsizetype i = 0; i + 1 < pathsAndTimes.size(); i += 2)
        text += u'\n' + QDir::toNativeSeparators(pathsAndTimes[i]) + QStringLiteral(" (del ") +
                pathsAndTimes[i + 1] + u')';
    return text + QStringLiteral("\nNessuno è stato letto: togliere dalla cartella quelli da non leggere, "
                                 "lasciandone uno solo, e riprovare.");
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QByteArray utf16WithMark(const QString &text)
{
    QByteArray bytes("\xFF\xFE");
    // Low byte first: "è" (U+00E8) becomes E8 00. A character outside the basic plane gives two
    // such units.
    for (const QChar c : text)
        bytes += QByteArray(1, char(c.unicode() & 0xFF)) + QByteArray(1, char(c.unicode() >> 8));
    return bytes;
}
