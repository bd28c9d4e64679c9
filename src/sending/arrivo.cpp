#include "sending/arrivo.h"

#include "sending/orderfile.h"

#include <optional>
#include <QFile>
#include <QTemporaryDir>

namespace sending {
namespace {

// Whether an order file on the server ends with its closing line, which a file cut on the way has
// lost; nothing when it could not be read.
std::optional<bool> finisceIntero(Uploader &ftp, const QString &name)
{
    QTemporaryDir dir;
    const QString copia = dir.filePath(QStringLiteral("copia"));
    QFile f(copia);
    if (!dir.isValid() || !ftp.get(name, copia) || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray fine("FINE FILE\r\n");
    return f.size() >= fine.size() && f.seek(f.size() - fine.size()) && f.read(fine.size()) == fine;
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
    const bool elencati = ftp.list(&presenti);
    const QString nome = elencati ? nomeLibero(proprio, presenti) : QString();
    if (nome.isEmpty())
        *motivo = QStringLiteral("non è stato possibile controllare quali file sono già sul server, e il "
                                 "file non deve sostituirne uno.\n") +
                  (elencati ? QString() : ftp.lastError());
    return nome;
}

bool elencaAncora(Uploader &ftp, const QString &name)
{
    QStringList names;
    return !ftp.list(&names) || names.contains(name);
}

Arrivo arrivo(Uploader &ftp, const InvioInCorso &r, const QStringList &nomi)
{
    if (!nomi.contains(r.file))
        return Arrivo::Assente;
    qint64 dimensione = -1;
    if (r.dimensione && ftp.size(r.file, &dimensione) && dimensione != *r.dimensione)
        return Arrivo::Tagliato;
    const std::optional<bool> intero = finisceIntero(ftp, r.file);
    return !intero ? Arrivo::Ignoto : *intero ? Arrivo::Intero : Arrivo::Tagliato;
}

QString tagliatoRimasto(const QString &file, const QString &motivo, const QString &cartella)
{
    return QStringLiteral("ATTENZIONE: il file ") + file +
           QStringLiteral(" è arrivato incompleto al server e non è stato possibile cancellarlo: avvisare il "
                          "distributore di non leggerlo.\n") +
           motivo + nellaCartella(cartella);
}

} // namespace sending
