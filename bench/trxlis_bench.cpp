// The price-list update window's import ("Manuale", with its status label and progress bar)
// against the same import without a window, on a 100,000-article list into a catalogue that
// holds last week's. The goal: the window within 10% of the bare import.
//   trxlis_bench [--articoli N]
#include "bench/listinobench.h"

#include "core/session.h"
#include "download/aggiornamento.h"
#include "download/trxlis.h"

#include <algorithm>
#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <vector>

namespace {

constexpr const char *programma = "trxlis_bench";

[[noreturn]] void fail(const QString &what)
{
    listinobench::fail(programma, what);
}

qint64 mediana(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    listinodemo::Options options = listinobench::options(programma, argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("tarvek"));
    const QString dati = root.filePath(QStringLiteral("tarvek/dati.db"));
    {
        Database db;
        listinobench::creaDatabase(programma, dati, db);
    }
    Session s(root.path());
    if (!s.dati.open(dati))
        fail(QStringLiteral("cannot open the database"));
    s.unita_disco = QStringLiteral("C:");
    s.cartella_dati = QStringLiteral("\\tarvek\\");
    s.codice_listino = QStringLiteral("01");
    const QString lista = s.local(QStringLiteral("C:\\tarvek\\listarvek.txt"));

    // Each run imports the next week's list (the local run deletes its file when done).
    const auto prepara = [&] {
        options.settimana = 1 - options.settimana;
        if (!listinodemo::scrivi(lista, options))
            fail(QStringLiteral("cannot write the list"));
    };
    prepara();
    if (!download::importaListinoLocale(s, true))
        fail(QStringLiteral("first import"));

    TrxLis finestra(s);
    finestra.show();
    auto *manuale = finestra.findChild<QPushButton *>(QStringLiteral("Command2"));
    std::vector<qint64> nuda, conFinestra;
    QElapsedTimer timer;
    for (int giro = 0; giro < 3; ++giro) {
        prepara();
        timer.start();
        const auto esito = download::importaListinoLocale(s, true);
        nuda.push_back(timer.elapsed());
        if (!esito || !esito->importazione.done())
            fail(QStringLiteral("bare import: ") + (esito ? esito->importazione.messaggio : QString()));

        prepara();
        timer.start();
        manuale->click();
        conFinestra.push_back(timer.elapsed());
        if (QFileInfo::exists(lista))
            fail(QStringLiteral("the window did not import the list"));
    }
    const qint64 a = mediana(nuda), b = mediana(conFinestra);
    std::printf("%d articles, median of 3 runs\n  import without a window: %lld ms\n"
                "  import in the window:    %lld ms (%+.1f%%, goal within 10%%)\n",
                options.articoli, static_cast<long long>(a), static_cast<long long>(b),
                a > 0 ? 100.0 * double(b - a) / double(a) : 0.0);
    return 0;
}
