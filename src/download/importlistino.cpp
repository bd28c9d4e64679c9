#include "download/importlistino.h"

#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "platform/vb/currency.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <vector>

namespace download {

namespace {

const QString dataZero = QStringLiteral("1899-12-30 00:00:00");

// A statement prepared once and run for many rows.
class Preparata
{
public:
    Preparata(Database &db, const QString &sql) : m_query(db.connection())
    {
        if (!m_query.prepare(sql))
            throw DbError((m_query.lastError().text() + QStringLiteral("\nStatement: ") + sql).toStdString());
    }
    void esegui(const QVariantList &valori)
    {
        for (int i = 0; i < valori.size(); ++i)
            m_query.bindValue(i, valori.at(i));
        if (!m_query.exec())
            throw DbError(m_query.lastError().text().toStdString());
    }
    QSqlQuery &query() { return m_query; }

private:
    QSqlQuery m_query;
};

struct RigaLetta
{
    RecordListino record;
    int line = 0;
};

// The list file read whole before anything is written: the article records with their line
// numbers, the number of lines, and whether the last line was cut off before its end.
struct FileListino
{
    std::vector<RigaLetta> righe;
    int linee = 0;
    bool interrotto = false;
};

bool leggiFile(const QString &path, FileListino &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const char *p = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && p[end] != '\r' && p[end] != '\n')
            ++end;
        ++out.linee;
        if (end == n) {
            // Every line of the list ends with its line end: one that does not was cut short.
            out.interrotto = true;
        }
        const QString line = textfile::fromCp1252(
            QByteArray::fromRawData(p + start, qMin<qsizetype>(end - start, larghezzaRiga)));
        if (auto r = leggiRecordListino(line))
            out.righe.push_back({std::move(*r), out.linee});
        start = end;
        if (start < n && p[start] == '\r') {
            ++start;
            if (start < n && p[start] == '\n')
                ++start;
        } else if (start < n) {
            ++start; // a lone LF
        }
    }
    return true;
}

// What the run writes for one record (the local run writes some values of its own).
struct Valori
{
    QString umart;
    QString tipart;
    QString dessot;
    double prezzo = 0;
};

Valori valori(const RecordListino &r, Corsa corsa)
{
    if (corsa == Corsa::Locale)
        return {QStringLiteral("CT"), QStringLiteral("S"), QString(20, u' '),
                r.prezzoNumerico ? r.prezzo : 0.0};
    return {r.umart, r.tipart, r.dessot, r.prezzo};
}

QString sqlArticolo(Corsa corsa)
{
    QStringList colonne{QStringLiteral("codart"), QStringLiteral("colli"),   QStringLiteral("desart"),
                        QStringLiteral("umart"),  QStringLiteral("imbart"),  QStringLiteral("ivart"),
                        QStringLiteral("przart"), QStringLiteral("przori"),  QStringLiteral("ea1art"),
                        QStringLiteral("fl3art"), QStringLiteral("desgru"),  QStringLiteral("dessot"),
                        QStringLiteral("desfor"), QStringLiteral("tipges"),  QStringLiteral("tipart"),
                        QStringLiteral("stato"),  QStringLiteral("marchio"), QStringLiteral("codrep"),
                        QStringLiteral("przpub")};
    if (corsa == Corsa::Scarico)
        colonne << QStringLiteral("codgru") << QStringLiteral("desa50") << QStringLiteral("ffmd")
                << QStringLiteral("fattoremd");
    QStringList marks;
    QStringList sets;
    for (const QString &c : colonne) {
        marks << QStringLiteral("?");
        if (c != QLatin1String("codart"))
            sets << c + QStringLiteral(" = excluded.") + c;
    }
    return QStringLiteral("INSERT INTO articolo (%1) VALUES (%2) ON CONFLICT(codart) DO UPDATE SET %3")
        .arg(colonne.join(u','), marks.join(u','), sets.join(u','));
}

struct Esecuzione
{
    Database &db;
    const ImportListinoJob &job;
    ImportListinoOutcome &out;

    void stato(const QString &text)
    {
        out.stato = text;
        if (job.stato)
            job.stato(text);
    }

    void rifiuta(const QString &label, const QString &messaggio)
    {
        out.status = ImportListinoOutcome::Status::Refused;
        out.messaggio = messaggio;
        if (!label.isEmpty())
            stato(label);
    }

    void importa(const FileListino &file);
};

void Esecuzione::importa(const FileListino &file)
{
    const Corsa corsa = job.corsa;
    Transaction tx(db);

    // Marking: every article "not yet seen"; the download run also clears the offers, which the
    // offers import sets again afterwards.
    stato(QStringLiteral("Controllo archivio.... attendere prego "));
    if (corsa == Corsa::Scarico)
        db.exec(QStringLiteral("UPDATE articolo SET fl3art = 'DD', tipges = 'A', fl1art = 0, przoff = 0, "
                               "data1 = ?, data2 = ?, data1I = ?, data2I = ?, tipoff = ' ', numoff = 0"),
                {dataZero, dataZero, dataZero, dataZero});
    else
        db.exec(QStringLiteral("UPDATE articolo SET fl3art = 'DD'"));

    // The prices before the import, and those the import has written so far.
    QHash<qint32, QVariant> prezzi;
    {
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT codart, przart FROM articolo")))
            throw DbError(q.lastError().text().toStdString());
        prezzi.reserve(int(file.righe.size()) * 2);
        while (q.next())
            prezzi.insert(q.value(0).toInt(), q.value(1));
    }

    Avanzamento bar;
    bar.inizia(file.linee);
    db.exec(QStringLiteral("DELETE FROM variazioni"));
    db.exec(QStringLiteral("DELETE FROM codean"));

    stato(QStringLiteral("AGGIORNAMENTO ARTIICOLI IN CORSO..."));
    stato(QStringLiteral("Aggiornamento Listino in corso ... Attendere prego"));

    Preparata ean(db, QStringLiteral("INSERT INTO codean (eanare, statoe, codare) VALUES (?, '', ?)"));
    Preparata variazione(
        db, QStringLiteral("INSERT INTO variazioni (codart, stato, colli, desart, umart, imbart, ivart, "
                           "przart, przori, przvec, perc, ea1art, fl3art, desgru, dessot, desfor, tipges, "
                           "tipart) VALUES (?, '', NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Si', ?, ?, ?, 'M', ?)"));
    Preparata articolo(db, sqlArticolo(corsa));

    QSet<QString> eanVisti;
    QSet<qint32> variazioniFatte;
    eanVisti.reserve(int(file.righe.size()) * 2);
    const QString desfor(35, u' ');
    const QVariant nessuno;
    const QString vuoto = QStringLiteral(""); // an empty text, not Null
    const RecordListino *ultimo = nullptr;

    for (const RigaLetta &riga : file.righe) {
        out.failedLine = riga.line;
        const RecordListino &r = riga.record;
        const Valori v = valori(r, corsa);
        ultimo = &r;
        ++out.record;
        const int valore = bar.avanza();
        if (job.progresso)
            job.progresso(valore);

        // Barcodes compare without regard to case, as the table's texts do.
        if (!eanVisti.contains(r.ean.toCaseFolded())) {
            eanVisti.insert(r.ean.toCaseFolded());
            ean.esegui({r.ean, r.codart});
            ++out.barcode;
        }

        const auto it = prezzi.constFind(r.codart);
        const bool nuovo = it == prezzi.cend();
        const QVariant vecchio = nuovo ? nessuno : it.value();
        // An old price of Null compares as no change.
        const bool cambiato = !nuovo && !vecchio.isNull() && vb::toSingle(vecchio.toDouble()) != v.prezzo;
        if ((nuovo || cambiato) && !variazioniFatte.contains(r.codart)) {
            QVariant perc(100.0);
            if (!nuovo)
                perc = vecchio.toDouble() != 0 ? QVariant(percentualeVariazione(v.prezzo, vecchio.toDouble()))
                                               : QVariant();
            variazione.esegui({r.codart, r.desart, v.umart, r.imbart, r.ivart, v.prezzo, v.prezzo, vecchio,
                               perc, r.ean, r.desgru, v.dessot, desfor, v.tipart});
            variazioniFatte.insert(r.codart);
            nuovo ? ++out.nuovi : ++out.variati;
        }
        prezzi.insert(r.codart, v.prezzo);

        QVariantList a{r.codart, nessuno,
                       r.desart, v.umart,
                       r.imbart, r.ivart,
                       v.prezzo, v.prezzo,
                       r.ean,    QStringLiteral("Si"),
                       r.desgru, v.dessot,
                       desfor,   QStringLiteral("M"),
                       v.tipart, vuoto,
                       vuoto,    0,
                       0.0};
        if (corsa == Corsa::Scarico)
            a << r.codgru << r.desa50 << r.ffmd << 1;
        articolo.esegui(a);
    }
    out.failedLine = 0;

    // Validity of the shop's list, from the last article record.
    if (ultimo)
        db.exec(QStringLiteral("UPDATE listini SET note = ?, datafine = ? WHERE codlis = ?"),
                {ultimo->validoDal, ultimo->validoAl, vb::fixed(job.codiceListino, 2)});

    stato(QStringLiteral("Aggiorno promozioni ..."));
    stato(QStringLiteral("Pulizia Listini ..."));
    db.exec(QStringLiteral(
        "DELETE FROM codean WHERE codare IN (SELECT codart FROM articolo WHERE fl3art = 'DD')"));
    out.eliminati = db.exec(QStringLiteral("DELETE FROM articolo WHERE fl3art = 'DD'")).numRowsAffected();
    stato(QStringLiteral("Pulizia Listino terminata...."));
    tx.commit();
}

} // namespace

ImportListinoOutcome importaListino(Database &db, const ImportListinoJob &job)
{
    ImportListinoOutcome out;
    Esecuzione run{db, job, out};
    try {
        if (!QFile::exists(job.localPath)) {
            out.status = ImportListinoOutcome::Status::FileMissing;
            return out;
        }
        // Every check before the first write.
        if (job.corsa == Corsa::Scarico) {
            if (!QFile::exists(job.partecipazioneLocal)) {
                run.rifiuta({}, QStringLiteral("File ") + job.partecipazioneShown +
                                    QStringLiteral(" non esiste .Impossibile proseguire"));
                return out;
            }
            if (job.codiceCedi == 0) {
                run.rifiuta({}, QStringLiteral(
                                    "Attenzione !!! Codice Cliente  non inserito .Impossibile proseguire"));
                return out;
            }
        }
        const QString nonRiuscita = QStringLiteral("Elaborazione non riuscita,riprovare più tardi ... ");
        FileListino file;
        if (!leggiFile(job.localPath, file)) {
            run.rifiuta(nonRiuscita, QStringLiteral("Impossibile leggere il file ") + job.shownPath +
                                         QStringLiteral(" .Listino non aggiornato"));
            return out;
        }
        if (file.linee == 0) {
            run.rifiuta(nonRiuscita, {});
            return out;
        }
        if (file.interrotto) {
            run.rifiuta(nonRiuscita,
                        QStringLiteral("File ") + job.shownPath +
                            QStringLiteral(" incompleto: la riga %1 è interrotta .Listino non aggiornato")
                                .arg(file.linee));
            out.failedLine = file.linee;
            return out;
        }
        if (file.righe.empty()) {
            run.rifiuta(nonRiuscita, QStringLiteral("Il file ") + job.shownPath +
                                         QStringLiteral(" non contiene articoli .Listino non aggiornato"));
            return out;
        }
        run.importa(file);
    } catch (const std::exception &e) {
        const int line = out.failedLine;
        out = ImportListinoOutcome{};
        out.status = ImportListinoOutcome::Status::Failed;
        out.failedLine = line;
        out.messaggio = QStringLiteral("Aggiornamento del listino non riuscito (file %1, riga %2): %3 "
                                       ".Listino non aggiornato")
                            .arg(job.shownPath)
                            .arg(line)
                            .arg(QString::fromUtf8(e.what()));
        return out;
    }

    // The list file read by hand goes once its rows are committed; the downloaded one stays.
    if (job.corsa == Corsa::Locale)
        out.fileDeleted = QFile::remove(job.localPath);
    out.status = ImportListinoOutcome::Status::Done;
    run.stato(QStringLiteral("Elaborazione terminata con successo"));
    return out;
}

double percentualeVariazione(double prezzoNuovo, double prezzoVecchio)
{
    const Currency d = Currency::fromDouble(prezzoNuovo - prezzoVecchio);
    const Currency p = Currency::fromDouble(d.toDouble() / prezzoVecchio * 100.0);
    return vb::val(vb::left(vb::formatDecimal(p.toDecimal(), QString()), 6));
}

void Avanzamento::inizia(qint64 passi)
{
    m_valore = 0;
    m_passo = passi > 0 ? Currency::fromDouble(20000.0 / double(passi)).raw() : 0;
}

int Avanzamento::avanza()
{
    m_valore += m_passo;
    if (m_valore > 20000 * Currency::Scale)
        m_valore = 0;
    return int(m_valore / Currency::Scale);
}

} // namespace download
