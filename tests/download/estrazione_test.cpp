#include "download/estrazione.h"
#include "support/filebytes.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

// The undo of a placing that failed midway (a program update, a list download): what it cannot put
// back is told, file by file, and the copy of what a file held is kept.

using namespace download;

namespace {

TEST(AnnullaPosa, NamesEveryFileItCannotPutBackAndKeepsItsCopy)
{
    QTemporaryDir dir;
    const QString cartella = dir.filePath(QStringLiteral("programma"));
    const QString riserva = dir.filePath(QStringLiteral("riserva"));
    QDir().mkpath(cartella);
    QDir().mkpath(riserva);
    const auto in = [](const QString &folder, const char *name) {
        return folder + u'/' + QLatin1String(name);
    };
    // A folder in the way where a placed file was: it can be neither removed nor replaced.
    const auto cartellaInMezzo = [&](const char *name) {
        QDir().mkpath(in(cartella, name));
        writeBytes(in(cartella, name) + QStringLiteral("/dentro.txt"), "altro");
    };
    writeBytes(in(cartella, "nuovo"), "nuovo");
    writeBytes(in(cartella, "tarvek"), "nuovo programma");
    writeBytes(in(riserva, "0"), "vecchio programma");
    cartellaInMezzo("leggimi.txt");
    writeBytes(in(riserva, "1"), "vecchio leggimi");
    cartellaInMezzo("libreria.so");

    const QStringList rimasti = annullaPosa({{in(cartella, "nuovo"), {}},
                                             {in(cartella, "tarvek"), in(riserva, "0")},
                                             {in(cartella, "leggimi.txt"), in(riserva, "1")},
                                             {in(cartella, "libreria.so"), {}}});

    EXPECT_EQ(rimasti, (QStringList{QStringLiteral("Impossibile togliere il nuovo file ") +
                                        QDir::toNativeSeparators(in(cartella, "libreria.so")),
                                    QStringLiteral("Impossibile rimettere com'era ") +
                                        QDir::toNativeSeparators(in(cartella, "leggimi.txt")) +
                                        QStringLiteral(": il file precedente è in ") +
                                        QDir::toNativeSeparators(in(riserva, "1"))}));
    EXPECT_FALSE(QFileInfo::exists(in(cartella, "nuovo")));
    EXPECT_EQ(readBytes(in(cartella, "tarvek")), "vecchio programma");
    EXPECT_EQ(readBytes(in(riserva, "1")), "vecchio leggimi");
    EXPECT_EQ(readBytes(in(cartella, "leggimi.txt") + QStringLiteral("/dentro.txt")), "altro");
}

} // namespace
