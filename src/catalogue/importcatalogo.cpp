#include "catalogue/importcatalogo.h"

#include "core/session.h"
#include "core/windownames.h"

ImportCatalogo::ImportCatalogo(Session &session) : m_session(session)
{
    // A window that shows what the import rewrites would go on showing it as it was: an order
    // taken from it would go at a price the clerk was never shown.
    for (const char *finestra : {win::art16t, win::art19, win::art03})
        m_session.windows().unload(QString::fromLatin1(finestra));
    m_rimaste = download::prendiQuantita(m_session.dati);
}

QString ImportCatalogo::fine()
{
    download::EffettoSulleQuantita effetto = m_rimaste;
    effetto.aggiungi(download::riportaQuantita(m_session.dati));
    m_rimaste = {};
    // The lists show the catalogue as it is now before the clerk reads what changed under them.
    emit m_session.links().catalogoCambiato();
    return effetto.messaggio();
}

QString riportaQuantitaSospese(Session &session)
{
    const QString messaggio = download::riportaQuantita(session.dati).messaggio();
    if (messaggio.isEmpty())
        return {};
    return QStringLiteral("L'ultima importazione del listino si è fermata prima della fine: le quantità "
                          "digitate sono tornate sui loro articoli.\n") +
           messaggio;
}
