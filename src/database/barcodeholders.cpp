#include "database/barcodeholders.h"

#include "database/barcodematcher.h"
#include "database/barcoderoutes.h"
#include "database/barcodesurvey.h"
#include "database/barcodetwelve.h"
#include "database/catalogue.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <algorithm>
#include <iterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <unordered_map>
#include <utility>

namespace catalogo::holders {

namespace {

// A barcode equal to a code, and its row: nothing when none is.
struct Equal
{
    std::optional<qint64> rowid;
    std::optional<Found> found;
};

// The codes the runs named, kept while the outermost lasts, and what they found.
struct Run
{
    int depth = 0;
    std::vector<QString> announced;
    size_t classed = 0; // of the codes announced, those weighed for a pass
    size_t asLong = 0;  // and of them, those as long as the longest barcode
    size_t added = 0;   // those folded into the matcher
    CodeMatcher sought;
    qint64 version = -1;         // of the barcodes the codes were looked for in
    bool passes = false;         // the codes call for a pass over the rows
    bool passed = false;         // and it was made
    std::function<void()> alive; // the run's window kept alive during a pass
    // Of the codes announced, those whose equal barcodes were read; what was read of those as long
    // as the longest barcode.
    size_t read = 0;
    std::unordered_map<QString, Equal> equals;
};

// The look-ups kept with a connection: what the barcodes tell of themselves, followed as they are
// written; the run's codes, found together in one pass over the rows in the order they were
// added; the 12-character look-up.
class Holders
{
public:
    std::optional<Found> first(Database &db, const QString &code)
    {
        m_barcodes.refresh(db, m_rowsRead);
        m_barcodes.makeByIndexes(db, m_rowsRead);
        const bool plain = foldCode(code, m_wanted);
        if (m_wanted.empty())
            return std::nullopt;
        if (m_run.depth > 0)
            return inRun(db, code, plain);
        const Survey &survey = m_barcodes.survey();
        if (m_barcodes.made() && m_wanted.size() > survey.longest())
            return std::nullopt;
        if (m_barcodes.made() && m_wanted.size() == survey.longest() && plain)
            return equal(db, code);
        CodeMatcher one;
        one.add(m_wanted);
        find(db, one);
        return answer(one, one.codes().front());
    }

    std::optional<Found> twelve(Database &db, const QString &code)
    {
        return m_twelve.find(db, code, m_run.depth > 0, m_rowsRead);
    }

    void open(std::vector<QString> codes, std::function<void()> alive)
    {
        ++m_run.depth;
        if (alive)
            m_run.alive = std::move(alive);
        m_run.announced.insert(m_run.announced.end(), std::make_move_iterator(codes.begin()),
                               std::make_move_iterator(codes.end()));
    }

    // The last run gone: what its codes took goes with it.
    void close()
    {
        if (m_run.depth == 0 || --m_run.depth > 0)
            return;
        m_run = Run();
        m_twelve.forget();
    }

    Held held() const
    {
        Held h;
        h.barcodes = m_barcodes.survey().bytes();
        h.search = m_run.announced.capacity() * sizeof(QString) + m_run.sought.bytes() +
                   m_run.equals.size() * (sizeof(QString) + sizeof(Equal));
        h.rowsRead = m_rowsRead;
        return h;
    }

private:
    // The codes pending found through the index while that costs less than a pass over every
    // barcode, else by the pass, which makes the survey along when it is not made.
    void find(Database &db, CodeMatcher &codes)
    {
        if (!m_barcodes.made()) {
            byPass(db, codes, &m_barcodes.beginAlong(), m_rowsRead, m_run.alive);
            m_barcodes.endAlong(db);
            return;
        }
        const Survey &survey = m_barcodes.survey();
        if (!byIndex(db, survey, codes, Budget(qint64(survey.rows())), m_rowsRead))
            byPass(db, codes, nullptr, m_rowsRead, m_run.alive);
    }

    // A code as long as the longest barcode: the barcodes equal to it. An ASCII code is equal,
    // by the index's comparison, to every ASCII barcode that LIKE finds equal to it; its article
    // read along, and whether the catalogue holds it.
    std::optional<Found> equal(Database &db, const QString &code)
    {
        Statement &s = keptStatement(
            db, QStringLiteral("SELECT c.rowid, c.eanare, c.codare, EXISTS (SELECT 1 FROM articolo a WHERE "
                               "a.codart = c.codare) FROM codean c WHERE c.eanare = ? ORDER BY c.eanare, "
                               "c.rowid LIMIT 1"));
        s.bind(0, code);
        Equal e;
        if (s.step()) {
            e.rowid = s.integer(0);
            e.found = Found{s.text(1), {qint32(s.integer(2)), s.integer(3) != 0, std::nullopt}};
        }
        s.reset();
        return unlessFoldedBefore(db, std::move(e));
    }

    // What an equal barcode found, unless a barcode beyond ASCII that folds to the code was added
    // before it: then that one.
    std::optional<Found> unlessFoldedBefore(Database &db, Equal e)
    {
        std::optional<qint64> &rowid = e.rowid;
        std::optional<Found> &found = e.found;
        // The first barcode beyond ASCII that folds to the code, when it was added before.
        const auto beyond = m_barcodes.survey().firstFolded(m_wanted);
        if (!beyond || (rowid && *rowid < *beyond))
            return found;
        Statement &row = keptStatement(db, QStringLiteral("SELECT eanare FROM codean WHERE rowid = ?"));
        row.bind(0, *beyond);
        found.reset();
        if (row.step())
            found = Found{row.text(0), {}};
        row.reset();
        return found;
    }

    // In a run: the codes it named are looked for together, in one pass. A code as long as the
    // longest barcode goes to the index, unless the pass finds it along with others; a code the
    // run did not name that the index cannot answer has a pass of its own.
    std::optional<Found> inRun(Database &db, const QString &code, bool plain)
    {
        foldAnnounced();
        const bool made = m_barcodes.made();
        const size_t longest = m_barcodes.survey().longest();
        if (made && m_wanted.size() > longest)
            return std::nullopt;
        const bool byIndex = made && plain && m_wanted.size() == longest;
        if (byIndex && !m_run.passes)
            return equalInRun(db, code);
        const size_t index = m_run.sought.add(m_wanted);
        if (m_run.sought.codes()[index].pending) {
            if (byIndex && m_run.passed)
                return equal(db, code);
            find(db, m_run.sought);
            m_run.passed = true;
        }
        return answer(m_run.sought, m_run.sought.codes()[index]);
    }

    // A code the run named, as long as the longest barcode: the barcodes equal to the run's codes
    // of that length are read together in one statement, in the index's order, the first time one
    // is asked, each with what a line takes of its article.
    std::optional<Found> equalInRun(Database &db, const QString &code)
    {
        readEquals(db);
        const auto it = m_run.equals.find(code);
        if (it == m_run.equals.end())
            return equal(db, code);
        return unlessFoldedBefore(db, it->second);
    }

    // The run's codes not yet read, as long as the longest barcode and ASCII, sorted: the index
    // is walked once, in its order.
    void readEquals(Database &db)
    {
        const size_t longest = m_barcodes.survey().longest();
        // Each code with its answer's place: the rows fill it without a second search.
        std::vector<std::pair<QString, Equal *>> codes;
        for (; m_run.read < m_run.announced.size(); ++m_run.read) {
            const QString &code = m_run.announced[m_run.read];
            if (size_t(code.size()) != longest ||
                !std::all_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < 0x80; }))
                continue;
            if (const auto [it, nuovo] = m_run.equals.try_emplace(code); nuovo)
                codes.emplace_back(code, &it->second);
        }
        if (codes.empty())
            return;
        std::sort(codes.begin(), codes.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList sorted;
        sorted.reserve(qsizetype(codes.size()));
        for (const auto &c : codes)
            sorted << c.first;
        Statement &s = keptStatement(
            db, QStringLiteral("SELECT j.key, c.rowid, c.eanare, c.codare, a.codart IS NOT NULL, ") +
                    perRigaSql(QStringLiteral("a")) +
                    QStringLiteral(" FROM json_each(?) AS j JOIN codean AS c ON c.rowid = (SELECT b.rowid "
                                   "FROM codean AS b WHERE b.eanare = j.value ORDER BY b.eanare, b.rowid "
                                   "LIMIT 1) LEFT JOIN articolo AS a ON a.codart = c.codare"));
        s.bind(0, QString::fromUtf8(
                      QJsonDocument(QJsonArray::fromStringList(sorted)).toJson(QJsonDocument::Compact)));
        while (s.step()) {
            Equal &e = *codes.at(size_t(s.integer(0))).second;
            e.rowid = s.integer(1);
            e.found = Found{s.text(2), {qint32(s.integer(3)), s.integer(4) != 0, articoloPerRiga(s, 5)}};
        }
        s.reset();
    }

    // Whether the codes the runs named call for a pass over the rows: one shorter than the
    // longest barcode or beyond ASCII does, and so do many as long as the longest (a pass costs
    // about as much as the index's look-ups of one row in 64). Those that do are folded into the
    // matcher, all again once the barcodes have changed.
    void foldAnnounced()
    {
        const Survey &survey = m_barcodes.survey();
        if (m_run.version != m_barcodes.version()) {
            m_run.sought = CodeMatcher();
            m_run.classed = 0;
            m_run.added = 0;
            m_run.asLong = 0;
            m_run.passes = !m_barcodes.made();
            m_run.passed = false;
            m_run.read = 0;
            m_run.equals.clear();
            m_run.version = m_barcodes.version();
        }
        for (; m_run.classed < m_run.announced.size(); ++m_run.classed) {
            const QString &code = m_run.announced[m_run.classed];
            const bool plain =
                std::all_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < 0x80; });
            if (plain && size_t(code.size()) == survey.longest())
                ++m_run.asLong;
            else if (!code.isEmpty() && (!plain || size_t(code.size()) < survey.longest()))
                m_run.passes = true;
        }
        m_run.passes = m_run.passes || m_run.asLong * 64 > survey.rows();
        if (!m_run.passes)
            return;
        std::u32string folded;
        for (; m_run.added < m_run.announced.size(); ++m_run.added) {
            foldCode(m_run.announced[m_run.added], folded);
            if (!folded.empty() && (!m_barcodes.made() || folded.size() <= survey.longest()))
                m_run.sought.add(folded);
        }
    }

    // The barcode found holding the code. Every row equal to an ASCII barcode by the index's
    // comparison (case aside, in ASCII letters) holds the code too, so none was added before it:
    // its article is the one the index gives first. A barcode beyond ASCII is left to the index,
    // which reads it as bound.
    static std::optional<Found> answer(const CodeMatcher &codes, const CodeMatcher::Code &code)
    {
        if (!code.found)
            return std::nullopt;
        Found found{codes.holder(code), {}};
        if (code.ascii)
            found.article.codart = code.article;
        return found;
    }

    TrackedSurvey m_barcodes;
    qint64 m_rowsRead = 0;
    Run m_run;
    std::u32string m_wanted; // the code looked up, folded
    TwelveLookUp m_twelve;
};

} // namespace

std::optional<Found> firstBarcodeHolding(Database &db, const QString &code)
{
    return db.kept<Holders>().first(db, code);
}

std::optional<Found> firstBarcodeOfTwelve(Database &db, const QString &code)
{
    return db.kept<Holders>().twelve(db, code);
}

Search::Search(Database &db, std::vector<QString> codes, std::function<void()> alive) : m_db(db)
{
    db.kept<Holders>().open(std::move(codes), std::move(alive));
}

Search::~Search()
{
    m_db.kept<Holders>().close();
}

Held held(Database &db)
{
    return db.kept<Holders>().held();
}

} // namespace catalogo::holders
