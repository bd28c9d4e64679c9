/*
 * Takes a built sending from the choice of its mode to what the clerk is told at the end.
 * inviaOrdine first settles a sending cut earlier, then compares the documents with the digests
 * noted for them, and only then hands over to a road. bloccaArchivio gives the transaction under
 * which the orders are checked again, and segna commits it with the marking. State passes between
 * the steps in members: bloccaArchivio fills m_esclusi and m_daRifare, which inviaOrdine reports
 * at its end, while segna leaves m_marcata and m_restano for trasmesso to word.
 */
#include "sending/invio.h"

#include "core/servers.h"
#include "core/session.h"
#include "platform/db/database.h"
#include "platform/files/readfile.h"
#include "sending/testiinvio.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <utility>

// "Invia Ordine": the road of the sending mode, and what every road shares (the archive's lock,
// the sending checked under it against what is stored, the marking and what the clerk is told).
// The roads themselves are in invioftp.cpp and invioposta.cpp (with inviocopia.cpp,
// inviomittente.cpp and invioprogramma.cpp), the record of a sending in flight in incorso.cpp.
namespace sending {

// Modes 0 and 1 send from either kind of window, 3 and 4 from the main one alone. With any other
// mode, 2 for instance, inviaOrdine returns before it settles or checks anything.
bool spedisce(Finestra finestra, qint16 modo)
{
    return modo == 0 || modo == 1 || ((modo == 3 || modo == 4) && finestra == Finestra::Principale);
}

// The keys are the paths as given, not the local ones: documentiCambiati translates them through
// the session again when it compares. A file that gives no digest is kept with an empty one, which
// can never match later, so it counts as changed rather than being skipped.
QHash<QString, QByteArray> impronteDi(const Session &session, const QStringList &percorsi)
{
    QHash<QString, QByteArray> impronte;
    for (const QString &p : percorsi)
        if (!p.isEmpty())
            impronte.insert(p, files::digestOf(session.local(p)).value_or(QByteArray()));
    return impronte;
}

// Gives one phrase per document that is no longer what was digested, for the clerk's message. An
// empty result means that all still match, and so does an empty hash.
QStringList documentiCambiati(const Session &session, const QHash<QString, QByteArray> &impronte)
{
    QStringList percorsi = impronte.keys();
    // A hash gives its keys in no fixed order; sorted, the message lists the files the same way
    // each time.
    percorsi.sort(Qt::CaseInsensitive);
    QStringList cambiati;
    for (const QString &p : std::as_const(percorsi)) {
        const QString locale = session.local(p);
        const QString nome = QStringLiteral("il file ") + QDir::toNativeSeparators(locale);
        const QFileInfo info(locale);
        // Asked before isFile(), which is false for a folder too: the clerk would otherwise read
        // that the file is gone.
        if (info.isDir()) {
            cambiati << QStringLiteral("al posto del file ") + QDir::toNativeSeparators(locale) +
                            QStringLiteral(" c'è una cartella");
            continue;
        }
        if (!info.isFile()) {
            cambiati << nome + QStringLiteral(" non c'è più");
            continue;
        }
        // Asked before the digest, so that the clerk reads the reason instead of a plain
        // "changed".
        if (const QString motivo = files::notToRead(locale); !motivo.isEmpty()) {
            cambiati << nome + QStringLiteral(" non si può leggere (") + motivo + u')';
            continue;
        }
        const std::optional<QByteArray> ora = files::digestOf(locale);
        // An empty digest is refused on its own account: two failed readings, one at the build and
        // one now, would otherwise compare equal and pass.
        if (!ora || ora->isEmpty() || *ora != impronte.value(p))
            cambiati << nome + QStringLiteral(" è cambiato dopo la creazione");
    }
    return cambiati;
}

Invio::Invio(Session &session, SendingState &state, StatusSink status, Transport transport)
    : m_s(session), m_state(state), m_status(std::move(status)), m_transport(std::move(transport))
{}

// The Esito returned early carries the name of the file asked for; after a road has run it is the
// road's own Esito, which replaces this one whole.
Esito Invio::inviaOrdine(Finestra finestra, qint16 modo, const Spedizione &spedizione)
{
    // The connections of one sending share the password the user typed.
    const servers::Giro giro(m_s);
    // What an earlier call on the same object left here would otherwise be told as part of this
    // sending.
    m_esclusi.clear();
    m_daRifare = false;
    Esito esito;
    esito.nomefile = spedizione.nomefile;
    if (!spedisce(finestra, modo))
        return esito;
    // Whatever the road, a sending cut before its marking is settled before anything of this one
    // is checked: the orders of a file that arrived are not sent again, by mail nor by FTP.
    if (!primaDellaCostruzione(esito))
        return esito;
    // Whatever the road, what goes is what was built, or nothing.
    if (!documentiCostruiti(spedizione)) {
        esito.eseguito = true;
        esito.daRifare = true;
        return esito;
    }
    switch (modo) {
    case 0:
        m_motivoPosta.clear();
        esito = sendmail2(finestra, spedizione);
        avvisaPosta(esito);
        break;
    case 1:
        return tramiteOut(spedizione);
    default:
        // spedisce() let only 3 and 4 come this far, so whatever is not 3 is 4.
        esito = modo == 3 ? viaFtp(spedizione) : viaFtpA(spedizione);
        break;
    }
    avvisaEsclusi(esito);
    // Joined with "or", so that the flag set by the road or by avvisaEsclusi is not lost;
    // m_daRifare adds the case where bloccaArchivio found nothing left to send.
    esito.daRifare = esito.daRifare || m_daRifare;
    return esito;
}

// False stops the sending before any road is taken, with the clerk told which documents differ and
// why.
bool Invio::documentiCostruiti(const Spedizione &spedizione)
{
    const QStringList cambiati = documentiCambiati(m_s, spedizione.impronte);
    if (cambiati.isEmpty())
        return true;
    m_status(testi::nonInviato);
    m_s.messages().inform(QStringLiteral("L'ordine NON è stato inviato: ") +
                              cambiati.join(QStringLiteral("; ")) +
                              (cambiati.size() == 1 ? QStringLiteral(": crearlo di nuovo.")
                                                    : QStringLiteral(": crearli di nuovo.")),
                          msg::Icon::Critical);
    return false;
}

// Points the sending at the rewritten file. The digests of its other documents stay as they were.
void Invio::rifatto(Spedizione &spedizione, const Rifatto &resto)
{
    // Done while nomefile is still the old name: after the assignment below, the replaced file
    // would keep its entry and go on being compared.
    spedizione.impronte.remove(spedizione.nomefile);
    spedizione.inviati = resto.inviati;
    spedizione.nomefile = resto.nomefile;
    spedizione.impronte.insert(resto.nomefile, impronteDi(m_s, {resto.nomefile}).value(resto.nomefile));
}

// True lets the new sending go on. False means that an interrupted one was found and dealt with,
// so the caller stops: eseguito is set in that case, and assestato only if the old sending ended
// up marked.
bool Invio::primaDellaCostruzione(Esito &esito)
{
    // The connections of the settling share the password the user typed.
    const servers::Giro giro(m_s);
    // The passing files set aside and the XXX copy in flight go or are told first: neither stops
    // what follows.
    riprendiParti();
    riprendiCopia();
    const Ripresa ripresa = riprendiInterrotto(esito);
    if (ripresa == Ripresa::Nessuna)
        return true;
    esito.eseguito = true;
    esito.assestato = ripresa == Ripresa::Segnata;
    return false;
}

// Null when the transaction cannot be opened, with the clerk already told; the caller only has to
// stop.
std::unique_ptr<Transaction> Invio::prendiArchivio()
{
    try {
        return std::make_unique<Transaction>(m_s.dati);
    } catch (const DbError &e) {
        m_s.messages().inform(QStringLiteral("Operazione non eseguita: ") + QString::fromUtf8(e.what()) +
                                  QStringLiteral(".\nL'ordine NON è stato inviato: riprovare più tardi."),
                              msg::Icon::Critical);
        return nullptr;
    }
}

// Null means that nothing may go and the clerk knows why. Otherwise the caller holds the lock and
// must read spedizione afresh, since its file name, lines and digest may have been replaced here.
std::unique_ptr<Transaction> Invio::bloccaArchivio(Spedizione &spedizione)
{
    std::unique_ptr<Transaction> blocco = prendiArchivio();
    if (!blocco)
        return nullptr;
    // What the file carries was chosen and written at its build: an order may have been sent or
    // changed since, from this program or another.
    const QList<Rifiuto> rifiuti = nonPiuDaInviare(m_s.dati, spedizione.inviati, m_avanzamento);
    if (rifiuti.isEmpty())
        return blocco;
    // A set for the orders but a list for the reasons: an order refused twice is left out once,
    // and both reasons are told.
    QSet<OrderKey> esclusi;
    QStringList motivi;
    for (const Rifiuto &r : rifiuti) {
        esclusi.insert(r.ordine);
        motivi << perche(r);
    }
    // The others go, in a file rewritten without the refused ones.
    std::optional<Rifatto> resto;
    // The keys are tried first, so the file is rewritten only if some line would remain. With
    // orders 12 and 13 and only 12 refused, 13 still has lines and the file is made again; with
    // both refused it is not.
    if (spedizione.senza && !spedizione.inviati.senza(esclusi).carried.isEmpty())
        resto = spedizione.senza(esclusi);
    // The rewriting can itself end with no line carried, and its own reason then joins the others.
    if (!resto || resto->inviati.carried.isEmpty()) {
        if (resto && !resto->motivo.isEmpty())
            motivi << resto->motivo;
        // The lock goes before the message: a box left open must not hold the archive.
        blocco.reset();
        m_daRifare = true;
        m_status(testi::nonInviato);
        m_s.messages().inform(
            QStringLiteral("L'ordine NON è stato inviato: ") + motivi.join(QStringLiteral("; ")) +
                QStringLiteral(".\nCreare di nuovo il file per inviare ciò che resta da inviare."),
            msg::Icon::Critical);
        return nullptr;
    }
    rifatto(spedizione, *resto);
    // Only the status line is written now, as the lock is still held; the box waits for
    // avvisaEsclusi.
    for (const QString &motivo : std::as_const(motivi)) {
        m_status(QStringLiteral("NON INVIATO: ") + motivo);
        m_esclusi << motivo;
    }
    return blocco;
}

// One box for all the orders left out. The list is emptied before it opens, so a second call tells
// nothing.
void Invio::avvisaEsclusi(Esito &esito)
{
    if (m_esclusi.isEmpty())
        return;
    esito.daRifare = true;
    QString testo = QStringLiteral("Questi ordini NON sono stati inviati:");
    for (const QString &motivo : std::as_const(m_esclusi))
        testo += QStringLiteral("\n- ") + motivo;
    // Orders may have been left out and the rest then not marked, so this is said only when the
    // marking was made.
    if (esito.marcati)
        testo += QStringLiteral("\nGli altri ordini del file sono stati inviati.");
    testo += QStringLiteral("\nCreare di nuovo il file per inviare ciò che resta da inviare.");
    m_esclusi.clear();
    m_s.messages().inform(testo, msg::Icon::Exclamation);
}

// Called once the order has gone, with a transaction held: marca writes inside it and the commit
// follows. On return blocco is null whether the marking was kept or a DbError dropped it.
Marcatura Invio::segna(std::unique_ptr<Transaction> &blocco, const std::function<Marcatura()> &marca)
{
    try {
        const Marcatura m = marca();
        blocco->commit();
        blocco.reset();
        // A marking that is nulla() leaves the last order number as it was.
        if (!m.nulla())
            m_state.numero_ordine = m.ultimo;
        m_restano = !m.inAttesa.isEmpty();
        m_marcata = m;
        return m;
    } catch (const DbError &e) {
        // Released before the box opens, so that waiting for the clerk does not hold the archive.
        blocco.reset();
        m_status(QStringLiteral("ATTENZIONE.... L'ORDINE E' STATO INVIATO MA NON E' SEGNATO COME TRASMESSO"));
        m_s.messages().inform(
            QStringLiteral("ATTENZIONE: l'ordine È STATO INVIATO, ma non è stato possibile segnarlo come "
                           "trasmesso (") +
                QString::fromUtf8(e.what()) +
                QStringLiteral(").\nNON INVIARLO DI NUOVO: il distributore lo ha già ricevuto."),
            msg::Icon::Critical);
        m_nonSegnato = true;
        Marcatura m;
        m.nonSegnato = true;
        return m;
    }
}

// Splits the lines left out by reason and tells each count with its remedy; fileOrdine only
// changes which road the text on promotions names first.
void Invio::avvisaRigheEscluse(const SentOrders &inviati, bool fileOrdine)
{
    const qsizetype promozione = inviati.perVolantini.size();
    const qsizetype senzaTipo = inviati.senzaTipo.size();
    // The remainder after the two known reasons: 10 lines left out, 4 for the flyers and 1 without
    // a type leave 5. The count is signed, so a result below zero simply reads as none.
    const qsizetype altre = inviati.leftOut.size() - promozione - senzaTipo;
    if (promozione == 0 && senzaTipo == 0 && altre <= 0)
        return;
    QString testo = QStringLiteral("Non tutte le righe sono nel documento: gli ordini che le contengono "
                                   "restano da inviare con le sole righe escluse.");
    // What carries them with the shop's settings: the workbook window, which "Trasmetti Ordine" opens
    // only for "Solo Excel", fills the flyers; the main window's order file of an FTP sending holds
    // every line. The PDF-only window has no FTP sending.
    if (promozione > 0)
        testo +=
            QStringLiteral("\n") + QString::number(promozione) +
            (!fileOrdine
                 ? QStringLiteral(" righe di articoli in promozione non sono nel documento: le portano i "
                                  "volantini con la scelta \"Solo Excel\", o il file d'ordine con la scelta "
                                  "\"Pdf+Excel\" e l'invio \"FTP\" (Gestione Clienti, scheda Impostazioni: "
                                  "\"Creazione Ordine\", \"Invio ordine\").")
                 : QStringLiteral(" righe di articoli in promozione non sono nel documento: le portano il "
                                  "file d'ordine con l'invio \"FTP\", o i volantini con la scelta \"Solo "
                                  "Excel\" (Gestione Clienti, scheda Impostazioni: \"Invio ordine\", "
                                  "\"Creazione Ordine\")."));
    if (altre > 0)
        testo += QStringLiteral("\n") + QString::number(altre) +
                 QStringLiteral(" righe di surgelati sotto il minimo restano per il prossimo invio.");
    if (senzaTipo > 0)
        testo +=
            QStringLiteral("\n") + QString::number(senzaTipo) +
            QStringLiteral(" righe senza tipo di merce (articoli non trovati nel catalogo) restano per il "
                           "prossimo invio: il documento le lascia fuori con i surgelati sotto il minimo.");
    m_s.messages().inform(testo, msg::Icon::Exclamation);
}

// Words the marking that segna committed last, so it is meaningful only after it.
QString Invio::trasmesso(Portato portato) const
{
    const bool documento = portato == Portato::Documento;
    if (!m_restano)
        return documento ? QStringLiteral("Ordine Trasmesso con successo ")
                         : QStringLiteral("L'ordine è stato  trasmesso con successo ");
    QList<OrderKey> restano = m_marcata.inAttesa;
    // By year, then number: 12 of 2023 comes before 5 of 2024. The sort works on a copy, leaving
    // m_marcata as it is.
    std::sort(restano.begin(), restano.end(), [](const OrderKey &a, const OrderKey &b) {
        return std::pair(a.anno, a.numero) < std::pair(b.anno, b.numero);
    });
    QStringList ordini;
    for (const OrderKey &o : std::as_const(restano))
        ordini << QStringLiteral("%1/%2").arg(o.numero).arg(o.anno);
    // The singular here follows the number of orders, the one below the number of lines: three
    // lines may wait in a single order. Several orders read "12/2023, 5/2024 e 7/2024".
    const QString quali = ordini.size() == 1
                              ? QStringLiteral("nell'ordine ") + ordini.first()
                              : QStringLiteral("negli ordini ") +
                                    ordini.mid(0, ordini.size() - 1).join(QStringLiteral(", ")) +
                                    QStringLiteral(" e ") + ordini.last();
    const QString dove = documento ? QStringLiteral("nel documento") : QStringLiteral("nel file");
    return (documento ? QStringLiteral("Ordine Trasmesso, ma non per intero: ")
                      : QStringLiteral("L'ordine è stato trasmesso, ma non per intero: ")) +
           (m_marcata.righeInAttesa == 1 ? QStringLiteral("1 riga non era %1 e resta da inviare ").arg(dove)
                                         : QStringLiteral("%1 righe non erano %2 e restano da inviare ")
                                               .arg(m_marcata.righeInAttesa)
                                               .arg(dove)) +
           quali + u'.';
}

// The first case that holds is told: lines still waiting, then mails failed or orders left out,
// then full success. It reads m_esclusi, so it has to come before avvisaEsclusi empties it.
void Invio::esitoMarcatura(const Marcatura &m, bool fallite)
{
    if (!m.inAttesa.isEmpty()) {
        m_status(QStringLiteral("ATTENZIONE.... ") + QString::number(m.righeInAttesa) +
                 QStringLiteral(" RIGHE NON INVIATE: ") + QString::number(m.inAttesa.size()) +
                 QStringLiteral(" ORDINI RESTANO DA INVIARE"));
    } else if (fallite || !m_esclusi.isEmpty()) {
        m_status(QStringLiteral("ATTENZIONE.... NON TUTTI GLI ORDINI SONO STATI INVIATI"));
    } else {
        m_status(QStringLiteral("TUTTI GLI ORDINI SONO STATI INVIATI."));
        m_status(QStringLiteral("SONO ARCHIVIATI NELLA CARTELLA TRASMESSI "));
    }
}

} // namespace sending
