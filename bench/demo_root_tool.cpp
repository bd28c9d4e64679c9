// Makes a demo root for the program: the databases, a shop record, and a catalogue brought in
// by the price-list import from a generated demo price list with its offers and participation
// files: demo_root [--articoli N] ROOT
#include "core/session.h"
#include "database/schema.h"
#include "database/schemaupgrade.h"
#include "download/aggiornamento.h"
#include "listinodemo.h"

#include <cstdio>
#include <QCoreApplication>
#include <QDir>

namespace {

constexpr int codiceNegozio = 1;

int fallito(const QString &text)
{
    std::fprintf(stderr, "demo_root: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    listinodemo::Options options;
    options.articoli = 5000;
    const QDate oggi = QDate::currentDate();
    options.validoDal = oggi.addDays(-3).toString(QStringLiteral("dd/MM/yyyy"));
    options.validoAl = oggi.addDays(11).toString(QStringLiteral("dd/MM/yyyy"));
    QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.at(0) == QLatin1String("--articoli")) {
        options.articoli = args.at(1).toInt();
        args = args.mid(2);
    }
    if (args.size() != 1 || options.articoli <= 0) {
        std::fprintf(stderr, "usage: demo_root [--articoli N] ROOT\n");
        return 2;
    }

    Session s(args.at(0), std::make_unique<ScriptedMessageService>());
    s.unita_disco = QStringLiteral("C:");
    s.cartella_dati = QStringLiteral("\\tarvek\\");
    const QString dati = s.local(QStringLiteral("C:\\tarvek"));
    QDir().mkpath(dati);
    QString error;
    if (!schema::openOrCreate(s.client, s.local(QStringLiteral("C:\\tarvek\\client.db")),
                              schema::Kind::Settings, &error) ||
        !schema::openOrCreate(s.dati, s.local(QStringLiteral("C:\\tarvek\\dati.db")), schema::Kind::Main,
                              &error))
        return fallito(error);
    schemaupgrade::inserisco_nuovi_campi(s.dati);
    if (!s.dati.scalar(QStringLiteral("SELECT COUNT(*) FROM clienti WHERE codcliente = 1")).toInt()) {
        s.dati.insert(QStringLiteral("clienti"),
                      {{QStringLiteral("codcliente"), 1},
                       {QStringLiteral("dsccliente"), QStringLiteral("NEGOZIO DEMO")},
                       {QStringLiteral("listino"), QStringLiteral("01")},
                       {QStringLiteral("codfat"), codiceNegozio}});
        s.dati.insert(QStringLiteral("sedi"), {{QStringLiteral("codcliente"), 1},
                                               {QStringLiteral("codsede"), 0},
                                               {QStringLiteral("dscsede"), QStringLiteral("NEGOZIO DEMO")},
                                               {QStringLiteral("codfat"), codiceNegozio}});
        schema::seedMain(s.dati);
    }

    // The list and its offers files, as a download leaves them in the data folder.
    s.codice_listino = QStringLiteral("01");
    s.codice_cedi = codiceNegozio;
    const QString listino = QDir(dati).filePath(download::fileListino(s.codice_listino));
    if (!listinodemo::scrivi(listino, options) || !listinodemo::scriviOfferte(dati, options, codiceNegozio))
        return fallito(QStringLiteral("cannot write ") + listino);
    const download::ImportListinoOutcome esito =
        download::importaListino(s.dati, download::lavoroListino(s, download::Corsa::Scarico));
    if (!esito.done())
        return fallito(esito.messaggio.isEmpty() ? esito.stato : esito.messaggio);
    std::printf("%s: %d articles, %d barcodes imported\n", qPrintable(dati), esito.nuovi + esito.variati,
                esito.barcode);
    return 0;
}
