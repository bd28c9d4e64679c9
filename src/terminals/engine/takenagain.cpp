#include "terminals/engine/takenagain.h"

#include "orders/acquisizioni.h"
#include "platform/files/readfile.h"

#include <map>
#include <QDateTime>
#include <set>

namespace terminals {

using namespace readings;

std::vector<quint64> readingKeys(const std::vector<const Reading *> &taken)
{
    std::vector<quint64> keys;
    keys.reserve(taken.size());
    for (const Reading *r : taken) {
        fogliimportati::Chiave key;
        key.add(r->barcode);
        key.add(r->articleCode);
        key.add(r->quantity);
        key.add(r->unit);
        keys.push_back(key.value());
    }
    return keys;
}

bool lastCut(const std::vector<const Reading *> &taken, int unendedLine)
{
    return unendedLine > 0 && !taken.empty() && taken.back()->line == unendedLine;
}

QString takenAgainQuestion(Database &db, const QString &shownPath, const QString &localPath,
                           const std::vector<quint64> &taken, bool cut)
{
    const orders::GiaAcquisito g = orders::giaAcquisito(db, fogliimportati::letture, taken, cut,
                                                        [&localPath] { return files::digestOf(localPath); });
    if (!g.chiede())
        return {};
    const orders::Nomi nomi{QStringLiteral("lettura"), QStringLiteral("letture"),
                            [](const orders::FoglioImportato &o) {
                                return QStringLiteral("nell'ordine %1 del %2").arg(o.numero).arg(o.quando);
                            }};
    return QStringLiteral("Il file %1 è già stato acquisito: %2. Acquisirlo di nuovo?")
        .arg(shownPath, orders::dove(g, nomi));
}

void recordTaken(Database &db, const QString &shownPath, const std::vector<const Reading *> &taken,
                 const std::vector<quint64> &keys, int leftToRetype, bool cut,
                 const std::vector<NotFound> &notFound, const TargetResult &written)
{
    std::set<int> missing;
    for (const NotFound &entry : notFound)
        if (!entry.lineWritten)
            missing.insert(entry.line);
    // The file line of each reading that went into a further order: which one.
    std::map<int, size_t> elsewhere;
    for (size_t o = 0; o < written.othersFileLines.size(); ++o)
        for (const int line : written.othersFileLines[o])
            elsewhere.emplace(line, o + 1);
    const QDateTime quando = QDateTime::currentDateTime();
    fogliimportati::Acquisizione run{fogliimportati::letture, keys, {}, leftToRetype, cut};
    // The order handed over last, as a reader of the orders finds it first.
    for (size_t o = written.others.size() + 1; o-- > 0;) {
        const qint32 numero = o == 0 ? written.numero : written.others[o - 1];
        run.nellOrdine.assign(taken.size(), false);
        run.articoli.assign(taken.size(), 0);
        for (size_t i = 0; i < taken.size(); ++i) {
            if (const auto article = written.articoli.find(taken[i]->line); article != written.articoli.end())
                run.articoli[i] = article->second;
            const auto other = elsewhere.find(taken[i]->line);
            run.nellOrdine[i] =
                !missing.count(taken[i]->line) && (other == elsewhere.end() ? o == 0 : other->second == o);
        }
        orders::registraAcquisizione(db, run, written.anno, numero, shownPath, quando);
    }
}

} // namespace terminals
