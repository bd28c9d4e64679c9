#include "sending/arrivo.h"

#include "platform/files/readfile.h"
#include "sending/orderfile.h"

#include <memory>
#include <optional>
#include <QFile>
#include <QTemporaryDir>

namespace sending {
namespace {

// The file under that name, read back; nothing when the server does not hand it over. A file much
// larger than any order file is not read into memory: it is not the file sent.
std::optional<QByteArray> rilettura(Uploader &ftp, const QString &name)
{
    constexpr qint64 massimo = qint64(1) << 28;
    QTemporaryDir dir;
    const QString copia = dir.filePath(QStringLiteral("copia"));
    QFile f(copia);
    if (!dir.isValid() || !ftp.get(name, copia) || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.size() > massimo ? QByteArray() : f.readAll();
}

// The bytes sent, by their digest where the record keeps it (the XXX copy, which has no closing line,
// always does); else an order file that ends with its closing line and of the size sent.
bool fileInviato(const QByteArray &file, const InvioInCorso &r)
{
    if (!r.impronta.isEmpty())
        return files::digest(file) == r.impronta;
    if (!file.endsWith("FINE FILE\r\n"))
        return false;
    return !r.dimensione || file.size() == *r.dimensione;
}

} // namespace

QString fileName(const QString &programPath)
{
    return programPath.section(QLatin1Char('\\'), -1);
}

QString nellaCartella(const QString &folder)
{
    return QStringLiteral("\nCartella sul server: ") + folder;
}

bool nessunFileArrivato(net::Problem problem)
{
    switch (problem) {
    case net::Problem::Refused:
    case net::Problem::Folder:
    case net::Problem::NotFound:
    case net::Problem::LocalFile:
    case net::Problem::Login:
    case net::Problem::Certificate:
        return true;
    default:
        return false;
    }
}

NomiSulServer nomiSulServer(const QString &proprio, const QStringList &nostri)
{
    // No listing is needed: each name is asked for by itself as the file goes up, and after one the
    // server says it holds comes the next free minute's.
    auto tenuti = std::make_shared<QStringList>(nostri);
    NomiSulServer nomi;
    nomi.primo = nomeLibero(proprio, *tenuti);
    nomi.scelta.ours = nostri;
    nomi.scelta.next = [tenuti, proprio](const QString &tenuto) {
        tenuti->append(tenuto);
        return nomeLibero(proprio, *tenuti);
    };
    return nomi;
}

QString giaPreso(const QString &file)
{
    return QStringLiteral("Il file %1 è arrivato al server ed è già stato preso dal distributore.").arg(file);
}

bool forseAncora(Uploader &ftp, const QString &name)
{
    return ftp.presence({name}).value(0, net::Presence::Unknown) != net::Presence::Absent;
}

const QString motivoSparito = QStringLiteral(
    "il file non è sul server: il distributore può averlo già preso, oppure non vi è mai arrivato.");

Arrivo arrivo(Uploader &ftp, const InvioInCorso &r, const QStringList &nomi, QByteArray *copia,
              QString *perche)
{
    const std::optional<QByteArray> letto = rilettura(ftp, r.file);
    if (perche)
        perche->clear();
    if (letto) {
        if (copia)
            *copia = *letto;
        return fileInviato(*letto, r) ? Arrivo::Intero : Arrivo::Tagliato;
    }
    // Not handed back: the name and its passing name asked against a name that cannot be there. A
    // file listed, or one the server says is there, is there all the same; only a name said free is
    // not, and it may have been collected unless its passing file is still there.
    const net::Failure lettura = ftp.lastFailure();
    if (nomi.contains(r.file)) {
        if (perche)
            *perche = motivoIgnoto(lettura);
        return Arrivo::Ignoto;
    }
    const QList<net::Presence> detto =
        ftp.presence(r.parte.isEmpty() ? QStringList{r.file} : QStringList{r.file, r.parte});
    // The read back's own refusal says why, unless it was of a file not there.
    const bool lettoRifiutato = lettura.problem != net::Problem::NotFound;
    if (detto.value(0) != net::Presence::Absent) {
        if (perche)
            *perche = detto.value(0) == net::Presence::Present || lettoRifiutato
                          ? motivoIgnoto(lettura)
                          : QStringLiteral("il server non dice se il file c'è. ") + ftp.lastError();
        return Arrivo::Ignoto;
    }
    // Still under its passing name: the file never took the name the distributor reads.
    if (!r.parte.isEmpty() && detto.value(1) == net::Presence::Present)
        return Arrivo::Assente;
    if (!r.parte.isEmpty() && detto.value(1) != net::Presence::Absent) {
        if (perche)
            *perche = QStringLiteral("il server non dice se il file c'è. ") + ftp.lastError();
        return Arrivo::Ignoto;
    }
    return Arrivo::Sparito;
}

QString motivoIgnoto(const net::Failure &lettura)
{
    const QString risposta = net::serverSaid(lettura.reply);
    switch (lettura.problem) {
    case net::Problem::None: // the file's size answered, its content not
        return QStringLiteral("il file è sul server, ma il server non permette di rileggerlo (un accesso "
                              "che può solo caricare i file).");
    case net::Problem::Busy:
        return QStringLiteral("il server non ha consegnato il file per rileggerlo, perché è occupato.") +
               risposta;
    case net::Problem::NotFound:
    case net::Problem::Refused:
    case net::Problem::Folder:
        return QStringLiteral("il server non permette di rileggerlo (un accesso che può solo caricare i "
                              "file).") +
               risposta;
    default:
        return lettura.text;
    }
}

QString tagliatoRimasto(const QString &file, const QString &motivo, const QString &cartella)
{
    return QStringLiteral("ATTENZIONE: il file ") + file +
           QStringLiteral(" è arrivato incompleto al server e non è stato possibile cancellarlo: avvisare il "
                          "distributore di non leggerlo.\n") +
           motivo + nellaCartella(cartella);
}

} // namespace sending
