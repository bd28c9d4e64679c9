/*
 * Builds questions about file names out of canned server replies and hands them to net::decide,
 * with no network in between. The helpers make three sorts of answer (a plain refusal, a file with
 * a size, a lost reply), and a baseline question puts them together so that nothing in it tells
 * the name from the made-up one. Each table row changes that baseline just enough to reach one
 * reason, then checks the verdict and the failure text that net::failureOf draws from the same
 * question. A second test asks three names at once and checks that verdicts keep the order of the
 * names.
 */
#include "platform/net/nameverdict.h"

#include <gtest/gtest.h>
#include <set>

namespace {

using net::NameQuestion;
using net::NameReplies;
using net::Presence;
using net::Reason;

// Replies as recorded: each raw reply is also its compared form (no name of the question in it).
NameReplies replies(const QString &name, const QStringList &raw)
{
    // The reply "550 File locked." gives raw and read the same string and quoted the string SIZE
    // "550 File locked.". The label is SIZE for each reply, also for one recorded for the
    // modification time.
    NameReplies r;
    r.name = name;
    r.raw = raw;
    r.read = raw;
    for (const QString &reply : raw)
        r.quoted << QStringLiteral("SIZE \"%1\"").arg(reply);
    return r;
}

// A name with a file behind it: no reply is recorded, so the verdict has to rest on holds alone.
NameReplies holding(const QString &name)
{
    NameReplies r = replies(name, {});
    r.holds = true;
    return r;
}

// A name whose question got no certain answer. The failure's text says just "rifiutato", so a row
// that expects "451 Aborted." in the clerk's words proves that they were built from the recorded
// reply and not copied from that text.
NameReplies lost(const QString &name, const QString &reply)
{
    NameReplies r = replies(name, {reply});
    r.lost = true;
    r.failure = {net::Problem::Refused, QStringLiteral("rifiutato"), {}, reply};
    return r;
}

const QString vsftpdSize = QStringLiteral("550 Could not get file size.");
const QString vsftpdTime = QStringLiteral("550 Could not get file modification time.");
// Order matters, since replies are set side by side by position: first the one to the size, then
// the one to the time. A row that changes the second alone already makes the name differ from the
// made-up one.
const QStringList vsftpd{vsftpdSize, vsftpdTime};
const QString rights = QStringLiteral("550 Permission denied.");

// A question of one name, ORDINE.TXT, answered as vsftpd answers a missing name, as is the made-up one.
NameQuestion asked()
{
    // The baseline: same two refusals for both names, no listing, no other file asked, nothing
    // learned. Rows rely on it being undecided by itself, so a change here moves the verdict of
    // many rows at once.
    NameQuestion q;
    q.control = replies(QStringLiteral("83921744.TXT"), vsftpd);
    q.names = {replies(QStringLiteral("ORDINE.TXT"), vsftpd)};
    return q;
}

} // namespace

// The decision alone, one row per reason, each the first row of the table that holds: what the server
// answered the made-up name, the name, the files there and the listing, and what the program stored.
// Every reason of the table has its row here.
TEST(NameVerdict, EachReasonDecidesByItsOwnRow)
{
    struct Riga
    {
        const char *nome;
        // Edits a fresh asked() in place; what it leaves alone keeps the baseline's value.
        std::function<void(NameQuestion &)> domanda;
        Presence presence;
        Reason reason;
        // Left empty in the rows that end Present or Absent, where no failure text is expected.
        QString parole; // in the clerk's words of an unknown verdict
    };
    const std::vector<Riga> righe = {
        {"un nome del programma, anche se il server tace",
         [](NameQuestion &q) {
             // Small letters against the ORDINE.TXT asked: the program's own names must match
             // whatever their case. The control is lost as well, which alone would give
             // ControlLost, so the row also proves that Ours is looked at first.
             q.ours = {QStringLiteral("ordine.txt")};
             q.control = lost(q.control.name, QStringLiteral("450 Try later."));
         },
         Presence::Present,
         Reason::Ours,
         {}},
        {"nell'elenco",
         [](NameQuestion &q) { q.listing = QStringList{QStringLiteral("ORDINE.TXT")}; },
         Presence::Present,
         Reason::Listed,
         {}},
        {"il nome inventato senza risposta certa",
         [](NameQuestion &q) { q.control = lost(q.control.name, QStringLiteral("450 Try later.")); },
         Presence::Unknown, Reason::ControlLost, QStringLiteral("riprovare più tardi")},
        {"risposte fuori passo", [](NameQuestion &q) { q.names[0].outOfStep = true; }, Presence::Unknown,
         Reason::OutOfStep, QStringLiteral("non sono quelle delle domande")},
        {"il nome senza risposta certa",
         [](NameQuestion &q) {
             q.names[0] = lost(QStringLiteral("ORDINE.TXT"), QStringLiteral("451 Aborted."));
         },
         Presence::Unknown, Reason::Lost, QStringLiteral("\"451 Aborted.\"")},
        {"una dimensione",
         [](NameQuestion &q) { q.names[0] = holding(QStringLiteral("ORDINE.TXT")); },
         Presence::Present,
         Reason::HandsAFile,
         {}},
        {"il nome inventato ha un file", [](NameQuestion &q) { q.control = holding(q.control.name); },
         Presence::Unknown, Reason::ControlHandsAFile, QStringLiteral("nessun file ha")},
        {"risposto altrimenti",
         [](NameQuestion &q) {
             // Just the second reply differs from the made-up name's, rights in place of the time
             // refusal. One difference is enough for Present, even when the differing reply is
             // itself a refusal.
             q.names[0] = replies(QStringLiteral("ORDINE.TXT"), {vsftpdSize, rights});
         },
         Presence::Present,
         Reason::AnsweredOtherwise,
         {}},
        {"elenco non dato per ora",
         [](NameQuestion &q) {
             q.listingFailure = {
                 net::Problem::Refused,
                 QStringLiteral("Il server ftp.example.com ha rifiutato l'elenco dei file della "
                                "cartella. Risposta del server: \"450 Try again later.\"."),
                 {},
                 QStringLiteral("450 Try again later.")};
         },
         Presence::Unknown, Reason::ListingLost, QStringLiteral("\"450 Try again later.\"")},
        {"il file di passaggio senza risposta certa",
         [](NameQuestion &q) {
             q.there = {lost(QStringLiteral("ORDINE.TXT.part"), QStringLiteral("421 Bye."))};
         },
         Presence::Unknown, Reason::WitnessLost, QStringLiteral("\"421 Bye.\"")},
        {"il nome inventato non rifiutato",
         [](NameQuestion &q) {
             // Both names get the same pair, or AnsweredOtherwise would decide first. The 350 is
             // no refusal, so a made-up name that receives it shows nothing about missing files.
             const QStringList strane{vsftpdSize, QStringLiteral("350 Restarting at 0.")};
             q.control = replies(q.control.name, strane);
             q.names[0] = replies(QStringLiteral("ORDINE.TXT"), strane);
         },
         Presence::Unknown, Reason::ControlNotRefused, QStringLiteral("non dice se c'è un file ORDINE.TXT")},
        {"il file di passaggio ha una dimensione",
         [](NameQuestion &q) { q.there = {holding(QStringLiteral("ORDINE.TXT.part"))}; },
         Presence::Absent,
         Reason::Free,
         {}},
        {"un file elencato ha una dimensione (una cartella elencata no)",
         [](NameQuestion &q) {
             // The folder is answered as the made-up name and proves nothing; PRIMA.TXT has a
             // size, which shows that this server does answer otherwise for a file that exists.
             // Without PRIMA.TXT the question becomes the FreeByRefusals row further down.
             q.listing = QStringList{QStringLiteral("elaborati"), QStringLiteral("PRIMA.TXT")};
             q.listed = {replies(QStringLiteral("elaborati"), vsftpd), holding(QStringLiteral("PRIMA.TXT"))};
         },
         Presence::Absent,
         Reason::Free,
         {}},
        {"il collegamento lo ha già mostrato",
         [](NameQuestion &q) { q.learned = true; },
         Presence::Absent,
         Reason::Free,
         {}},
        {"il file di passaggio come il nome inventato",
         [](NameQuestion &q) { q.there = {replies(QStringLiteral("ORDINE.TXT.part"), vsftpd)}; },
         Presence::Unknown, Reason::Blind, QStringLiteral("non dice se c'è un file ORDINE.TXT")},
        // Nothing there to ask: a 502, words of rights, of quota or locked, German rights, two classes.
        {"502 e diritti",
         [](NameQuestion &q) {
             // The text must quote the reply about rights although the 502 comes before it: the
             // 502 is not what forbids the verdict, as the last row shows by pairing it with a
             // time refusal and ending Absent.
             const QStringList muti{QStringLiteral("502 Command not implemented."), rights, rights};
             q.control = replies(q.control.name, muti);
             q.names[0] = replies(QStringLiteral("ORDINE.TXT"), muti);
         },
         Presence::Unknown, Reason::NoWitnessVeto, QStringLiteral("\"550 Permission denied.\"")},
        {"quota, bloccato, in uso, tedesco, due classi",
         [](NameQuestion &q) {
             // Six replies that each may hide an existing file or leave it open, "not found or
             // access denied" among them. The first one is the one expected in the text.
             const QStringList muti{QStringLiteral("550 Quota exceeded."),
                                    QStringLiteral("550 File locked."),
                                    QStringLiteral("550 File in use."),
                                    QStringLiteral("550 Zugriff verweigert."),
                                    QStringLiteral("550 File not found or access denied."),
                                    QStringLiteral("550 No files found.")};
             q.control = replies(q.control.name, muti);
             q.names[0] = replies(QStringLiteral("ORDINE.TXT"), muti);
         },
         Presence::Unknown, Reason::NoWitnessVeto, QStringLiteral("\"550 Quota exceeded.\"")},
        {"una cartella elencata risposta come il nome inventato",
         [](NameQuestion &q) {
             // A listed folder answered like the made-up name does not blind the question, while a
             // passing file answered so does (Reason::Blind above): a folder may be refused a size
             // where a file would not.
             q.listing = QStringList{QStringLiteral("elaborati")};
             q.listed = {replies(QStringLiteral("elaborati"), vsftpd)};
         },
         Presence::Absent,
         Reason::FreeByRefusals,
         {}},
        {"502 accanto a parole di un nome",
         [](NameQuestion &q) {
             const QStringList dette{QStringLiteral("502 Command not implemented."), vsftpdTime};
             q.control = replies(q.control.name, dette);
             q.names[0] = replies(QStringLiteral("ORDINE.TXT"), dette);
         },
         Presence::Absent,
         Reason::FreeByRefusals,
         {}},
    };
    std::set<Reason> coperti;
    for (const Riga &r : righe) {
        SCOPED_TRACE(r.nome);
        // Built anew for each row, so that no edit reaches the next one.
        NameQuestion q = asked();
        r.domanda(q);
        const QList<net::Verdict> v = net::decide(q);
        // Stops the test here, because first() on an empty list is not allowed.
        ASSERT_EQ(v.size(), 1);
        EXPECT_EQ(v.first().presence, r.presence);
        EXPECT_EQ(v.first().reason, r.reason);
        coperti.insert(v.first().reason);
        // Index 0 is the one name asked. The failure must be set exactly when the verdict is
        // Unknown; Present and Absent both give an empty one.
        const net::Failure f = net::failureOf(q, 0, v.first().reason, QStringLiteral("ftp.example.com"));
        EXPECT_EQ(bool(f), r.presence == Presence::Unknown) << f.text.toStdString();
        if (r.presence == Presence::Unknown) {
            EXPECT_TRUE(f.text.contains(r.parole)) << f.text.toStdString();
            // An unknown verdict must not claim that a file is already there. The expected "non
            // dice se c'è un file ORDINE.TXT" passes, as it lacks the "già".
            EXPECT_FALSE(f.text.contains(QStringLiteral("c'è già un file"))) << f.text.toStdString();
        }
    }
    // Reasons are gathered from the verdicts, not from the table, so a reason added to
    // net::reasons() fails here until some row really reaches it.
    for (const Reason reason : net::reasons())
        EXPECT_TRUE(coperti.count(reason)) << int(reason);
}

// Each name of one question has its own verdict, in the order asked: after a completed rename, the
// name and the passing name answered as the made-up one, the connection having shown a file answered
// otherwise, are both free (the file delivered and taken).
TEST(NameVerdict, EachNameOfAQuestionHasItsVerdict)
{
    NameQuestion q = asked();
    // Three names now, in this order: ORDINE.TXT and its passing name, both refused like the
    // made-up one, and ALTRO.TXT with a size. The verdicts are read by these positions.
    q.names << replies(QStringLiteral("ORDINE.TXT.part"), vsftpd) << holding(QStringLiteral("ALTRO.TXT"));
    q.learned = true;
    const QList<net::Verdict> v = net::decide(q);
    ASSERT_EQ(v.size(), 3);
    EXPECT_EQ(v.at(0).presence, Presence::Absent);
    EXPECT_EQ(v.at(1).presence, Presence::Absent);
    EXPECT_EQ(v.at(2).presence, Presence::Present);
    EXPECT_EQ(v.at(2).reason, Reason::HandsAFile);
    // A name that hands a file is itself a file that is there.
    q.learned = false;
    // With learned off, the size of ALTRO.TXT is the only proof left that the server shows its
    // files. It must count for the other names of the question too, so ORDINE.TXT stays Free and
    // does not fall to a weaker reason.
    EXPECT_TRUE(net::witnessed(q));
    EXPECT_EQ(net::decide(q).at(0).reason, Reason::Free);
}
