/*
 * Fills a new main database with a reproducible shop: the schema first, then in one transaction
 * the catalogue, the shop's own records and the orders. The catalogue step leaves its articles in
 * a vector from which the order step draws its lines, so the two must run in that sequence. Both
 * share one generator with a fixed seed, so the rows depend on the options alone, apart from the
 * identities that SQLite's random() gives. Offers follow from an article's index, which lets the
 * counting and rearming functions work without a stored list.
 */
#include "bench/benchdata.h"

#include "database/schema.h"
#include "platform/db/database.h"

#include <cmath>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <random>

namespace benchdata {

namespace {

// An article's index is its code minus this, which is how rearmExpiredOffers tells from codart
// alone which offers had ended.
constexpr int firstCode = 100000;
constexpr int offerEvery = 20;   // every 20th article is on offer
// Must stay a multiple of offerEvery, because end dates are written only for articles on offer:
// with 30 here, article 30 would count as expired yet have no offer.
constexpr int expiredEvery = 40; // every 40th article's offer has ended
constexpr int groups = 40;
const QString dateZero = QStringLiteral("1899-12-30 00:00:00");

// Midnight in the same text shape as dateZero, so that stored dates compare as text in calendar
// order.
QString isoDay(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// A 13-digit EAN with its check digit.
QString ean13(qint64 number)
{
    // The modulo keeps the number within nine digits, so the body has 12; numbers 1,000,000,000
    // apart give the same code.
    const QString body = QStringLiteral("800%1").arg(number % 1000000000, 9, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += body.at(i).digitValue() * (i % 2 ? 3 : 1);
    // For 100000 the body is 800000100000 and the weighted sum 8 + 1 = 9, so the check digit is 1.
    // The outer modulo turns the 10 that a sum ending in 0 gives into 0.
    return body + QString::number((10 - sum % 10) % 10);
}

// Prepares a statement once and runs it for many rows. A failure throws DbError with the SQL
// attached, which generate catches to give up the file.
class Inserter
{
public:
    Inserter(Database &db, const QString &sql) : m_query(db.connection()), m_sql(sql)
    {
        if (!m_query.prepare(sql))
            throw DbError((m_query.lastError().text() + QLatin1Char('\n') + sql).toStdString());
    }

    void run(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values.at(i));
        if (!m_query.exec())
            throw DbError((m_query.lastError().text() + QLatin1Char('\n') + m_sql).toStdString());
    }

private:
    QSqlQuery m_query;
    QString m_sql;
};

QString marks(int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QStringLiteral("?");
    return list.join(QLatin1Char(','));
}

// Kept in memory after its row is written, so that order lines can copy its values without
// querying the catalogue.
struct Article
{
    int code;
    QString ean;
    QString description;
    QString unit;
    int pack;
    int vat;
    double price;
    int group;
    QString tipoff;
};

// Takes five draws from the generator in a fixed order. Adding, dropping or swapping one shifts
// what later articles and the orders receive, and so changes the data a benchmark runs on.
Article makeArticle(int i, std::mt19937 &random)
{
    static const int vats[] = {4, 10, 22};
    static const char *units[] = {"PZ", "CT", "PZ", "FR", "BS"};
    Article a;
    a.code = firstCode + i;
    a.ean = ean13(firstCode + i);
    a.description = QStringLiteral("ARTICOLO %1").arg(a.code).leftJustified(30);
    a.unit = QString::fromLatin1(units[random() % 5]);
    a.pack = 1 + int(random() % 24);
    a.vat = vats[random() % 3];
    // From 0.01 to 200.0099, with four decimals.
    a.price = double(100 + random() % 2000000) / 10000.0;
    a.group = 1 + int(random() % groups);
    // Among articles on offer, an index divisible by 3 gives V: 0 and 60 are V, 20 and 40 are L.
    // rearmExpiredOffers repeats this rule in SQL, so change both together.
    a.tipoff =
        i % offerEvery == 0 ? (i % 3 ? QStringLiteral("L") : QStringLiteral("V")) : QStringLiteral(" ");
    return a;
}

QString groupName(int group)
{
    return QStringLiteral("GRUPPO %1").arg(group, 2, 10, QLatin1Char('0')).leftJustified(20);
}

void writeCatalogue(Database &db, const Options &o, std::vector<Article> &articles, std::mt19937 &random)
{
    Inserter gruppi(db, QStringLiteral("INSERT INTO gruppi (codice, descrizione, ricarica) VALUES (?,?,?)"));
    for (int g = 1; g <= groups; ++g)
        gruppi.run({g, groupName(g).trimmed(), 25.0});

    // The values given to articolo.run below must follow this order, one for each name; the
    // question marks are counted from this list.
    const QStringList fields = {
        QStringLiteral("codart"),   QStringLiteral("desart"), QStringLiteral("umart"),
        QStringLiteral("imbart"),   QStringLiteral("ivart"),  QStringLiteral("przart"),
        QStringLiteral("przori"),   QStringLiteral("ea1art"), QStringLiteral("desgru"),
        QStringLiteral("dessot"),   QStringLiteral("desfor"), QStringLiteral("codgru"),
        QStringLiteral("tipart"),   QStringLiteral("desa50"), QStringLiteral("tipges"),
        QStringLiteral("fl3art"),   QStringLiteral("fl1art"), QStringLiteral("przoff"),
        QStringLiteral("tipoff"),   QStringLiteral("numoff"), QStringLiteral("data1"),
        QStringLiteral("data2"),    QStringLiteral("data1I"), QStringLiteral("data2I"),
        QStringLiteral("stato"),    QStringLiteral("przpub"), QStringLiteral("quantiuo"),
        QStringLiteral("fattoremd")};
    Inserter articolo(db, QStringLiteral("INSERT INTO articolo (%1) VALUES (%2)")
                              .arg(fields.join(QLatin1Char(',')), marks(int(fields.size()))));
    Inserter codean(
        db, QStringLiteral("INSERT INTO codean (eanare, codare, statoe, flagean) VALUES (?,?,'','')"));

    articles.reserve(o.articles);
    for (int i = 0; i < o.articles; ++i) {
        const Article a = makeArticle(i, random);
        const bool onOffer = i % offerEvery == 0;
        const bool expired = i % expiredEvery == 0;
        // With the offsets below, an expired offer has data1 24 days before today, data1I 31 days
        // before and both ends 10 days before. A running one has data1 6 days after today, data1I
        // 1 day before and both ends 20 days after.
        const QDate end = expired ? o.today.addDays(-10) : o.today.addDays(20);
        const QString group = groupName(a.group);
        articolo.run({a.code,
                      a.description,
                      a.unit,
                      a.pack,
                      a.vat,
                      a.price,
                      a.price,
                      a.ean,
                      group,
                      QStringLiteral("SOTTOGRUPPO"),
                      QString(35, QLatin1Char(' ')),
                      a.group,
                      QStringLiteral("1"),
                      a.description.trimmed() + QStringLiteral(" CONFEZIONE"),
                      QStringLiteral("M"),
                      QStringLiteral("Si"),
                      onOffer ? 1 : 0,
                      onOffer ? a.price * 0.8 : 0.0,
                      a.tipoff,
                      onOffer ? 1 + i % 7 : 0,
                      onOffer ? isoDay(end.addDays(-14)) : dateZero,
                      onOffer ? isoDay(end) : dateZero,
                      onOffer ? isoDay(end.addDays(-21)) : dateZero,
                      onOffer ? isoDay(end) : dateZero,
                      QString(),
                      a.price * 1.3,
                      0,
                      1});
        codean.run({a.ean, a.code});
        // Every second article gets another barcode, numbered from 500000000 to keep clear of the
        // first ones: 100,000 articles make 150,000 rows.
        if (i % 2 == 0)
            codean.run({ean13(500000000 + i), a.code});
        articles.push_back(a);
    }
}

// Customer 1, site 0 and price list 01 are the keys that writeOrders repeats in its headers, so a
// change here must be made there too.
void writeShop(Database &db)
{
    db.insert(QStringLiteral("clienti"),
              {{QStringLiteral("codcliente"), 1},
               {QStringLiteral("dsccliente"), QStringLiteral("SUPERMERCATO DI PROVA")},
               {QStringLiteral("indirizzo"), QStringLiteral("VIA ROMA 1")},
               {QStringLiteral("cap"), QStringLiteral("00100")},
               {QStringLiteral("citta"), QStringLiteral("ROMA")},
               {QStringLiteral("provincia"), QStringLiteral("RM")},
               {QStringLiteral("codfat"), QStringLiteral("001234")},
               {QStringLiteral("listino"), QStringLiteral("01")},
               {QStringLiteral("cc"), QStringLiteral("PDT3100   ")},
               {QStringLiteral("cash"), 0},
               {QStringLiteral("cedi"), 0},
               {QStringLiteral("arro"), 1},
               {QStringLiteral("bofa"), 1},
               {QStringLiteral("iper"), 0},
               {QStringLiteral("soloexe"), QStringLiteral("N")},
               {QStringLiteral("smtp"), 0},
               {QStringLiteral("ultimoordine"), 0}});
    db.insert(QStringLiteral("sedi"), {{QStringLiteral("codcliente"), 1},
                                       {QStringLiteral("codsede"), 0},
                                       {QStringLiteral("dscsede"), QStringLiteral("SEDE PRINCIPALE")},
                                       {QStringLiteral("codpagamento"), 1},
                                       {QStringLiteral("ric"), 25.0},
                                       {QStringLiteral("codfat"), 0}});
    db.insert(QStringLiteral("listini"),
              {{QStringLiteral("codlis"), QStringLiteral("01")},
               {QStringLiteral("dsclistino"), QStringLiteral("LISTINO GENERALE")}});
}

// Every order and line with an identity of its own, as the order store writes them.
void writeOrders(Database &db, const Options &o, const std::vector<Article> &articles, std::mt19937 &random)
{
    // The identity is computed by SQLite for each row and takes no placeholder: 17 columns, 16
    // marks. It does not come from the seeded generator, so it differs from run to run.
    Inserter testa(
        db, QStringLiteral(
                "INSERT INTO testa (anno, numero, dataor, cliente, dsccliente, codsede, "
                "dscsede, codlis, fl1ts, fl2ts, fl3ts, sel, Impon, iva, totale, ordine_tipo, identita) "
                "VALUES (%1, random())")
                .arg(marks(16)));
    Inserter movimenti(db,
                       QStringLiteral("INSERT INTO movimenti (bannoc, bnumer, bns, bdator, articoli, eanrig, "
                                      "descrizione, unitam, imballo, prezzo, quantita, colli, totrig, iva, "
                                      "desgru, codgru, dessot, des50, tipoff, tipart, desfor, note, bflag1, "
                                      "bflag2, bflag3, sel, identita) VALUES (%1, random())")
                           .arg(marks(26)));
    const QString shop = QStringLiteral("SUPERMERCATO DI PROVA").leftJustified(35);
    const QString site = QStringLiteral("SEDE PRINCIPALE").leftJustified(35);
    for (int k = 0; k < o.orders; ++k) {
        // The first half of the orders goes to last year, the rest to this one, and numbering
        // restarts at 1 so that year and number stay unique together. Of 5 orders, k = 0 and 1
        // become 1 and 2 of last year, k = 2 to 4 become 1 to 3 of this year.
        const int year = o.today.year() - (k < o.orders / 2 ? 1 : 0);
        const int number = k < o.orders / 2 ? k + 1 : k - o.orders / 2 + 1;
        // Ten orders a day, counted back from today. The division truncates toward zero, so the
        // last nine orders fall on today and the ten before them on yesterday.
        const QString date = isoDay(o.today.addDays(-(o.orders - k) / 10));
        // The last 20 orders are left unsent, marked so both in the header (fl3ts, sel) and in
        // their lines (bflag3); with 20 orders or fewer, they all are.
        const bool pending = k >= o.orders - 20;
        double taxable = 0;
        double vat = 0;
        for (int line = 1; line <= o.linesPerOrder; ++line) {
            // Needs a catalogue that is not empty, which generate checks before calling. The same
            // article may come up twice in an order.
            const Article &a = articles[random() % articles.size()];
            const int quantity = 1 + int(random() % 10);
            // Rounded to the cent line by line, so that the header's taxable amount is the sum of
            // the stored totals: 1.2345 x 6 x 3 = 22.221 is stored as 22.22.
            const double total = std::round(a.price * a.pack * quantity * 100) / 100;
            taxable += total;
            vat += total * a.vat / 100;
            movimenti.run({year,
                           number,
                           line,
                           date,
                           a.code,
                           a.ean,
                           a.description.left(35),
                           a.unit,
                           a.pack,
                           a.price,
                           quantity,
                           quantity * a.pack,
                           total,
                           a.vat,
                           groupName(a.group),
                           a.group,
                           QStringLiteral("SOTTOGRUPPO"),
                           a.description.trimmed(),
                           a.tipoff,
                           QStringLiteral("1"),
                           QStringLiteral(" "),
                           QString(),
                           0,
                           0,
                           pending ? 0 : 1,
                           QString()});
        }
        // Clears the binary drift left by adding up cents. The VAT was summed unrounded and is
        // rounded only here, once per order.
        taxable = std::round(taxable * 100) / 100;
        vat = std::round(vat * 100) / 100;
        // The header comes after its lines because its totals are known only once they have been
        // drawn.
        testa.run({year, number, date, 1, shop, 0, site, QStringLiteral("01"), QStringLiteral("1"),
                   QStringLiteral(" "), pending ? QStringLiteral("I") : QStringLiteral("T"),
                   pending ? QStringLiteral("X") : QStringLiteral(" "), taxable, vat, taxable + vat,
                   QString()});
    }
}

} // namespace

// Rounds up because index 0 is on offer: 100 articles give 5 (0, 20, 40, 60, 80), 101 give 6.
int offerCount(const Options &options)
{
    return (options.articles + offerEvery - 1) / offerEvery;
}

int expiredOfferCount(const Options &options)
{
    return (options.articles + expiredEvery - 1) / expiredEvery;
}

bool generate(const QString &localPath, const Options &options, QString *error)
{
    if (!schema::createDatabase(localPath, schema::Kind::Main, error))
        return false;
    Database db;
    if (!db.open(localPath, error))
        return false;
    try {
        std::mt19937 random(42);
        std::vector<Article> articles;
        // A single transaction spares a commit for each row. Being local to the try block, it is
        // destroyed before the handler closes the database.
        Transaction transaction(db);
        writeCatalogue(db, options, articles, random);
        writeShop(db);
        // With no articles the order step would take a remainder by zero, so such a database has a
        // shop but no orders.
        if (!articles.empty())
            writeOrders(db, options, articles, random);
        transaction.commit();
    } catch (const DbError &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        // Closed before the removal, since some platforms refuse to delete an open file; a
        // half-filled database is not left behind.
        db.close();
        QFile::remove(localPath);
        return false;
    }
    return true;
}

// Gives the articles whose offers had ended those same offers again, so that a run which cleared
// them can be repeated, and returns the number of rows changed. The options must carry the same
// today as at generation, or the dates will differ. Code 100040, index 40, gets tipoff L and
// numoff 1 + 40 % 7 = 6, as writeCatalogue gave it.
int rearmExpiredOffers(Database &db, const Options &options)
{
    const QDate end = options.today.addDays(-10);
    return db
        .exec(QStringLiteral("UPDATE articolo SET fl1art = 1, przoff = round(przart * 0.8, 4), "
                             "tipoff = CASE WHEN (codart - ?) % 3 = 0 THEN 'V' ELSE 'L' END, "
                             "numoff = 1 + (codart - ?) % 7, data1 = ?, data2 = ?, data1I = ?, data2I = ? "
                             "WHERE (codart - ?) % ? = 0"),
              {firstCode, firstCode, isoDay(end.addDays(-14)), isoDay(end), isoDay(end.addDays(-21)),
               isoDay(end), firstCode, expiredEvery})
        .numRowsAffected();
}

} // namespace benchdata
