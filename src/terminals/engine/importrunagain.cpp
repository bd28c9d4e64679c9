#include "terminals/engine/importrunsteps.h"

#include "database/barcodeholders.h"
#include "database/catalogue.h"
#include "orders/orderstore.h"
#include "readings/rules.h"
#include "terminals/engine/takenagain.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace terminals::importrun {

using namespace readings;

// 4. Readings that already went into an order still there are taken again only when the clerk
// says so, before the window asks anything of its own.
bool ImportRun::askTakenAgain()
{
    try {
        // The road that would take what the earlier runs lack: the button's, or the window's new
        // order where their order is no longer to send. Its codes sought inside the barcodes are
        // found together at its first look-up.
        std::optional<catalogo::holders::Search> search;
        const RoadNaming naming = [this, &search](const Reading &r, bool newOrder) {
            const bool swap = newOrder && jobTarget().addsToOrder;
            const TargetRule &target = swap ? newOrderTarget() : jobTarget();
            const Tracciato &reads = swap ? newOrderLayout() : layout();
            const Reading &read = swap ? asNewOrderReads(r) : r;
            if (!search)
                search.emplace(m_db, target.readsItself
                                         ? std::vector<QString>{}
                                         : lookup::codesSought(reads.ladder, swap && m_otherReadings
                                                                                 ? *m_otherReadings
                                                                                 : m_readings));
            return namingOf(target, reads, read);
        };
        // The file as each button of the window reads it: an earlier version kept a run so.
        QuestionRoad road{naming, {{&layout(), m_taken}}, {}, std::nullopt};
        std::vector<RoadReadings> &roads = road.roads;
        if (m_job.otherLayout && m_job.otherLayout != m_job.layout &&
            orders::corseDelTipo(m_db, fogliimportati::letture)) {
            RoadReadings other{m_job.otherLayout, {}};
            other.readings.reserve(m_taken.size());
            for (const Reading *r : m_taken) {
                const Reading *read = asOtherButtonReads(*r);
                other.readings.push_back(read && !leftOut(*read, *m_job.otherLayout) ? read : nullptr);
            }
            roads.push_back(std::move(other));
        }
        // The orders written before by the road that writes what the earlier runs lack, by group.
        const TargetRule &writes = jobTarget().addsToOrder ? newOrderTarget() : jobTarget();
        if (writes.groupOfOrder)
            road.groupOfOrder = [this, &writes](const OrderKey &o) { return writes.groupOfOrder(m_db, o); };
        if (jobTarget().addsToOrder)
            road.addsTo = m_job.addsTo;
        TakenAgainQuestion question =
            takenAgainQuestion(m_db, m_job.shownPath, m_readPath, m_taken, m_takenKeys,
                               lastCut(m_taken, m_out.unendedLine), road);
        search.reset();
        const TakeAgainOffer offered{question.all, question.missing.has_value()};
        const TakeAgain answer = question.text.isEmpty() ? TakeAgain::All
                                 : m_job.again           ? m_job.again(question.text, offered)
                                                         : TakeAgain::None;
        // An answer the box did not offer takes nothing.
        const bool declined = answer == TakeAgain::None ||
                              (answer == TakeAgain::Missing && !offered.missing) ||
                              (answer == TakeAgain::All && !offered.all);
        if (answer == TakeAgain::Missing && question.missing)
            m_missing = std::move(question.missing);
        if (!declined && !(m_job.proceed && !m_job.proceed())) {
            if (m_missing)
                takeOnlyWhatIsMissing();
            return true;
        }
        m_out = ImportOutcome{};
        m_out.status = ImportOutcome::Status::Declined;
        // Declined, it must not come first again before a newer file of its name. Stopped by the
        // window's checks, it was not declined: it comes first again at the next try.
        if (declined)
            m_out.left = m_input ? m_input->leave() : TakenInput::Left{TakenInput::Left::Where::InPlace, {}};
        return false;
    } catch (const std::exception &e) {
        m_out = ImportOutcome{};
        m_out.reason = QString::fromLocal8Bit(e.what());
        return false;
    }
}

// 4a. The third answer takes the file's readings that no order holds, and lists again those it
// leaves out for their quantity (lines to type again, in no order either): as the road that writes
// them reads them.
void ImportRun::takeOnlyWhatIsMissing()
{
    std::map<const Reading *, Fate> lacking;
    for (size_t i = 0; i < m_taken.size(); ++i)
        if (m_missing->write[i])
            lacking.emplace(m_taken[i], m_missing->fate[i]);
    for (const Reading &r : m_readings) {
        const Reading &read = byNewOrder() ? asNewOrderReads(r) : r;
        const auto found = lacking.find(&r);
        if (found != lacking.end() || leftOut(read, writingLayout())) {
            m_lacking.push_back(read);
            m_lackingFate.push_back(found != lacking.end() ? found->second : Fate::Quantity);
        }
    }
}

// 5. (the third answer) Each reading an earlier run took only the short form of, that form naming
// the reading's article: its line, in an order still to send, takes the rest (the store splits a
// line already sent); otherwise the rest goes as a reading of its own with those lacking, the whole
// reading where its line is gone. A short form of another article is given back from its line unless it
// went, and the whole reading goes with those lacking; a refusal the box could not foresee (the
// line sent meanwhile) is told. The line that holds each reading completed, by reading taken.
std::map<size_t, std::pair<OrderKey, qint64>> ImportRun::complete()
{
    std::map<size_t, std::pair<OrderKey, qint64>> completed;
    for (const Missing::Completion &c : m_missing->complete) {
        const bool toSend = orders::daInviare(m_db, c.order.anno, c.order.numero);
        const Reading &taken = *m_taken[c.reading];
        Reading whole = byNewOrder() ? asNewOrderReads(taken) : taken;
        if (c.same) {
            if (const std::optional<qint64> line =
                    toSend ? orders::completaRiga(m_db, c.order.anno, c.order.numero, c.line, c.rest)
                           : std::nullopt) {
                completed[c.reading] = {c.order, *line};
                continue;
            }
            // The order went: the rest as a line of its own; the line is gone: the whole reading.
            if (!toSend)
                whole.quantity = c.rest;
        } else if (toSend && !c.lineWent) {
            try {
                orders::togliLettura(m_db, c.order.anno, c.order.numero, c.line, c.shortForm);
            } catch (const orders::Refused &refused) {
                m_out.notes << QStringLiteral("Riga %1 del file: la parte della lettura interrotta resta "
                                              "nell'ordine %2/%3 e la lettura intera è stata acquisita. %4")
                                   .arg(taken.line)
                                   .arg(c.order.numero)
                                   .arg(c.order.anno)
                                   .arg(QString::fromUtf8(refused.what()));
            }
        }
        m_lacking.push_back(std::move(whole));
        m_lackingFate.push_back(m_missing->fate[c.reading]);
        m_restsWritten.insert(c.reading);
    }
    return completed;
}

// The target the run writes with: the job's, or, for the third answer whose earlier order is no
// longer to send, where the job's adds to an order, the window's new order under the next number.
const TargetRule &ImportRun::chosenTarget()
{
    if (!byNewOrder())
        return jobTarget();
    m_order = m_job.order;
    m_order->numero = 0;
    return newOrderTarget();
}

const Reading *ImportRun::asOtherButtonReads(const Reading &r)
{
    const std::less<const Reading *> before;
    const bool ofTheFile = !m_readings.empty() && !before(&r, m_readings.data()) &&
                           before(&r, m_readings.data() + m_readings.size());
    if (!m_job.otherLayout || m_job.otherLayout == m_job.layout || !ofTheFile)
        return &r;
    const size_t at = size_t(&r - m_readings.data());
    if (!m_otherReadings) {
        // The readings of each record by both layouts, met by the record's line and their order in it.
        ImportOutcome scratch;
        m_otherReadings = readingsOfRows(*m_job.otherLayout, m_rows, scratch);
        std::map<std::pair<int, int>, qsizetype> byPlace;
        std::map<int, int> seen;
        for (qsizetype i = 0; i < qsizetype(m_otherReadings->size()); ++i) {
            const int line = (*m_otherReadings)[size_t(i)].line;
            byPlace.emplace(std::pair{line, seen[line]++}, i);
        }
        seen.clear();
        m_otherOf.reserve(m_readings.size());
        for (const Reading &read : m_readings) {
            const auto found = byPlace.find({read.line, seen[read.line]++});
            m_otherOf.push_back(found == byPlace.end() ? -1 : found->second);
        }
    }
    const qsizetype other = m_otherOf[at];
    return other < 0 ? nullptr : &(*m_otherReadings)[size_t(other)];
}

const Reading &ImportRun::asNewOrderReads(const Reading &r)
{
    if (!jobTarget().addsToOrder)
        return r;
    const Reading *read = asOtherButtonReads(r);
    return read ? *read : r;
}

Naming ImportRun::namingOf(const TargetRule &target, const Tracciato &reads, const Reading &r)
{
    if (leftOut(r, reads))
        return {.leftOut = true};
    catalogo::Catalogo &catalogue = catalogo::catalogoDi(m_db);
    Naming n;
    if (target.readsItself) {
        n = target.names ? target.names(m_db, catalogue, r) : Naming{0, !r.zeroCode};
    } else if (r.lookedUp()) {
        const Match m = climbLadder(reads.ladder, r, catalogue);
        if (m.article != 0 && catalogue.perRiga(m.article, m.letto))
            n = {m.article, true};
    }
    if (target.groupOf && n.article != 0)
        n.group = target.groupOf(m_db, n.article);
    return n;
}

} // namespace terminals::importrun
