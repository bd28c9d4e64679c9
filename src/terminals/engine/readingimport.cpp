#include "terminals/engine/readingimport.h"

#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/files/takeninput.h"
#include "platform/files/textfile.h"
#include "platform/vb/currency.h"
#include "platform/vb/vb.h"

#include <limits>
#include <optional>
#include <QSqlError>
#include <QSqlQuery>

namespace terminals {

namespace {

// A failure that stops the run at a line of the reading file.
struct LineFailure
{
    QString reason;
};

// The catalogue queries of the ladder, prepared once per run.
class Catalogue
{
public:
    explicit Catalogue(Database &db)
        : m_articleOfBarcode(db.connection()), m_barcodeOfArticle(db.connection()), m_article(db.connection())
    {
        prepare(m_articleOfBarcode, QStringLiteral("SELECT codare FROM codean WHERE eanare = ? LIMIT 1"));
        prepare(m_barcodeOfArticle, QStringLiteral("SELECT eanare FROM codean WHERE codare = ? LIMIT 1"));
        prepare(m_article, QStringLiteral("SELECT desart, umart, imbart, przart, ivart FROM articolo "
                                          "WHERE codart = ? LIMIT 1"));
    }

    // The article code of a barcode ("keyean"), or 0.
    qint32 articleOfBarcode(const QString &barcode)
    {
        QVariant v = first(m_articleOfBarcode, barcode);
        return v.isValid() && !v.isNull() ? v.toInt() : 0;
    }

    // The first barcode of an article, if any.
    std::optional<QString> barcodeOfArticle(qint32 article)
    {
        QVariant v = first(m_barcodeOfArticle, article);
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        return v.toString();
    }

    // The article's desart, umart, imbart, przart and ivart, when it exists ("primary").
    std::optional<QVariantList> article(qint32 code)
    {
        run(m_article, code);
        std::optional<QVariantList> row;
        if (m_article.next())
            row = QVariantList{m_article.value(0), m_article.value(1), m_article.value(2), m_article.value(3),
                               m_article.value(4)};
        m_article.finish();
        return row;
    }

private:
    static void prepare(QSqlQuery &q, const QString &sql)
    {
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw DbError(q.lastError().text().toStdString());
    }
    static void run(QSqlQuery &q, const QVariant &key)
    {
        q.bindValue(0, key);
        if (!q.exec())
            throw DbError(q.lastError().text().toStdString());
    }
    static QVariant first(QSqlQuery &q, const QVariant &key)
    {
        run(q, key);
        QVariant v = q.next() ? q.value(0) : QVariant();
        q.finish();
        return v;
    }

    QSqlQuery m_articleOfBarcode;
    QSqlQuery m_barcodeOfArticle;
    QSqlQuery m_article;
};

// The article code and line barcode the ladder finds for a reading.
struct Match
{
    qint32 article = 0;
    QString lineBarcode = QString(13, u' ');
    bool lineBarcodeSet = false;
};

Match climbLadder(const std::vector<LookupStep> &ladder, const Reading &r, Catalogue &catalogue)
{
    Match m;
    m.article = r.articleCode;
    bool foundByBarcode = false;
    for (LookupStep step : ladder) {
        switch (step) {
        case LookupStep::BarcodeOfCode:
            if (m.article != 0 && !foundByBarcode) {
                if (const auto ean = catalogue.barcodeOfArticle(m.article)) {
                    m.lineBarcode = *ean;
                    m.lineBarcodeSet = true;
                }
            }
            break;
        case LookupStep::ArticleOfBarcodeIfNone:
        case LookupStep::ArticleOfBarcode:
            if (step == LookupStep::ArticleOfBarcodeIfNone && m.article != 0)
                break;
            if (r.barcode.isEmpty())
                break;
            if (const qint32 code = catalogue.articleOfBarcode(r.barcode); code != 0) {
                m.article = code;
                m.lineBarcode = r.barcode;
                m.lineBarcodeSet = true;
                foundByBarcode = true;
            }
            break;
        }
    }
    return m;
}

QString requiredText(const QVariantList &row, int i, const char *name, qint32 article)
{
    const QVariant &v = row.at(i);
    if (v.isNull())
        throw LineFailure{
            QStringLiteral("l'articolo %1 non ha il campo %2").arg(article).arg(QLatin1String(name))};
    return v.toString();
}

double requiredNumber(const QVariantList &row, int i, const char *name, qint32 article)
{
    const QVariant &v = row.at(i);
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (v.isNull() || !ok)
        throw LineFailure{
            QStringLiteral("l'articolo %1 non ha il campo %2").arg(article).arg(QLatin1String(name))};
    return d;
}

orders::Line orderLine(const QVariantList &c, qint32 article, const QString &lineBarcode, double quantity)
{
    orders::Line line;
    line.articoli = article;
    line.descrizione = vb::fixed(requiredText(c, 0, "desart", article), 35);
    line.unitam = vb::fixed(requiredText(c, 1, "umart", article), 2);
    line.imballo = requiredNumber(c, 2, "imbart", article);
    // przart is a single; the line carries it as a 4-decimal currency amount.
    const Currency prezzo = Currency::fromDouble(vb::toSingle(requiredNumber(c, 3, "przart", article)));
    line.prezzo = prezzo.toDouble();
    line.iva = vb::cLng(requiredNumber(c, 4, "ivart", article));
    line.quantita = quantity;
    line.colli = line.imballo * quantity;
    line.totrig = (prezzo * (line.imballo * quantity)).toDouble();
    line.eanrig = lineBarcode;
    return line;
}

} // namespace

QString ImportOutcome::failureMessage(const QString &shownPath) const
{
    QString text = QStringLiteral("Importazione annullata: nessun ordine scritto.\nFile: %1").arg(shownPath);
    if (failedLine > 0)
        text += QStringLiteral("\nRiga: %1").arg(failedLine);
    if (!reason.isEmpty())
        text += QStringLiteral("\n%1").arg(reason);
    return text;
}

ImportOutcome importReadings(Database &db, const ImportJob &job)
{
    ImportOutcome out;
    if (!job.layout) {
        out.status = ImportOutcome::Status::FileMissing;
        return out;
    }
    // A file that is deleted after the import is taken aside first: what a terminal writes under
    // its name meanwhile waits for the next run, and a taken file is never imported twice.
    std::optional<files::TakenInput> input;
    QString readPath = job.localPath;
    if (job.deletion == DeletionRule::DeleteFileRead) {
        input.emplace(files::TakenInput::take(db, job.localPath));
        if (input->status() == files::TakenInput::Status::Missing) {
            out.status = ImportOutcome::Status::FileMissing;
            return out;
        }
        if (!input->taken()) {
            out.reason =
                QStringLiteral("il file non si può spostare per la lettura: %1").arg(input->reason());
            return out;
        }
        readPath = input->path();
        if (job.stage)
            job.stage(ImportStage::Taken);
    }
    bool readable = false;
    const QStringList lines = textfile::readLines(readPath, &readable);
    if (!readable) {
        out.status = ImportOutcome::Status::FileMissing;
        return out;
    }
    const Tracciato &layout = *job.layout;
    const std::vector<Reading> readings = readingsOf(layout, lines);
    ProgressCounter progress(layout.progress, int(lines.size()), int(readings.size()));

    int current = 0;
    try {
        Transaction tx(db);
        orders::Header header;
        header.anno = job.order.anno;
        header.numero = job.order.numero;
        header.dataor = job.order.data;
        header.cliente = job.order.cliente;
        header.dsccliente = vb::fixed(job.order.dsccliente, 35);
        header.codlis = vb::fixed(job.order.codlis, 2);
        header.fl3ts = QStringLiteral("I");
        header.fl1ts = QString(); // the import gives no kind of goods; the editor then shows none
        orders::insertHeader(db, header);
        out.anno = header.anno;
        out.numero = header.numero;

        Catalogue catalogue(db);
        orders::LineWriter writer(db);
        int righe = 0;
        for (const Reading &r : readings) {
            current = r.line;
            const int position = progress.advance();
            if (job.progress)
                job.progress(position);
            if (r.quantity == 0 && layout.zeroQuantity == ZeroQuantity::Skip)
                continue;
            if (!r.codeValid) {
                out.notFound.push_back({NotFound::Kind::Barcode, r.quantity, r.shown, r.line});
                continue;
            }
            const Match m = climbLadder(layout.ladder, r, catalogue);
            if (m.article == 0) {
                out.notFound.push_back({NotFound::Kind::Barcode, r.quantity, r.shown, r.line});
                continue;
            }
            const auto article = catalogue.article(m.article);
            if (!article) {
                out.notFound.push_back({NotFound::Kind::Article, r.quantity, r.shown, r.line});
                continue;
            }
            if (righe == std::numeric_limits<qint16>::max())
                throw LineFailure{QStringLiteral("l'ordine non può avere più di %1 righe").arg(righe)};
            orders::Line line = orderLine(*article, m.article, m.lineBarcode, r.quantity);
            line.bannoc = header.anno;
            line.bnumer = header.numero;
            line.bns = qint16(++righe);
            line.bdator = job.order.data;
            writer.write(line);
        }
        current = 0;
        if (input)
            input->record();
        tx.commit();
        out.righe = righe;
    } catch (const LineFailure &f) {
        out = ImportOutcome{};
        out.failedLine = current;
        out.reason = f.reason;
        return out;
    } catch (const std::exception &e) {
        out = ImportOutcome{};
        out.failedLine = current;
        out.reason = QString::fromLocal8Bit(e.what());
        return out;
    }

    out.status = ImportOutcome::Status::Done;
    if (job.stage)
        job.stage(ImportStage::Committed);
    if (input)
        out.fileDeleted = input->finish();
    return out;
}

} // namespace terminals
