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

bool forseAncora(Uploader &ftp, const QString &name, const QStringList &nostri)
{
    return ftp.presence({name}, nostri).value(0, net::Presence::Unknown) != net::Presence::Absent;
}

const QString motivoSparito = QStringLiteral(
    "il file non è sul server: il distributore può averlo già preso, oppure non vi è mai arrivato.");

Arrivo arrivo(Uploader &ftp, const InvioInCorso &r, const QStringList &nostri, Visto *visto,
              QByteArray *copia, QString *perche)
{
    Visto v;
    v.parte = r.parte.isEmpty() ? net::Presence::Absent : net::Presence::Unknown;
    const auto visti = [&](Arrivo a) {
        if (visto)
            *visto = v;
        return a;
    };
    const std::optional<QByteArray> letto = rilettura(ftp, r.file);
    if (perche)
        perche->clear();
    if (letto) {
        v.file = net::Presence::Present;
        if (copia)
            *copia = *letto;
        return visti(fileInviato(*letto, r) ? Arrivo::Intero : Arrivo::Tagliato);
    }
    // Not handed back: the name and its passing name asked against a name that cannot be there. A
    // file the server says is there is there all the same; only a name said free is not, and it may
    // have been collected unless its passing file is still there.
    const net::Failure lettura = ftp.lastFailure();
    const QList<net::Presence> detto =
        ftp.presence(r.parte.isEmpty() ? QStringList{r.file} : QStringList{r.file, r.parte}, nostri);
    const net::Failure chiesto = ftp.lastFailure();
    v.file = detto.value(0, net::Presence::Unknown);
    if (!r.parte.isEmpty())
        v.parte = detto.value(1, net::Presence::Unknown);
    // A "not now" of the server or the line: a later question may tell.
    const auto perOra = [](const net::Failure &f) {
        return net::lineLost(f) || f.problem == net::Problem::Busy || net::kindOf(f.reply) == u'4';
    };
    // The read back's own refusal says why, unless it was of a file not there.
    const bool lettoRifiutato = lettura.problem != net::Problem::NotFound;
    if (v.file != net::Presence::Absent) {
        const bool dallaLettura = v.file == net::Presence::Present || lettoRifiutato;
        v.perOra = (dallaLettura && perOra(lettura)) || perOra(chiesto);
        if (perche)
            *perche = dallaLettura ? motivoIgnoto(lettura)
                                   : QStringLiteral("il server non dice se il file c'è. ") + ftp.lastError();
        return visti(Arrivo::Ignoto);
    }
    // Still under its passing name: the file never took the name the distributor reads.
    if (v.parte == net::Presence::Present)
        return visti(Arrivo::Assente);
    if (v.parte != net::Presence::Absent) {
        v.perOra = perOra(chiesto);
        if (perche)
            *perche = QStringLiteral("il server non dice se il file c'è. ") + ftp.lastError();
        return visti(Arrivo::Ignoto);
    }
    return visti(Arrivo::Sparito);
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
