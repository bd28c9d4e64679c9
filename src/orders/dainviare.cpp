#include "orders/dainviare.h"

#include "database/barcode.h"
#include "database/catalogue.h"
#include "database/ordinisql.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/db/sqlfunction.h"
#include "platform/db/statement.h"
#include "platform/vb/format.h"

#include <algorithm>
#include <QSqlQuery>
#include <tuple>

namespace orders {

QString righeDaInviare(const QString &join)
{
    // The store's own spelling of an order and a line still to send.
    return QStringLiteral(
               " FROM testa t CROSS JOIN movimenti m ON m.bannoc = t.anno AND m.bnumer = t.numero ") +
           join +
           QStringLiteral(" WHERE t.sel = 'X' AND %1 AND %2 ")
               .arg(ordinisql::ordineDaInviare(QStringLiteral("t")),
                    ordinisql::rigaDaInviare(QStringLiteral("m")));
}

namespace {

QString aliquotaMostrata(const QVariant &iva)
{
    return iva.isNull() ? QStringLiteral("nessuna") : vb::numberText(iva.toDouble());
}

// The shortest description a writer of lines cuts to its field: a line's description that long or
// longer may be the article's cut.
constexpr qsizetype campoPiuCorto = 30;

// A VAT rate as a line carries it: none is 0.
QVariant ivaDellaRiga(const QVariant &iva)
{
    return iva.isNull() ? QVariant(0.0) : QVariant(iva.toDouble());
}

} // namespace

QStringList altroProdotto(const Prodotto &prima, const Prodotto &ora, qsizetype campo)
{
    QStringList cambi;
    const QString adesso = campo > 0 ? ora.descrizione.left(campo) : ora.descrizione;
    if (prima.descrizione.simplified().compare(adesso.simplified(), Qt::CaseInsensitive) != 0)
        cambi << QStringLiteral("ora %1").arg(ora.descrizione.trimmed());
    if (prima.iva.isNull() != ora.iva.isNull() || prima.iva.toDouble() != ora.iva.toDouble())
        cambi << QStringLiteral("IVA da %1 a %2").arg(aliquotaMostrata(prima.iva), aliquotaMostrata(ora.iva));
    return cambi;
}

QStringList cambiDellaRiga(const QVariant &descrizione, const QVariant &iva, const QVariant &desart,
                           const QVariant &ivart)
{
    if (desart.isNull())
        return {};
    // A line written without a description or a rate (0) says nothing of the product's.
    const QString scritta =
        descrizione.toString().trimmed().isEmpty() ? desart.toString() : descrizione.toString();
    const QVariant ivaOra = ivaDellaRiga(ivart);
    const QVariant ivaScritta = ivaDellaRiga(iva).toDouble() == 0 ? ivaOra : ivaDellaRiga(iva);
    return altroProdotto({scritta, ivaScritta}, {desart.toString(), ivaOra},
                         scritta.size() >= campoPiuCorto ? scritta.size() : 0);
}

const QString comeSbloccare = QStringLiteral(
    "Per ribatterla: nell'ordine, \"Inserimento Veloce\", il suo codice e la quantità battuti di nuovo "
    "(o un clic sul codice della riga, poi CONFERMA); la riga prende l'articolo com'è ora. "
    "Per cancellarla: il tasto Canc sulla riga.");

std::optional<QString> articoloOra(Database &db, const OrderKey &ordine, qint32 bns)
{
    const auto r =
        db.first(QStringLiteral("SELECT a.desart FROM movimenti m JOIN articolo a ON a.codart = "
                                "m.articoli WHERE m.bannoc = ? AND m.bnumer = ? AND m.bns = ? AND ") +
                     altroProdottoSql(db, QStringLiteral("m"), QStringLiteral("a")),
                 {ordine.anno, ordine.numero, bns});
    if (!r)
        return std::nullopt;
    return r->value(0).toString();
}

namespace {

bool spazio(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

char minuscola(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool ascii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; });
}

// The words of two ASCII texts compared as altroProdotto() compares them: blanks around and
// between them count as one, letters whatever their case.
bool stesseParoleAscii(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (true) {
        while (i < a.size() && spazio(a[i]))
            ++i;
        while (j < b.size() && spazio(b[j]))
            ++j;
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        // A word of each, letter by letter.
        while (i < a.size() && j < b.size() && !spazio(a[i]) && !spazio(b[j])) {
            if (minuscola(a[i]) != minuscola(b[j]))
                return false;
            ++i, ++j;
        }
        if ((i < a.size() && !spazio(a[i])) || (j < b.size() && !spazio(b[j])))
            return false;
    }
}

// The test of a line's words against its article's, inside the statement (descrizione, desart):
// true when they name another product. ASCII texts are compared on their bytes; any other by
// cambiDellaRiga() itself.
bool altreParole(const std::string_view *testi, int)
{
    const std::string_view descrizione = testi[0];
    const std::string_view desart = testi[1];
    if (desart.data() == nullptr)
        return false;
    if (!ascii(descrizione) || !ascii(desart)) {
        const auto variante = [](std::string_view t) {
            return t.data() ? QVariant(QString::fromUtf8(t.data(), qsizetype(t.size()))) : QVariant();
        };
        return !cambiDellaRiga(variante(descrizione), QVariant(), variante(desart), QVariant()).isEmpty();
    }
    // A line without words takes its article's; one as long as the shortest field a writer cuts
    // to, or longer, is compared with the article's words cut alike.
    const bool senzaParole = std::all_of(descrizione.begin(), descrizione.end(), spazio);
    const std::string_view scritta = senzaParole ? desart : descrizione;
    const std::string_view ora =
        qsizetype(scritta.size()) >= campoPiuCorto ? desart.substr(0, scritta.size()) : desart;
    return !stesseParoleAscii(scritta, ora);
}

// A message's head and its first lines, one a row, and how many more there are.
template <typename Riga, typename Testo> QString elenco(QString testo, const QList<Riga> &righe, Testo riga)
{
    constexpr qsizetype mostrate = 20;
    for (qsizetype i = 0; i < righe.size() && i < mostrate; ++i)
        testo += QLatin1Char('\n') + riga(righe.at(i));
    if (righe.size() > mostrate)
        testo += QStringLiteral("\n... e altre %1 righe.").arg(righe.size() - mostrate);
    return testo;
}

// The articles' codes are looked over in so many ranges, the events served between them.
constexpr qint64 partiConAvanzamento = 64;

// The columns of a line and its article that the rule reads, by name in the statement that picks
// them.
struct Colonne
{
    explicit Colonne(const Statement &q)
        : bannoc(q.column("bannoc")), bnumer(q.column("bnumer")), bns(q.column("bns")),
          articoli(q.column("articoli")), descrizione(q.column("descrizione")), iva(q.column("iva")),
          desart(q.column("desart")), ivart(q.column("ivart"))
    {}
    int bannoc, bnumer, bns, articoli, descrizione, iva, desart, ivart;
};

} // namespace

QString altroProdottoSql(Database &db, const QString &m, const QString &a)
{
    sqlfunction::define(db, "tarvek_altre_parole", 2, altreParole);
    // The line's words and VAT rate against its article's in the list, then, for the few lines
    // that differ, against a promotion line of its code with one of its barcodes: the words and rate
    // the offers give the product. A promotion's order is never held for a rate; its kind is read as
    // offertaDellOrdine reads it, case and blanks aside.
    QStringList tipi;
    for (const auto &[offerta, ordine] : ordinisql::tipiPromozione)
        tipi << QStringLiteral("'%1'").arg(QLatin1String(ordine));
    const QString ordineDiPromozione =
        QStringLiteral("EXISTS (SELECT 1 FROM testa tp WHERE tp.anno = %1.bannoc AND tp.numero = %1.bnumer "
                       "AND (coalesce(tp.numero_promozione, 0) <> 0 OR upper(trim(tp.ordine_tipo)) IN (%2)))")
            .arg(m, tipi.join(QStringLiteral(", ")));
    const QString dellOfferta =
        QStringLiteral(
            "EXISTS (SELECT 1 FROM locmo lp WHERE CAST(trim(lp.articoli) AS INTEGER) = %1.articoli "
            "AND lp.descrizione IS NOT NULL AND NOT tarvek_altre_parole(%1.descrizione, lp.descrizione) "
            "AND EXISTS (SELECT 1 FROM codean cp WHERE cp.eanare = %2 AND cp.codare = %1.articoli) AND "
            "(coalesce(%1.iva, 0) = 0 OR %1.iva = CAST(trim(lp.iva) AS INTEGER) OR %3))")
            .arg(m, barcode::chiaveSql(QStringLiteral("lp.eanrig")), ordineDiPromozione);
    return QStringLiteral(
               "(%2.desart IS NOT NULL AND ((coalesce(%1.iva, 0) <> 0 AND %1.iva IS NOT %2.ivart AND "
               "NOT %3) OR (%1.descrizione IS NOT %2.desart AND tarvek_altre_parole(%1.descrizione, "
               "%2.desart))) AND NOT %4)")
        .arg(m, a, ordineDiPromozione, dellOfferta);
}

QString senzaArticoloSql(const QString &m, const QString &a)
{
    // A case, so that the barcode is sought only for a line without article, by the one look-up.
    return QStringLiteral("(CASE WHEN %2.codart IS NOT NULL THEN 0 WHEN coalesce(%1.articoli, 0) <> 0 THEN 1 "
                          "WHEN %3 = '' THEN 1 ELSE %4 IS NULL END)")
        .arg(m, a, barcode::chiaveSql(QStringLiteral("coalesce(%1.eanrig, '')").arg(m)),
             catalogo::articoloDelBarcodeSql(m + QStringLiteral(".eanrig")));
}

QString righeDiAltroProdottoSql(Database &db)
{
    // Through the index of the unsent lines (articles first), each line's article and order sought
    // by their keys: only the lines whose VAT rate or words differ from their article's come out.
    return QStringLiteral("SELECT m.bannoc, m.bnumer, m.bns, m.articoli, m.descrizione, m.iva, a.desart, "
                          "a.ivart FROM movimenti m INDEXED BY movimenti_daInviare CROSS JOIN articolo a ON "
                          "a.codart = m.articoli CROSS JOIN testa t ON t.anno = m.bannoc AND t.numero = "
                          "m.bnumer WHERE %1 AND m.articoli BETWEEN ?1 AND ?2 AND %2 AND %3")
        .arg(ordinisql::rigaDaInviare(QStringLiteral("m")), ordinisql::ordineDaInviare(QStringLiteral("t")),
             altroProdottoSql(db, QStringLiteral("m"), QStringLiteral("a")));
}

std::optional<qint32> rigaDiAltroProdotto(Database &db, const OrderKey &ordine, qint32 articolo)
{
    // Asked at every line the quick entry writes: prepared once, read through the index of the
    // lines still to send by article, a line written as the article stands passed over in SQL.
    Statement &q = keptStatement(
        db, QStringLiteral(
                "SELECT m.bannoc, m.bnumer, m.bns, m.articoli, m.descrizione, m.iva, a.desart, a.ivart "
                "FROM testa t CROSS JOIN movimenti m ON m.bannoc = t.anno AND m.bnumer = t.numero "
                "JOIN articolo a ON a.codart = m.articoli "
                "WHERE t.anno = ? AND t.numero = ? AND m.articoli = ? AND %1 AND %2 AND %3 "
                "ORDER BY m.bns")
                .arg(ordinisql::ordineDaInviare(QStringLiteral("t")),
                     ordinisql::rigaDaInviare(QStringLiteral("m")),
                     altroProdottoSql(db, QStringLiteral("m"), QStringLiteral("a"))));
    q.bind(0, ordine.anno);
    q.bind(1, ordine.numero);
    q.bind(2, articolo);
    const Colonne c(q);
    std::optional<qint32> trovata;
    while (!trovata && q.step())
        if (!cambiDellaRiga(q.value(c.descrizione), q.value(c.iva), q.value(c.desart), q.value(c.ivart))
                 .isEmpty())
            trovata = qint32(q.integer(c.bns));
    q.reset();
    return trovata;
}

QList<RigaDiAltroProdotto> righeDiAltroProdotto(Database &db, const std::function<void(int)> &avanzamento)
{
    QList<RigaDiAltroProdotto> out;
    // Only the lines the statement picks are read here.
    Statement q(db, righeDiAltroProdottoSql(db));
    const Colonne c(q);
    // A window that shows how far it is hears it between ranges of the articles' codes, when no
    // statement runs: the windows it paints meanwhile may read the database.
    const auto codici = db.first(QStringLiteral("SELECT min(codart), max(codart) FROM articolo"));
    const qint64 primo = codici ? codici->value(0).toLongLong() : 0;
    const qint64 ultimo = codici ? codici->value(1).toLongLong() : -1;
    const qint64 parti = avanzamento ? partiConAvanzamento : 1;
    for (qint64 k = 0; k < parti && primo <= ultimo; ++k) {
        if (avanzamento)
            avanzamento(int(k * 1000 / parti));
        const qint64 da = primo + (ultimo - primo + 1) * k / parti;
        const qint64 a = primo + (ultimo - primo + 1) * (k + 1) / parti - 1;
        if (a < da)
            continue;
        q.reset();
        q.bind(0, da);
        q.bind(1, a);
        while (q.step()) {
            QStringList cambi =
                cambiDellaRiga(q.value(c.descrizione), q.value(c.iva), q.value(c.desart), q.value(c.ivart));
            if (!cambi.isEmpty())
                out.append({{qint32(q.integer(c.bannoc)), qint32(q.integer(c.bnumer))},
                            qint32(q.integer(c.bns)),
                            qint32(q.integer(c.articoli)),
                            q.text(c.descrizione).trimmed(),
                            std::move(cambi)});
        }
    }
    if (avanzamento)
        avanzamento(1000);
    std::sort(out.begin(), out.end(), [](const RigaDiAltroProdotto &x, const RigaDiAltroProdotto &y) {
        return std::tie(x.ordine.anno, x.ordine.numero, x.bns) <
               std::tie(y.ordine.anno, y.ordine.numero, y.bns);
    });
    return out;
}

QString messaggioAltroProdotto(const QList<RigaDiAltroProdotto> &righe)
{
    if (righe.isEmpty())
        return {};
    return elenco(
        QStringLiteral("Queste righe da inviare hanno un codice che il listino dà ora a un altro "
                       "prodotto: il loro ordine NON viene inviato finché la riga non è ribattuta o "
                       "cancellata. ") +
            comeSbloccare,
        righe, [](const RigaDiAltroProdotto &r) {
            return QStringLiteral("Ordine %1/%2, riga %3, articolo %4 %5: %6")
                .arg(r.ordine.numero)
                .arg(r.ordine.anno)
                .arg(r.bns)
                .arg(r.articolo)
                .arg(r.descrizione, r.cambi.join(QStringLiteral(", ")));
        });
}

QString messaggioSenzaArticolo(const QList<RigaSenzaArticolo> &righe)
{
    if (righe.isEmpty())
        return {};
    return elenco(
        QStringLiteral("Queste righe da inviare hanno un codice che il listino non ha: il loro ordine NON "
                       "viene inviato finché la riga non è ribattuta con un codice del listino o cancellata. "
                       "Per ribatterla: nell'ordine, \"Inserimento Veloce\", il codice giusto e la quantità, "
                       "poi la riga cancellata con il tasto Canc."),
        righe, [](const RigaSenzaArticolo &r) {
            return QStringLiteral("Ordine %1/%2, riga %3, articolo %4, codice letto %5: %6")
                .arg(r.ordine.numero)
                .arg(r.ordine.anno)
                .arg(r.bns)
                .arg(r.articolo)
                .arg(r.codice.isEmpty() ? QStringLiteral("(nessuno)") : r.codice, r.descrizione);
        });
}

} // namespace orders
