/*
 * The caller writes the PDF between the two calls: the first only picks an unused path and
 * reserves nothing, the second opens the file or reports its location.
 */
#include "core/pdfoutput.h"

#include "core/session.h"
#include "platform/process/processservice.h"

#include <QDir>
#include <QFileInfo>

namespace pdfoutput {

QString nuovoFile(Session &s, const QString &stem)
{
    const QDir folder(s.local(s.unita_disco + s.cartella_dati));
    folder.mkpath(QStringLiteral("."));
    const QString base = stem + QLatin1Char('_') + s.now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = base + QStringLiteral(".pdf");
    // Counting starts at 2: a second document with the same stem and second ends in "-2.pdf", a
    // third in "-3.pdf".
    for (int n = 2; QFileInfo::exists(folder.filePath(name)); ++n)
        name = base + QStringLiteral("-%1.pdf").arg(n);
    return folder.filePath(name);
}

void consegna(Session &s, const QString &file, bool apri)
{
    // Whenever the document is not shown, now or when the opener gives up, the message names it.
    const auto salvato = [&s, file](const QString &error) {
        QString text = QStringLiteral("Documento salvato in %1").arg(QDir::toNativeSeparators(file));
        if (!error.isEmpty())
            text += QStringLiteral("\n(non si può aprire: %1)").arg(error);
        s.messages().inform(text, msg::Icon::Information);
    };
    QString error;
    // With apri false, openDocument is never called and error stays empty, so the message below
    // gives the path without a reason.
    if (apri && s.processes().openDocument(file, &error, salvato))
        return;
    salvato(error);
}

} // namespace pdfoutput
