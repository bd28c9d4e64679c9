#include "sending/costruzionecartelle.h"

#include "core/session.h"
#include "platform/db/database.h"
#include "platform/files/fileops.h"
#include "platform/files/readfile.h"
#include "platform/files/rootmap.h"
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

// The flyer workbooks of "Crea file Excel": found in the data folder, read, given their lines,
// filled.
namespace sending {
namespace {

const Modello modelloCash{"volantino", 500, 3, false};
const Modello modelloGr{"PRODOTTI GR", 800, 5, true};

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

// A barcode as the flyer's cells are read: a number of 13 digits, the blanks around it no part of it.
QString codiceDelVolantino(const QString &barcode)
{
    return barcode.trimmed().rightJustified(13, u'0').left(13);
}

// A bare file name: no folder, no drive, nothing that leads out of the data folder.
bool nomeNudo(const QString &name)
{
    static const QRegularExpression bad(QStringLiteral(R"([\\/:*?"<>|]|^\.\.?$)"));
    return !name.isEmpty() && !name.contains(bad);
}

bool isXls(const QString &path)
{
    return QFileInfo(path).suffix().compare(QStringLiteral("xls"), Qt::CaseInsensitive) == 0;
}

QString valoreUnita(double colli, const QString &um)
{
    return vb::numberText(colli).trimmed() + u' ' + um;
}

// A file by its real path (links followed), the same for every name that leads to it.
QString fileVero(const QString &path)
{
    const QString vero = QFileInfo(path).canonicalFilePath();
    return vero.isEmpty() ? path : vero;
}

QString testoPromozione(const ChiavePromozione &p)
{
    return QString::number(p.numero) + u'/' + QString::number(p.anno);
}

bool unitaNumerica(const QString &um)
{
    return um == QLatin1String("CT") || um == QLatin1String("BS") || um == QLatin1String("PZ");
}

} // namespace

Volantino::Volantino() = default;
Volantino::~Volantino() = default;
Volantino::Volantino(Volantino &&) noexcept = default;
Volantino &Volantino::operator=(Volantino &&) noexcept = default;

void CostruzioneCartelle::trovaVolantini()
{
    m_status(QStringLiteral("Controllo prodotti in volantino CASH ...   "));
    const QStringList cash = m_dati.entryList({QStringLiteral("volantino cash*")}, QDir::Files, QDir::Name);
    if (!cash.isEmpty()) {
        Volantino v;
        v.nome = cash.first();
        v.modello = &modelloCash;
        m_r.nomefileE = m_cartella + v.nome;
        m_fileCash = fileVero(m_dati.filePath(v.nome));
        m_volantini.push_back(std::move(v));
    }
    m_status(QStringLiteral("Controllo prodotti in Vudu Zezozudev ...   "));
    // Every promotion of the offers given its form: the cash ones the cash flyer, the Gran
    // Risparmio ones the workbook each names, in the order the offers list them.
    QSqlQuery q =
        m_s.dati.exec(QStringLiteral("SELECT anno, numero, tipo, dsccliente FROM locte ORDER BY rowid"));
    int n = 0;
    while (q.next()) {
        const ChiavePromozione p{q.value(0).toInt(), q.value(1).toInt()};
        const QString tipo = text(q.value(2)).trimmed().toUpper();
        if (tipo == QLatin1String("V")) {
            slotGr(p, text(q.value(3)).trimmed(), n);
        } else if (tipo == QLatin1String("L") && !cash.isEmpty()) {
            m_forma.insert(p, 0);
            m_volantini.front().promozioni << p;
        } else if (tipo == QLatin1String("L")) {
            m_senzaForma.insert(
                p, {QStringLiteral("nessun volantino Cash (volantino cash*) nella cartella dati"),
                    QStringLiteral("copiarvi il volantino del distributore e creare di nuovo i file")});
        }
    }
}

void CostruzioneCartelle::slotGr(const ChiavePromozione &p, const QString &nome, int &n)
{
    // The file the name stands for, found whatever its case (of two spellings neither is read:
    // leggiVolantini), known by its real path; a file not there by its name.
    QStringList suDisco;
    QString chiave = nome.toCaseFolded();
    if (!nome.isEmpty() && nomeNudo(nome)) {
        suDisco = RootMap::sameName(m_dati.filePath(nome));
        if (suDisco.size() == 1)
            chiave = fileVero(suDisco.first());
    }
    // One slot per file: a second promotion naming a file already taken, in any case or by another
    // name, shares its slot and its lines, so that no file is opened, filled and saved twice.
    if (const auto gia = m_fileGr.constFind(chiave); !nome.isEmpty() && gia != m_fileGr.cend()) {
        if (gia->volantino) {
            Volantino &v = m_volantini[*gia->volantino];
            m_forma.insert(p, *gia->volantino);
            m_status(QStringLiteral("File ") + v.nome + QStringLiteral(", volantino GR delle promozioni ") +
                     testoPromozione(v.promozioni.first()) + QStringLiteral(" e ") + testoPromozione(p) +
                     QStringLiteral(": compilato una volta con le righe di entrambe"));
            v.promozioni << p;
        } else {
            m_senzaForma.insert(p, gia->assente);
        }
        return;
    }
    const QString promozione = QStringLiteral("della promozione ") + testoPromozione(p);
    const QString togliere = QStringLiteral("togliere la riga dall'ordine");
    // A row without a name uses up its slot and shares it with none.
    FileGr senzaNome;
    FileGr &file = nome.isEmpty() ? senzaNome : m_fileGr[chiave];
    const auto senza = [&](const Esclusione &e) {
        file.assente = e;
        m_senzaForma.insert(p, e);
    };
    const auto maiInviata = [&](const QString &motivo) { senza({motivo, togliere, true}); };
    if (++n > 3) {
        m_status(QStringLiteral(" Attenzione ... File ") + nome + QStringLiteral(", volantino GR ") +
                 promozione + QStringLiteral(" oltre il terzo: non compilato"));
        maiInviata(QStringLiteral("volantino ") + nome + u' ' + promozione +
                   QStringLiteral(" oltre i tre volantini GR che si inviano"));
        return;
    }
    if (nome.isEmpty()) {
        maiInviata(QStringLiteral("la promozione ") + testoPromozione(p) +
                   QStringLiteral(" non nomina il suo volantino"));
        return;
    }
    if (!nomeNudo(nome)) {
        m_status(QStringLiteral(" Attenzione ... nome di file non valido: ") + nome);
        maiInviata(QStringLiteral("nome di volantino non valido ") + promozione);
        return;
    }
    m_state.nomi_gr.at(n - 1) = nome;
    const QString percorso = QDir::toNativeSeparators(m_dati.filePath(nome));
    if (suDisco.isEmpty()) {
        m_status(QStringLiteral(" Attenzione ... File ") + percorso + QStringLiteral(" non esiste"));
        senza({QStringLiteral("volantino ") + nome + u' ' + promozione +
                   QStringLiteral(" non presente nella cartella dati"),
               QStringLiteral("copiarvi il volantino del distributore e creare di nuovo i file")});
        return;
    }
    // The cash flyer's own file is not filled a second time as a Gran Risparmio form.
    if (!m_fileCash.isEmpty() && m_fileCash == chiave) {
        m_status(QStringLiteral(" Attenzione ... File ") + percorso +
                 QStringLiteral(" è il volantino Cash: non compilato come volantino GR"));
        maiInviata(QStringLiteral("il volantino ") + nome + u' ' + promozione +
                   QStringLiteral(" è il file del volantino Cash"));
        return;
    }
    Volantino v;
    v.cash = false;
    v.slot = n;
    v.nome = suDisco.size() == 1 ? QFileInfo(suDisco.first()).fileName() : nome;
    v.modello = &modelloGr;
    v.promozioni << p;
    file.volantino = m_volantini.size();
    m_forma.insert(p, m_volantini.size());
    m_volantini.push_back(std::move(v));
}

bool CostruzioneCartelle::leggiVolantini()
{
    // The .xls flyers go through LibreOffice together, once each way.
    QStringList daConvertire;
    for (size_t i = 0; i < m_volantini.size(); ++i)
        if (const QString copia = preparaLettura(i); !copia.isEmpty())
            daConvertire << copia;
    if (!convertiXls(daConvertire))
        return false;
    for (Volantino &v : m_volantini)
        leggiFoglio(v);
    return true;
}

QString CostruzioneCartelle::preparaLettura(size_t i)
{
    Volantino &v = m_volantini[i];
    v.locale = m_dati.filePath(v.nome);
    const QString locale = QDir::toNativeSeparators(v.locale);
    m_copie.emplace_back(lavoro(QStringLiteral("out/v%1.xlsx").arg(i)), locale);
    m_copie.emplace_back(lavoro(QStringLiteral("xls/v%1.xls").arg(i)), locale);
    // Of two names differing only in case neither is read, nor filled.
    v.rifiuto = files::notToRead(v.locale);
    if (!v.rifiuto.isEmpty())
        return {};
    // A folder under the flyer's name is no workbook, whatever disk it is on.
    if (QFileInfo(v.locale).isDir()) {
        v.rifiuto = QStringLiteral("File ") + locale +
                    QStringLiteral(" non letto: al suo posto c'è una cartella, non una cartella di lavoro");
        return {};
    }
    v.vuoto = QFileInfo(v.locale).size() == 0;
    if (v.vuoto)
        return {};
    if (!isXls(v.nome)) {
        v.xlsx = v.locale;
        return {};
    }
    const QString copia = lavoro(QStringLiteral("in/v%1.xls").arg(i));
    // Not copied for LibreOffice (the temporary folder's disk full): named, not filled.
    if (!QFile::copy(v.locale, copia)) {
        v.rifiuto = QStringLiteral("File ") + locale + QStringLiteral(" non copiato per la conversione: ") +
                    files::cannotWriteReason(copia);
        return {};
    }
    v.xlsx = lavoro(QStringLiteral("xlsx/v%1.xlsx").arg(i));
    m_copie.emplace_back(copia, locale);
    m_copie.emplace_back(v.xlsx, locale);
    return copia;
}

bool CostruzioneCartelle::convertiXls(const QStringList &daConvertire)
{
    if (daConvertire.isEmpty())
        return true;
    ++m_r.conversions;
    QElapsedTimer t;
    t.start();
    QString errore;
    const bool ok =
        m_office->convert(daConvertire, QStringLiteral("xlsx"), lavoro(QStringLiteral("xlsx")), &errore);
    m_r.conversionMs += t.elapsed();
    // The user gave up: the build ends here, with no workbook written and no second wait.
    if (!ok && m_office->givenUp()) {
        m_status(QStringLiteral("Creazione dei file Excel interrotta: nessun file scritto."));
        return false;
    }
    if (!ok)
        m_status(QStringLiteral("Conversione dei volantini non riuscita: ") + perUtente(errore));
    return true;
}

void CostruzioneCartelle::leggiFoglio(Volantino &v)
{
    if (!v.rifiuto.isEmpty()) {
        m_status(QStringLiteral(" Attenzione ... ") + v.rifiuto);
        return;
    }
    if (v.vuoto) {
        m_status(QStringLiteral(" Attenzione ... File ") + QDir::toNativeSeparators(v.locale) +
                 QStringLiteral(" è vuoto: non è una cartella di lavoro"));
        return;
    }
    QString errore;
    if (QFileInfo::exists(v.xlsx))
        v.libro = workbook::Workbook::open(v.xlsx, &errore, m_office);
    else
        errore = QStringLiteral("LibreOffice non lo apre come cartella di lavoro");
    if (v.libro)
        v.foglio = v.libro->sheet(QString::fromLatin1(v.modello->foglio));
    if (!v.foglio) {
        m_status(QStringLiteral(" Attenzione ... File ") + QDir::toNativeSeparators(v.locale) +
                 (v.libro ? QStringLiteral(" senza il foglio ") + QString::fromLatin1(v.modello->foglio)
                          : QStringLiteral(" non leggibile: ") + perUtente(errore)));
        return;
    }
    for (int row = 1; row <= v.modello->righe; ++row) {
        const QString ean = codiceCella(v.foglio->cell(row, 1));
        if (!ean.isEmpty())
            v.righe[ean].push_back(row);
    }
}

std::vector<Volantino *> CostruzioneCartelle::candidati(const SelectedLine &l, const Destino &d,
                                                        Esclusione *assente)
{
    std::vector<Volantino *> lista;
    if (d.via == Destino::Via::Promozione) {
        const ChiavePromozione p = m_origini.value(l.order()).promozione;
        if (const auto f = m_forma.constFind(p); f != m_forma.cend())
            lista.push_back(&m_volantini[*f]);
        else
            *assente = m_senzaForma.value(p, {QStringLiteral("la promozione ") + testoPromozione(p) +
                                                  QStringLiteral(" non ha un volantino"),
                                              QStringLiteral("togliere la riga dall'ordine")});
        return lista;
    }
    // The flyers of the kind an order of the previous version keeps come first.
    const bool cashPrima = d.primi != QLatin1String("V");
    for (const bool cash : {cashPrima, !cashPrima})
        for (Volantino &v : m_volantini)
            if (v.cash == cash)
                lista.push_back(&v);
    return lista;
}

CostruzioneCartelle::Posto CostruzioneCartelle::posto(const SelectedLine &l,
                                                      const std::vector<Volantino *> &lista)
{
    const bool surgelato = text(l.tipart).trimmed() == QLatin1String("0");
    Posto p;
    for (Volantino *v : lista) {
        if (!v->foglio) {
            if (!p.illeggibile)
                p.illeggibile = v;
            continue;
        }
        for (const QString &ean : m_codici[l.articoli]) {
            const auto it = v->righe.find(codiceDelVolantino(ean));
            if (it == v->righe.end())
                continue;
            if (v->cash && surgelato) {
                p.soloCash = true;
                break;
            }
            // The first row of the barcode whose quantity cell can be written; a row whose cell is
            // locked is where the line goes only when no later flyer has one.
            const auto libera = std::find_if(it->second.begin(), it->second.end(), [v](int row) {
                return !v->modello->protetto || !v->foglio->locked(row, 2);
            });
            if (libera != it->second.end()) {
                p.dove = v;
                p.riga = *libera;
                p.bloccato = false;
                return p;
            }
            if (!p.dove) {
                p.dove = v;
                p.riga = it->second.front();
                p.bloccato = true;
            }
        }
    }
    return p;
}

Esclusione CostruzioneCartelle::senzaPosto(const SelectedLine &l, const Destino &d,
                                           const std::vector<Volantino *> &lista, const Posto &p) const
{
    const QString togliere = QStringLiteral("togliere la riga dall'ordine");
    if (p.illeggibile)
        return {QStringLiteral("volantino ") + p.illeggibile->nome +
                    (p.illeggibile->vuoto ? QStringLiteral(" vuoto") : QStringLiteral(" non leggibile")),
                QStringLiteral("metterne nella cartella dati uno leggibile e creare di nuovo i file")};
    if (d.via == Destino::Via::Promozione)
        return {QStringLiteral("articolo non presente nel volantino ") + lista.front()->nome +
                    QStringLiteral(" della promozione ") +
                    testoPromozione(m_origini.value(l.order()).promozione),
                togliere};
    // The form of a promotion of its article may be what is missing: one that would be sent is
    // named first, as putting it in the data folder is the remedy.
    std::optional<Esclusione> maiInviata;
    for (const ChiavePromozione &promozione : m_promozioniArticolo.value(QString::number(l.articoli)))
        if (const auto senza = m_senzaForma.constFind(promozione); senza != m_senzaForma.cend()) {
            if (!senza->maiInviata)
                return *senza;
            if (!maiInviata)
                maiInviata = *senza;
        }
    return maiInviata.value_or(
        Esclusione{QStringLiteral("articolo in promozione non presente in nessun volantino"), togliere});
}

Esclusione CostruzioneCartelle::colloca(const SelectedLine &l, const Posto &p)
{
    Volantino &v = *p.dove;
    if (v.modello->protetto && v.foglio->locked(p.riga, 2)) {
        const QString cella = v.nome + u'!' + workbook::cellReference(p.riga, 2);
        if (!m_r.lockedCells.contains(cella))
            m_r.lockedCells << cella;
        return {QStringLiteral("cella protetta ") + cella,
                QStringLiteral("togliere la protezione della cella e creare di nuovo i file")};
    }
    Volantino::Quantita &q = v.scritte[p.riga];
    const QString um = text(l.unitam).trimmed().toUpper();
    if (!q.linee.isEmpty() && q.um != um)
        return {QStringLiteral("unità diversa sulla stessa riga del volantino ") + v.nome,
                QStringLiteral("ordinare l'articolo in una sola unità e creare di nuovo i file")};
    q.um = um;
    q.colli += l.quantita;
    q.linee << l.key;
    return {};
}

bool CostruzioneCartelle::inNessunVolantino(const SelectedLine &l, const Posto &p) const
{
    if (p.dove || p.illeggibile || p.soloCash)
        return false;
    // A promotion of its article without its form: that form may list it, unless it is one the
    // build never sends.
    for (const ChiavePromozione &promozione : m_promozioniArticolo.value(QString::number(l.articoli)))
        if (const auto senza = m_senzaForma.constFind(promozione);
            senza != m_senzaForma.cend() && !senza->maiInviata)
            return false;
    return true;
}

void CostruzioneCartelle::assegnaRighe()
{
    for (const SelectedLine &l : std::as_const(m_r.selection.lines)) {
        const Destino d = destinoDi(l);
        Esclusione perche;
        const std::vector<Volantino *> lista =
            d.via == Destino::Via::Normale ? std::vector<Volantino *>() : candidati(l, d, &perche);
        const Posto p = posto(l, lista);
        // Frozen goods are not on the cash flyer: they go with the normal order. So does a line
        // ordered at the list's terms that no flyer lists.
        if (d.via == Destino::Via::Normale || (!p.dove && p.soloCash) ||
            (d.altrimentiNormale && inNessunVolantino(l, p))) {
            m_normali << &l;
            continue;
        }
        if (perche.motivo.isEmpty())
            perche = p.dove ? colloca(l, p) : senzaPosto(l, d, lista, p);
        if (!perche.motivo.isEmpty())
            esclusa(l.key, l.articoli, perche);
    }
}

void CostruzioneCartelle::esclusa(const LineKey &k, qint32 articolo, const Esclusione &perche)
{
    m_r.nowhere[chiave(k)] = perche.motivo;
    m_status(QStringLiteral("Riga non inviata: ordine ") + QString::number(k.numero) + u'/' +
             QString::number(k.anno) + QStringLiteral(" riga ") + QString::number(k.bns) +
             QStringLiteral(" articolo ") + QString::number(articolo) + QStringLiteral(" - ") +
             perche.motivo + QStringLiteral(": ") + perche.rimedio);
}

void CostruzioneCartelle::nonScritto(const Volantino &v)
{
    QHash<LineKey, qint32> articoli;
    for (const SelectedLine &l : std::as_const(m_r.selection.lines))
        articoli.insert(l.key, l.articoli);
    for (const auto &[row, q] : v.scritte)
        for (const LineKey &k : q.linee)
            esclusa(k, articoli.value(k),
                    {QStringLiteral("volantino ") + v.nome + QStringLiteral(" non scritto"),
                     QStringLiteral("creare di nuovo i file")});
}

void CostruzioneCartelle::riempiVolantini()
{
    const QString intestazione = QStringLiteral("Cliente: ") + cliente();
    for (size_t i = 0; i < m_volantini.size(); ++i) {
        Volantino &v = m_volantini[i];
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
        const QString dest = xls ? lavoro(QStringLiteral("out/v%1.xlsx").arg(i)) : v.locale;
        QString errore;
        if (!v.libro->saveAs(dest, &errore)) {
            m_status(QStringLiteral("Impossibile scrivere ") + QDir::toNativeSeparators(v.locale) +
                     QStringLiteral(": ") + perUtente(errore));
            nonScritto(v);
            v.foglio = nullptr;
            continue;
        }
        if (xls) {
            m_daRiconvertire << dest;
            v.daRiconvertire = true;
        } else {
            v.scritto = true;
        }
    }
}

} // namespace sending
