#include "sending/selection.h"

#include "database/barcode.h"
#include "database/ordinisql.h"
#include "orders/dainviare.h"
#include "orders/quantita.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/ui/messages.h"

#include <algorithm>
#include <optional>
#include <QSqlQuery>
#include <tuple>
#include <type_traits>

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
// article as `a`, each named: its key and order, its content, and whether its article names another
// product now, or none.
QString colonneRiga(Database &db)
{
    return QStringLiteral(
               "SELECT t.anno, t.numero, m.bns, t.codsede, a.codart AS articoloTrovato, m.identita, "
               "t.identita AS identitaOrdine") +
           selezionate(colonneDellaRiga({})) + QStringLiteral(", ") +
           orders::altroProdottoSql(db, QStringLiteral("m"), QStringLiteral("a")) +
           QStringLiteral(" AS altroProdotto, ") +
           orders::senzaArticoloSql(QStringLiteral("m"), QStringLiteral("a")) +
           QStringLiteral(" AS senzaArticolo");
}

const QString articoloDellaRiga = QStringLiteral("LEFT JOIN articolo a ON a.codart = m.articoli");

// Reads the lines of a statement over colonneRiga(), row after row, each column by its name.
class LettoreRighe
{
public:
    explicit LettoreRighe(Database &db, const Statement &q)
        : m_db(db), q(q), m_contenuto(q, colonneDellaRiga({})), m_anno(q.column("anno")),
          m_numero(q.column("numero")), m_bns(q.column("bns")), m_codsede(q.column("codsede")),
          m_trovato(q.column("articoloTrovato")), m_identita(q.column("identita")),
          m_identitaOrdine(q.column("identitaOrdine")), m_altroProdotto(q.column("altroProdotto")),
          m_senzaArticolo(q.column("senzaArticolo"))
    {}

    // The line of the row the statement stands on.
    SelectedLine riga()
    {
        const auto whole = [this](int c) { return static_cast<qint32>(q.integer(c)); };
        SelectedLine l;
        l.key = {whole(m_anno), whole(m_numero), whole(m_bns)};
        l.codsede = static_cast<qint16>(whole(m_codsede));
        l.articoloTrovato = !q.isNull(m_trovato);
        m_contenuto.leggi(l);
        l.identita = q.integer(m_identita);
        l.identitaOrdine = q.integer(m_identitaOrdine);
        return l;
    }

    // Whether the line names no article the catalogue has.
    bool senzaArticolo() const { return q.integer(m_senzaArticolo) != 0; }

    // What its article changed of the product the line names, where the statement says it names
    // another: the article read then, for those few lines alone.
    QStringList cambiDellArticolo(const SelectedLine &l)
    {
        if (q.integer(m_altroProdotto) == 0)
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
    LettoreColonne m_contenuto;
    const int m_anno, m_numero, m_bns, m_codsede, m_trovato, m_identita, m_identitaOrdine, m_altroProdotto,
        m_senzaArticolo;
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
            s.senzaArticolo.append({l.order(), l.key.bns, l.articoli, barcode::chiave(text(l.eanrig)),
                                    text(l.descrizione).trimmed()});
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
        db, colonneRiga(db) +
                QStringLiteral(", %1 AS inviata FROM testa t CROSS JOIN movimenti m ON m.bannoc = t.anno AND "
                               "m.bnumer = t.numero %2 WHERE t.anno = ? AND t.numero = ? ORDER BY m.bns")
                    .arg(ordinisql::rigaInviata(QStringLiteral("m")), articoloDellaRiga));
    q.bind(0, anno);
    q.bind(1, numero);
    LettoreRighe lettore(db, q);
    const int inviata = q.column("inviata");
    std::vector<RigaScritta> righe;
    while (q.step())
        righe.push_back({lettore.riga(), q.integer(inviata) != 0});
    q.reset();
    return righe;
}

const std::vector<ColonnaRiga> &colonneDellaRiga()
{
    static const std::vector<ColonnaRiga> colonne{
        {"m.articoli", "articoli", &SelectedLine::articoli},
        {"m.eanrig", "eanrig", &SelectedLine::eanrig},
        {"m.descrizione", "descrizione", &SelectedLine::descrizione},
        {"m.unitam", "unitam", &SelectedLine::unitam},
        {"m.imballo", "imballo", &SelectedLine::imballo},
        {"m.prezzo", "prezzo", &SelectedLine::prezzo},
        {"m.quantita", "quantita", &SelectedLine::quantita},
        {"m.totrig", "totrig", &SelectedLine::totrig},
        {"m.iva", "iva", &SelectedLine::iva},
        {"m.tipoff", "tipoff", &SelectedLine::tipoff},
        {"m.tipart", "tipart", &SelectedLine::tipart},
        {"m.codgru", "codgru", &SelectedLine::codgru},
        {"m.desgru", "desgru", &SelectedLine::desgru},
        {"m.dessot", "dessot", &SelectedLine::dessot},
        {"m.note", "note", &SelectedLine::note},
        {"a.desa50", "desa50", &SelectedLine::desa50},
        {"a.tipoff", "tipoffArticolo", &SelectedLine::tipoffArticolo},
        {"a.tipart", "tipartArticolo", &SelectedLine::tipartArticolo},
        {"a.data1", "data1", &SelectedLine::data1},
        {"a.data2", "data2", &SelectedLine::data2},
    };
    return colonne;
}

std::vector<const ColonnaRiga *> colonneDellaRiga(std::initializer_list<std::string_view> nomi)
{
    std::vector<const ColonnaRiga *> scelte;
    for (const ColonnaRiga &c : colonneDellaRiga())
        if (nomi.size() == 0 || std::find(nomi.begin(), nomi.end(), std::string_view(c.nome)) != nomi.end())
            scelte.push_back(&c);
    return scelte;
}

QString selezionate(const std::vector<const ColonnaRiga *> &colonne)
{
    QString sql;
    for (const ColonnaRiga *c : colonne)
        sql += QStringLiteral(", %1 AS %2").arg(QLatin1String(c->sql), QLatin1String(c->nome));
    return sql;
}

LettoreColonne::LettoreColonne(const Statement &q, const std::vector<const ColonnaRiga *> &colonne) : q(q)
{
    m_posti.reserve(colonne.size());
    for (const ColonnaRiga *c : colonne)
        m_posti.push_back({c, q.column(c->nome), {}});
}

void LettoreColonne::leggi(SelectedLine &l)
{
    for (Posto &p : m_posti)
        std::visit(
            [&](auto membro) {
                using T = std::remove_cvref_t<decltype(l.*membro)>;
                if constexpr (std::is_same_v<T, QVariant>)
                    l.*membro = q.value(p.indice, p.ultimo);
                else if constexpr (std::is_same_v<T, double>)
                    l.*membro = q.number(p.indice).value_or(0.0);
                else
                    l.*membro = static_cast<qint32>(q.integer(p.indice));
            },
            p.colonna->membro);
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
