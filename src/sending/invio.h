#pragma once

#include "sending/arrivo.h"
#include "sending/incorso.h"
#include "sending/letturaincorso.h"
#include "sending/marking.h"
#include "sending/postalogin.h"
#include "sending/sendingstate.h"
#include "sending/shopmail.h"
#include "sending/status.h"
#include "sending/transport.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <QDateTime>
#include <QHash>
#include <vector>

class Session;
class Transaction;
namespace net {
struct ServerRole;
}

// The sending routines of the order-transfer windows: the order record file by FTP (via_ftp,
// via_ftpA; invioftp.cpp), the documents by e-mail (sendmail2; invioposta.cpp, its XXX copy
// inviocopia.cpp), the notice sendmail3 and the shop's mail sender (inviomittente.cpp) and the
// hand-over to the user's mail program (tramite_out; invioprogramma.cpp). Orders are marked as sent
// only after their file was uploaded or mailed, and only the orders that file carried.
namespace sending {

enum class Arrivo; // arrivo.h
struct Visto;      // arrivo.h

enum class Finestra
{
    Principale, // trxordM
    SoloExcel,  // trxordMB
    SoloPdf     // trxordMC
};

// Whether "Invia" of this window sends in this sending mode: mail (0) and the user's mail program (1)
// from every window, the order server (3) and the agent's folder (4) from the main one. In any
// other "Invia" does nothing, and is never lit.
bool spedisce(Finestra finestra, qint16 modo);

// A file or document rewritten without some orders: what it carries then, and its program path.
struct Rifatto
{
    SentOrders inviati;
    QString nomefile;
    // Why the rest cannot go without them (nothing carried then), in the clerk's words.
    QString motivo;
};

// What the window holds when "Invia Ordine" is pressed.
struct Spedizione
{
    QString nomefile;  // program path of the document or record file
    QString nomefileE; // program path of the cash-flyer workbook
    bool nor = false, cas = false, gr = false;
    // The orders (and lines left out) that the built document or file carried.
    SentOrders inviati;
    // Workbooks: the orders to mark given the program paths that were mailed (each order only
    // once every workbook holding its lines went out); unset, "inviati" is marked.
    std::function<SentOrders(const QStringList &mailed)> daMarcare;
    // Further files for the user's mail program (the flyer workbooks).
    QStringList allegati;
    // Rewrites the built file or document without these orders (refused at the sending): what it
    // carries then and where, or nothing when it cannot. Unset, one refused order keeps the whole
    // sending.
    std::function<std::optional<Rifatto>(const QSet<OrderKey> &esclusi)> senza;
    // What the build wrote: each document's program path and the SHA-256 of its bytes then. Only
    // those bytes go; a document rewritten or removed since is refused by name.
    QHash<QString, QByteArray> impronte;
};

// The digests of the documents a build just wrote (program paths); an unreadable one gets an empty
// digest, which no file matches.
QHash<QString, QByteArray> impronteDi(const Session &session, const QStringList &percorsi);
// The documents among those that are no longer what their build wrote, by their local paths, with
// why (changed, removed, unreadable); empty when every one is.
QStringList documentiCambiati(const Session &session, const QHash<QString, QByteArray> &impronte);

struct Esito
{
    bool eseguito = false;      // the mode's routine ran (modes 2 and others run nothing)
    int conteggio = 0;          // mails that reached the first recipient
    bool marcati = false;       // orders were marked as sent
    bool svuotaCaselle = false; // "Normale", "Promo Cash" and "Gran Risp." are to be cleared
    QString nomefile;           // the window's path box afterwards (the XXX copy once written)
    bool daRifare = false;      // orders were refused: the file is to be built again for them
    bool consegnato = false;    // handed over to the user's mail program: once per build
    // The settling of a cut sending marked what of it arrived and stopped this one: nothing of its
    // own file went (what was marked is the cut sending's).
    bool assestato = false;
};

class Invio
{
public:
    Invio(Session &session, SendingState &state, StatusSink status, Transport transport);

    // "Invia Ordine": the routine of the sending mode for this window. Whatever the road, the
    // records of sendings in flight are settled first (primaDellaCostruzione), before anything of
    // this one is checked.
    Esito inviaOrdine(Finestra finestra, qint16 modo, const Spedizione &spedizione);
    // What every road that builds or sends does before it reads what is to be sent: every record of
    // a sending in flight is settled, so that the orders it carried are marked as they went, or left
    // to send, before their lines are checked: the passing files set aside (riprendiParti), the XXX
    // copy in flight (riprendiCopia), then the cut sending (riprendiInterrotto). False when the
    // settling stopped the road: the cut sending was marked (`esito.assestato`), or it is still to
    // settle (the clerk cancelled, the record cannot be read); the clerk was told.
    bool primaDellaCostruzione(Esito &esito);
    // Hears how far the long steps of a sending are (the check before it, the marking), in percent.
    void seguiCon(Avanzamento avanzamento) { m_avanzamento = std::move(avanzamento); }

    // The roads of inviaOrdine, each by itself: they settle no record in flight (inviaOrdine does it
    // before them); the program reaches them only through it.
    Esito viaFtp(Spedizione spedizione);  // mode 3: the distributor's order server
    Esito viaFtpA(Spedizione spedizione); // mode 4: the agent's folder
    Esito sendmail2(Finestra finestra, Spedizione spedizione);
    Esito sendmail3(const Spedizione &spedizione);
    Esito tramiteOut(Spedizione spedizione);

    // The user's mail program.
    static QString programmaPosta();

private:
    // What differs between the three windows' mail senders.
    struct Profilo;
    static Profilo profilo(Finestra f);
    // A mailing of the documents: the shop's record, its mail sender and the archive's lock.
    struct Posta
    {
        ShopMail shop;
        std::unique_ptr<MailSender> mailer;
        std::unique_ptr<Transaction> blocco;
        // The record of the mailing, at `inCorso`, which says each mail to the distributor.
        InvioInCorso registro;
        QString inCorso;
    };
    // Subject and body of the order mails, and when they were written.
    struct Testo
    {
        QString nome;
        QString oggetto;
        QString corpo;
        QDateTime adesso;
    };
    // The steps of sendmail2, the archive's lock ending with them. Settings: the shop's mail, the
    // notice of lines left out, the lock.
    Esito postaDocumenti(Finestra finestra, Spedizione &spedizione);
    bool impostaPosta(const Profilo &p, Spedizione &spedizione, Posta *posta);
    Testo componi() const;
    // Some mail would go: "Normale" ticked, or a flyer ticked that this window filled.
    bool qualcosaDaSpedire(const Profilo &p, const Spedizione &spedizione) const;
    // Sends the built documents to the shop's recipients: the program paths that went out.
    QStringList spedisciDocumenti(const Profilo &p, const Spedizione &spedizione, Posta &posta,
                                  const Testo &testo, Esito &esito, bool *fallite);
    // Marks the orders of what went out (the workbook-only and PDF-only windows).
    void segnaSpediti(Posta &posta, const Spedizione &spedizione, const QStringList &spediti, bool fallite,
                      Esito &esito, const QString &chiude);
    // The main window: marks with the XXX copy of what was mailed, then uploads the copy.
    // `chiude`: the id of the record the marking closes (empty: none).
    void copiaECarica(Posta &posta, const Spedizione &spedizione, const QDateTime &adesso, Esito &esito,
                      const QString &chiude);
    // The order archive's write lock, taken before a transfer so that nothing can keep the
    // marking out once the transfer went. Null when the archive is busy: the user is told and
    // nothing is sent.
    std::unique_ptr<Transaction> prendiArchivio();
    // The lock, and the sending checked under it against what is stored: an order no longer to
    // send, or changed since the build, is left out (the file rewritten without it) and named
    // once the lock ends; the others go. Null, telling why, when nothing is left to send or the
    // file cannot do without it.
    std::unique_ptr<Transaction> bloccaArchivio(Spedizione &spedizione);
    // The orders left out of this sending, told once the archive is free again.
    void avvisaEsclusi(Esito &esito);
    // The documents of the sending are the bytes their build wrote; else nothing goes, and the clerk
    // reads which file changed and that it is to be built again.
    bool documentiCostruiti(const Spedizione &spedizione);
    // The document rewritten under the lock without some orders (or under another number) is the
    // one that goes: its digest replaces the old one's.
    void rifatto(Spedizione &spedizione, const Rifatto &resto);
    // After a failed upload that may have gone whole (a reply lost): the file read back under its
    // name is the one sent. `visto`: what the server said of the upload's names.
    bool arrivatoIntero(const InvioInCorso &r, Visto *visto = nullptr);
    // After an upload the server aborted (426): unless it is whole under its name, the file goes again,
    // once, on a new connection (a cut file under its own name removed first). The connection of the
    // new try, its failure in it; none when the file is whole or could not be tried again.
    // The record (`inCorso`) says each step: the cut file removed, the new upload begun.
    std::unique_ptr<Uploader> caricaDiNuovo(InvioInCorso &r, const QString &locale, const QString &inCorso,
                                            bool diretto, bool *arrivato);
    // The file under the upload's name removed by the program (cut, or not checked whole), the record
    // saying so before and after. False when the server refuses.
    bool togliCopia(Uploader &ftp, InvioInCorso &r, const QString &inCorso);
    // What the server holds under the upload's name (`a`, what it said of the names `visto`) when the
    // record says the program removed the file there and did not send it again: a whole file, else the
    // cut file still there (said there), else nothing: a file the program removed was not collected.
    static Arrivo dopoLaCopiaTolta(const InvioInCorso &r, Arrivo a, const Visto &visto);
    // What every road does first: a sending whose marking was cut is settled. A record whose marking
    // committed goes. When its file is whole on the server, its orders are marked (Segnata) as the
    // file carried them, what changed since named, and this sending stops. When the program cannot
    // know (a mail, a file neither listed nor read back, a server that cannot tell, a record it
    // cannot read), the clerk chooses: send again, mark as arrived, or stop (NonVerificata). A cut
    // file goes (or is named, its number kept, when it cannot) and the sending goes on.
    enum class Ripresa
    {
        Nessuna,
        Segnata,
        NonVerificata
    };
    Ripresa riprendiInterrotto(Esito &esito);
    // The steps of riprendiInterrotto for an upload's record that took a name: the file asked of its
    // server (its folder unreachable after the program removed the cut file is told apart), and what
    // the server's answer does.
    Ripresa ripresaCaricamento(const InvioInCorso &r, const QString &inCorso, Esito &esito);
    Ripresa tagliatoSenzaServer(const InvioInCorso &r, const QString &inCorso, const QString &motivo);
    Ripresa dopoLArrivo(InvioInCorso &r, const QString &inCorso, Uploader &ftp, const Visto &visto, Arrivo a,
                        const QByteArray &copia, const QString &perche, Esito &esito);
    // A record that took no name: it goes once its passing file is gone, else it is set aside.
    Ripresa senzaNome(const InvioInCorso &r, const QString &inCorso);
    // The passing file of a record removed from its server: true when it is gone, or the server says
    // nothing is under its name (a listing's silence says nothing); else false with why (`motivo`). A
    // record with no passing name (the direct road) stored nothing before its name was said free: it
    // is true without asking.
    bool parteTolta(const InvioInCorso &r, QString *motivo);
    // A record whose passing file stays: moved aside into its own file (percorsoParteRimasta), where
    // every later sending tries again (riprendiParti); the clerk's words, or why it could not be
    // moved (`spostato` false: it stays where it is).
    QString parteRimasta(const InvioInCorso &r, const QString &percorso, const QString &motivo,
                         bool *spostato = nullptr);
    // What every road that builds or sends does before the cut sending's record
    // (primaDellaCostruzione): the passing files set aside removed where they can be (the clerk told
    // of each that stays), the XXX copy's upload in flight settled. Neither stops the road.
    void riprendiParti();
    void riprendiCopia();
    // A record that cannot be read (`inCorso`): twins stop the sending; a damaged one is the clerk's
    // question, whether the distributor received anything of it: set aside on either answer, this
    // sending going only when nothing arrived.
    Ripresa registroIlleggibile(const LetturaInCorso &lettura, const QString &inCorso);
    // The number of a file that may stay on the server, or be with the distributor, is not given
    // to another.
    void numeroTenuto(const InvioInCorso &r);
    // Before the first mail leaves: the record of the mailing (false, told, when it cannot be
    // written: nothing goes). `copia`: the main window's, whose marking flags the lines for the copy.
    bool registraPosta(const Spedizione &spedizione, bool copia, Posta *posta);
    // A mail to the distributor, its step in the record written before it goes (else it does not
    // go) and its end after: whether the server accepted it; one whose end went and whose
    // acceptance never came is noted in m_incerte.
    bool alDistributore(Posta &posta, const Spedizione &spedizione, const Testo &testo,
                        const QString &oggetto, const QString &documento);
    // After the mails: the mails whose end went and whose acceptance never came leave the record to
    // the next sending's question; the clerk hears it now.
    void postaIncerta(const InvioInCorso &record, const QString &inCorso);
    // The server could not tell whether the file of the cut sending arrived (`causa`): the clerk's
    // answer. `ftp`, connected in the upload's folder, is null when the server was not reached;
    // `visto`, what it said of the upload's names.
    Ripresa chiediInterrotto(const InvioInCorso &r, Uploader *ftp, const Visto &visto, const QString &causa,
                             Esito &esito);
    // The file of the cut sending arrived (`copia`: read back, when it was), or of its mails those
    // flagged in `arrivati` (one flag per step of the record; empty: all it carried): its orders are
    // marked as Invia would send them, the others named.
    Ripresa segnaArrivato(const InvioInCorso &r, const QByteArray *copia, Esito &esito,
                          const QList<bool> &arrivati = {});
    // What of a cut sending arrived, to be marked: its lines not marked since, the documents of the
    // mails that arrived and whether they carried only part of it; what the clerk is told of it
    // (the orders not marked, what is marked otherwise than it is stored).
    struct Arrivato
    {
        SentOrders inviati;
        QStringList documenti;
        bool inParte = false;
        QStringList nonSegnati;
        QStringList diversi;
    };
    // The steps of segnaArrivato: what arrived, what a record that kept no content lacks read from
    // the file (none: the clerk stopped at the question of the lines that named no article); its
    // marking under the archive's lock, each line as it went (none: the archive is busy); the
    // clerk's message.
    std::optional<Arrivato> daSegnareArrivato(const InvioInCorso &r, const QByteArray *copia,
                                              const QList<bool> &arrivati);
    std::optional<Marcatura> segnaComeAndato(const InvioInCorso &r, const QByteArray *copia, Arrivato &a);
    void avvisaArrivato(const InvioInCorso &r, const Arrivato &a, const Marcatura &m);
    // A mailing cut before its marking: each mail accepted is marked, each whose acceptance was not
    // seen is the clerk's question by its documents, the rest goes again.
    Ripresa ripresaPosta(const InvioInCorso &r, Esito &esito);
    // The server of an upload in flight, in the upload's folder (entered, never listed: every settling
    // asks its names by the name question, arrivo() and parteTolta()); null with the reason (which step
    // failed, and why) when it cannot be reached.
    std::unique_ptr<Uploader> cartellaInCorso(const InvioInCorso &r, QString *motivo);
    // After a failed upload under the file's own name: a cut file there goes at once. What the
    // clerk must know when it stays (the server keeps it, or could not be asked); empty when none.
    // rifiutato: the server refused the upload, so a file it does not show is not there. `forse`: the
    // file may have arrived whole, and the record stays for the next sending's question.
    QString togliTagliato(InvioInCorso &r, const QString &inCorso, bool rifiutato, bool *forse);
    // The in-flight record goes once its sending is settled; a record that stays is told (`ferma`:
    // it is the one that stops every sending while it is there).
    void togliRegistro(const QString &inCorso, bool ferma = true);
    // Marks under the lock and commits, leaving the sending's numero_ordine on the last order marked; a
    // marking that still fails says plainly that the orders went and must not be sent again.
    Marcatura segna(std::unique_ptr<Transaction> &blocco, const std::function<Marcatura()> &marca);
    // Before a sending that leaves lines out: what waits and what carries it with the shop's settings
    // (`fileOrdine`: the window builds the order file of an FTP sending).
    void avvisaRigheEscluse(const SentOrders &inviati, bool fileOrdine);
    // The closing status lines of a marking.
    void esitoMarcatura(const Marcatura &m, bool fallite);
    // The FTP road (mode 3 to the order server, mode 4 to the agent's folder), step by step.
    Esito caricaFtp(bool agente, Spedizione &spedizione);
    // The agent's road needs the agent's name: false, told, without it.
    bool agenteImpostato(bool agente);
    // The server of the road, in the road's folder (`cartellaRemota`); null, told, when it cannot be
    // reached or entered.
    std::unique_ptr<Uploader> cartellaDiCaricamento(const net::ServerRole &role, bool agente,
                                                    QString *cartellaRemota);
    // A file that carries a number a cut file keeps is rewritten under the next free one: false, with
    // why (`perche`), when it cannot be.
    bool numeroLibero(Spedizione &spedizione, QString *perche);
    // The names the file may take on the server (see nomiSulServer).
    NomiSulServer nomiLiberi(const Spedizione &spedizione);
    // The names this program itself stored on the servers: every file of file_inviati, and the names
    // of every record of a sending in flight (the order's, the copy's, those set aside). A server is never
    // asked whether they are free. `tranne`: a record being settled, whose own names are the question.
    QStringList nomiNostri(const InvioInCorso *tranne = nullptr);
    // The names to try, the one chosen told in the status and written in the record before the file
    // takes it (the file's own name is `proprio`).
    net::FtpSession::Naming sceltaDelNome(net::FtpSession::Naming scelta, const QString &proprio,
                                          InvioInCorso &record, const QString &inCorso);
    // Whether the file goes up under its own name (the settings' plain yes) or a passing name.
    bool caricamentoDiretto(const Uploader &ftp, const QString &remoto);
    // The record of the upload, written before the first byte leaves; none, with why, when it cannot
    // be written.
    std::optional<InvioInCorso> registraCaricamento(const net::ServerRole &role,
                                                    const QString &cartellaRemota, const QString &remoto,
                                                    bool diretto, const Spedizione &spedizione,
                                                    const QString &inCorso, QString *perche);
    // The file up. False, told, when it did not arrive: the lock let go, the record settled as far as
    // the server's answer allows.
    bool carica(Uploader &ftp, InvioInCorso &record, const QString &locale, const QString &inCorso,
                bool diretto, std::unique_ptr<Transaction> &blocco, const net::FtpSession::Naming &scelta);
    bool caricoFallito(Uploader &ftp, InvioInCorso &record, const QString &inCorso, bool diretto,
                       std::unique_ptr<Transaction> &blocco);
    // An upload that stopped before its file took a name: the record goes, the clerk told why.
    bool nessunNome(Uploader &ftp, const InvioInCorso &record, const QString &inCorso,
                    std::unique_ptr<Transaction> &blocco);
    // The orders the uploaded file carried marked, its number kept, the record gone, the clerk told
    // (`preso`: the distributor took the file from the server at once).
    void segnaCaricati(std::unique_ptr<Transaction> &blocco, const Spedizione &spedizione,
                       const InvioInCorso &record, const QString &inCorso, Esito &esito, bool preso);
    // Reads the shop record afresh and makes the mail sender of this sending.
    bool caricaPosta(ShopMail *shop, std::unique_ptr<MailSender> *mailer, FuoriDalBlocco fuori = {});
    // The mail sender's steps while the mailing holds the archive: the password question lets the
    // archive go and takes it back, checked again, as long as no mail went under it; the keeping
    // of a typed password waits for the lock's end.
    FuoriDalBlocco fuoriDalBlocco(Posta *posta, Spedizione &spedizione);
    bool spedisci(MailSender &mailer, const QString &to, const QString &subject, const QString &body,
                  const QString &programPath);
    // The XXX copy up to the site under its own record of a sending in flight (percorsoCopiaInCorso),
    // written before its first byte: on the site whole, its lines lose their flag; else they keep it
    // for the next copy. The clerk reads where the copy stands.
    void uploadCopia(Esito &esito, const SentOrders &righe);
    // Where the copy of a record stands, asked of the site by the name question as an upload's (now,
    // after its upload failed, or at the next sending; a copy that took no name is not asked of, only
    // its passing file): on the site (its lines' flags gone, its record too), to be made again (its
    // record gone, or set aside for a passing file that stays), or not known for now: the site not
    // reached, or answering "not now" (its record stays). `rifiutata`: the site refused the upload, so
    // a name it does not say is there holds nothing.
    enum class Copia
    {
        SulSito,
        DaRifare,
        DaControllare
    };
    struct DoveLaCopia
    {
        Copia stato;
        QString parole; // in the clerk's words
    };
    DoveLaCopia assestaCopia(const InvioInCorso &r, const QString &inCorso, bool rifiutata);
    // The copy's lines lose their flag and its record goes: false, with why, when the archive refuses.
    bool copiaSulSito(const InvioInCorso &r, const QString &inCorso, QString *perche);
    // Who makes a copy whose lines wait, as the sending mode says.
    QString chiFaLaCopia() const;
    // What carried an order's lines to the distributor, for the closing words.
    enum class Portato
    {
        Documento, // the main window's mail
        File,      // the order file on the server
    };
    // The closing words of a sending that went: with lines that were not in the document or the file
    // left to send, the order went but not whole, and they say where.
    QString trasmesso(Portato portato) const;
    // After an order mailing: when a mail did not go, a message with the first reason.
    void avvisaPosta(const Esito &esito);
    // The shop's second and third recipients, each with its own success line.
    void altriDestinatari(MailSender &mailer, const ShopMail &shop, const QString &oggetto,
                          const QString &corpo, const QString &allegato,
                          const std::array<QString, 2> &riuscito);

    Session &m_s;
    SendingState &m_state;
    StatusSink m_status;
    Transport m_transport;
    Avanzamento m_avanzamento;
    QString m_mittente;
    // The shop's name the mails give: its mail record's, else the settings' (the session keeps its
    // own).
    FixedText<35> m_nomeNegozio;
    bool m_nonSegnato = false; // the orders went but could not be marked
    bool m_restano = false;    // after the marking, lines and their orders still wait
    Marcatura m_marcata;       // the marking of this sending
    bool m_daRifare = false;   // the sending was refused until its file is built again
    // Why the first failed mail of this sending did not go, in the user's words.
    QString m_motivoPosta;
    int m_partite = 0;          // mails that went in this mailing
    QStringList m_incerte;      // documents whose mail to the first recipient may have gone
    bool m_bloccoPerso = false; // the archive was not taken back after a question: already told
    std::vector<std::function<void()>> m_dopoIlBlocco; // steps held until the lock ends
    QStringList m_esclusi;                             // why each order left out of this sending did not go
};

} // namespace sending
