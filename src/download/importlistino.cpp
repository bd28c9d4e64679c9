#include "download/importlistino.h"

#include "platform/db/database.h"
#include "platform/db/takeninput.h"
#include "platform/files/readfile.h"
#include "platform/files/textfile.h"
#include "platform/vb/currency.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <algorithm>
#include <optional>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <utility>
#include <vector>

namespace download {

namespace {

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
        esegui();
    }
    // Runs with the values bound one by one through lega().
    void esegui()
    {
        if (!m_query.exec())
            throw DbError(m_query.lastError().text().toStdString());
    }
    void lega(int posizione, const QVariant &valore) { m_query.bindValue(posizione, valore); }
    QSqlQuery &query() { return m_query; }

private:
    QSqlQuery m_query;
};

// An article record of the file: where its line lies, and its code.
struct RigaLetta
{
    qsizetype inizio = 0;
    qsizetype lunghezza = 0;
    int line = 0;
    qint32 codart = 0;
};

// The list file read whole before anything is written: the article records with their line
// numbers, the number of lines, whether the last line was cut off before its end, and the lines
// refused with the reason. The records' fields are taken one record at a time while they are
// written.
struct FileListino
{
    QByteArray bytes; // read, not mapped: a file cut while it is read must not bring the program down
    std::vector<RigaLetta> righe;
    int linee = 0;
    bool interrotto = false;
    textfile::NotCodePage diverso; // a Unicode encoding or a NUL inside: not read
    QStringList ignorate;          // "riga N (reason)"
    QSet<qint32> trattenuti;       // codes of refused records: their articles stay as they were
};

// A record's text: the list is read only in the code page.
QString decodifica(const char *p, qsizetype n)
{
    return textfile::fromCp1252(QByteArrayView(p, n));
}

// Blanks (read as 0) or a number: a field holding anything else is no number.
bool campoNumerico(QStringView riga, int colonna, int larghezza)
{
    const QStringView campo = riga.mid(colonna - 1, larghezza);
    return campo.trimmed().isEmpty() || formaNumero(campo);
}

// Why an article record cannot be taken, or nothing when it can.
QString difetto(QStringView riga)
{
    if (riga.size() < 66)
        return QStringLiteral("riga incompleta");
    struct Campo
    {
        int colonna, larghezza;
        const char *nome;
    };
    for (const Campo &c : {Campo{42, 3, "imballo"}, Campo{45, 2, "IVA"}, Campo{47, 7, "prezzo"},
                           Campo{148, 3, "codice gruppo"}})
        if (riga.size() >= c.colonna && !campoNumerico(riga, c.colonna, c.larghezza))
            return QLatin1String(c.nome) + QStringLiteral(" non numerico");
    return {};
}

bool leggiFile(const QString &path, FileListino &out)
{
    QFile file;
    if (!files::openToRead(file, path))
        return false;
    out.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    // Lines as every text file's are read: the encoding decided on the whole file, the marks in
    // front and the padding at the end (a Ctrl-Z, NUL bytes) no text, a line ended by CR LF, CR or
    // LF. Only the code page is read; anything else is named with the lines that say so.
    textfile::TextLines lines(out.bytes);
    if (lines.encoding() != textfile::Encoding::Cp1252 || lines.text().contains('\0')) {
        out.diverso = textfile::notCodePage(out.bytes);
        return true;
    }
    const char *p = out.bytes.constData();
    out.righe.reserve(size_t(lines.text().size() / 200 + 16));
    qsizetype recordPiuCorto = larghezzaRiga; // of the records ended by their line end
    // The last line with text, and the last line listed as a broken code that may be a trailer.
    int ultimaConTesto = 0, ultimoCodiceRotto = 0;
    for (textfile::TextLines::Line riga; lines.next(riga);) {
        ++out.linee;
        const qsizetype start = riga.bytes.data() - p;
        const bool ultima = riga.end.isEmpty();
        const qsizetype lunghezza = qMin<qsizetype>(riga.bytes.size(), larghezzaRiga);
        // Columns 1-9 tell an article record; the bytes that are no digit, sign, point or blank
        // count alike.
        const QString testo = decodifica(p + start, lunghezza);
        const auto codice = codiceRecord(testo);
        if (ultima && codice && lunghezza < qMin<qsizetype>(recordPiuCorto, 242)) {
            // The last record may lack its line end; one shorter than the records was cut short.
            out.interrotto = true;
        } else if (!codice) {
            // A heading, a blank line or a trailer is no record; a line with digits in the code, or
            // of the length of a record with no code at all, is one whose code is broken.
            const QStringView nove = QStringView(testo).left(9);
            if ((lunghezza >= 54 && nove.trimmed().isEmpty()) ||
                std::any_of(nove.begin(), nove.end(), [](QChar c) { return c.isDigit(); })) {
                out.ignorate << QStringLiteral("riga %1 (codice non numerico)").arg(out.linee);
                // Only a line without a code or too short for a record may close the list.
                ultimoCodiceRotto = nove.trimmed().isEmpty() || lunghezza < 66 ? out.linee : 0;
            }
        } else if (const QString perche = difetto(testo); !perche.isEmpty()) {
            out.ignorate << QStringLiteral("riga %1 (%2)").arg(out.linee).arg(perche);
            out.trattenuti.insert(*codice);
        } else {
            out.righe.push_back({start, lunghezza, out.linee, *codice});
            if (!ultima)
                recordPiuCorto = qMin(recordPiuCorto, lunghezza);
        }
        if (!QStringView(testo).trimmed().isEmpty())
            ultimaConTesto = out.linee;
    }
    // The line that closes the list after its last record (a count, a date) is its trailer, no
    // broken record.
    if (ultimoCodiceRotto > 0 && ultimoCodiceRotto == ultimaConTesto)
        out.ignorate.removeLast();
    return true;
}

// What the run writes for one record (the local run writes some values of its own). Unit and type
// are the list's in both runs: they decide how a line is totalled and sent, and the same list
// must order the same article alike whichever way it came in.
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
        return {r.umart, r.tipart, QString(20, u' '), r.prezzoNumerico ? r.prezzo : 0.0};
    return {r.umart, r.tipart, r.dessot, r.prezzo};
}

// The article row: the bound values of a record, then what every run writes alike.
struct ColonneArticolo
{
    QStringList legate;                   // bound, in this order
    QList<QPair<QString, QString>> fisse; // column and constant
};

ColonneArticolo colonneArticolo(Corsa corsa)
{
    ColonneArticolo c;
    c.legate = {QStringLiteral("desart"), QStringLiteral("umart"),  QStringLiteral("imbart"),
                QStringLiteral("ivart"),  QStringLiteral("przart"), QStringLiteral("przori"),
                QStringLiteral("ea1art"), QStringLiteral("desgru"), QStringLiteral("dessot"),
                QStringLiteral("tipart")};
    c.fisse = {{QStringLiteral("fl3art"), QStringLiteral("'Si'")},
               {QStringLiteral("desfor"), QLatin1Char('\'') + QString(35, u' ') + QLatin1Char('\'')},
               {QStringLiteral("tipges"), QStringLiteral("'M'")},
               {QStringLiteral("stato"), QStringLiteral("''")},
               {QStringLiteral("marchio"), QStringLiteral("''")},
               {QStringLiteral("codrep"), QStringLiteral("0")},
               {QStringLiteral("przpub"), QStringLiteral("0")}};
    if (corsa == Corsa::Scarico) {
        c.legate << QStringLiteral("codgru") << QStringLiteral("desa50") << QStringLiteral("ffmd");
        c.fisse << qMakePair(QStringLiteral("fattoremd"), QStringLiteral("1"));
    }
    return c;
}

QString sqlNuovoArticolo(Corsa corsa)
{
    const ColonneArticolo c = colonneArticolo(corsa);
    QStringList nomi = c.legate;
    QStringList valori(c.legate.size(), QStringLiteral("?"));
    for (const auto &[nome, valore] : c.fisse)
        nomi << nome, valori << valore;
    // A new article has no quantity typed yet; one already there keeps the quantity typed in the
    // price lists and not confirmed.
    nomi << QStringLiteral("colli") << QStringLiteral("codart");
    valori << QStringLiteral("NULL") << QStringLiteral("?");
    return QStringLiteral("INSERT INTO articolo (%1) VALUES (%2)").arg(nomi.join(u','), valori.join(u','));
}

// An article already there; the download run also clears its offer, which the offers import sets
// again afterwards. An offer date cleared is none: the order file writes blanks for it, not the
// zero date.
QString sqlArticoloEsistente(Corsa corsa)
{
    const ColonneArticolo c = colonneArticolo(corsa);
    QStringList sets;
    for (const QString &nome : c.legate)
        sets << nome + QStringLiteral(" = ?");
    for (const auto &[nome, valore] : c.fisse)
        sets << nome + QStringLiteral(" = ") + valore;
    if (corsa == Corsa::Scarico)
        sets << QStringLiteral(
            "fl1art = 0, przoff = 0, data1 = NULL, data2 = NULL, data1I = NULL, data2I = NULL, "
            "tipoff = ' ', numoff = 0");
    return QStringLiteral("UPDATE articolo SET %1 WHERE codart = ?").arg(sets.join(u','));
}

// The connection's page cache widened for the run, and as it was after: the rewrite touches every
// page of the catalogue, kept in memory until the commit.
class CacheAmpia
{
public:
    explicit CacheAmpia(Database &db) : m_db(db), m_prima(db.scalar(QStringLiteral("PRAGMA cache_size")))
    {
        db.exec(QStringLiteral("PRAGMA cache_size = -131072"));
    }
    ~CacheAmpia()
    {
        QSqlQuery q(m_db.connection());
        q.exec(QStringLiteral("PRAGMA cache_size = ") + QString::number(m_prima.toLongLong()));
    }
    CacheAmpia(const CacheAmpia &) = delete;
    CacheAmpia &operator=(const CacheAmpia &) = delete;

private:
    Database &m_db;
    QVariant m_prima;
};

// What the rewrite knows as it goes.
struct Riscrittura
{
    // The articles before the import by code with their prices (a price the list writes replaces
    // the old one), and their codes.
    QHash<qint32, QVariant> prezzi;
    QSet<qint32> esistenti;
    // The list's last record of each code: the article row is written once, from it.
    QHash<qint32, int> ultimo;
    // The articles kept though the list does not write them: their record was refused, or only the
    // offers bring them ("Manuale").
    QSet<qint32> trattenuti;
    QSet<qint32> soloOfferte;
    QSet<QString> eanVisti;      // the barcodes written, case-folded
    QSet<QString> eanTrattenuti; // the barcodes the kept articles still hold, case-folded
    std::vector<std::pair<qint32, QString>> spostati; // kept articles and the barcodes taken from them
    QSet<qint32> variazioniFatte;                     // the articles with their row of `variazioni`
    Avanzamento bar;
};

// The statements the records are written with, prepared once.
struct Scritture
{
    Scritture(Database &db, Corsa corsa)
        : ean(db, QStringLiteral("INSERT INTO codean (eanare, statoe, codare) VALUES (?, '', ?)")),
          padroni(db, QStringLiteral("SELECT codare FROM codean WHERE eanare = ?")),
          togliEan(db, QStringLiteral("DELETE FROM codean WHERE eanare = ?")),
          variazione(
              db, QStringLiteral(
                      "INSERT INTO variazioni (codart, stato, colli, desart, umart, imbart, ivart, przart, "
                      "przori, przvec, perc, ea1art, fl3art, desgru, dessot, desfor, tipges, tipart) "
                      "VALUES (?, '', NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Si', ?, ?, ?, 'M', ?)")),
          nuovoArticolo(db, sqlNuovoArticolo(corsa)), articoloEsistente(db, sqlArticoloEsistente(corsa))
    {}
    Preparata ean;
    Preparata padroni;
    Preparata togliEan;
    Preparata variazione;
    Preparata nuovoArticolo;
    Preparata articoloEsistente;
};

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

    // The import in one transaction, step by step.
    void importa(const FileListino &file, const std::function<void()> &registra);
    Riscrittura preparaRiscrittura(const FileListino &file);
    void scriviRecord(const FileListino &file, Riscrittura &r);
    void scriviBarcode(const RecordListino &record, Riscrittura &r, Scritture &s);
    void annotaVariazione(const RecordListino &record, const Valori &v, Riscrittura &r, Scritture &s);
    void scriviArticolo(const RecordListino &record, const Valori &v, const Riscrittura &r, Scritture &s);
    void ridaiBarcodePrincipali(const Riscrittura &r);
    void segnaValidita(const FileListino &file);
    void pulisciCatalogo(const Riscrittura &r);

    QSet<QString> ripulisciBarcode(const QSet<qint32> &trattenuti);
    QSet<qint32> articoliDelleOfferte(const QHash<qint32, int> &nellaLista);
};

// The articles only the offers bring: written by the offers import (their "PROM" mark, which a
// list's rewrite clears) for a line of the promotions it kept, and not named by the list.
QSet<qint32> Esecuzione::articoliDelleOfferte(const QHash<qint32, int> &nellaLista)
{
    QSet<qint32> out;
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    // From the promotion lines, a few, to their articles by code.
    if (!q.exec(QStringLiteral("SELECT DISTINCT a.codart FROM locmo l JOIN articolo a ON a.codart = "
                               "CAST(trim(l.articoli) AS INTEGER) WHERE a.stato = 'PROM'")))
        throw DbError(q.lastError().text().toStdString());
    while (q.next())
        if (const qint32 codice = q.value(0).toInt(); !nellaLista.contains(codice))
            out.insert(codice);
    return out;
}

// The barcodes are rebuilt from the list. An article kept because its record was refused keeps
// its own, but only until the list gives one of them to another article: a barcode leads to one
// article, the one the list names for it. Returns the barcodes the kept articles still hold.
QSet<QString> Esecuzione::ripulisciBarcode(const QSet<qint32> &trattenuti)
{
    QSet<QString> restano;
    if (trattenuti.isEmpty()) {
        db.exec(QStringLiteral("DELETE FROM codean"));
        return restano;
    }
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS trattenuti (codart INTEGER PRIMARY KEY)"));
    db.exec(QStringLiteral("DELETE FROM temp.trattenuti"));
    Preparata tieni(db, QStringLiteral("INSERT INTO temp.trattenuti (codart) VALUES (?)"));
    for (const qint32 codice : trattenuti)
        tieni.esegui({codice});
    db.exec(QStringLiteral("DELETE FROM codean WHERE codare NOT IN (SELECT codart FROM temp.trattenuti)"));
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT eanare FROM codean")))
        throw DbError(q.lastError().text().toStdString());
    while (q.next())
        restano.insert(q.value(0).toString().toCaseFolded());
    db.exec(QStringLiteral("DELETE FROM temp.trattenuti"));
    return restano;
}

// Mark and sweep without a pass over the table: the articles before the import are known by code
// with their prices, those the list does not name are deleted at the end; every article the list
// names is rewritten, so none keeps a mark. The barcodes and `variazioni` start anew.
void Esecuzione::importa(const FileListino &file, const std::function<void()> &registra)
{
    Transaction tx(db);
    const CacheAmpia cache(db);
    Riscrittura r = preparaRiscrittura(file);
    scriviRecord(file, r);
    ridaiBarcodePrincipali(r);
    segnaValidita(file);
    pulisciCatalogo(r);
    // The list's prices and barcodes as the conversion table turns them, in the same commit.
    if (job.applicaTabella)
        out.conversione = applicaConversione(db, *job.applicaTabella);
    if (registra)
        registra();
    tx.commit();
}

// The catalogue before the import, the list's last record of each code, the articles kept, and
// the tables the records are written into emptied.
Riscrittura Esecuzione::preparaRiscrittura(const FileListino &file)
{
    Riscrittura r;
    stato(QStringLiteral("Controllo archivio.... attendere prego "));
    {
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT codart, przart FROM articolo")))
            throw DbError(q.lastError().text().toStdString());
        r.prezzi.reserve(int(file.righe.size()) + 1024);
        while (q.next())
            r.prezzi.insert(q.value(0).toInt(), q.value(1));
    }
    r.esistenti = QSet<qint32>(r.prezzi.keyBegin(), r.prezzi.keyEnd());

    // The later values win.
    r.ultimo.reserve(int(file.righe.size()));
    for (int i = 0; i < int(file.righe.size()); ++i)
        r.ultimo.insert(file.righe[i].codart, i);

    // "Manuale" keeps the offers, and with them the articles only they bring, which the download
    // sweeps and its offers import writes again: both roads leave the same catalogue.
    r.trattenuti = file.trattenuti;
    if (job.corsa == Corsa::Locale)
        r.soloOfferte = articoliDelleOfferte(r.ultimo);
    r.trattenuti.unite(r.soloOfferte);

    r.bar.inizia(file.linee);
    db.exec(QStringLiteral("DELETE FROM variazioni"));
    r.eanVisti.reserve(int(file.righe.size()));
    r.eanTrattenuti = ripulisciBarcode(r.trattenuti);
    return r;
}

// Every record of the list, in its order: its barcode, the change of its price, its article.
void Esecuzione::scriviRecord(const FileListino &file, Riscrittura &r)
{
    stato(QStringLiteral("AGGIORNAMENTO ARTIICOLI IN CORSO..."));
    stato(QStringLiteral("Aggiornamento Listino in corso ... Attendere prego"));
    Scritture s(db, job.corsa);
    for (int i = 0; i < int(file.righe.size()); ++i) {
        const RigaLetta &riga = file.righe[i];
        out.failedLine = riga.line;
        const auto letto =
            leggiRecordListino(decodifica(file.bytes.constData() + riga.inizio, riga.lunghezza));
        Q_ASSERT(letto);
        const RecordListino &record = *letto;
        const Valori v = valori(record, job.corsa);
        ++out.record;
        const int valore = r.bar.avanza();
        if (job.progresso)
            job.progresso(valore);
        scriviBarcode(record, r, s);
        annotaVariazione(record, v, r, s);
        if (r.ultimo.value(record.codart) == i)
            scriviArticolo(record, v, r, s);
    }
    out.failedLine = 0;
}

// The record's barcode, once: one a kept article held goes to the article the list names for it.
// Barcodes compare without regard to case, as the table's texts do.
void Esecuzione::scriviBarcode(const RecordListino &record, Riscrittura &r, Scritture &s)
{
    const QString chiave = record.ean.toCaseFolded();
    if (r.eanVisti.contains(chiave))
        return;
    r.eanVisti.insert(chiave);
    if (r.eanTrattenuti.remove(chiave)) {
        s.padroni.esegui({record.ean});
        while (s.padroni.query().next())
            r.spostati.push_back({s.padroni.query().value(0).toInt(), record.ean});
        s.togliEan.esegui({record.ean});
    }
    s.ean.lega(0, record.ean);
    s.ean.lega(1, record.codart);
    s.ean.esegui();
    ++out.barcode;
}

// A new article, or one whose price changed, gets its row of `variazioni` (its first record's);
// the price the list writes is the old price of its next record.
void Esecuzione::annotaVariazione(const RecordListino &record, const Valori &v, Riscrittura &r, Scritture &s)
{
    static const QString desfor(35, u' ');
    const auto it = r.prezzi.constFind(record.codart);
    const bool nuovo = it == r.prezzi.cend();
    const QVariant vecchio = nuovo ? QVariant() : it.value();
    // An old price of Null compares as no change.
    const bool cambiato = !nuovo && !vecchio.isNull() && vb::toSingle(vecchio.toDouble()) != v.prezzo;
    if ((nuovo || cambiato) && !r.variazioniFatte.contains(record.codart)) {
        QVariant perc(100.0);
        if (!nuovo)
            perc = vecchio.toDouble() != 0 ? QVariant(percentualeVariazione(v.prezzo, vecchio.toDouble()))
                                           : QVariant();
        s.variazione.esegui({record.codart, record.desart, v.umart, record.imbart, record.ivart, v.prezzo,
                             v.prezzo, vecchio, perc, record.ean, record.desgru, v.dessot, desfor, v.tipart});
        r.variazioniFatte.insert(record.codart);
        nuovo ? ++out.nuovi : ++out.variati;
    }
    r.prezzi.insert(record.codart, v.prezzo);
}

// The article row of the code's last record: rewritten when it was there, else added.
void Esecuzione::scriviArticolo(const RecordListino &record, const Valori &v, const Riscrittura &r,
                                Scritture &s)
{
    Preparata &scrivi = r.esistenti.contains(record.codart) ? s.articoloEsistente : s.nuovoArticolo;
    int n = 0;
    for (const QVariant &valore :
         {QVariant(record.desart), QVariant(v.umart), QVariant(record.imbart), QVariant(record.ivart),
          QVariant(v.prezzo), QVariant(v.prezzo), QVariant(record.ean), QVariant(record.desgru),
          QVariant(v.dessot), QVariant(v.tipart)})
        scrivi.lega(n++, valore);
    if (job.corsa == Corsa::Scarico) {
        scrivi.lega(n++, record.codgru);
        scrivi.lega(n++, record.desa50);
        scrivi.lega(n++, record.ffmd);
    }
    scrivi.lega(n, record.codart);
    scrivi.esegui();
}

// A kept article whose main barcode went to another shows one it still has, or none: its lines
// must not carry another article's barcode.
void Esecuzione::ridaiBarcodePrincipali(const Riscrittura &r)
{
    if (r.spostati.empty())
        return;
    Preparata principale(
        db, QStringLiteral("UPDATE articolo SET ea1art = COALESCE((SELECT c.eanare FROM codean c "
                           "WHERE c.codare = articolo.codart ORDER BY c.rowid LIMIT 1), "
                           "'0000000000000') WHERE codart = ? AND ea1art = ?"));
    for (const auto &[codice, barcode] : r.spostati)
        if (!r.ultimo.contains(codice)) // an article the list rewrote has the list's barcode
            principale.esegui({codice, barcode});
}

// The validity of the shop's list, from the last article record.
void Esecuzione::segnaValidita(const FileListino &file)
{
    const RigaLetta &ultima = file.righe.back();
    const RecordListino fine =
        *leggiRecordListino(decodifica(file.bytes.constData() + ultima.inizio, ultima.lunghezza));
    db.exec(QStringLiteral("UPDATE listini SET note = ?, datafine = ? WHERE codlis = ?"),
            {fine.validoDal, fine.validoAl, vb::fixed(job.codiceListino, 2)});
}

// The sweep: the articles the list does not name and none keeps. The barcodes were rebuilt from the
// list alone, so none of them leads to a swept article.
void Esecuzione::pulisciCatalogo(const Riscrittura &r)
{
    stato(QStringLiteral("Aggiorno promozioni ..."));
    stato(QStringLiteral("Pulizia Listini ..."));
    Preparata elimina(db, QStringLiteral("DELETE FROM articolo WHERE codart = ?"));
    for (const qint32 codice : r.esistenti) {
        if (!r.ultimo.contains(codice) && !r.trattenuti.contains(codice)) {
            elimina.esegui({codice});
            ++out.eliminati;
        }
    }
    // An offers' article whose barcodes the list gave to others: the offers import would not
    // write it again, its barcode being known.
    Preparata senzaBarcode(db, QStringLiteral("DELETE FROM articolo WHERE codart = ? AND NOT EXISTS "
                                              "(SELECT 1 FROM codean WHERE codare = ?)"));
    for (const qint32 codice : r.soloOfferte) {
        senzaBarcode.esegui({codice, codice});
        out.eliminati += senzaBarcode.query().numRowsAffected();
    }
    stato(QStringLiteral("Pulizia Listino terminata...."));
}

// The run; the list file it takes is in `presa`.
ImportListinoOutcome eseguiListino(Database &db, const ImportListinoJob &job,
                                   std::optional<TakenInput> &presa)
{
    ImportListinoOutcome out;
    Esecuzione run{db, job, out};
    try {
        // The local run's own taking tells a missing file.
        if (job.corsa == Corsa::Scarico && !QFile::exists(job.localPath)) {
            out.status = ImportListinoOutcome::Status::FileMissing;
            return out;
        }
        // Every check before the first write.
        if (job.corsa == Corsa::Scarico) {
            if (!QFile::exists(job.partecipazioneLocal)) {
                run.rifiuta({}, QStringLiteral("File ") + QDir::toNativeSeparators(job.partecipazioneLocal) +
                                    QStringLiteral(" non esiste .Impossibile proseguire\n"
                                                   "Il file arriva con le promozioni: scaricare prima le "
                                                   "promozioni (scarico con archivi, \"Promozioni\"), "
                                                   "poi il listino."));
                return out;
            }
            if (job.codiceCedi == 0) {
                run.rifiuta({}, QStringLiteral(
                                    "Attenzione !!! Codice Cliente  non inserito .Impossibile proseguire"));
                return out;
            }
        }
        const QString nonRiuscita = QStringLiteral("Elaborazione non riuscita,riprovare più tardi ... ");
        // The list read by hand is taken aside first: once its rows are committed it goes, and a run
        // ended between the commit and the deletion does not import it a second time (which would
        // empty the week's changes). A run that stops short puts it back.
        QString percorso = job.localPath;
        if (job.corsa == Corsa::Locale) {
            // The list replaces the catalogue: the newest file is read, an older one a stopped
            // run left aside is set apart and named.
            presa.emplace(TakenInput::take(db, job.localPath, TakenInput::Kind::Replaces));
            if (presa->status() == TakenInput::Status::Missing) {
                out.status = ImportListinoOutcome::Status::FileMissing;
                return out;
            }
            if (!presa->taken()) {
                run.rifiuta(nonRiuscita, QStringLiteral("Impossibile leggere il file ") + job.shownPath +
                                             QStringLiteral(" (") + presa->reason() +
                                             QStringLiteral(") .Listino non aggiornato"));
                return out;
            }
            percorso = presa->path();
        }
        FileListino file;
        if (!leggiFile(percorso, file)) {
            run.rifiuta(nonRiuscita, QStringLiteral("Impossibile leggere il file ") + job.shownPath +
                                         QStringLiteral(" .Listino non aggiornato"));
            return out;
        }
        if (file.diverso) {
            run.rifiuta(nonRiuscita, QStringLiteral("Il file ") + job.shownPath + u' ' + file.diverso.text() +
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
        run.importa(file, [&presa] {
            if (presa)
                presa->record();
        });
        if (presa) {
            out.fileDeleted = presa->finish();
            for (const TakenInput::Settled &s : presa->settled())
                out.messoDaParte +=
                    (out.messoDaParte.isEmpty() ? QString() : QStringLiteral("\n")) + s.text();
            if (!out.messoDaParte.isEmpty())
                out.messoDaParte =
                    QStringLiteral("Listino letto dal file %1.\n").arg(job.shownPath) + out.messoDaParte;
        }
        if (!file.ignorate.isEmpty()) {
            constexpr int mostrate = 20;
            out.ignorate = file.ignorate;
            out.riepilogo = (file.ignorate.size() == 1
                                 ? QStringLiteral("1 riga ignorata: ")
                                 : QStringLiteral("%1 righe ignorate: ").arg(file.ignorate.size())) +
                            file.ignorate.mid(0, mostrate).join(QStringLiteral(", "));
            if (file.ignorate.size() > mostrate)
                out.riepilogo += QStringLiteral(" e altre %1").arg(file.ignorate.size() - mostrate);
        }
    } catch (const std::exception &e) {
        const int line = out.failedLine;
        out = ImportListinoOutcome{};
        out.status = ImportListinoOutcome::Status::Failed;
        out.failedLine = line;
        // A failure before the first line or at the commit belongs to no line.
        const QString where = line > 0 ? QStringLiteral("file %1, riga %2").arg(job.shownPath).arg(line)
                                       : QStringLiteral("file %1").arg(job.shownPath);
        out.messaggio =
            QStringLiteral("Aggiornamento del listino non riuscito (%1): %2. Listino non aggiornato.")
                .arg(where, QString::fromUtf8(e.what()));
        return out;
    }

    out.status = ImportListinoOutcome::Status::Done;
    run.stato(QStringLiteral("Elaborazione terminata con successo"));
    return out;
}

} // namespace

ImportListinoOutcome importaListino(Database &db, const ImportListinoJob &job)
{
    std::optional<TakenInput> presa;
    ImportListinoOutcome out = eseguiListino(db, job, presa);
    // A run that stops short puts its file back; one that cannot go back is told where it waits.
    if (presa) {
        if (const QString fermo = presa->giveBack().text(job.shownPath); !fermo.isEmpty())
            out.messaggio += (out.messaggio.isEmpty() ? QString() : QStringLiteral("\n")) + fermo;
    }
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
