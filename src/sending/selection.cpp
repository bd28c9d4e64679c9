#include "sending/selection.h"

#include "orders/dainviare.h"
#include "orders/quantita.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/ui/messages.h"

#include <algorithm>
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

} // namespace

Selection chosenOrders(Database &db, LineOrder order, const Avanzamento &avanzamento)
{
    Selection s;
    const int totale =
        avanzamento ? db.scalar(QStringLiteral("SELECT count(*)") + orders::righeDaInviare()).toInt() : 0;
    s.lines.reserve(totale);
    // One prepared statement read column by column; the few chosen headers lead the join and the
    // lines are found through their key, so the cost follows the lines read.
    Statement q(
        db, QStringLiteral("SELECT t.anno, t.numero, m.bns, t.codsede, m.articoli, m.eanrig, "
                           "m.descrizione, m.unitam, m.imballo, m.prezzo, m.quantita, m.totrig, m.iva, "
                           "m.tipoff, m.tipart, m.codgru, m.desgru, m.dessot, m.note, a.codart, "
                           "a.desa50, a.tipoff, a.tipart, a.data1, a.data2, m.identita, t.identita, "
                           "a.desart, a.ivart") +
                orders::righeDaInviare(QStringLiteral("LEFT JOIN articolo a ON a.codart = m.articoli")) +
                QStringLiteral("ORDER BY ") + orderBy(order) + QStringLiteral(", m.bannoc, m.bnumer, m.bns"));
    // Whole numbers and numbers, null as 0.
    const auto whole = [&q](int c) { return static_cast<qint32>(q.integer(c)); };
    const auto number = [&q](int c) { return q.number(c).value_or(0.0); };
    // The orders taken, and those a line keeps back until it is corrected.
    QSet<OrderKey> presi, fermi;
    int lette = 0;
    while (q.step()) {
        SelectedLine l;
        l.key = {whole(0), whole(1), whole(2)};
        l.codsede = static_cast<qint16>(whole(3));
        l.articoli = whole(4);
        l.eanrig = q.value(5);
        l.descrizione = q.value(6);
        l.unitam = q.value(7);
        l.imballo = number(8);
        l.prezzo = number(9);
        l.quantita = number(10);
        l.totrig = number(11);
        l.iva = q.value(12);
        l.tipoff = q.value(13);
        l.tipart = q.value(14);
        l.codgru = q.value(15);
        l.desgru = q.value(16);
        l.dessot = q.value(17);
        l.note = q.value(18);
        l.articoloTrovato = !q.isNull(19);
        l.desa50 = q.value(20);
        l.tipoffArticolo = q.value(21);
        l.tipartArticolo = q.value(22);
        l.data1 = q.value(23);
        l.data2 = q.value(24);
        l.identita = q.integer(25);
        l.identitaOrdine = q.integer(26);
        presi.insert(l.order());
        if (orders::conFrazione(l.quantita) || oltreIlCampo(l.quantita)) {
            s.nonIntere.append({l.key, l.articoli, text(l.descrizione).trimmed(), l.quantita});
            fermi.insert(l.order());
        }
        if (QStringList cambi = orders::cambiDellaRiga(l.descrizione, l.iva, q.value(27), q.value(28));
            !cambi.isEmpty()) {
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
    if (avanzamento)
        avanzamento(100);
    return s;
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
}

QString messaggioNonIntere(const Selection &selection)
{
    const QString altroProdotto = orders::messaggioAltroProdotto(selection.altroProdotto);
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

} // namespace sending
