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
        m_volantini.push_back(std::move(v));
    }
    m_status(QStringLiteral("Controllo prodotti in Vudu Zezozudev ...   "));
    QSqlQuery q =
        m_s.dati.exec(QStringLiteral("SELECT dsccliente FROM locte WHERE tipo = 'V' ORDER BY rowid"));
    int n = 0;
    while (q.next() && n < 3) {
        ++n;
        const QString nome = text(q.value(0)).trimmed();
        if (nome.isEmpty())
            continue;
        if (!nomeNudo(nome)) {
            m_status(QStringLiteral(" Attenzione ... nome di file non valido: ") + nome);
            continue;
        }
        m_state.nomi_gr.at(n - 1) = nome;
        // Found whatever its case, as every file the program reads; of two spellings neither is
        // read (leggiVolantini).
        const QStringList suDisco = RootMap::sameName(m_dati.filePath(nome));
        if (suDisco.isEmpty()) {
            m_status(QStringLiteral(" Attenzione ... File ") +
                     QDir::toNativeSeparators(m_dati.filePath(nome)) + QStringLiteral(" non esiste"));
            continue;
        }
        Volantino v;
        v.tipo = Destino::Gr;
        v.slot = n;
        v.nome = suDisco.size() == 1 ? QFileInfo(suDisco.first()).fileName() : nome;
        v.modello = &modelloGr;
        m_volantini.push_back(std::move(v));
    }
}

bool CostruzioneCartelle::leggiVolantini()
{
    // The .xls flyers go through LibreOffice together, once each way.
    QStringList daConvertire;
    for (size_t i = 0; i < m_volantini.size(); ++i) {
        Volantino &v = m_volantini[i];
        v.locale = m_dati.filePath(v.nome);
        const QString locale = QDir::toNativeSeparators(v.locale);
        m_copie.emplace_back(lavoro(QStringLiteral("out/v%1.xlsx").arg(i)), locale);
        m_copie.emplace_back(lavoro(QStringLiteral("xls/v%1.xls").arg(i)), locale);
        // Of two names differing only in case neither is read, nor filled.
        v.rifiuto = files::notToRead(v.locale);
        if (!v.rifiuto.isEmpty())
            continue;
        v.vuoto = QFileInfo(v.locale).size() == 0;
        if (v.vuoto)
            continue;
        if (isXls(v.nome)) {
            const QString copia = lavoro(QStringLiteral("in/v%1.xls").arg(i));
            // Not copied for LibreOffice (the temporary folder's disk full): named, not filled.
            if (!QFile::copy(v.locale, copia)) {
                v.rifiuto = QStringLiteral("File ") + locale +
                            QStringLiteral(" non copiato per la conversione: ") +
                            files::cannotWriteReason(copia);
                continue;
            }
            daConvertire << copia;
            v.xlsx = lavoro(QStringLiteral("xlsx/v%1.xlsx").arg(i));
            m_copie.emplace_back(copia, locale);
            m_copie.emplace_back(v.xlsx, locale);
        } else {
            v.xlsx = v.locale;
        }
    }
    QString errore;
    if (!daConvertire.isEmpty()) {
        ++m_r.conversions;
        QElapsedTimer t;
        t.start();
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
    }
    for (Volantino &v : m_volantini) {
        if (!v.rifiuto.isEmpty()) {
            m_status(QStringLiteral(" Attenzione ... ") + v.rifiuto);
            continue;
        }
        if (v.vuoto) {
            m_status(QStringLiteral(" Attenzione ... File ") + QDir::toNativeSeparators(v.locale) +
                     QStringLiteral(" è vuoto: non è una cartella di lavoro"));
            continue;
        }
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
            continue;
        }
        for (int row = 1; row <= v.modello->righe; ++row) {
            const QString ean = codiceCella(v.foglio->cell(row, 1));
            if (!ean.isEmpty())
                v.righe[ean].push_back(row);
        }
    }
    return true;
}

void CostruzioneCartelle::assegnaRighe()
{
    for (const SelectedLine &l : std::as_const(m_r.selection.lines)) {
        const Destino d = destinoDi(l);
        if (d == Destino::Normale) {
            m_normali << &l;
            continue;
        }
        Volantino *dove = nullptr;
        int riga = 0;
        const Volantino *illeggibile = nullptr; // a flyer of the kind that could not be read
        for (Volantino &v : m_volantini) {
            if (v.tipo == d && !v.foglio && !illeggibile)
                illeggibile = &v;
            if (v.tipo != d || !v.foglio)
                continue;
            for (const QString &ean : m_codici[l.articoli]) {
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
            if (!m_r.lockedCells.contains(cella))
                m_r.lockedCells << cella;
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
        m_r.nowhere[chiave(l.key)] = motivo;
        m_status(QStringLiteral("Riga non inviata: ordine ") + QString::number(l.key.numero) + u'/' +
                 QString::number(l.key.anno) + QStringLiteral(" riga ") + QString::number(l.key.bns) +
                 QStringLiteral(" articolo ") + QString::number(l.articoli) + QStringLiteral(" - ") + motivo);
    }
}

void CostruzioneCartelle::nonScritto(const Volantino &v)
{
    for (const auto &[row, q] : v.scritte)
        for (const LineKey &k : q.linee)
            m_r.nowhere[chiave(k)] = QStringLiteral("volantino non scritto");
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
