#include "sending/ordfilebuild.h"

#include "core/session.h"
#include "platform/files/errorlog.h"
#include "platform/files/fileops.h"
#include "platform/files/readfile.h"
#include "platform/files/textfile.h"
#include "platform/vb/dates.h"
#include "platform/vb/vb.h"
#include "sending/arrivo.h"
#include "sending/clienteinvio.h"
#include "sending/numerofile.h"
#include "sending/orderfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace sending {

namespace {

// The data folder of the order files: the drive and "\tarvek\", whatever cartella_dati holds.
QString dataFolder(const Session &s)
{
    return s.unita_disco.text() + QStringLiteral("\\tarvek\\");
}

} // namespace

QStringList ownOrderFiles(Session &session, qint64 codiceFile)
{
    // ORD, this code, the order number and the moment: only names this program writes for this shop.
    const QRegularExpression own(
        QStringLiteral("^ORD%1\\d{17}\\.TXT$").arg(QString::number(codiceFile).rightJustified(6, u'0')),
        QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (const QFileInfo &f : QDir(session.local(dataFolder(session))).entryInfoList(QDir::Files)) {
        if (own.match(f.fileName()).hasMatch())
            found << f.filePath();
    }
    return found;
}

int removeOwnOrderFiles(Session &session, qint64 codiceFile)
{
    return files::removeFiles(ownOrderFiles(session, codiceFile));
}

std::optional<SentOrders> senzaOrdini(Session &s, QString *nomefile, const Selection &selection,
                                      const QSet<OrderKey> &esclusi, QString *sotto)
{
    const QString localFile = s.local(*nomefile);
    QFile file;
    QString motivo;
    if (!files::openToRead(file, localFile, &motivo)) {
        appendErrorLog(s.dati.logFile(), QStringLiteral("file d'ordine"), motivo, localFile);
        return std::nullopt;
    }
    QStringList righe = textfile::fromCp1252(file.readAll()).split(QStringLiteral("\r\n"));
    file.close();
    // The records, the delivery date, "FINE FILE" and the empty text after the last line end.
    if (righe.size() != selection.lines.size() + 3 || !righe.last().isEmpty())
        return std::nullopt;
    righe.removeLast();
    const std::optional<NumeroFile> numero = numeroNelRecord(righe.first().toLatin1());
    if (!numero)
        return std::nullopt;
    QStringList tenute;
    QList<SelectedLine> linee;
    qint32 surgelati = 0;
    for (qsizetype i = 0; i < selection.lines.size(); ++i) {
        const SelectedLine &l = selection.lines.at(i);
        if (esclusi.contains(l.order()))
            continue;
        tenute << righe.at(i);
        linee << l;
        if (text(l.tipart) == QStringLiteral("0"))
            surgelati = vb::cLng(surgelati + l.quantita);
    }
    if (surgelati != 0 && surgelati < minimoSurgelati) {
        if (sotto)
            *sotto = QStringLiteral("senza gli ordini esclusi i surgelati del file sono %1 colli, sotto il "
                                    "minimo di %2 colli")
                         .arg(surgelati)
                         .arg(minimoSurgelati);
        return std::nullopt;
    }
    // The number of what the file carries now: an order left out keeps its own for its own file.
    const qint64 nuovo = numeroDelFile(s.dati, numero->codice, numero->anno, linee);
    QString percorso = localFile;
    QString nome = *nomefile;
    if (nuovo != numero->numero) {
        const QString campo = QString::number(nuovo).rightJustified(5, u'0');
        for (QString &r : tenute)
            r = r.section(u';', 0, 1) + u';' + campo + u';' + r.section(u';', 3);
        // "ORD", the code, the number and the minute of the build.
        const QString vecchio = fileName(*nomefile);
        nome = nomefile->chopped(vecchio.size()) + QStringLiteral("ORD") +
               QString::number(numero->codice).rightJustified(6, u'0') + campo + vecchio.right(16);
        percorso = s.local(nome);
    }
    tenute << righe.mid(selection.lines.size());
    QString error;
    if (!writeRecordFile(percorso, tenute, &error)) {
        appendErrorLog(s.dati.logFile(), QStringLiteral("file d'ordine"), error, percorso);
        return std::nullopt;
    }
    if (percorso != localFile) {
        QFile::remove(localFile);
        *nomefile = nome;
        // An addition carries "A" in field 17; a normal file is the one later additions follow.
        if (tenute.first().section(u';', 16, 16) != QStringLiteral("A"))
            s.dati.update(QStringLiteral("clienti"), {{QStringLiteral("ultimoordine"), nuovo}},
                          QStringLiteral("codcliente = 1"));
    }
    return SentOrders::from(selection, Documento::FileOrdine).senza(esclusi);
}

namespace {

// The shop's order files of an earlier build go first, when the shop sends one file at a time.
void togliOrdiniVecchi(Session &s, qint64 codiceFile, const StatusSink &status)
{
    if (s.tipo_file_ordine != 0)
        return;
    const QString pattern =
        QDir::toNativeSeparators(QDir(s.local(dataFolder(s))).filePath(QStringLiteral("ord*.*")));
    status(QStringLiteral("Controllo cartella Ordini  ") + pattern);
    if (!ownOrderFiles(s, codiceFile).isEmpty()) {
        status(QStringLiteral("Cancello Ordine vecchio  ") + pattern);
        removeOwnOrderFiles(s, codiceFile);
    }
}

// The kind of goods of the lines; false, told in a box, when the frozen cartons are fewer than the
// least the distributor takes (the status line that the build stopped is the caller's).
bool surgelatiBastano(Session &s, SendingState &state, const Selection &selection)
{
    state.tipo_merce.clear();
    qint32 totaleSurgelati = 0;
    for (const SelectedLine &l : std::as_const(selection.lines)) {
        state.codice_sede = l.codsede;
        state.numero_ordine = l.key.numero;
        if (text(l.tipart) == QStringLiteral("0"))
            totaleSurgelati = vb::cLng(totaleSurgelati + l.quantita);
        if (vb::trim(state.tipo_merce).isEmpty() && !l.tipart.isNull())
            state.tipo_merce = vb::fixed(text(l.tipart), 1);
    }
    if (totaleSurgelati != 0 && totaleSurgelati < minimoSurgelati) {
        s.messages().inform(
            QStringLiteral("Attenzione Numero colli surgelati insufficienti(minimo 15 colli), "
                           "l'ordine non verrà trasmesso"),
            msg::Icon::Critical);
        return false;
    }
    return true;
}

// The order file written under the file's next number; false, told and logged, when it cannot be.
bool scriviFileOrdine(Session &s, SendingState &state, RecordContext &context, qint64 codiceFile,
                      OrdBuildResult &r, const StatusSink &status)
{
    state.codice_file = codiceFile;
    state.numero_ordine = numeroDelFile(s.dati, codiceFile, s.today().year(), r.selection.lines);
    context.oggi = s.today();
    context.codiceFile = codiceFile;
    context.numeroOrdine = state.numero_ordine;
    const QString name = orderFileName(OrderFileKind::Ord, codiceFile, state.numero_ordine, s.now());
    r.nomefile = dataFolder(s) + name;
    r.localFile = s.local(r.nomefile);
    QString error;
    if (!writeOrdFile(r.localFile, context, r.selection.lines, r.datcow, &error)) {
        appendErrorLog(s.dati.logFile(), QStringLiteral("file d'ordine"), error, r.localFile);
        const QString perche = QStringLiteral("Impossibile scrivere il file ") +
                               QDir::toNativeSeparators(r.localFile) + QStringLiteral(": ") +
                               files::cannotWriteReason(r.localFile) + u'.';
        s.messages().inform(perche, msg::Icon::Critical);
        costruzioneFermata(status, perche);
        return false;
    }
    return true;
}

} // namespace

OrdBuildResult buildOrdFile(Session &s, SendingState &state, const OrdBuildInput &in,
                            const StatusSink &status)
{
    OrdBuildResult r;
    state.fatto_normale = false;
    r.datcow = in.datcow;
    r.datcow.replace(u'-', u'/');
    if (!vb::isDate(r.datcow, s.today())) {
        s.messages().inform(QStringLiteral("La data inserita non è corretta !!!"), msg::Icon::Information);
        r.outcome = OrdBuildResult::Outcome::InvalidDate;
        return r;
    }

    const qint32 anno = vb::cLng(vb::val(in.annow));
    // Reading the lines is most of the build; writing them the rest.
    const auto avanza = [&in](int percento) {
        if (in.avanzamento)
            in.avanzamento(percento);
    };
    r.selection =
        chosenOrders(s.dati, LineOrder::TypeGroup,
                     in.avanzamento ? Avanzamento([&avanza](int p) { avanza(p * 8 / 10); }) : Avanzamento());
    avvisaNonIntere(s.messages(), r.selection);
    // The delivery site of the year's first line decides the customer code of the file: the site's
    // own, else the shop's.
    const ClienteInvio cliente = clienteInvio(s, sedeDellInvio(r.selection, anno));
    state.codice_sede = cliente.codiceSede;
    state.nome_sede = cliente.nomeSede;
    state.codice_cedi_sede = cliente.codiceCediSede;
    state.distributore = cliente.distributore;
    state.codice_file = cliente.codiceNegozio;
    const qint64 codiceFile = cliente.codiceFile();
    togliOrdiniVecchi(s, codiceFile, status);

    state.anno_ordine = anno;
    RecordContext context;
    status(QStringLiteral("INIZIO ELABORAZIONI ORDINI  "));
    if (in.aggiunta) {
        context.aggiunta = true;
        if (cliente.negozioTrovato)
            context.ordinePrecedente = cliente.ultimoOrdine.toLongLong();
    }
    if (r.selection.isEmpty()) {
        costruzioneFermata(status, nienteDaInviare(r.selection));
        r.outcome = OrdBuildResult::Outcome::NoLines;
        return r;
    }
    if (!surgelatiBastano(s, state, r.selection)) {
        costruzioneFermata(
            status, QStringLiteral("Colli surgelati insufficienti (minimo %1 colli)").arg(minimoSurgelati));
        r.outcome = OrdBuildResult::Outcome::FrozenTooFew;
        return r;
    }
    if (!scriviFileOrdine(s, state, context, codiceFile, r, status)) {
        r.outcome = OrdBuildResult::Outcome::WriteFailed;
        return r;
    }
    avanza(100);
    status(QStringLiteral("Elaborazione terminata ..."));
    if (!in.aggiunta)
        s.dati.update(QStringLiteral("clienti"), {{QStringLiteral("ultimoordine"), state.numero_ordine}},
                      QStringLiteral("codcliente = 1"));
    r.outcome = OrdBuildResult::Outcome::Built;
    return r;
}

} // namespace sending
