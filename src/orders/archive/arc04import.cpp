#include "orders/archive/arc04import.h"

#include "core/session.h"
#include "database/catalogue.h"
#include "orders/archive/arc03files.h"
#include "orders/linetotal.h"
#include "platform/db/database.h"
#include "platform/db/takeninput.h"
#include "platform/vb/dates.h"
#include "platform/vb/vb.h"
#include "readings/damage.h"
#include "readings/readings.h"
#include "readings/readingtext.h"
#include "readings/rules.h"

#include <cmath>
#include <limits>
#include <QRegularExpression>
#include <QSqlRecord>

namespace orders {

namespace {

const QString nonTrovato = QStringLiteral("Articolo non Trovato !!!!!!!");
constexpr qint32 articoloNonTrovato = 999999;

// Digits only, blanks around them aside.
std::optional<qint32> intero(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return t.toInt();
}

// A quantity of digits, with a fraction after a comma or a point; a sign, or a separator the field
// ends on (the number runs past its columns: "0012,5" read as "0012,"), is none.
std::optional<double> quantita(const QString &text)
{
    // A fraction below one may be written without its zero (".5"): a fraction all the same.
    static const QRegularExpression numero(QStringLiteral("^([0-9]+([.,][0-9]+)?|[.,][0-9]+)$"));
    QString t = text.trimmed();
    if (!numero.match(t).hasMatch())
        return std::nullopt;
    return t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// The line records ("B" by barcode, any other type but "A" by code) as readings: the code at 2-14
// as read, the quantity at 15-19. A record that ends inside them is listed by the reading layer,
// whatever its place in the file.
const readings::Tracciato &righePuntoVendita()
{
    static const readings::Tracciato layout{
        .name = QStringLiteral("ordine punto vendita"),
        .splitter = readings::split::fixedWidth(lunghezzaRecordPuntoVendita),
        .records = {{QStringLiteral("line record"),
                     [](const readings::Record &r, const readings::Tracciato &) {
                         return !r.text.trimmed().isEmpty() && !r.text.startsWith(QLatin1Char('A'));
                     }}},
        .barcode = {2, 13},
        .quantity = {15, 5},
        .code = {readings::codes::asRead()},
        .quantityRule = {QStringLiteral("digits, a fraction after a comma or a point"),
                         [](const QString &field, readings::ReadingState &) { return quantita(field); }}};
    return layout;
}

QString errore(const QString &file, int riga, const QString &cosa)
{
    return QStringLiteral("Ordine non acquisito: file %1, riga %2: %3").arg(file).arg(riga).arg(cosa);
}

// The first fault of the file, by its line.
class PrimoDifetto
{
public:
    void operator()(int riga, const QString &cosa)
    {
        if (m_riga == 0 || riga < m_riga) {
            m_riga = riga;
            m_cosa = cosa;
        }
    }
    bool trovato() const { return m_riga > 0; }
    QString testo(const QString &nomeFile) const { return errore(nomeFile, m_riga, m_cosa); }

private:
    int m_riga = 0;
    QString m_cosa;
};

// The header record "A" into the order: its date (of the year given), customer and site. How many
// such records the file holds: only the first is read.
int leggiTestata(const QStringList &lines, qint32 anno, OrdinePuntoVendita &ordine, PrimoDifetto &difetto)
{
    int testate = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const int riga = i + 1;
        if (!lines.at(i).startsWith(QLatin1Char('A')))
            continue;
        const QString record = vb::fixed(lines.at(i), lunghezzaRecordPuntoVendita);
        if (++testate > 1) {
            difetto(riga, QStringLiteral("secondo record di testata \"A\"."));
            continue;
        }
        const std::optional<QDate> data =
            vb::cDate(vb::mid(record, 2, 6).trimmed() + QString::number(anno), QDate(anno, 1, 1));
        const std::optional<qint32> cliente = intero(vb::mid(record, 10, 5));
        const std::optional<qint32> sede = intero(vb::mid(record, 15, 2));
        if (!data)
            difetto(riga, QStringLiteral("la data dell'ordine non è valida."));
        else if (!cliente)
            difetto(riga, QStringLiteral("il codice cliente non è un numero."));
        else if (!sede || lines.at(i).size() < 16)
            // A header that ends inside the site gives a site other than the one written.
            difetto(riga, QStringLiteral("il codice sede non è un numero di due cifre."));
        else {
            ordine.dataor = *data;
            ordine.cliente = *cliente;
            ordine.codsede = qint16(*sede);
        }
    }
    return testate;
}

// The line records into the order's lines, as the reading layer reads them. The lines whose
// quantity has a fraction, each named: all are listed.
QStringList leggiRigheDelFile(const QStringList &lines, OrdinePuntoVendita &ordine, PrimoDifetto &difetto)
{
    std::vector<readings::Record> cut;
    const std::vector<readings::Reading> readings =
        readings::readingsOf(righePuntoVendita(), lines, nullptr, &cut);
    for (const readings::Record &record : cut)
        difetto(record.line, readings::damageReason(record.damage) +
                                 (record.damage == readings::Damage::Cut
                                      ? QStringLiteral(": la riga finisce prima della colonna 19 (il file "
                                                       "può essere stato interrotto).")
                                      : QStringLiteral(".")));
    QStringList nonIntere;
    for (const readings::Reading &r : readings) {
        if (!r.quantityValid) {
            difetto(r.line,
                    QStringLiteral("la quantità non è un numero: \"%1\".").arg(r.quantityText.trimmed()));
            continue;
        }
        // A quantity is a whole number of the article's unit: a fraction is never cut.
        if (!vb::isWhole(r.quantity)) {
            nonIntere << QStringLiteral("riga %1: %2 quantità %3")
                             .arg(r.line)
                             .arg(r.barcode.trimmed(), r.quantityText.trimmed());
            continue;
        }
        // Line numbers are 16-bit: one line more could not be numbered.
        if (ordine.righe.size() == std::size_t(std::numeric_limits<qint16>::max())) {
            difetto(r.line, QStringLiteral("l'ordine non può avere più di %1 righe.")
                                .arg(std::numeric_limits<qint16>::max()));
            break;
        }
        ordine.righe.push_back(RigaPuntoVendita{r.line, vb::mid(r.raw, 1, 1), r.barcode, r.quantity});
    }
    return nonIntere;
}

// Why the file writes no order, in the order the clerk is told: the first fault, the fractions,
// then a file without its header or its lines (never written one without the other); empty when
// it writes one.
QString rifiutoDelFile(const PrimoDifetto &difetto, const QStringList &nonIntere, int testate,
                       const OrdinePuntoVendita &ordine, const QString &nomeFile)
{
    if (difetto.trovato())
        return difetto.testo(nomeFile);
    if (!nonIntere.isEmpty())
        return QStringLiteral("Ordine non acquisito: il file %1 ha righe con una quantità non intera (una "
                              "quantità va scritta senza decimali):\n%2")
            .arg(nomeFile, nonIntere.join(u'\n'));
    if (testate == 0)
        return QStringLiteral("Ordine non acquisito: il file %1 non contiene il record di testata \"A\".")
            .arg(nomeFile);
    if (ordine.righe.empty())
        return QStringLiteral("Ordine non acquisito: il file %1 non contiene righe d'ordine.").arg(nomeFile);
    return {};
}

} // namespace

LetturaPuntoVendita leggiOrdinePuntoVendita(const QStringList &lines, qint32 anno, const QString &nomeFile)
{
    LetturaPuntoVendita esito;
    OrdinePuntoVendita ordine;
    PrimoDifetto difetto;
    const int testate = leggiTestata(lines, anno, ordine, difetto);
    const QStringList nonIntere = leggiRigheDelFile(lines, ordine, difetto);
    esito.errore = rifiutoDelFile(difetto, nonIntere, testate, ordine, nomeFile);
    if (esito.errore.isEmpty())
        esito.ordine = std::move(ordine);
    return esito;
}

Line rigaPuntoVendita(catalogo::Catalogo &catalogo, const RigaPuntoVendita &record, const QDate &oggi)
{
    qint32 codice = 0;
    if (record.tipo == QLatin1String("B")) {
        codice = catalogo.articoloDelBarcode(record.codice).value_or(0);
    } else {
        codice = vb::cLng(vb::val(vb::mid(record.codice, 9, 5)));
    }

    Line l;
    l.bdator = oggi;
    l.eanrig = record.codice;
    l.quantita = record.quantita;
    const std::optional<catalogo::Articolo> art = codice == 0 ? std::nullopt : catalogo.articolo(codice);
    if (!art) {
        l.articoli = articoloNonTrovato;
        l.unitam = QStringLiteral("00");
        l.descrizione = nonTrovato;
        return l;
    }
    l.articoli = codice;
    l.unitam = art->umart.value_or(QString());
    l.imballo = art->imbart.value_or(0);
    l.prezzo = Currency::fromDouble(art->przart.value_or(0));
    l.colli = pezziRiga(l.quantita, l.imballo);
    l.descrizione = vb::left(art->desart.value_or(QString()), 35);
    l.iva = vb::cLng(art->ivart.value_or(0));
    l.totrig = totale::pezzi(l.quantita, l.imballo, l.prezzo);
    return l;
}

int passoAvanzamento(int righeFile)
{
    return righeFile > 0 ? int(vb::roundHalfEven(1000.0 / righeFile)) : 0;
}

qint32 scriviOrdinePuntoVendita(Database &db, const OrdinePuntoVendita &ordine, qint32 anno,
                                qint32 numeroProposto, const QString &codlis, const QDate &oggi,
                                const std::function<void()> &avanzamento)
{
    OrderDraft draft;
    Header &h = draft.header;
    h.anno = anno;
    h.numero = numeroProposto;
    h.dataor = ordine.dataor;
    h.cliente = ordine.cliente;
    h.dsccliente = QStringLiteral("*************");
    h.codsede = ordine.codsede;
    h.codlis = codlis;
    h.fl1ts = QString(); // not part of this header
    h.fl3ts = QStringLiteral("I");

    // Reads and the write in one transaction.
    Transaction tx(db);
    catalogo::Catalogo catalogo(db);
    for (const RigaPuntoVendita &record : ordine.righe)
        draft.lines.push_back(rigaPuntoVendita(catalogo, record, oggi));
    writeOrder(db, draft, avanzamento);
    tx.commit();
    return h.numero;
}

namespace {

// Reads the taken file and writes its order; esito says how far it went and why it stopped.
void acquisisciPreso(Session &session, TakenInput &input, const QString &nomeFile, const OrderKey &proposta,
                     const std::function<void(int)> &avanzamento, AcquisizionePuntoVendita &esito)
{
    // Read as every reading file is: a NUL, or text after a Ctrl-Z, refuses it naming the line.
    const readings::ReadingText text = readings::readReadingFile(input.path());
    if (!text.readable) {
        esito.messaggio = QStringLiteral("Impossibile leggere il file %1.").arg(nomeFile);
        return;
    }
    if (text.refusal != readings::ReadingText::Refusal::None || !text.bothEncodings.empty()) {
        esito.messaggio = QStringLiteral("Ordine non acquisito: ") +
                          (text.bothEncodings.empty() ? readings::readingRefused(text, nomeFile)
                                                      : readings::bothEncodingsRefused(text, nomeFile));
        return;
    }
    const QStringList &lines = text.lines;

    // The year of the moment it writes: a window opened before New Year proposed last year's number.
    const qint32 anno = session.today().year();
    const qint32 numeroProposto = proposta.anno == anno ? proposta.numero : 0;
    const LetturaPuntoVendita lettura = leggiOrdinePuntoVendita(lines, anno, nomeFile);
    if (!lettura.ordine) {
        esito.messaggio = lettura.errore;
        return;
    }

    const int passo = passoAvanzamento(int(lines.size()));
    int valore = 0;
    try {
        // The order and the note that its file was imported commit together.
        Transaction tx(session.dati);
        esito.numero = scriviOrdinePuntoVendita(session.dati, *lettura.ordine, anno, numeroProposto,
                                                session.codice_listino, session.today(), [&] {
                                                    valore += passo;
                                                    if (avanzamento)
                                                        avanzamento(valore);
                                                });
        input.record();
        tx.commit();
    } catch (const std::exception &e) {
        esito.messaggio =
            QStringLiteral("Ordine non acquisito dal file %1: %2").arg(nomeFile, QString::fromUtf8(e.what()));
        return;
    }
    esito.scritto = true;
    esito.righe = int(lettura.ordine->righe.size());

    // What the window hands over as the current order.
    esito.anno = anno;
    esito.dataOrdine = lettura.ordine->dataor.toString(QStringLiteral("dd/MM/yyyy"));
    esito.cliente = lettura.ordine->cliente;
    esito.sede = lettura.ordine->codsede;
}

} // namespace

AcquisizionePuntoVendita acquisisciOrdinePuntoVendita(Session &session, const QString &nomeFile,
                                                      const OrderKey &proposta,
                                                      const std::function<void(int)> &avanzamento)
{
    AcquisizionePuntoVendita esito;
    // The chosen name must be an order file of the data folder, nothing outside it; its path is
    // the one the listing gave.
    const QString percorso = percorsiFileOrdini(session.rootMap(), session.unita_disco).value(nomeFile);
    if (percorso.isEmpty()) {
        esito.messaggio = QStringLiteral("Il file %1 non è più presente.").arg(nomeFile);
        return esito;
    }
    // Taken aside before it is read: a file is imported once, and one written meanwhile under the
    // same name waits for the next take-over.
    TakenInput input = TakenInput::take(session.dati, percorso, TakenInput::Kind::Adds);
    if (input.status() == TakenInput::Status::Missing) {
        esito.messaggio = QStringLiteral("Il file %1 non è più presente.").arg(nomeFile);
        return esito;
    }
    if (!input.taken()) {
        esito.messaggio =
            input.status() == TakenInput::Status::DatabaseRefused
                ? QStringLiteral("Ordine non acquisito: ") + input.reason()
                : QStringLiteral("Ordine non acquisito: il file %1 non si può spostare per la lettura: %2")
                      .arg(nomeFile, input.reason());
        return esito;
    }
    acquisisciPreso(session, input, nomeFile, proposta, avanzamento, esito);
    if (!esito.scritto) {
        // A file that cannot go back under its name is told where it waits.
        if (const QString fermo = input.giveBack().text(nomeFile); !fermo.isEmpty())
            esito.messaggio += u'\n' + fermo;
        return esito;
    }

    // The file goes only once its order is committed.
    esito.fileCancellato = input.finish();
    if (!esito.fileCancellato)
        esito.messaggio =
            QStringLiteral("L'ordine %1 è stato acquisito, ma il file %2 non può essere cancellato.")
                .arg(esito.numero)
                .arg(nomeFile);
    return esito;
}

} // namespace orders
