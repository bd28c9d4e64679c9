#include "sending/invio.h"

#include "core/session.h"

#include <QDir>
#include <QFileInfo>

// The hand-over to the user's mail program (tramite_out): the built documents as attachments of a
// new mail the clerk sends; nothing is marked.
namespace sending {

QString Invio::programmaPosta()
{
    return QStringLiteral("xdg-email");
}

Esito Invio::tramiteOut(Spedizione spedizione)
{
    Esito esito;
    esito.eseguito = true;
    esito.nomefile = spedizione.nomefile;
    const QString programma = programmaPosta();
    const QString trovato = m_transport.find(programma);
    if (trovato.isEmpty()) {
        m_status(QStringLiteral("Il file ") + programma + QStringLiteral(" non esiste !!!"));
        return esito;
    }
    // The clerk mails what is handed over as it stands: an order sent, changed or whose code the
    // catalogue now gives to another product since the build is checked as on every road. Nothing
    // is marked here, so the lock goes at once.
    if (!bloccaArchivio(spedizione)) {
        esito.daRifare = m_daRifare;
        return esito;
    }
    esito.nomefile = spedizione.nomefile;
    const QString locale = m_s.local(spedizione.nomefile);
    const QString comando = programma + QStringLiteral(" --attach ") + QDir::toNativeSeparators(locale);
    if (!QFileInfo(locale).isFile()) {
        m_status(QStringLiteral("Il file ") + comando + QStringLiteral(" non esiste !!!"));
        return esito;
    }
    // The file is handed over as one argument, blanks and all; no command line is ever built.
    QString error;
    QStringList argomenti{QStringLiteral("--attach"), QFileInfo(locale).absoluteFilePath()};
    for (const QString &altro : spedizione.allegati) {
        const QString file = m_s.local(altro);
        if (QFileInfo(file).isFile())
            argomenti << QStringLiteral("--attach") << QFileInfo(file).absoluteFilePath();
    }
    esito.consegnato = m_transport.start(trovato, argomenti, &error);
    if (!esito.consegnato)
        m_status(error);
    avvisaEsclusi(esito);
    esito.daRifare = esito.daRifare || m_daRifare;
    return esito;
}

} // namespace sending
