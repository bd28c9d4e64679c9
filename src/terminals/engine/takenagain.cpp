#include "terminals/engine/takenagain.h"

#include "orders/orderstore.h"
#include "platform/files/readfile.h"
#include "platform/vb/vb.h"
#include "readings/readings.h"

#include <algorithm>
#include <QDateTime>
#include <set>

namespace terminals {

using namespace readings;

namespace {

quint64 keyOfText(const QString &written)
{
    fogliimportati::Chiave key;
    key.add(written);
    return key.value();
}

// A reading as the road that read it made it, with a quantity of its own.
quint64 keyAsRead(const Reading &r, double quantity)
{
    fogliimportati::Chiave key;
    key.add(r.barcode);
    key.add(r.articleCode);
    key.add(quantity);
    key.add(r.unit);
    return key.value();
}

// The texts a transfer that cut the reading inside its record leaves of it: each beginning of
// what its terminal wrote; none (blanks only) among them after other readings (`withNone`): a
// run of a blank reading alone is no transfer of another file's first.
std::vector<quint64> shortFormsWritten(const Reading &r, bool withNone)
{
    std::set<QString> texts;
    for (qsizetype length = withNone ? 0 : 1; length < r.written.size(); ++length)
        if (QString text = writtenText(QStringView(r.written).left(length)); text != r.written)
            texts.insert(std::move(text));
    std::vector<quint64> keys;
    keys.reserve(texts.size());
    for (const QString &text : texts)
        keys.push_back(keyOfText(text));
    return keys;
}

// The same as the road read it: the quantities of each beginning of the quantity written (a blank
// one read as 0, or as 1 where a layout reads it so).
std::vector<quint64> shortFormsAsRead(const Reading &r)
{
    std::set<double> quantities;
    for (qsizetype length = 0; length <= r.quantityText.size(); ++length) {
        const double value = vb::val(r.quantityText.left(length));
        quantities.insert(value);
        if (value == 0)
            quantities.insert(1);
    }
    std::vector<quint64> keys;
    for (const double q : quantities)
        keys.push_back(keyAsRead(r, q));
    return keys;
}

// Whether a short form a cut left of the reading differs from it only in its quantity: every field
// else is written whole (none lost after the quantity either).
bool onlyTheQuantityCut(const QString &shortForm, const Reading &whole)
{
    if (shortForm.isEmpty() || whole.writtenQuantity < 0)
        return false;
    const QStringList cut = shortForm.split(u'\x1f');
    const QStringList fields = whole.written.split(u'\x1f');
    if (cut.size() > fields.size())
        return false;
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (i != whole.writtenQuantity && (i < cut.size() ? cut.at(i) : QString()) != fields.at(i))
            return false;
    return true;
}

QString readingsWord(size_t n)
{
    return n == 1 ? QStringLiteral("la lettura") : QStringLiteral("le %1 letture").arg(n);
}

// What the third answer writes, as the box says it.
QString missingText(const Missing &m, const orders::FoglioImportato &earlier)
{
    QStringList what;
    if (const size_t w = m.written(); w > 0)
        what << QStringLiteral("acquisisce %1 che non %2 in nessun ordine")
                    .arg(readingsWord(w), w == 1 ? QStringLiteral("è") : QStringLiteral("sono"));
    if (const size_t c = m.complete.size(); c > 0)
        what << (c == 1 ? QStringLiteral("completa la lettura interrotta")
                        : QStringLiteral("completa le %1 letture interrotte").arg(c));
    const QString where = m.into ? QStringLiteral("nell'ordine %1").arg(earlier.numero)
                                 : QStringLiteral("in un nuovo ordine, perché l'ordine %1 non è più da "
                                                  "trasmettere")
                                       .arg(earlier.numero);
    return QStringLiteral("%1: %2, %3.").arg(soloCioCheManca, what.join(QStringLiteral(" e ")), where);
}

} // namespace

std::vector<quint64> readingKeys(const std::vector<const Reading *> &taken)
{
    std::vector<quint64> keys;
    keys.reserve(taken.size());
    for (const Reading *r : taken)
        keys.push_back(keyOfText(r->written));
    return keys;
}

std::vector<orders::Forma> formsOf(const std::vector<const Reading *> &taken,
                                   const std::vector<quint64> &keys)
{
    orders::Forma written{fogliimportati::scritte,
                          keys,
                          [&taken](size_t i) { return shortFormsWritten(*taken[i], i > 0); },
                          {}};
    written.testi.reserve(taken.size());
    for (const Reading *r : taken)
        written.testi.push_back(r->written);
    orders::Forma asRead{
        fogliimportati::letture, {}, [&taken](size_t i) { return shortFormsAsRead(*taken[i]); }, {}};
    asRead.chiavi.reserve(taken.size());
    for (const Reading *r : taken)
        asRead.chiavi.push_back(keyAsRead(*r, r->quantity));
    return {std::move(written), std::move(asRead)};
}

bool lastCut(const std::vector<const Reading *> &taken, int unendedLine)
{
    return unendedLine > 0 && !taken.empty() && taken.back()->line == unendedLine;
}

size_t Missing::written() const
{
    return size_t(std::count(write.begin(), write.end(), true));
}

TakenAgainQuestion takenAgainQuestion(Database &db, const QString &shownPath, const QString &localPath,
                                      const std::vector<const Reading *> &taken,
                                      const std::vector<quint64> &keys, bool cut)
{
    orders::GiaAcquisito g = orders::giaAcquisito(db, formsOf(taken, keys), cut,
                                                  [&localPath] { return files::digestOf(localPath); });
    if (!g.chiede())
        return {};
    // A reading's short form is completed by what the whole one asks beyond it; one that lacks more
    // than part of the quantity is replaced by it.
    Missing missing;
    for (const orders::DaCompletare &d : g.daCompletare) {
        const Reading &whole = *taken[d.lettura];
        const bool quantityCut = onlyTheQuantityCut(d.scritta, whole);
        if (const double rest = whole.quantity - d.breve; rest > 0 || !quantityCut)
            missing.complete.push_back(
                {d.lettura, {d.ordine.anno, d.ordine.numero}, d.riga, d.breve, rest, quantityCut});
    }
    std::erase_if(g.daCompletare, [&](const orders::DaCompletare &d) {
        return std::none_of(missing.complete.begin(), missing.complete.end(),
                            [&d](const Missing::Completion &c) { return c.reading == d.lettura; });
    });
    missing.write.resize(taken.size());
    for (size_t i = 0; i < taken.size(); ++i)
        missing.write[i] = !g.tenute[i];
    const orders::FoglioImportato &earlier = g.ordini.front().ordine;
    if (orders::daInviare(db, earlier.anno, earlier.numero))
        missing.into = OrderKey{earlier.anno, earlier.numero};
    const orders::Nomi nomi{QStringLiteral("lettura"), QStringLiteral("letture"),
                            [](const orders::FoglioImportato &o) {
                                return QStringLiteral("nell'ordine %1 del %2").arg(o.numero).arg(o.quando);
                            }};
    TakenAgainQuestion q;
    q.text = QStringLiteral("Il file %1 è già stato acquisito: %2. Acquisirlo di nuovo?\n\n")
                 .arg(shownPath, orders::dove(g, nomi));
    q.text += taken.size() == 1
                  ? QStringLiteral("Sì: acquisisce di nuovo la sua lettura.\n")
                  : QStringLiteral("Sì: acquisisce di nuovo tutte le sue %1 letture.\n").arg(taken.size());
    if (missing.written() > 0 || !missing.complete.empty()) {
        q.text += missingText(missing, earlier) + u'\n';
        q.missing = std::move(missing);
    }
    q.text += QStringLiteral("No: non acquisisce niente.");
    return q;
}

void recordTaken(Database &db, const QString &shownPath, const TakenRun &run,
                 const std::vector<NotFound> &notFound, const TargetResult &written)
{
    const std::vector<const Reading *> &taken = run.taken;
    std::set<int> missing;
    for (const NotFound &entry : notFound)
        if (!entry.lineWritten)
            missing.insert(entry.line);
    // The file line of each reading that went into a further order: which one.
    std::map<int, size_t> elsewhere;
    for (size_t o = 0; o < written.othersFileLines.size(); ++o)
        for (const int line : written.othersFileLines[o])
            elsewhere.emplace(line, o + 1);
    // The orders of the run: the one handed over, the further ones, those of the lines completed.
    std::vector<OrderKey> orders{{written.anno, written.numero}};
    for (const qint32 other : written.others)
        orders.push_back({written.anno, other});
    for (const auto &[reading, where] : run.completed)
        if (std::find(orders.begin(), orders.end(), where.first) == orders.end())
            orders.push_back(where.first);
    const QDateTime quando = QDateTime::currentDateTime();
    fogliimportati::Acquisizione kept{fogliimportati::scritte, run.keys, {}, run.leftToRetype, run.cut};
    kept.testi.reserve(taken.size());
    for (const Reading *r : taken)
        kept.testi.push_back(r->written);
    if (!taken.empty())
        kept.ultima = taken.back()->quantity;
    // The order handed over last, as a reader of the orders finds it first.
    for (size_t o = orders.size(); o-- > 0;) {
        kept.nellOrdine.assign(taken.size(), false);
        kept.identita.assign(taken.size(), 0);
        for (size_t i = 0; i < taken.size(); ++i) {
            if (const auto done = run.completed.find(i); done != run.completed.end()) {
                if (done->second.first == orders[o]) {
                    kept.nellOrdine[i] = true;
                    kept.identita[i] = done->second.second;
                }
                continue;
            }
            const int line = taken[i]->line;
            if ((!run.tried.empty() && !run.tried[i]) || missing.count(line))
                continue;
            const auto other = elsewhere.find(line);
            if (other == elsewhere.end() ? o != 0 : other->second != o)
                continue;
            kept.nellOrdine[i] = true;
            if (const auto identity = written.identita.find(line); identity != written.identita.end())
                kept.identita[i] = identity->second;
        }
        orders::registraAcquisizione(db, kept, orders[o].anno, orders[o].numero, shownPath, quando);
    }
}

} // namespace terminals
