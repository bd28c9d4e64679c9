// The one code-page rule of every text file (its encoding decided on the whole file, its marks and
// end padding dropped, its lines ended by CR LF, CR or LF, each line decoded as the rule says),
// beside a plain decode of the same bytes: the lines split at the same ends and each decoded in the
// code page (UTF-8 for the file in UTF-8), nothing decided. On a large price list generated in
// memory (--megabytes N, 366 by default): the distributor's records, one in ten with an accented
// letter or "€" of the code page, and the same text in UTF-8.
#include "bench/benchsupport.h"
#include "bench/listinodemo.h"
#include "platform/files/codepage.h"
#include "platform/files/textfile.h"

#include <benchmark/benchmark.h>
#include <QByteArray>

namespace {

int megabytes = 366;

struct Liste
{
    QByteArray codePage;
    QByteArray utf8;
};

// The demo list's records, an accent or a euro sign written into one in ten descriptions, repeated
// up to the size asked for.
const Liste &liste()
{
    static const Liste l = [] {
        listinodemo::Options o;
        o.articoli = 20000;
        QStringList righe = listinodemo::righe(o);
        const QString accenti[] = {QStringLiteral("È"), QStringLiteral("à"), QStringLiteral("€"),
                                   QStringLiteral("ò"), QStringLiteral("ù")};
        for (int i = 0; i < righe.size(); i += 10)
            righe[i][20] = accenti[(i / 10) % 5].at(0);
        const QString testo = righe.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        const QByteArray cp = textfile::toCp1252(testo);
        const QByteArray u8 = testo.toUtf8();
        Liste out;
        const qsizetype voluti = qsizetype(megabytes) << 20;
        out.codePage.reserve(voluti + cp.size());
        out.utf8.reserve(voluti + u8.size());
        while (out.codePage.size() < voluti)
            out.codePage += cp;
        while (out.utf8.size() < voluti)
            out.utf8 += u8;
        return out;
    }();
    return l;
}

// What a reader makes of each line, summed so that no decoding is left out.
qint64 peso(const QString &riga)
{
    return riga.size() + (riga.isEmpty() ? 0 : riga.at(riga.size() / 2).unicode());
}

qint64 conLaRegola(const QByteArray &file)
{
    qint64 somma = 0;
    textfile::TextLines righe(file);
    for (textfile::TextLines::Line riga; righe.next(riga);)
        somma += peso(riga.text());
    return somma;
}

template <typename Decode> qint64 plain(const QByteArray &file, Decode decode)
{
    qint64 somma = 0;
    const QByteArrayView testo(file);
    for (qsizetype at = 0; at < testo.size();) {
        const qsizetype fine = textfile::lineEnd(testo, at);
        somma += peso(decode(testo.sliced(at, fine - at)));
        at = textfile::afterLineEnd(testo, fine);
    }
    return somma;
}

qint64 plainCodePage(const QByteArray &file)
{
    return plain(file, [](QByteArrayView b) { return textfile::fromCp1252(b); });
}

qint64 plainUtf8(const QByteArray &file)
{
    return plain(file, [](QByteArrayView b) { return QString::fromUtf8(b); });
}

// The rule and its floor in turn, on the same bytes: the CPU of each and their ratio.
void besideFloor(benchmark::State &st, const QByteArray &file, qint64 (*floor)(const QByteArray &))
{
    qint64 letto = 0;
    benchsupport::besideFloor(
        st, [&] { return (letto = conLaRegola(file)) > 0; }, [&] { return floor(file) == letto; },
        "the rule read other text than the plain decode");
    st.counters["megabytes"] = double(file.size()) / (1 << 20);
}

void BM_CodePageRuleBesideDecode(benchmark::State &st)
{
    if (textfile::encodingOf(liste().codePage) != textfile::Encoding::Cp1252)
        st.SkipWithError("the list is not in the code page");
    besideFloor(st, liste().codePage, plainCodePage);
}
BENCHMARK(BM_CodePageRuleBesideDecode)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Utf8RuleBesideDecode(benchmark::State &st)
{
    if (textfile::encodingOf(liste().utf8) != textfile::Encoding::Utf8)
        st.SkipWithError("the list is not in UTF-8");
    besideFloor(st, liste().utf8, plainUtf8);
}
BENCHMARK(BM_Utf8RuleBesideDecode)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv, benchsupport::Platform::Any, {{"--megabytes", &megabytes, 1}});
}
