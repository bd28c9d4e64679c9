/*
 * Builds the order workbook and the promotion flyers from the chosen order lines, and reports
 * which lines each finished file carries. creaCartelle runs the steps of one CostruzioneCartelle
 * in a fixed order, and they share its members: the selection, the normal lines, the flyers and
 * the queue of workbooks awaiting conversion. Workbooks are saved as .xlsx in a work folder,
 * converted to .xls in one batch and then copied to their final place; a file counts as written
 * once that copy succeeds. After the mailing, ordiniDaMarcare turns the result and the mailed
 * paths into the orders and lines that went.
 */
#include "sending/cartelle.h"
#include "sending/costruzionecartelle.h"

#include "core/session.h"
#include "database/barcode.h"
#include "database/catalogue.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/files/fileops.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "platform/workbook/office.h"
#include "platform/workbook/workbook.h"

#include <algorithm>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace sending {
namespace {

// The program's own order files: the order workbook, the order document, the order record files.
bool fileOrdineProprio(const QString &name)
{
    // Anchored at both ends, so only whole names match: "ord" with exactly 23 digits and ".txt" is
    // an order file, while "ordine vecchio.xls" or "ord12.txt" is left alone.
    static const QRegularExpression own(QStringLiteral(R"(^(ordine\.xls|ordine\.pdf|ord\d{23}\.txt)$)"),
                                        QRegularExpression::CaseInsensitiveOption);
    return own.match(name).hasMatch();
}

} // namespace

QString CostruzioneCartelle::chiave(const LineKey &k)
{
    return QString::number(k.anno) + u'/' + QString::number(k.numero) + u'/' + QString::number(k.bns);
}

// Chooses where a line goes from facts already gathered in `p`, without reading the database. The
// tests run from the general to the particular: an article on no promotion is settled first,
// whatever its order says.
Destino destino(const SelectedLine &l, const PromozioniRiga &p)
{
    using Via = Destino::Via;
    if (!p.inPromozione)
        return {};
    // The order's own form takes the line only when all three hold: the order names a promotion,
    // the article is on that very promotion, and its kind is L or V. An order made from an L
    // promotion with an article found only on another one fails the second test and goes to the
    // flyers.
    const bool propria =
        p.numeroOrdine && p.nellaPromozione && (p.tipoOrdine == u'L' || p.tipoOrdine == u'V');
    if (!propria) {
        // An order of the previous version keeps only its kind: its line may be of its promotion.
        const bool aListino = !p.nellaPromozione && (p.numeroOrdine || p.tipoOrdine.isEmpty());
        // The kind is passed on only when the order has no promotion number. An order with kind V
        // and no number gives "V" and aListino false; one with neither gives a blank kind and
        // aListino true; one whose promotion lacks the article gives a blank kind and true.
        return {Via::Volantini, p.numeroOrdine ? QString() : p.tipoOrdine, aListino};
    }
    // Frozen goods are not on the cash flyer: they go with the normal order.
    if (p.tipoOrdine == u'L' && text(l.tipart).trimmed() == QLatin1String("0"))
        return {};
    return {Via::Promozione, {}};
}

SentOrders ordiniDaMarcare(const CartelleResult &r, const QStringList &mailed)
{
    SentOrders sent;
    // Without this return the orders of the selection would be reported as sent although no file
    // left, because they are copied below whatever was carried.
    if (mailed.isEmpty())
        return sent;
    for (const CartellaFatta &f : r.fatte)
        if (mailed.contains(f.programPath, Qt::CaseInsensitive))
            for (const LineKey &k : f.lines)
                sent.carried.insert(k);
    // An order without lines goes with whatever went, as in the other windows.
    sent.orders = r.selection.orders;
    // What no mailed file carried is left out: lines of a flyer that was built but not mailed, and
    // lines that reached no file at all. This must follow the loop that fills `carried`.
    for (const SelectedLine &l : r.selection.lines)
        if (!sent.carried.contains(l.key))
            sent.leftOut.insert(l.key);
    sent.annota(r.selection, Documento::Cartelle);
    return sent;
}

CostruzioneCartelle::CostruzioneCartelle(Session &s, SendingState &state, const CartelleInput &in,
                                         StatusSink status, std::shared_ptr<Office> office)
    : m_s(s), m_state(state), m_in(in), m_status(std::move(status)), m_office(std::move(office))
{
    if (!m_office)
        m_office = std::make_shared<Office>();
    // The state outlives this object, so the marks of an earlier build are cleared before anything
    // can fail; resoconto sets them again only for files really written.
    m_state.fatto_normale = false;
    m_state.fatto_volantino = false;
    m_state.fatto_gr = {};
    m_state.nomi_gr = {};
    m_cartella = QStringLiteral("C:") + s.cartella_dati;
    m_dati = QDir(s.local(m_cartella));
    QDir().mkpath(m_dati.path());
    m_r.nomefile = m_cartella + QStringLiteral("ordine.xls");
    m_ordineLocale = QDir::toNativeSeparators(s.local(m_r.nomefile));
    // in: the .xls flyers copied; xlsx: converted; out: saved as .xlsx; xls: converted back.
    for (const char *d : {"in", "xlsx", "out", "xls"})
        QDir().mkpath(lavoro(QLatin1String(d)));
    // Both work copies of the order stand for the same final file, so an error in saving or in
    // converting is told with the name the clerk knows.
    m_copie.emplace_back(lavoro(QStringLiteral("out/ordine.xlsx")), m_ordineLocale);
    m_copie.emplace_back(lavoro(QStringLiteral("xls/ordine.xls")), m_ordineLocale);
}

QString CostruzioneCartelle::perUtente(QString text) const
{
    // The work paths are matched as plain text, case and separators included; a path the error
    // spells differently stays as it is.
    for (const auto &[copia, file] : m_copie)
        text.replace(copia, file);
    return text;
}

// The customer header of a flyer sheet and the customer of the order workbook.
QString CostruzioneCartelle::cliente() const
{
    // The code is padded to six digits, so 1234 is written 001234, followed by a space and the
    // name at a width of 35.
    return vb::format(static_cast<double>(m_cliente.codiceStampato()), QStringLiteral("000000")) + u' ' +
           vb::fixed(m_cliente.nomeCartelle(), 35);
}

// Runs before the orders are chosen, so the old files go even when nothing turns out to be
// waiting. A file that can't be deleted is reported but doesn't stop the build.
void CostruzioneCartelle::cancellaOrdiniVecchi()
{
    if (m_s.tipo_file_ordine != 0)
        return;
    // This pattern is only shown in the status. What is deleted is decided by fileOrdineProprio,
    // so a file such as "ord_note.doc" fits the pattern and still stays.
    const QString pattern = QDir::toNativeSeparators(m_dati.filePath(QStringLiteral("ord*.*")));
    m_status(QStringLiteral("Controllo cartella Ordini  ") + pattern);
    QStringList rimasti;
    for (const QString &name : m_dati.entryList(QDir::Files)) {
        if (!fileOrdineProprio(name))
            continue;
        m_status(QStringLiteral("Cancello Ordine vecchio  ") + name);
        // A failed removal matters only if the file is still there; one that vanished in the
        // meantime needs no warning.
        if (!QFile::remove(m_dati.filePath(name)) && m_dati.exists(name))
            rimasti << QDir::toNativeSeparators(m_dati.filePath(name));
    }
    // An old order left beside the new one could be taken for it and sent again.
    if (!rimasti.isEmpty())
        m_s.messages().inform(QStringLiteral("Questi file d'ordine vecchi non si possono eliminare:\n") +
                                  rimasti.join(u'\n') +
                                  QStringLiteral("\nToglierli a mano, perché non siano presi per l'ordine "
                                                 "nuovo e inviati di nuovo."),
                              msg::Icon::Exclamation);
}

Destino CostruzioneCartelle::destinoDi(const SelectedLine &l) const
{
    // An order that scegliOrdini recorded no origin for gets an empty one here: no promotion
    // number and a blank kind.
    const Origine o = m_origini.value(l.order());
    const auto articolo = m_promozioniArticolo.constFind(QString::number(l.articoli));
    PromozioniRiga p;
    p.inPromozione = articolo != m_promozioniArticolo.cend();
    p.numeroOrdine = bool(o.promozione);
    // The order of the tests matters: `articolo` may be the end iterator, and inPromozione has to
    // be checked before it is followed.
    p.nellaPromozione = p.numeroOrdine && p.inPromozione && articolo->contains(o.promozione);
    // For a numbered promotion the kind held in locte wins; the kind kept on the order serves only
    // when locte has no such promotion.
    p.tipoOrdine = p.numeroOrdine ? m_tipoPromozione.value(o.promozione, o.tipo) : o.tipo;
    return destino(l, p);
}

// Loads all that destinoDi reads, so it must come before any step that asks where a line goes. On
// false the result still holds the selection, but no file.
bool CostruzioneCartelle::scegliOrdini()
{
    Session &s = m_s;
    m_r.selection = chosenOrders(s.dati, LineOrder::TypeGroup);
    // The promotion each order was made from: its lines go on that promotion's form.
    for (const OrderKey &o : std::as_const(m_r.selection.orders))
        if (const auto h = orders::testataSalvata(s.dati, o.anno, o.numero))
            if (const QString tipo = orders::offertaDellOrdine(h->ordine_tipo);
                !tipo.isEmpty() || h->promozione)
                m_origini.insert(o, {h->promozione, tipo});
    // The promotions of the offers with their kind, and those each article is on, the code compared
    // as trimmed text.
    {
        QSqlQuery q = s.dati.exec(QStringLiteral("SELECT anno, numero, tipo FROM locte"));
        while (q.next())
            m_tipoPromozione.insert({q.value(0).toInt(), q.value(1).toInt()},
                                    text(q.value(2)).trimmed().toUpper());
        // Articles are keyed by text to match QString::number in destinoDi: " 123 " is trimmed and
        // found, while "0123" would not be.
        q = s.dati.exec(QStringLiteral("SELECT DISTINCT bannoc, bnumer, trim(articoli) FROM locmo"));
        while (q.next())
            m_promozioniArticolo[q.value(2).toString()]
                << ChiavePromozione{q.value(0).toInt(), q.value(1).toInt()};
    }
    avvisaNonIntere(s.messages(), m_r.selection);
    // The site of the first chosen line, its own customer code for this build only: the session's
    // names and codes stay as they are.
    m_cliente = clienteInvio(s, sedeDellInvio(m_r.selection));
    // The customer's data reaches the state before the empty check, so it is filled in even when
    // the build stops there.
    m_state.codice_sede = m_cliente.codiceSede;
    m_state.nome_sede = m_cliente.nomeSede;
    m_state.codice_cedi_sede = m_cliente.codiceCediSede;
    m_state.distributore = m_cliente.distributore;

    m_status(QStringLiteral("INIZIO ELABORAZIONI ORDINI  "));
    if (m_r.selection.isEmpty()) {
        costruzioneFermata(m_status, nienteDaInviare(m_r.selection));
        return false;
    }
    // The first line with a non-blank tipart decides for the whole build; a single space remains
    // when no line has one.
    m_state.tipo_merce = QStringLiteral(" ");
    for (const SelectedLine &l : std::as_const(m_r.selection.lines))
        if (!text(l.tipart).trimmed().isEmpty()) {
            m_state.tipo_merce = text(l.tipart);
            break;
        }
    return true;
}

void CostruzioneCartelle::preparaPromozioni()
{
    Database &db = m_s.dati;
    // Emptying and refilling are one transaction, so an interrupted refill doesn't commit a table
    // with half its rows.
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM promozioni"));
    for (const SelectedLine &l : std::as_const(m_r.selection.lines)) {
        if (destinoDi(l).via == Destino::Via::Normale)
            continue;
        // The catalogue is asked once per article; later lines of the same article reuse the list.
        if (!m_codici.count(l.articoli)) {
            QStringList &list = m_codici[l.articoli];
            for (const QString &ean : catalogo::catalogoDi(db).barcodesDellArticolo(l.articoli))
                if (!ean.isEmpty())
                    list << ean;
            const QString ean = barcode::chiave(text(l.eanrig));
            if (!ean.isEmpty() && !list.contains(ean))
                list << ean;
        }
        // Each barcode gets a row with the line's full quantity: 3 pieces of an article with two
        // barcodes make two rows of 3, so the rows of one article must not be added up. An article
        // with no barcode gets no row.
        for (const QString &ean : m_codici[l.articoli])
            db.insert(QStringLiteral("promozioni"), {{QStringLiteral("codarp"), l.articoli},
                                                     {QStringLiteral("eanarp"), ean},
                                                     {QStringLiteral("colli"), l.quantita},
                                                     {QStringLiteral("um"), text(l.unitam)}});
    }
    tx.commit();
}

void CostruzioneCartelle::scriviOrdine()
{
    QString errore;
    const QString xlsx = lavoro(QStringLiteral("out/ordine.xlsx"));
    std::unique_ptr<workbook::Workbook> ordine = workbook::Workbook::createFromTemplate(
        QStringLiteral(":/data/templates/origine.xlsx"), xlsx, &errore, m_office);
    if (ordine && ordine->sheet(0)) {
        workbook::Sheet &f = *ordine->sheet(0);
        f.setText(1, 1, QStringLiteral("ORDINE NORMALE DEL  ") + m_in.datcow);
        f.setText(2, 1,
                  QStringLiteral("CLIENTE : ") + cliente() + QStringLiteral(" Agente: ") +
                      m_cliente.distributore);
        const char *titoli[] = {"QUANTITA", "EAN", "UNITA", "DESCRIZIONE"};
        for (int c = 0; c < 4; ++c)
            f.setText(3, c + 1, QString::fromLatin1(titoli[c]));
        // Keyed in upper case, as the lookup below is, so "ct" and "CT" find the same unit; of
        // codes that differ only in case the first one read is kept.
        std::map<QString, QString> unita;
        {
            QSqlQuery q = m_s.dati.exec(QStringLiteral("SELECT codice, descrizione FROM unita"));
            while (q.next())
                unita.emplace(text(q.value(0)).toUpper(), text(q.value(1)));
        }
        const char *tipi[] = {"SURGELATI", "FRESCHI", "SECCHI", "NON FOOD"};
        // Row 3 holds the titles and the counter is raised before each write, so two lines take
        // rows 4 and 5 and the total lands on row 8. With no normal lines the total is on row 6.
        int row = 3;
        for (const SelectedLine *l : std::as_const(m_normali)) {
            ++row;
            const auto u = unita.find(text(l->unitam).toUpper());
            // An unknown unit is treated as cartons, and cartons are written as a blank, so the
            // column shows only units that differ from them.
            QString um = u == unita.end() ? QStringLiteral("CARTONI") : u->second;
            if (um.trimmed() == QLatin1String("CARTONI"))
                um = QStringLiteral(" ");
            f.setNumber(row, 1, l->quantita);
            f.setText(row, 2, text(l->eanrig));
            f.setText(row, 3, um);
            f.setText(row, 4, l->articoloTrovato ? text(l->desa50) : QString());
            // Only a single digit from 0 to 3 may index `tipi`: "2" writes SECCHI, while a blank
            // or "12" leaves the fifth column untouched.
            const QString tipo = text(l->tipart).trimmed();
            if (tipo.size() == 1 && tipo[0] >= u'0' && tipo[0] <= u'3')
                f.setText(row, 5, QString::fromLatin1(tipi[tipo[0].unicode() - u'0']));
        }
        // The totals are the texts handed in with the input; they are not summed from the rows
        // above, which hold the normal lines only.
        f.setText(row + 3, 2,
                  QStringLiteral("TOTALE IMPONIBILE ORDINE(Normale+Cash+GR) = €  ") + m_in.totordw +
                      QStringLiteral(" TOTALE COLLI = ") + m_in.totcolliw);
        // So far this means only that the .xlsx was saved; mettiAPosto lowers it again if the
        // conversion or the final copy fails. An unsaved workbook is not queued.
        m_ordineScritto = ordine->save(&errore);
        if (m_ordineScritto)
            m_daRiconvertire << xlsx;
    }
    if (!m_ordineScritto)
        m_status(QStringLiteral("Impossibile scrivere ") + m_ordineLocale + QStringLiteral(": ") +
                 perUtente(errore));
}

// Reports a failed copy and returns false; what becomes of the lines in that file is left to the
// caller.
bool CostruzioneCartelle::metti(const QString &da, const QString &a)
{
    QString motivo;
    if (files::copyReplace(da, a, &motivo))
        return true;
    m_status(QStringLiteral("Impossibile scrivere ") + QDir::toNativeSeparators(a) + QStringLiteral(": ") +
             motivo);
    return false;
}

void CostruzioneCartelle::mettiAPosto()
{
    if (!m_daRiconvertire.isEmpty()) {
        ++m_r.conversions;
        QElapsedTimer t;
        t.start();
        QString errore;
        // One call converts the whole queue, so its failure counts against every queued workbook,
        // the order included.
        m_riconvertiti = m_office->convert(m_daRiconvertire, QStringLiteral("xls:MS Excel 97"),
                                           lavoro(QStringLiteral("xls")), &errore);
        m_r.conversionMs += t.elapsed();
        if (!m_riconvertiti)
            m_status(QStringLiteral("Conversione delle cartelle non riuscita: ") + perUtente(errore));
    }
    for (size_t i = 0; i < m_volantini.size(); ++i) {
        Volantino &v = m_volantini[i];
        if (!v.daRiconvertire)
            continue;
        // The converted copy is found by the flyer's position: the third one is read from
        // xls/v2.xls. Reordering m_volantini before this point would put one flyer's content under
        // another's name.
        v.scritto = m_riconvertiti && metti(lavoro(QStringLiteral("xls/v%1.xls").arg(i)), v.locale);
        if (!v.scritto)
            nonScritto(v);
    }
    m_ordineScritto = m_ordineScritto && m_riconvertiti &&
                      metti(lavoro(QStringLiteral("xls/ordine.xls")), m_s.local(m_r.nomefile));
    if (!m_ordineScritto) {
        // The lines are recorded as excluded before the list is cleared; clearing it then keeps
        // resoconto from reporting ordine.xls as a file that carries them.
        for (const SelectedLine *l : std::as_const(m_normali))
            esclusa(l->key, l->articoli,
                    {QStringLiteral("ordine.xls non scritto"), QStringLiteral("creare di nuovo i file")});
        m_normali.clear();
    }
}

void CostruzioneCartelle::resoconto()
{
    // With no normal lines ordine.xls may well have been written, with titles and total only, but
    // it is not listed among the files that carry lines.
    if (!m_normali.isEmpty()) {
        m_state.fatto_normale = true;
        QList<LineKey> keys;
        for (const SelectedLine *l : std::as_const(m_normali))
            keys << l->key;
        m_r.fatte.push_back({m_r.nomefile, keys});
    }
    for (const Volantino &v : m_volantini) {
        // A flyer counts only if it reached its final place and at least one row was filled;
        // otherwise its mark stays down.
        if (!v.scritto || v.scritte.empty())
            continue;
        QList<LineKey> keys;
        // One row can stand for several order lines, so all the keys gathered on it are taken.
        for (const auto &[row, q] : v.scritte)
            keys << q.linee;
        // This path is what ordiniDaMarcare looks for among the mailed ones, so both must be
        // program paths, not local ones.
        m_r.fatte.push_back({m_cartella + v.nome, keys});
        if (v.cash)
            m_state.fatto_volantino = true;
        else
            m_state.fatto_gr.at(v.slot - 1) = true;
    }
    if (!m_r.lockedCells.isEmpty())
        m_status(QStringLiteral("Celle protette, non scritte: ") +
                 m_r.lockedCells.join(QStringLiteral(", ")));
    m_status(m_state.fatto_volantino ? QStringLiteral("File Volantino Cash ... creato  ")
                                     : QStringLiteral("Non ci sono prodotti in Volantino Cash ....  "));
    const bool gr = m_state.fatto_gr.at(0) || m_state.fatto_gr.at(1) || m_state.fatto_gr.at(2);
    m_status(gr ? QStringLiteral("File Volantino GR ... creato  ")
                : QStringLiteral("Non ci sono prodotti in Volantino GR ....  "));
    if (m_ordineScritto)
        m_status(QStringLiteral("File creato   e pronto per essere inviato ..."));
    else
        costruzioneFermata(m_status, QStringLiteral("Il file ") + m_ordineLocale +
                                         QStringLiteral(" non è stato scritto"));
    // Success depends on the order workbook alone: `built` can be false while `fatte` still lists
    // flyers that were written.
    m_r.built = m_ordineScritto;
}

// The order of calls is binding: scriviOrdine queues its workbook for mettiAPosto, and resoconto
// reads what mettiAPosto left standing. When scegliOrdini or leggiVolantini returns false, the
// later steps are skipped and the result is returned as it stands.
CartelleResult creaCartelle(Session &s, SendingState &state, const CartelleInput &in,
                            const StatusSink &status, std::shared_ptr<Office> office)
{
    CostruzioneCartelle c(s, state, in, status, std::move(office));
    c.cancellaOrdiniVecchi();
    if (!c.scegliOrdini())
        return std::move(c.risultato());
    c.preparaPromozioni();
    c.trovaVolantini();
    if (!c.leggiVolantini())
        return std::move(c.risultato());
    c.assegnaRighe();
    c.riempiVolantini();
    c.scriviOrdine();
    c.mettiAPosto();
    c.resoconto();
    return std::move(c.risultato());
}

} // namespace sending
