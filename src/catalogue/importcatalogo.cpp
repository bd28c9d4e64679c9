#include "catalogue/importcatalogo.h"

#include "core/session.h"
#include "core/windownames.h"
#include "orders/dainviare.h"

#include <algorithm>

ImportCatalogo::ImportCatalogo(Session &session) : m_session(session)
{
    // A window that shows one article or promotion as it stood would go on showing it: an order
    // taken from it would go at a price the clerk was never shown, and the conversion card's
    // "Conferma" would store the old article's values under the barcode. The lists, the quick
    // entry, the barcodes of an article and the price changes read again at the end instead.
    for (const char *finestra : {win::art16t, win::art19, win::art03, win::ali03})
        m_session.windows().unload(QString::fromLatin1(finestra));
    m_rimaste = catalogo::prendiQuantita(m_session.dati);
    m_fermePrima = orders::righeDiAltroProdotto(m_session.dati);
}

QString ImportCatalogo::fine(const std::function<void(int)> &avanzamento)
{
    catalogo::EffettoSulleQuantita effetto = m_rimaste;
    effetto.aggiungi(catalogo::riportaQuantita(m_session.dati));
    m_rimaste = {};
    // The lists show the catalogue as it is now before the clerk reads what changed under them.
    emit m_session.links().catalogoCambiato();
    // Named once for each change: an import that changed nothing of a held line's product says nothing
    // of it again.
    QList<orders::RigaDiAltroProdotto> ferme = orders::righeDiAltroProdotto(m_session.dati, avanzamento);
    ferme.removeIf([this](const orders::RigaDiAltroProdotto &r) {
        return std::any_of(m_fermePrima.cbegin(), m_fermePrima.cend(),
                           [&r](const orders::RigaDiAltroProdotto &p) {
                               return p.ordine == r.ordine && p.bns == r.bns && p.articolo == r.articolo &&
                                      p.cambi == r.cambi;
                           });
    });
    m_fermePrima.clear();
    QStringList testi{effetto.messaggio(), orders::messaggioAltroProdotto(ferme)};
    testi.removeAll(QString());
    return testi.join(QStringLiteral("\n\n"));
}

QString riportaQuantitaSospese(Session &session)
{
    const QString messaggio = catalogo::riportaQuantita(session.dati).messaggio();
    if (messaggio.isEmpty())
        return {};
    return QStringLiteral("L'ultima importazione del listino si è fermata prima della fine: le quantità "
                          "digitate sono tornate sui loro articoli.\n") +
           messaggio;
}
