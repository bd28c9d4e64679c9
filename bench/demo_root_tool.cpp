// Makes a demo root for the program: the databases, a complete shop record and its delivery site,
// a catalogue brought in by the price-list import from a generated demo price list with its offers
// and participation files, the terminal readings the import windows look for, an order made from
// readings, and servers on this machine's loopback where nobody answers (the demo reaches no real
// server): demo_root [--articoli N] ROOT
#include "core/servers.h"
#include "core/session.h"
#include "core/settings.h"
#include "database/schema.h"
#include "database/schemaupgrade.h"
#include "download/aggiornamento.h"
#include "listinodemo.h"
#include "orders/ordertotals.h"
#include "platform/files/textfile.h"
#include "platform/vb/vb.h"
#include "readings/tracciato.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/readingimport.h"
#include "toolargs.h"

#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

constexpr int codiceNegozio = 1;
// The discard port of the loopback: a connection is refused at once, so every server window of
// the demo fails cleanly, saying which server did not answer.
const QString serverDemo = QStringLiteral("127.0.0.1");
constexpr int portaDemo = 9;

int fallito(const QString &text)
{
    std::fprintf(stderr, "demo_root: %s\n", qPrintable(text));
    return 1;
}

// Every field the start-up reads has a value (no warning of empty settings), and the rest of the
// shop-record window is filled as a shop fills it. Orders are sent by hand ("Manuale"): the demo
// mails nothing.
QVariantMap negozio()
{
    QVariantMap r = settings::negozioNuovo();
    const std::pair<const char *, QVariant> valori[] = {
        {"dsccliente", QStringLiteral("NEGOZIO DEMO")},
        {"codfis", QStringLiteral("01234567897")},
        {"piva", QStringLiteral("01234567897")},
        {"indirizzo", QStringLiteral("VIA ROMA 1")},
        {"cap", QStringLiteral("00184")},
        {"citta", QStringLiteral("ROMA")},
        {"provincia", QStringLiteral("RM")},
        {"nazione", QStringLiteral("DEMO")},
        {"fax", QStringLiteral("")},
        {"codfat", QStringLiteral("%1").arg(codiceNegozio, 6, 10, QLatin1Char('0'))},
        {"listino", QStringLiteral("01")},
        {"distri", QStringLiteral("AGENTE DEMO")},
        {"riferi", QStringLiteral("TELXON")},
        {"postad", QStringLiteral("ordini@distributore.example")},
        {"telefono1", QStringLiteral("")},
        {"telefono2", QStringLiteral("")},
        {"postam", QStringLiteral("negozio@negozio.example")},
        {"server", serverDemo},
        {"smtp", portaDemo},
        {"cc", vb::fixed(QStringLiteral("C8000"), 10)}, // CipherLab: "code,quantity" readings
        {"cedi", 1},                                    // "Multi"
        {"iper", 0},                                    // "Interattivo"
        {"cash", 2},                                    // "Manuale"
        {"tiposcarico", QStringLiteral("R")},
        {"tipofilefatture", QStringLiteral("N")},
        {"percorsofatture", QStringLiteral("C:\\tarvek\\fatture")},
        {"codpagamento", 0},
        {"super", 0},
        {"superette", 0},
    };
    for (const auto &[campo, valore] : valori)
        r.insert(QLatin1String(campo), valore);
    return r;
}

void scriviNegozio(Database &db)
{
    db.insert(QStringLiteral("clienti"), negozio());
    db.insert(QStringLiteral("sedi"), {{QStringLiteral("codcliente"), 1},
                                       {QStringLiteral("codsede"), 0},
                                       {QStringLiteral("dscsede"), QStringLiteral("NEGOZIO DEMO")},
                                       {QStringLiteral("indirizzo"), QStringLiteral("VIA ROMA 1")},
                                       {QStringLiteral("cap"), QStringLiteral("00184")},
                                       {QStringLiteral("citta"), QStringLiteral("ROMA")},
                                       {QStringLiteral("provincia"), QStringLiteral("RM")},
                                       {QStringLiteral("ric"), 0},
                                       {QStringLiteral("codfat"), codiceNegozio}});
}

// Every server role on the loopback's discard port, with its own account and folder.
bool scriviServer(const Session &s, QString *error)
{
    const net::ServerSettings impostazioni = servers::settings(s);
    for (const net::ServerRole *ruolo : {&servers::ordini(), &servers::aggiornamenti(), &servers::documenti(),
                                         &servers::documentiSedi(), &servers::consorzio()}) {
        net::ServerRole demo = *ruolo;
        demo.host = serverDemo;
        demo.port = portaDemo;
        if (!impostazioni.store(demo, error))
            return false;
    }
    return true;
}

// Articles of the list that a terminal reads, with their quantities.
QList<std::pair<QString, int>> letture(const listinodemo::Options &options)
{
    QList<std::pair<QString, int>> out;
    for (int i = 0; i < options.articoli && out.size() < 12; i += qMax(1, options.articoli / 12))
        out.append({listinodemo::barcode(i, 1), 1 + i % 6});
    return out;
}

// The readings where the shop's terminal (CipherLab, "Acquisizione"), the Telxon order and
// inventory windows look for them, and the shop data record that names the Telxon file.
bool scriviLetture(const Session &s, const listinodemo::Options &options)
{
    QStringList cipherlab, telxon;
    for (const auto &[ean, quantita] : letture(options)) {
        cipherlab << ean + QLatin1Char(',') + QString::number(quantita);
        telxon << ean + QStringLiteral("%1").arg(quantita, 4, 10, QLatin1Char('0'));
    }
    const QString codice = vb::fixed(QString::number(codiceNegozio), 3);
    const QString azienda = codice + vb::fixed(QStringLiteral("NEGOZIO DEMO"), 35) +
                            vb::fixed(QStringLiteral("VIA ROMA 1 - 00184 ROMA"), 35) + QString(41, u' ');
    QDir().mkpath(s.local(QStringLiteral("C:\\cipherlab")));
    QFile record(s.local(QStringLiteral("C:\\tarvek\\datiazi.txt")));
    return textfile::writeLines(s.local(QStringLiteral("C:\\cipherlab\\dati.txt")), cipherlab) &&
           textfile::writeLines(s.local(QStringLiteral("C:\\tarvek\\00") + codice + QStringLiteral(".DAT")),
                                telxon) &&
           record.open(QIODevice::WriteOnly) && record.write(textfile::toCp1252(azienda)) == 114;
}

// An order of this year made from a terminal's readings, as the import window makes it.
QString ordineDaLetture(Session &s, const listinodemo::Options &options)
{
    QStringList righe;
    for (const auto &[ean, quantita] : letture(options))
        righe << ean + QLatin1Char(',') + QString::number(quantita);
    const QString file = s.local(QStringLiteral("C:\\tarvek\\letture_demo.txt"));
    if (!textfile::writeLines(file, righe))
        return QStringLiteral("cannot write ") + file;
    terminals::ImportJob job;
    job.layout = terminals::tracciato(QStringLiteral("C8000"));
    job.localPath = job.shownPath = file;
    const QDate oggi = QDate::currentDate();
    job.order = {oggi.year(), 1, oggi, 1, QStringLiteral("NEGOZIO DEMO"), QStringLiteral("01"), 0, oggi};
    // The run is kept with its time, as a clerk's is: "già acquisito" names the order with it.
    job.quando = QDateTime::currentDateTime();
    const terminals::ImportOutcome esito = terminals::importReadings(s.dati, job);
    QFile::remove(file);
    if (!esito.done())
        return esito.failureMessage(file);
    orders::totalizza(s.dati, esito.anno, esito.numero, orders::TotalMode::Full);
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    listinodemo::Options options;
    options.articoli = 5000;
    const QString root = toolargs::parse(argc, argv, "demo_root [--articoli N] ROOT",
                                         {{"--articoli", &options.articoli, 1}}, 1)
                             .first();
    QCoreApplication app(argc, argv);
    const QDate oggi = QDate::currentDate();
    options.validoDal = oggi.addDays(-3).toString(QStringLiteral("dd/MM/yyyy"));
    options.validoAl = oggi.addDays(11).toString(QStringLiteral("dd/MM/yyyy"));

    Session s(root, std::make_unique<ScriptedMessageService>());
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
        scriviNegozio(s.dati);
        schema::seedMain(s.dati);
    }
    if (!scriviServer(s, &error))
        return fallito(error);
    QDir().mkpath(s.local(QStringLiteral("C:\\tarvek\\fatture")));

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
    if (!scriviLetture(s, options))
        return fallito(QStringLiteral("cannot write the terminal readings"));
    if (const QString fallimento = ordineDaLetture(s, options); !fallimento.isEmpty())
        return fallito(fallimento);
    std::printf("%s: %d articles, %d barcodes imported\n", qPrintable(dati), esito.nuovi + esito.variati,
                esito.barcode);
    return 0;
}
