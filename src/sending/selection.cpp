#include "sending/selection.h"

#include "database/ordinisql.h"
#include "orders/dainviare.h"
#include "orders/quantita.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/ui/messages.h"

#include <algorithm>
#include <array>
#include <optional>
#include <QSqlQuery>
#include <tuple>

namespace sending {

namespace {

QString orderBy(LineOrder order)
{
    // Rows equal on the named keys keep the order in which they were entered.
    switch (order) {
    case LineOrder::TypeGroup:
        return QStringLiteral("m.tipart, m.codgru");
    case LineOrder::Group:
        return QStringLiteral("m.codgru");
    case LineOrder::GroupSubgroupDescription:
        return QStringLiteral("m.codgru, m.dessot, m.descrizione");
    case LineOrder::TypeGroupName:
        return QStringLiteral("m.tipart, m.desgru");
    }
    return {};
}

// A quantity wider than the record's field (five digits, a sign taking one of them): the file
// would carry other digits than the line's, or shift every field after it.
bool oltreIlCampo(double quantita)
{
    return quantita > orders::quantitaMassima || -quantita > orders::quantitaMassima / 10;
}

// The columns of a line as the selection reads it, headers as `t`, lines as `m`, the catalogue
// article as `a`; the last two say whether the line's article names another product now, or none.
QString colonneRiga(Database &db)
{
    return QStringLiteral("SELECT t.anno, t.numero, m.bns, t.codsede, m.articoli, m.eanrig, m.descrizione, "
                          "m.unitam, m.imballo, m.prezzo, m.quantita, m.totrig, m.iva, m.tipoff, m.tipart, "
                          "m.codgru, m.desgru, m.dessot, m.note, a.codart, a.desa50, a.tipoff, a.tipart, "
                          "a.data1, a.data2, m.identita, t.identita, ") +
           orders::altroProdottoSql(db, QStringLiteral("m"), QStringLiteral("a")) + QStringLiteral(", ") +
           orders::senzaArticoloSql(QStringLiteral("m"), QStringLiteral("a"));
}
constexpr int colonneLette = 29;

const QString articoloDellaRiga = QStringLiteral("LEFT JOIN articolo a ON a.codart = m.articoli");

// Reads the lines of a statement over colonneRiga(), row after row. Lines in order repeat their
// texts (a unit, a VAT rate, a group, an offer's days): each is decoded once while it repeats.
class LettoreRighe
{
public:
    explicit LettoreRighe(Database &db, const Statement &q) : m_db(db), q(q) {}

    // The line of the row the statement stands on.
    SelectedLine riga()
    {
        // Whole numbers and numbers, null as 0.
        const auto whole = [this](int c) { return static_cast<qint32>(q.integer(c)); };
        const auto number = [this](int c) { return q.number(c).value_or(0.0); };
        const auto testo = [this](int c) { return q.value(c, m_ultimi[size_t(c)]); };
        SelectedLine l;
        l.key = {whole(0), whole(1), whole(2)};
        l.codsede = static_cast<qint16>(whole(3));
        l.articoli = whole(4);
        l.eanrig = testo(5);
        l.descrizione = testo(6);
        l.unitam = testo(7);
        l.imballo = number(8);
        l.prezzo = number(9);
        l.quantita = number(10);
        l.totrig = number(11);
        l.iva = testo(12);
        l.tipoff = testo(13);
        l.tipart = testo(14);
        l.codgru = testo(15);
        l.desgru = testo(16);
        l.dessot = testo(17);
        l.note = testo(18);
        l.articoloTrovato = !q.isNull(19);
        l.desa50 = testo(20);
        l.tipoffArticolo = testo(21);
        l.tipartArticolo = testo(22);
        l.data1 = testo(23);
        l.data2 = testo(24);
        l.identita = q.integer(25);
        l.identitaOrdine = q.integer(26);
        return l;
    }

    // Whether the line names no article the catalogue has.
    bool senzaArticolo() const { return q.integer(28) != 0; }

    // What its article changed of the product the line names, where the statement says it names
    // another: the article read then, for those few lines alone.
    QStringList cambiDellArticolo(const SelectedLine &l)
    {
        if (q.integer(27) == 0)
            return {};
        Statement &articolo =
            keptStatement(m_db, QStringLiteral("SELECT desart, ivart FROM articolo WHERE codart = ?"));
        articolo.bind(0, l.articoli);
        QStringList cambi;
        if (articolo.step())
            cambi = orders::cambiDellaRiga(l.descrizione, l.iva, articolo.value(0), articolo.value(1));
        articolo.reset();
        return cambi;
    }

private:
    Database &m_db;
    const Statement &q;
    std::array<Statement::Ultimo, colonneLette> m_ultimi;
};

// The connection's cache made room for one reading, its own size back afterwards. The lines are
// sorted with all their columns: in SQLite's default cache (2 MB) a file's thousands of lines spill
// to a temporary file and are read back.
class CacheDellaLettura
{
public:
    explicit CacheDellaLettura(Database &db) : m_db(db)
    {
        Statement adesso(db, QStringLiteral("PRAGMA cache_size"));
        // A size in KiB is negative; a connection given as much or more keeps it.
        if (!adesso.step() || adesso.integer(0) <= -16384)
            return;
        m_prima = adesso.integer(0);
        Statement(db, QStringLiteral("PRAGMA cache_size = -16384")).run(); // 16 MiB
    }
    ~CacheDellaLettura()
    {
        if (!m_prima)
            return;
        try {
            Statement(m_db, QStringLiteral("PRAGMA cache_size = %1").arg(*m_prima)).run();
        } catch (...) {
            // The larger cache only stays until the connection closes.
        }
    }
    CacheDellaLettura(const CacheDellaLettura &) = delete;
    CacheDellaLettura &operator=(const CacheDellaLettura &) = delete;

private:
    Database &m_db;
    std::optional<qint64> m_prima;
};

} // namespace

Selection chosenOrders(Database &db, LineOrder order, const Avanzamento &avanzamento)
{
    Selection s;
    // How far the reading went is told against the chosen orders' lines, counted from their key's
    // index alone; a line sent earlier counts too, and the end is told once the reading ends.
    const int totale =
        avanzamento
            ? db.scalar(
                    QStringLiteral("SELECT count(*) FROM testa t CROSS JOIN movimenti m ON m.bannoc = t.anno "
                                   "AND m.bnumer = t.numero WHERE t.sel = 'X' AND ") +
                    ordinisql::ordineDaInviare(QStringLiteral("t")))
                  .toInt()
            : 0;
    s.lines.reserve(totale);
    // One prepared statement read column by column; the few chosen headers lead the join and the
    // lines are found through their key, so the cost follows the lines read.
    Statement q(db, colonneRiga(db) + orders::righeDaInviare(articoloDellaRiga) +
                        QStringLiteral("ORDER BY ") + orderBy(order) +
                        QStringLiteral(", m.bannoc, m.bnumer, m.bns"));
    const CacheDellaLettura cache(db);
    LettoreRighe lettore(db, q);
    // The orders taken, and those a line keeps back until it is corrected.
    QSet<OrderKey> presi, fermi;
    int lette = 0;
    while (q.step()) {
        SelectedLine l = lettore.riga();
        presi.insert(l.order());
        if (orders::conFrazione(l.quantita) || oltreIlCampo(l.quantita)) {
            s.nonIntere.append({l.key, l.articoli, text(l.descrizione).trimmed(), l.quantita});
            fermi.insert(l.order());
        }
        if (lettore.senzaArticolo()) {
            s.senzaArticolo.append(
                {l.order(), l.key.bns, l.articoli, text(l.eanrig).trimmed(), text(l.descrizione).trimmed()});
            fermi.insert(l.order());
        } else if (QStringList cambi = lettore.cambiDellArticolo(l); !cambi.isEmpty()) {
            s.altroProdotto.append(
                {l.order(), l.key.bns, l.articoli, text(l.descrizione).trimmed(), std::move(cambi)});
            fermi.insert(l.order());
        }
        s.lines.append(std::move(l));
        if (avanzamento && totale > 0 && ++lette % 256 == 0)
            avanzamento(int(qint64(lette) * 100 / totale));
    }
    if (!fermi.isEmpty())
        s.lines.removeIf([&fermi](const SelectedLine &l) { return fermi.contains(l.order()); });
    for (const OrderKey &o : std::as_const(presi))
        if (!fermi.contains(o))
            s.orders.append(o);
    std::sort(s.orders.begin(), s.orders.end(), [](const OrderKey &a, const OrderKey &b) {
        return std::pair(a.anno, a.numero) < std::pair(b.anno, b.numero);
    });
    std::sort(s.nonIntere.begin(), s.nonIntere.end(), [](const RigaNonIntera &a, const RigaNonIntera &b) {
        return std::tuple(a.key.anno, a.key.numero, a.key.bns) <
               std::tuple(b.key.anno, b.key.numero, b.key.bns);
    });
    std::sort(s.altroProdotto.begin(), s.altroProdotto.end(),
              [](const orders::RigaDiAltroProdotto &a, const orders::RigaDiAltroProdotto &b) {
                  return std::tuple(a.ordine.anno, a.ordine.numero, a.bns) <
                         std::tuple(b.ordine.anno, b.ordine.numero, b.bns);
              });
    std::sort(s.senzaArticolo.begin(), s.senzaArticolo.end(),
              [](const orders::RigaSenzaArticolo &a, const orders::RigaSenzaArticolo &b) {
                  return std::tuple(a.ordine.anno, a.ordine.numero, a.bns) <
                         std::tuple(b.ordine.anno, b.ordine.numero, b.bns);
              });
    if (avanzamento)
        avanzamento(100);
    return s;
}

std::vector<RigaScritta> righeScritte(Database &db, qint32 anno, qint32 numero)
{
    Statement &q = keptStatement(
        db,
        colonneRiga(db) + QStringLiteral(", %1 FROM testa t CROSS JOIN movimenti m ON m.bannoc = t.anno AND "
                                         "m.bnumer = t.numero %2 WHERE t.anno = ? AND t.numero = ? "
                                         "ORDER BY m.bns")
                              .arg(ordinisql::rigaInviata(QStringLiteral("m")), articoloDellaRiga));
    q.bind(0, anno);
    q.bind(1, numero);
    LettoreRighe lettore(db, q);
    std::vector<RigaScritta> righe;
    while (q.step())
        righe.push_back({lettore.riga(), q.integer(colonneLette) != 0});
    q.reset();
    return righe;
}

void soltanto(Selection &selection, const QSet<OrderKey> &ordini)
{
    selection.orders.removeIf([&ordini](const OrderKey &o) { return !ordini.contains(o); });
    selection.lines.removeIf([&ordini](const SelectedLine &l) { return !ordini.contains(l.order()); });
    selection.nonIntere.removeIf([&ordini](const RigaNonIntera &r) {
        return !ordini.contains({r.key.anno, r.key.numero});
    });
    selection.altroProdotto.removeIf(
        [&ordini](const orders::RigaDiAltroProdotto &r) { return !ordini.contains(r.ordine); });
    selection.senzaArticolo.removeIf(
        [&ordini](const orders::RigaSenzaArticolo &r) { return !ordini.contains(r.ordine); });
}

QString messaggioNonIntere(const Selection &selection)
{
    QString altroProdotto = orders::messaggioAltroProdotto(selection.altroProdotto);
    if (const QString senza = orders::messaggioSenzaArticolo(selection.senzaArticolo); !senza.isEmpty())
        altroProdotto += (altroProdotto.isEmpty() ? QString() : QStringLiteral("\n\n")) + senza;
    if (selection.nonIntere.isEmpty())
        return altroProdotto;
    constexpr qsizetype mostrate = 20;
    const bool frazioni = std::any_of(selection.nonIntere.begin(), selection.nonIntere.end(),
                                      [](const RigaNonIntera &r) { return orders::conFrazione(r.quantita); });
    QString testo =
        frazioni
            ? QStringLiteral("Queste righe hanno una quantità che non è un numero intero: il loro ordine "
                             "NON viene inviato finché la riga non è corretta.")
            : QString();
    if (std::any_of(selection.nonIntere.begin(), selection.nonIntere.end(),
                    [](const RigaNonIntera &r) { return oltreIlCampo(r.quantita); }))
        testo +=
            (frazioni ? QStringLiteral("\n") : QString()) +
            QStringLiteral("Queste righe hanno una quantità di più di %1 cifre, che il file d'ordine non "
                           "può portare: il loro ordine NON viene inviato finché la riga non è corretta.")
                .arg(orders::cifreQuantita);
    for (qsizetype i = 0; i < selection.nonIntere.size() && i < mostrate; ++i) {
        const RigaNonIntera &r = selection.nonIntere.at(i);
        testo += QLatin1Char('\n') + orders::rigaConFrazione(r.key.anno, r.key.numero, r.key.bns, r.articoli,
                                                             r.descrizione, r.quantita);
    }
    if (selection.nonIntere.size() > mostrate)
        testo += QStringLiteral("\n... e altre %1 righe.").arg(selection.nonIntere.size() - mostrate);
    if (!altroProdotto.isEmpty())
        testo += QStringLiteral("\n\n") + altroProdotto;
    return testo;
}
void avvisaNonIntere(MessageService &messages, const Selection &selection)
{
    const QString testo = messaggioNonIntere(selection);
    if (!testo.isEmpty())
        messages.inform(testo, msg::Icon::Critical);
}

QString nienteDaInviare(const Selection &selection)
{
    const qsizetype ferme =
        selection.nonIntere.size() + selection.senzaArticolo.size() + selection.altroProdotto.size();
    if (ferme == 0)
        return QStringLiteral("Nessuna riga da inviare: nessun ordine in stato \"I\" scelto per l'invio");
    return QStringLiteral(
               "Nessuna riga da inviare: gli ordini scelti restano fermi finché non si correggono le "
               "righe del messaggio (%1)")
        .arg(ferme == 1 ? QStringLiteral("1 riga") : QStringLiteral("%1 righe").arg(ferme));
}

} // namespace sending
