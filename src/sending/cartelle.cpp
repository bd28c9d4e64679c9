#include "sending/cartelle.h"

#include "core/session.h"
#include "platform/db/database.h"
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

// How each kind of flyer sheet is laid out.
struct Modello
{
    const char *foglio;
    int righe;
    int rigaIntestazione;
    // The Gran Risparmio sheets also clear column C, and their locked cells keep what they hold;
    // the cash sheet's B cells are written whatever their protection flag.
    bool protetto;
};
const Modello modelloCash{"volantino", 500, 3, false};
const Modello modelloGr{"PRODOTTI GR", 800, 5, true};

QString chiave(const LineKey &k)
{
    return QString::number(k.anno) + u'/' + QString::number(k.numero) + u'/' + QString::number(k.bns);
}

// A barcode of 13 digits from a cell holding a number or a text that reads as one; empty for an
// empty cell, a heading or 0.
QString codiceCella(const workbook::Cell &c)
{
    double n = 0;
    if (c.kind == workbook::Cell::Kind::Number) {
        n = c.number;
    } else if (c.kind == workbook::Cell::Kind::Text) {
        bool ok = false;
        n = c.text.trimmed().toDouble(&ok);
        if (!ok)
            return {};
    } else {
        return {};
    }
    if (n == 0)
        return {};
    return vb::format(n, QStringLiteral("0000000000000")).left(13);
}

// A bare file name: no folder, no drive, nothing that leads out of the data folder.
bool nomeNudo(const QString &name)
{
    static const QRegularExpression bad(QStringLiteral(R"([\\/:*?"<>|]|^\.\.?$)"));
    return !name.isEmpty() && !name.contains(bad);
}

// The program's own order files: the order workbook, the order document, the order record files.
bool fileOrdineProprio(const QString &name)
{
    static const QRegularExpression own(QStringLiteral(R"(^(ordine\.xls|ordine\.pdf|ord\d{23}\.txt)$)"),
                                        QRegularExpression::CaseInsensitiveOption);
    return own.match(name).hasMatch();
}

bool isXls(const QString &path)
{
    return QFileInfo(path).suffix().compare(QStringLiteral("xls"), Qt::CaseInsensitive) == 0;
}

// One flyer workbook of the run.
struct Volantino
{
    Destino tipo = Destino::Cash;
    int slot = 0;   // Gran Risparmio: 1..3
    QString nome;   // file name in the data folder
    QString locale; // its local path
    QString xlsx;   // the .xlsx that is read and written (a converted copy for .xls)
    std::unique_ptr<workbook::Workbook> libro;
    workbook::Sheet *foglio = nullptr;
    const Modello *modello = nullptr;
    std::map<QString, std::vector<int>> righe; // barcode -> the sheet rows that list it
    struct Quantita
    {
        double colli = 0;
        QString um;
        QList<LineKey> linee;
    };
    std::map<int, Quantita> scritte; // sheet row -> what goes into it
    bool scritto = false;
    bool vuoto = false; // a file of 0 bytes: nothing to read, left as it is
};

QString valoreUnita(double colli, const QString &um)
{
    return vb::numberText(colli).trimmed() + u' ' + um;
}

bool unitaNumerica(const QString &um)
{
    return um == QLatin1String("CT") || um == QLatin1String("BS") || um == QLatin1String("PZ");
}

// The customer header of a flyer sheet and the customer of the order workbook.
QString cliente(const Session &s, const SendingState &state)
{
    const qint64 codice = state.codice_cedi_sede != 0 ? state.codice_cedi_sede : s.codice_cedi;
    return vb::format(static_cast<double>(codice), QStringLiteral("000000")) + u' ' +
           vb::fixed(s.nome_cliente.text(), 35);
}

} // namespace

Destino destino(const SelectedLine &l)
{
    const QString offerta = text(l.tipoff).trimmed().toUpper();
    if (offerta == QLatin1String("V"))
        return Destino::Gr;
    // Frozen goods are not on the cash flyer: they go with the normal order.
    if (offerta == QLatin1String("L") && text(l.tipart).trimmed() != QLatin1String("0"))
        return Destino::Cash;
    return Destino::Normale;
}

SentOrders ordiniDaMarcare(const CartelleResult &r, const QStringList &mailed)
{
    SentOrders sent;
    if (mailed.isEmpty())
        return sent;
    for (const CartellaFatta &f : r.fatte)
        if (mailed.contains(f.programPath, Qt::CaseInsensitive))
            for (const LineKey &k : f.lines)
                sent.carried.insert(k);
    // An order without lines goes with whatever went, as in the other windows.
    sent.orders = r.selection.orders;
    for (const SelectedLine &l : r.selection.lines)
        if (!sent.carried.contains(l.key))
            sent.leftOut.insert(l.key);
    sent.annota(r.selection);
    return sent;
}

CartelleResult creaCartelle(Session &s, SendingState &state, const CartelleInput &in,
                            const StatusSink &status, std::shared_ptr<Office> office)
{
    CartelleResult r;
    if (!office)
        office = std::make_shared<Office>();
    state.fatto_normale = false;
    state.fatto_volantino = false;
    state.fatto_gr = {};
    state.nomi_gr = {};
    const QString cartella = QStringLiteral("C:") + s.cartella_dati;
    const QDir dati(s.local(cartella));
    QDir().mkpath(dati.path());
    r.nomefile = cartella + QStringLiteral("ordine.xls");

    // Old order files of this program only: a user's own files whose names begin with "ord" stay.
    if (s.tipo_file_ordine == 0) {
        const QString pattern = QDir::toNativeSeparators(dati.filePath(QStringLiteral("ord*.*")));
        status(QStringLiteral("Controllo cartella Ordini  ") + pattern);
        for (const QString &name : dati.entryList(QDir::Files)) {
            if (!fileOrdineProprio(name))
                continue;
            status(QStringLiteral("Cancello Ordine vecchio  ") + name);
            QFile::remove(dati.filePath(name));
        }
    }

    state.codice_sede = s.codice_sede;
    state.nome_sede = s.nome_sede;
    if (const auto shop = s.dati.first(QStringLiteral("SELECT distri FROM clienti WHERE codcliente = 1")))
        s.distributore = text(shop->value(0));
    r.selection = chosenOrders(s.dati, LineOrder::TypeGroup);
    avvisaNonIntere(s.messages(), r.selection);
    if (!r.selection.isEmpty())
        state.codice_sede = r.selection.lines.first().codsede;
    // The site's own customer code serves this build only; the shop's code stays as it is.
    state.codice_cedi_sede = 0;
    if (const auto site = s.dati.first(
            QStringLiteral("SELECT codfat, dscsede FROM sedi WHERE codcliente = 1 AND codsede = ?"),
            {state.codice_sede})) {
        if (!text(site->value(0)).trimmed().isEmpty())
            state.codice_cedi_sede = vb::cLng(vb::val(site->value(0).toString()));
        if (!text(site->value(1)).trimmed().isEmpty())
            state.nome_sede = site->value(1).toString();
    }
    if (!vb::trim(state.nome_sede.text()).isEmpty())
        s.nome_cliente = state.nome_sede.text();

    status(QStringLiteral("INIZIO ELABORAZIONI ORDINI  "));
    if (r.selection.isEmpty()) {
        status(QStringLiteral("Nessuna riga da inviare: nessun ordine in stato \"I\" scelto per l'invio"));
        return r;
    }
    state.tipo_merce = QStringLiteral(" ");
    for (const SelectedLine &l : std::as_const(r.selection.lines))
        if (!text(l.tipart).trimmed().isEmpty()) {
            state.tipo_merce = text(l.tipart);
            break;
        }

    // The scratch table of the promotion lines' barcodes, rebuilt at every run.
    std::map<qint32, QStringList> codici; // article -> its barcodes
    {
        Transaction tx(s.dati);
        s.dati.exec(QStringLiteral("DELETE FROM promozioni"));
        for (const SelectedLine &l : std::as_const(r.selection.lines)) {
            if (destino(l) == Destino::Normale)
                continue;
            if (!codici.count(l.articoli)) {
                QStringList &list = codici[l.articoli];
                QSqlQuery q =
                    s.dati.exec(QStringLiteral("SELECT eanare FROM codean WHERE codare = ?"), {l.articoli});
                while (q.next())
                    if (!text(q.value(0)).trimmed().isEmpty())
                        list << text(q.value(0)).trimmed();
                const QString ean = text(l.eanrig).trimmed();
                if (!ean.isEmpty() && !list.contains(ean))
                    list << ean;
            }
            for (const QString &ean : codici[l.articoli])
                s.dati.insert(QStringLiteral("promozioni"), {{QStringLiteral("codarp"), l.articoli},
                                                             {QStringLiteral("eanarp"), ean},
                                                             {QStringLiteral("colli"), l.quantita},
                                                             {QStringLiteral("um"), text(l.unitam)}});
        }
        tx.commit();
    }

    // The flyer workbooks of the data folder: the cash one, and up to three named by the offers.
    std::vector<Volantino> volantini;
    status(QStringLiteral("Controllo prodotti in volantino CASH ...   "));
    const QStringList cash = dati.entryList({QStringLiteral("volantino cash*")}, QDir::Files, QDir::Name);
    if (!cash.isEmpty()) {
        Volantino v;
        v.nome = cash.first();
        v.modello = &modelloCash;
        r.nomefileE = cartella + v.nome;
        volantini.push_back(std::move(v));
    }
    status(QStringLiteral("Controllo prodotti in Vudu Zezozudev ...   "));
    {
        QSqlQuery q =
            s.dati.exec(QStringLiteral("SELECT dsccliente FROM locte WHERE tipo = 'V' ORDER BY rowid"));
        int n = 0;
        while (q.next() && n < 3) {
            ++n;
            const QString nome = text(q.value(0)).trimmed();
            if (nome.isEmpty())
                continue;
            if (!nomeNudo(nome)) {
                status(QStringLiteral(" Attenzione ... nome di file non valido: ") + nome);
                continue;
            }
            state.nomi_gr.at(n - 1) = nome;
            if (!dati.exists(nome)) {
                status(QStringLiteral(" Attenzione ... File ") +
                       QDir::toNativeSeparators(dati.filePath(nome)) + QStringLiteral(" non esiste"));
                continue;
            }
            Volantino v;
            v.tipo = Destino::Gr;
            v.slot = n;
            v.nome = nome;
            v.modello = &modelloGr;
            volantini.push_back(std::move(v));
        }
    }

    // The .xls flyers go through LibreOffice together, once each way.
    QTemporaryDir lavoro;
    const QString entrata = lavoro.filePath(QStringLiteral("in"));
    const QString convertiti = lavoro.filePath(QStringLiteral("xlsx"));
    const QString uscita = lavoro.filePath(QStringLiteral("out"));
    const QString xlsOut = lavoro.filePath(QStringLiteral("xls"));
    for (const QString &d : {entrata, convertiti, uscita, xlsOut})
        QDir().mkpath(d);
    // LibreOffice's and the workbook's words name the working copies: the user reads the file
    // each copy stands for.
    std::vector<std::pair<QString, QString>> copie; // working copy -> the user's file
    const auto perUtente = [&copie](QString text) {
        for (const auto &[copia, file] : copie)
            text.replace(copia, file);
        return text;
    };
    const QString ordineLocale = QDir::toNativeSeparators(s.local(r.nomefile));
    copie.emplace_back(uscita + QStringLiteral("/ordine.xlsx"), ordineLocale);
    copie.emplace_back(xlsOut + QStringLiteral("/ordine.xls"), ordineLocale);
    QStringList daConvertire;
    for (size_t i = 0; i < volantini.size(); ++i) {
        Volantino &v = volantini[i];
        v.locale = dati.filePath(v.nome);
        const QString locale = QDir::toNativeSeparators(v.locale);
        copie.emplace_back(uscita + QStringLiteral("/v%1.xlsx").arg(i), locale);
        copie.emplace_back(xlsOut + QStringLiteral("/v%1.xls").arg(i), locale);
        v.vuoto = QFileInfo(v.locale).size() == 0;
        if (v.vuoto)
            continue;
        if (isXls(v.nome)) {
            const QString copia = entrata + QStringLiteral("/v%1.xls").arg(i);
            QFile::copy(v.locale, copia);
            daConvertire << copia;
            v.xlsx = convertiti + QStringLiteral("/v%1.xlsx").arg(i);
            copie.emplace_back(copia, locale);
            copie.emplace_back(v.xlsx, locale);
        } else {
            v.xlsx = v.locale;
        }
    }
    QString errore;
    if (!daConvertire.isEmpty()) {
        ++r.conversions;
        QElapsedTimer t;
        t.start();
        const bool ok = office->convert(daConvertire, QStringLiteral("xlsx"), convertiti, &errore);
        r.conversionMs += t.elapsed();
        // The user gave up: the build ends here, with no workbook written and no second wait.
        if (!ok && office->givenUp()) {
            status(QStringLiteral("Creazione dei file Excel interrotta: nessun file scritto."));
            return r;
        }
        if (!ok)
            status(QStringLiteral("Conversione dei volantini non riuscita: ") + perUtente(errore));
    }
    for (Volantino &v : volantini) {
        if (v.vuoto) {
            status(QStringLiteral(" Attenzione ... File ") + QDir::toNativeSeparators(v.locale) +
                   QStringLiteral(" è vuoto: non è una cartella di lavoro"));
            continue;
        }
        if (QFileInfo::exists(v.xlsx))
            v.libro = workbook::Workbook::open(v.xlsx, &errore, office);
        else
            errore = QStringLiteral("LibreOffice non lo apre come cartella di lavoro");
        if (v.libro)
            v.foglio = v.libro->sheet(QString::fromLatin1(v.modello->foglio));
        if (!v.foglio) {
            status(QStringLiteral(" Attenzione ... File ") + QDir::toNativeSeparators(v.locale) +
                   (v.libro ? QStringLiteral(" senza il foglio ") + QString::fromLatin1(v.modello->foglio)
                            : QStringLiteral(" non leggibile: ") + perUtente(errore)));
            continue;
        }
        for (int row = 1; row <= v.modello->righe; ++row) {
            const QString ean = codiceCella(v.foglio->cell(row, 1));
            if (!ean.isEmpty())
                v.righe[ean].push_back(row);
        }
    }

    // Each line into one workbook: the normal ones into the order workbook, a promotion line onto
    // the first sheet row of its kind that lists one of its barcodes, quantities summed per row.
    QList<const SelectedLine *> normali;
    for (const SelectedLine &l : std::as_const(r.selection.lines)) {
        const Destino d = destino(l);
        if (d == Destino::Normale) {
            normali << &l;
            continue;
        }
        Volantino *dove = nullptr;
        int riga = 0;
        const Volantino *illeggibile = nullptr; // a flyer of the kind that could not be read
        for (Volantino &v : volantini) {
            if (v.tipo == d && !v.foglio && !illeggibile)
                illeggibile = &v;
            if (v.tipo != d || !v.foglio)
                continue;
            for (const QString &ean : codici[l.articoli]) {
                const auto it = v.righe.find(ean.rightJustified(13, u'0').left(13));
                if (it != v.righe.end()) {
                    dove = &v;
                    // The first row of the barcode whose quantity cell can be written.
                    const auto libera = std::find_if(it->second.begin(), it->second.end(), [&v](int row) {
                        return !v.modello->protetto || !v.foglio->locked(row, 2);
                    });
                    riga = libera != it->second.end() ? *libera : it->second.front();
                    break;
                }
            }
            if (dove)
                break;
        }
        QString motivo;
        if (!dove && illeggibile) {
            motivo = QStringLiteral("volantino ") + illeggibile->nome +
                     (illeggibile->vuoto ? QStringLiteral(" vuoto") : QStringLiteral(" non leggibile"));
        } else if (!dove) {
            motivo = d == Destino::Cash ? QStringLiteral("articolo non presente nel volantino Cash")
                                        : QStringLiteral("articolo non presente nei volantini GR");
        } else if (dove->modello->protetto && dove->foglio->locked(riga, 2)) {
            const QString cella = dove->nome + u'!' + workbook::cellReference(riga, 2);
            if (!r.lockedCells.contains(cella))
                r.lockedCells << cella;
            motivo = QStringLiteral("cella protetta ") + cella;
        } else {
            Volantino::Quantita &q = dove->scritte[riga];
            const QString um = text(l.unitam).trimmed().toUpper();
            if (!q.linee.isEmpty() && q.um != um) {
                motivo = QStringLiteral("unità diversa sulla stessa riga del volantino ") + dove->nome;
            } else {
                q.um = um;
                q.colli += l.quantita;
                q.linee << l.key;
                continue;
            }
        }
        r.nowhere[chiave(l.key)] = motivo;
        status(QStringLiteral("Riga non inviata: ordine ") + QString::number(l.key.numero) + u'/' +
               QString::number(l.key.anno) + QStringLiteral(" riga ") + QString::number(l.key.bns) +
               QStringLiteral(" articolo ") + QString::number(l.articoli) + QStringLiteral(" - ") + motivo);
    }

    // Fill the flyers: old quantities out (unlocked cells only), the header, the new quantities.
    const QString intestazione = QStringLiteral("Cliente: ") + cliente(s, state);
    QStringList xlsDaRiconvertire;
    std::vector<Volantino *> daSpostare;
    for (size_t i = 0; i < volantini.size(); ++i) {
        Volantino &v = volantini[i];
        if (!v.foglio)
            continue;
        const auto libera = [&v](int row, int column) {
            return !v.modello->protetto || !v.foglio->locked(row, column);
        };
        for (const auto &[ean, rows] : v.righe)
            for (int row : rows) {
                if (libera(row, 2))
                    v.foglio->setEmpty(row, 2);
                if (v.modello->protetto && libera(row, 3))
                    v.foglio->setEmpty(row, 3);
            }
        v.foglio->setText(v.modello->rigaIntestazione, 4, intestazione);
        // Every row that lists the barcode gets its quantity: none keeps an earlier run's.
        for (const auto &[ean, rows] : v.righe) {
            auto q = v.scritte.end();
            for (int row : rows)
                if (q == v.scritte.end())
                    q = v.scritte.find(row);
            if (q == v.scritte.end())
                continue;
            for (int row : rows) {
                if (!libera(row, 2))
                    continue;
                if (!unitaNumerica(q->second.um) && libera(row, 3))
                    v.foglio->setText(row, 2, valoreUnita(q->second.colli, q->second.um));
                else
                    v.foglio->setNumber(row, 2, q->second.colli);
            }
        }
        const bool xls = isXls(v.nome);
        const QString dest = xls ? uscita + QStringLiteral("/v%1.xlsx").arg(i) : v.locale;
        if (!v.libro->saveAs(dest, &errore)) {
            status(QStringLiteral("Impossibile scrivere ") + QDir::toNativeSeparators(v.locale) +
                   QStringLiteral(": ") + perUtente(errore));
            for (const auto &[row, q] : v.scritte)
                for (const LineKey &k : q.linee)
                    r.nowhere[chiave(k)] = QStringLiteral("volantino non scritto");
            v.foglio = nullptr;
            continue;
        }
        if (xls) {
            xlsDaRiconvertire << dest;
            daSpostare.push_back(&v);
        } else {
            v.scritto = true;
        }
    }

    // The order workbook: a new one from the empty template, the normal lines only.
    std::unique_ptr<workbook::Workbook> ordine =
        workbook::Workbook::createFromTemplate(QStringLiteral(":/data/templates/origine.xlsx"),
                                               uscita + QStringLiteral("/ordine.xlsx"), &errore, office);
    bool ordineScritto = false;
    if (ordine && ordine->sheet(0)) {
        workbook::Sheet &f = *ordine->sheet(0);
        f.setText(1, 1, QStringLiteral("ORDINE NORMALE DEL  ") + in.datcow);
        f.setText(2, 1,
                  QStringLiteral("CLIENTE : ") + cliente(s, state) + QStringLiteral(" Agente: ") +
                      s.distributore);
        const char *titoli[] = {"QUANTITA", "EAN", "UNITA", "DESCRIZIONE"};
        for (int c = 0; c < 4; ++c)
            f.setText(3, c + 1, QString::fromLatin1(titoli[c]));
        std::map<QString, QString> unita;
        {
            QSqlQuery q = s.dati.exec(QStringLiteral("SELECT codice, descrizione FROM unita"));
            while (q.next())
                unita.emplace(text(q.value(0)).toUpper(), text(q.value(1)));
        }
        const char *tipi[] = {"SURGELATI", "FRESCHI", "SECCHI", "NON FOOD"};
        int row = 3;
        for (const SelectedLine *l : std::as_const(normali)) {
            ++row;
            const auto u = unita.find(text(l->unitam).toUpper());
            QString um = u == unita.end() ? QStringLiteral("CARTONI") : u->second;
            if (um.trimmed() == QLatin1String("CARTONI"))
                um = QStringLiteral(" ");
            f.setNumber(row, 1, l->quantita);
            f.setText(row, 2, text(l->eanrig));
            f.setText(row, 3, um);
            f.setText(row, 4, l->articoloTrovato ? text(l->desa50) : QString());
            const QString tipo = text(l->tipart).trimmed();
            if (tipo.size() == 1 && tipo[0] >= u'0' && tipo[0] <= u'3')
                f.setText(row, 5, QString::fromLatin1(tipi[tipo[0].unicode() - u'0']));
        }
        f.setText(row + 3, 2,
                  QStringLiteral("TOTALE IMPONIBILE ORDINE(Normale+Cash+GR) = €  ") + in.totordw +
                      QStringLiteral(" TOTALE COLLI = ") + in.totcolliw);
        ordineScritto = ordine->save(&errore);
        if (ordineScritto)
            xlsDaRiconvertire << uscita + QStringLiteral("/ordine.xlsx");
    }
    if (!ordineScritto)
        status(QStringLiteral("Impossibile scrivere ") + ordineLocale + QStringLiteral(": ") +
               perUtente(errore));

    // Back to .xls, all in one run; each file put in place whole.
    bool riconvertiti = true;
    if (!xlsDaRiconvertire.isEmpty()) {
        ++r.conversions;
        QElapsedTimer t;
        t.start();
        riconvertiti = office->convert(xlsDaRiconvertire, QStringLiteral("xls:MS Excel 97"), xlsOut, &errore);
        r.conversionMs += t.elapsed();
        if (!riconvertiti)
            status(QStringLiteral("Conversione delle cartelle non riuscita: ") + perUtente(errore));
    }
    auto metti = [&](const QString &da, const QString &a) {
        const QString staged = a + QStringLiteral(".tarvek-new");
        QFile::remove(staged);
        if (QFile::copy(da, staged) && (QFile::remove(a) || !QFileInfo::exists(a)) &&
            QFile::rename(staged, a))
            return true;
        QFile::remove(staged);
        status(QStringLiteral("Impossibile scrivere ") + QDir::toNativeSeparators(a));
        return false;
    };
    for (size_t i = 0; i < volantini.size(); ++i) {
        Volantino &v = volantini[i];
        if (std::find(daSpostare.begin(), daSpostare.end(), &v) == daSpostare.end())
            continue;
        v.scritto = riconvertiti && metti(xlsOut + QStringLiteral("/v%1.xls").arg(i), v.locale);
        if (!v.scritto)
            for (const auto &[row, q] : v.scritte)
                for (const LineKey &k : q.linee)
                    r.nowhere[chiave(k)] = QStringLiteral("volantino non scritto");
    }
    ordineScritto =
        ordineScritto && riconvertiti && metti(xlsOut + QStringLiteral("/ordine.xls"), s.local(r.nomefile));
    if (!ordineScritto) {
        for (const SelectedLine *l : std::as_const(normali)) {
            r.nowhere[chiave(l->key)] = QStringLiteral("ordine.xls non scritto");
        }
        normali.clear();
    }

    // What was made, and the lines each workbook carries.
    if (!normali.isEmpty()) {
        state.fatto_normale = true;
        QList<LineKey> keys;
        for (const SelectedLine *l : std::as_const(normali))
            keys << l->key;
        r.fatte.push_back({r.nomefile, keys});
    }
    for (Volantino &v : volantini) {
        if (!v.scritto || v.scritte.empty())
            continue;
        QList<LineKey> keys;
        for (const auto &[row, q] : v.scritte)
            keys << q.linee;
        r.fatte.push_back({cartella + v.nome, keys});
        if (v.tipo == Destino::Cash)
            state.fatto_volantino = true;
        else
            state.fatto_gr.at(v.slot - 1) = true;
    }
    if (!r.lockedCells.isEmpty())
        status(QStringLiteral("Celle protette, non scritte: ") + r.lockedCells.join(QStringLiteral(", ")));
    status(state.fatto_volantino ? QStringLiteral("File Volantino Cash ... creato  ")
                                 : QStringLiteral("Non ci sono prodotti in Volantino Cash ....  "));
    const bool gr = state.fatto_gr.at(0) || state.fatto_gr.at(1) || state.fatto_gr.at(2);
    status(gr ? QStringLiteral("File Volantino GR ... creato  ")
              : QStringLiteral("Non ci sono prodotti in Volantino GR ....  "));
    if (ordineScritto)
        status(QStringLiteral("File creato   e pronto per essere inviato ..."));
    r.built = ordineScritto;
    return r;
}

} // namespace sending
