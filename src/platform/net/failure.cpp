#include "platform/net/failure.h"

#include <algorithm>
#include <curl/curl.h>
#include <optional>
#include <QRegularExpression>

namespace net {
namespace {

struct Words
{
    Problem problem;
    const char *text; // %1: the server
};

constexpr Words loginRefused{Problem::Login, "Il server %1 ha rifiutato l'utente o la password."};

constexpr Words unreachable{
    Problem::Unreachable,
    "Il server %1 non risponde: controllare il collegamento a Internet e l'indirizzo del server."};
constexpr Words absentFile{Problem::NotFound, "Il file richiesto non esiste sul server %1."};
constexpr Words stalled{Problem::Stalled, "Il server %1 non risponde più: operazione interrotta."};

// The line's own failures come before any reply: a server that went away is not a refusal, whatever
// it answered last (a missing passing file's 550, say). Only libcurl's mail side reports a refused
// sender or recipient as a send failure: there the server's refusal decides.
std::optional<Words> lineWords(CURLcode code, const QString &refusal, bool mail)
{
    // "421 Service not available, closing control connection.": the server ended the line, in its
    // words (libcurl reports it as a time-out, or a send failure on the mail side).
    if (refusal.startsWith(QLatin1String("421")))
        return Words{Problem::Dropped, "Il server %1 ha chiuso il collegamento."};
    if (mail && code == CURLE_SEND_ERROR && !refusal.isEmpty())
        return std::nullopt;
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        return unreachable;
    case CURLE_OPERATION_TIMEDOUT:
        return stalled;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return Words{Problem::Dropped, "Il collegamento con il server %1 si è interrotto durante il "
                                       "trasferimento: controllare il collegamento a Internet e riprovare."};
    default:
        return std::nullopt;
    }
}

// A folder the server would not enter: missing only when its reply says so.
Words folderWords(const QString &refusal)
{
    switch (refusalOf(refusal)) {
    case Refusal::Absent:
        return {Problem::Folder, "Sul server %1 la cartella non esiste."};
    case Refusal::NotAllowed:
        return {Problem::Folder, "Sul server %1 la cartella non è accessibile all'utente del programma."};
    default:
        return {Problem::Folder, "Sul server %1 la cartella non esiste o non è accessibile."};
    }
}

// A file the server would not hand over: missing only when its reply says so; busy, not allowed
// or refused otherwise, with the reply quoted after the words.
Words fileWords(const QString &refusal)
{
    switch (refusalOf(refusal)) {
    case Refusal::Absent:
        return absentFile;
    case Refusal::Busy:
        return {Problem::Busy,
                "Il server %1 non ha consegnato il file, che è occupato: riprovare più tardi."};
    case Refusal::NotAllowed:
        return {Problem::Refused, "Il server %1 non permette all'utente del programma di scaricare il file."};
    case Refusal::Later:
        return {Problem::Busy, "Il server %1 non ha consegnato il file per ora: riprovare più tardi."};
    case Refusal::Unclear:
        break;
    }
    return {Problem::Refused, "Il server %1 ha rifiutato di consegnare il file."};
}

Words wordsFor(CURLcode code, const QString &refusal, const QString &unexpected, bool mail)
{
    // A reply that is no refusal, and not the one the command wants ("250" to DATA, where the
    // server should ask for the message): the operation stopped there, in the server's words.
    if (refusal.isEmpty() && !unexpected.isEmpty())
        return {mail ? Problem::Refused : Problem::Other,
                "Il server %1 ha dato una risposta inattesa e l'operazione si è fermata."};
    if (const std::optional<Words> line = lineWords(code, refusal, mail))
        return *line;
    // A login refused may come back as a refused command (a mail server asking for a login).
    if (refusal.startsWith(QLatin1String("530")) || refusal.startsWith(QLatin1String("535")))
        return loginRefused;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return unreachable;
    case CURLE_LOGIN_DENIED:
        return loginRefused;
    case CURLE_REMOTE_ACCESS_DENIED:
        return folderWords(refusal);
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return fileWords(refusal);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
        return {Problem::Certificate,
                "Il server %1 presenta un certificato non riconosciuto: il collegamento non è stato fatto. "
                "Indicare in server.ini il file del certificato (cafile) o la sua impronta (fingerprint)."};
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return {Problem::Certificate,
                "Il certificato del server %1 non è quello indicato in server.ini (fingerprint): "
                "il collegamento non è stato fatto."};
    case CURLE_SSL_CACERT_BADFILE:
        return {
            Problem::Certificate,
            "Il file del certificato indicato in server.ini (cafile) per il server %1 non si può leggere."};
    case CURLE_USE_SSL_FAILED:
        return {Problem::Certificate,
                "Il server %1 non offre il collegamento protetto (TLS): la password non è stata inviata e il "
                "collegamento non è stato fatto."};
    case CURLE_SSL_CONNECT_ERROR:
        return {Problem::Certificate, "Il collegamento protetto (TLS) con il server %1 non è riuscito."};
    case CURLE_ABORTED_BY_CALLBACK:
        return {Problem::Cancelled,
                "Operazione annullata: il trasferimento con il server %1 è stato interrotto."};
    case CURLE_REMOTE_DISK_FULL:
        return {Problem::Refused, "Il server %1 non ha più spazio per il file."};
    case CURLE_UPLOAD_FAILED:
        return {Problem::Refused, "Il server %1 ha rifiutato il file."};
    case CURLE_QUOTE_ERROR:
        return {Problem::Refused, "Il server %1 ha rifiutato il comando."};
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE:
        return {Problem::LocalFile,
                "Trasferimento con il server %1 interrotto: un file di questo computer non si può leggere o "
                "scrivere."};
    default:
        break;
    }
    if (mail && refusal.startsWith(QLatin1Char('5')))
        return {Problem::Refused, "Il server %1 ha rifiutato l'indirizzo o il messaggio."};
    if (!refusal.isEmpty())
        return {Problem::Refused, "Il server %1 ha rifiutato l'operazione."};
    return {Problem::Other, "Il collegamento con il server %1 si è interrotto."};
}

// What a refusal's words say of the file or folder asked for. Empty: a listing's "no files".
enum class Says
{
    Absent,
    NotAllowed,
    Busy,
    Empty,
    Elsewhere // of the server's room, not of the name
};

// The words servers give a refused file, folder or listing command, each classed once. Every question
// the program asks a server reads its refusal through this one table. A reply is read case-blind;
// words of two classes ("file not found, no access": RFC 959's own example) say nothing certain.
struct RefusalWords
{
    const char *words;
    Says says;
};

constexpr RefusalWords refusalWords[] = {
    // A file missing (ProFTPD, Pure-FTPd, IIS, FileZilla, pyftpdlib...).
    {"no such file", Says::Absent},
    {"not found", Says::Absent},
    {"does not exist", Says::Absent},
    {"doesn't exist", Says::Absent},
    {"not exist", Says::Absent},
    {"cannot find", Says::Absent},
    {"can't find", Says::Absent},
    {"could not find", Says::Absent},
    {"no such directory", Says::Absent},
    {"non esiste", Says::Absent},
    {"inesistente", Says::Absent},
    {"non trovat", Says::Absent},
    // No file under the name, as a server that answers MDTM from the name's status says it (vsftpd;
    // pyftpdlib for MDTM and SIZE).
    {"could not get file modification time", Says::Absent},
    {"is not retrievable", Says::Absent},
    // The user's rights.
    {"permission", Says::NotAllowed},
    {"privilege", Says::NotAllowed},
    {"denied", Says::NotAllowed},
    {"not allowed", Says::NotAllowed},
    {"not permitted", Says::NotAllowed},
    {"forbidden", Says::NotAllowed},
    {"access", Says::NotAllowed},
    {"not authorized", Says::NotAllowed},
    {"unauthori", Says::NotAllowed},
    {"insufficient", Says::NotAllowed},
    {"rights", Says::NotAllowed},
    {"restricted", Says::NotAllowed},
    {"non consentit", Says::NotAllowed},
    {"non autorizzat", Says::NotAllowed},
    {"negato", Says::NotAllowed},
    {"verweigert", Says::NotAllowed},
    {"berechtigung", Says::NotAllowed},
    {"zugriff", Says::NotAllowed},
    {"refus", Says::NotAllowed},
    {"interdit", Says::NotAllowed},
    {"denegado", Says::NotAllowed},
    {"permiso", Says::NotAllowed},
    // A file in use.
    {"busy", Says::Busy},
    {"in use", Says::Busy},
    {"locked", Says::Busy},
    {"occupat", Says::Busy},
    {"bloccat", Says::Busy},
    {"gesperrt", Says::Busy},
    {"in benutzung", Says::Busy},
    {"verrouill", Says::Busy},
    // The server's room.
    {"quota", Says::Elsewhere},
    {"disk full", Says::Elsewhere},
    {"no space", Says::Elsewhere},
    {"storage", Says::Elsewhere},
    // A folder that holds no files, as some servers refuse the listing of an empty folder.
    {"no files", Says::Empty},
    {"no file found", Says::Empty},
    {"nessun file", Says::Empty},
};

// The classes the reply's words say, one bit each.
unsigned classesOf(const QString &reply)
{
    const QString words = reply.mid(3);
    unsigned classes = 0;
    for (const RefusalWords &w : refusalWords)
        if (words.contains(QLatin1String(w.words), Qt::CaseInsensitive))
            classes |= 1u << unsigned(w.says);
    return classes;
}

// The one class the reply's words say; nothing when they say none, or more than one.
std::optional<Says> saidOf(const QString &reply)
{
    const unsigned classes = classesOf(reply);
    for (const Says s : {Says::Absent, Says::NotAllowed, Says::Busy, Says::Empty, Says::Elsewhere})
        if (classes == 1u << unsigned(s))
            return s;
    return std::nullopt;
}

} // namespace

QString lastRefusal(const QStringList &replies)
{
    for (auto it = replies.crbegin(); it != replies.crend(); ++it)
        if (it->size() > 3 && (it->front() == QLatin1Char('4') || it->front() == QLatin1Char('5')))
            return *it;
    return {};
}

Refusal refusalOf(const QString &reply)
{
    if (reply.startsWith(QLatin1String("450")))
        return Refusal::Busy;
    // Any other 4xx says "not now", whatever its words ("451 ... file not found").
    if (reply.startsWith(QLatin1Char('4')))
        return Refusal::Later;
    // A listing's "no files" says nothing of one file.
    const std::optional<Says> said = saidOf(reply);
    if (said == Says::Absent)
        return Refusal::Absent;
    if (said == Says::NotAllowed)
        return Refusal::NotAllowed;
    if (said == Says::Busy)
        return Refusal::Busy;
    return Refusal::Unclear;
}

bool saysNothingOfAName(const QString &reply)
{
    if (!reply.startsWith(QLatin1Char('5')))
        return true;
    for (const char *notTaken : {"500", "501", "502", "504", "530", "532"})
        if (reply.startsWith(QLatin1String(notTaken)))
            return true;
    const unsigned classes = classesOf(reply);
    return classes != 0 && classes != 1u << unsigned(Says::Absent);
}

bool noFilesListed(const QString &reply)
{
    return (reply.startsWith(QLatin1Char('4')) || reply.startsWith(QLatin1Char('5'))) &&
           saidOf(reply) == Says::Empty;
}

QString folderFailureText(const Failure &failure, const QString &missing, const QString &notAllowed)
{
    const bool refused =
        failure.problem == Problem::Folder && refusalOf(failure.reply) == Refusal::NotAllowed;
    return (refused ? notAllowed : missing) + QLatin1Char('\n') + failure.text;
}

QString absentFileText(const QString &host)
{
    return QString::fromUtf8(absentFile.text).arg(host);
}

QString quotedReply(const QString &reply)
{
    QString line = reply.simplified();
    line.removeIf(
        [](QChar c) { return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format; });
    constexpr qsizetype room = 160;
    if (line.size() > room)
        line = line.left(room) + QStringLiteral("…");
    return line;
}

QString serverSaid(const QString &reply)
{
    return reply.isEmpty() ? QString()
                           : QStringLiteral(" Risposta del server: \"%1\".").arg(quotedReply(reply));
}

Failure describe(int curlCode, const QString &curlText, const QStringList &replies, const QString &host,
                 bool mail, const QString &answer, const QString &command)
{
    const QString refusal = lastRefusal(replies);
    // The reply to the last command stopped the operation when libcurl's own words name its code.
    const bool final =
        answer.size() >= 3 && answer.front() >= QLatin1Char('2') && answer.front() <= QLatin1Char('3');
    const QString unexpected =
        final && QRegularExpression(QStringLiteral("\\b%1\\b").arg(answer.left(3))).match(curlText).hasMatch()
            ? answer
            : QString();
    const Words words = wordsFor(static_cast<CURLcode>(curlCode), refusal, unexpected, mail);
    Failure f;
    f.problem = words.problem;
    const QString server = mail ? QStringLiteral("di posta ") + host : host;
    f.text = QString::fromUtf8(words.text).arg(server);
    f.detail = QStringLiteral("%1 (curl %2)").arg(curlText).arg(curlCode);
    const QString said = refusal.isEmpty() ? unexpected : refusal;
    if (!said.isEmpty())
        f.detail += QStringLiteral(", server: ") +
                    (command.isEmpty() ? QString() : command + QStringLiteral(" -> ")) + said;
    f.reply = refusal;
    // Every refusal and every end the server itself gave (a login refused, a line it closed, a reply
    // that stopped the operation, TLS refused): its own words go with ours. A line that dropped, or a
    // local file, is no word of the server's, whatever it answered before.
    const bool lineOnly = (f.problem == Problem::Dropped && !refusal.startsWith(QLatin1String("421"))) ||
                          f.problem == Problem::Stalled || f.problem == Problem::Unreachable ||
                          f.problem == Problem::Cancelled || f.problem == Problem::LocalFile;
    if (!lineOnly)
        f.text += serverSaid(said);
    return f;
}

Failure localFailure(const QString &text)
{
    return {Problem::LocalFile, text, text};
}

bool lineLost(const Failure &f)
{
    switch (f.problem) {
    case Problem::Unreachable:
    case Problem::Stalled:
    case Problem::Dropped:
    case Problem::Cancelled:
        return true;
    case Problem::Other:
        return f.reply.isEmpty();
    default:
        return false;
    }
}

QChar kindOf(const QString &reply)
{
    return reply.isEmpty() ? QChar() : reply.front();
}

} // namespace net
