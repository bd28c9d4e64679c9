#include "sending/arrivo.h"

#include "platform/files/readfile.h"
#include "sending/orderfile.h"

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

bool fileInviato(const QByteArray &file, const InvioInCorso &r)
{
    if (!file.endsWith("FINE FILE\r\n"))
        return false;
    if (!r.impronta.isEmpty())
        return files::digest(file) == r.impronta;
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

QString nomeSulServer(Uploader &ftp, const QString &proprio, QString *motivo)
{
    QStringList presenti;
    const bool risposto = ftp.list(&presenti);
    QString nome = risposto ? nomeLibero(proprio, presenti) : QString();
    // A listing may leave a file out: each name is asked for by itself, and taken only when the
    // server says nothing is under it; a server that holds name after name is not asked without end.
    constexpr int nomiProvati = 60;
    QString perche;
    for (int n = 0; !nome.isEmpty(); nome = nomeLibero(proprio, presenti), ++n) {
        const net::Presence tenuto = n < nomiProvati ? ftp.presence(nome) : net::Presence::Unknown;
        if (tenuto == net::Presence::Absent)
            break;
        if (tenuto == net::Presence::Unknown) {
            perche = n < nomiProvati ? ftp.lastError()
                                     : QStringLiteral("il server dice di avere un file con ciascuno dei "
                                                      "%1 nomi provati.")
                                           .arg(nomiProvati);
            nome.clear();
            break;
        }
        presenti.append(nome);
    }
    if (nome.isEmpty())
        *motivo = QStringLiteral("non è stato possibile controllare quali file sono già sul server, e il "
                                 "file non deve sostituirne uno.\n") +
                  (risposto ? perche : ftp.lastError());
    return nome;
}

bool elencaAncora(Uploader &ftp, const QString &name)
{
    QStringList names;
    return !ftp.list(&names) || names.contains(name);
}

const QString motivoSparito = QStringLiteral(
    "il file non è sul server: il distributore può averlo già preso, oppure non vi è mai arrivato.");

Arrivo arrivo(Uploader &ftp, const InvioInCorso &r, const QStringList &nomi, QByteArray *copia)
{
    const std::optional<QByteArray> letto = rilettura(ftp, r.file);
    if (letto) {
        if (copia)
            *copia = *letto;
        return fileInviato(*letto, r) ? Arrivo::Intero : Arrivo::Tagliato;
    }
    // Only a server that says the file is not there leaves the clerk to hear it may have been
    // collected: busy or not allowed, the file may well be there.
    const net::Failure lettura = ftp.lastFailure();
    qint64 dimensione = 0;
    if (nomi.contains(r.file) || lettura.problem != net::Problem::NotFound || ftp.size(r.file, &dimensione))
        return Arrivo::Ignoto;
    // Still under its passing name: the file never took the name the distributor reads.
    if (!r.parte.isEmpty() && nomi.contains(r.parte))
        return Arrivo::Assente;
    return Arrivo::Sparito;
}

QString motivoIgnoto(const Uploader &ftp)
{
    const net::Failure lettura = ftp.lastFailure();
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
        return ftp.lastError();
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
