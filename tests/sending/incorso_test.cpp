#include "sending/incorso.h"
#include "sending/letturaincorso.h"

#include <gtest/gtest.h>
#include <limits>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <string_view>
#include <tuple>
#include <vector>

// The record of a sending in flight reads back every value it wrote, whatever a line's words hold.

namespace {

using namespace sending;

TEST(RegistroInCorso, EveryValueALineCarriedReadsBackAsItWas)
{
    const QString parole[] = {QString(),
                              QStringLiteral("CAFFÈ 250 g \"ORO\" €"),
                              QStringLiteral("back\\slash / e tab\there"),
                              QStringLiteral("a capo\r\nNUL\u0000 e \u001f fine"),
                              QStringLiteral("\U0001F600 tazza"),
                              QStringLiteral("ñ µ ß \u00a0 \u2028")};
    const double numeri[] = {0,
                             0.1,
                             -2.5,
                             1e-7,
                             0.30000000000000004,
                             123456789.12345678,
                             1e21,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             -0.0};
    InvioInCorso r;
    r.ruolo = QStringLiteral("ordini");
    r.file = QStringLiteral("ORD.TXT");
    r.id = QStringLiteral("id");
    SentOrders &inviati = r.inviati;
    inviati.orders << OrderKey{2024, 7};
    qint32 bns = 0;
    for (const QString &testo : parole)
        for (const double numero : numeri) {
            const LineKey k{2024, 7, ++bns};
            Contenuto c;
            c.articoli = bns == 1 ? std::numeric_limits<qint32>::max() : -bns;
            c.unita = c.descrizione = c.nota = c.reparto = c.tipoListino = testo;
            c.ean = QStringLiteral("8001234567890");
            c.quantita = c.prezzo = numero;
            c.imballo = -numero;
            c.importo = numero / 3;
            inviati.carried.insert(k);
            inviati.contenuto.insert(k, c);
            if (bns % 2)
                inviati.identita.insert(k, std::numeric_limits<qint64>::max() - bns);
        }
    inviati.carried.insert({2024, 7, 999}); // a line the record keeps by its key alone
    inviati.leftOut = {{2024, 7, 1000}, {2024, 8, 1}};

    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("invio_in_corso.json"));
    QString error;
    ASSERT_TRUE(scriviInvioInCorso(percorso, r, &error)) << error.toStdString();
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonParseError parse;
    QJsonDocument::fromJson(f.readAll(), &parse);
    ASSERT_EQ(parse.error, QJsonParseError::NoError) << parse.errorString().toStdString();

    const LetturaInCorso letto = leggiInvioInCorso(percorso);
    ASSERT_TRUE(letto.record) << letto.illeggibile.toStdString();
    const SentOrders riletti = contenutiLetti(*letto.record);
    EXPECT_EQ(riletti.carried, inviati.carried);
    EXPECT_EQ(riletti.leftOut, inviati.leftOut);
    EXPECT_EQ(riletti.identita, inviati.identita);
    ASSERT_EQ(riletti.contenuto.size(), inviati.contenuto.size());
    for (auto c = inviati.contenuto.cbegin(); c != inviati.contenuto.cend(); ++c) {
        const Contenuto &rc = riletti.contenuto.value(c.key());
        EXPECT_EQ(rc, c.value()) << c.key().bns << " " << rc.descrizione.toStdString() << " " << rc.quantita;
    }
}

} // namespace

namespace {

// A record of each road as the program writes it: an upload with every member it may hold, and a
// mailing of two workbooks, the first accepted and the second in doubt.
std::vector<std::pair<const char *, InvioInCorso>> registriScritti()
{
    InvioInCorso ftp;
    ftp.ruolo = QStringLiteral("server_ordini");
    ftp.cartella = QStringLiteral("/tarvek.it/tarvek");
    ftp.file = QStringLiteral("ORD.TXT");
    ftp.parte = QStringLiteral("ORD.TXT.part");
    ftp.dimensione = 120;
    ftp.impronta = QByteArray(64, 'a');
    ftp.numero = NumeroFile{1234, 2024, 7};
    ftp.id = QStringLiteral("id");
    SentOrders &inviati = ftp.inviati;
    inviati.orders = {{2024, 7}, {2024, 8}};
    inviati.sede.insert({2024, 7}, 3);
    inviati.identitaOrdine.insert({2024, 7}, 77);
    Contenuto c;
    c.articoli = 100;
    c.unita = QStringLiteral("CT");
    c.quantita = 3;
    inviati.carried = {{2024, 7, 1}, {2024, 8, 1}};
    inviati.contenuto.insert({2024, 7, 1}, c);
    inviati.identita.insert({2024, 7, 1}, 71);
    inviati.leftOut = {{2024, 7, 2}};
    ftp.passi.emplace();
    ftp.passi->append({Passo::Tipo::Tolto, Passo::Stato::Fatto, {}, {}});
    ftp.passi->append({Passo::Tipo::DiNuovo, Passo::Stato::Iniziato, {}, {}});

    InvioInCorso posta = ftp;
    posta.posta = true;
    posta.copia = true;
    posta.file.clear();
    posta.parte.clear();
    posta.destinatari = {QStringLiteral("ordini@example.com")};
    posta.passi.emplace();
    posta.passi->append({Passo::Tipo::Messaggio,
                         Passo::Stato::Fatto,
                         {QStringLiteral("/dati/volantino cash.xlsx")},
                         QSet<LineKey>{{2024, 7, 1}}});
    posta.passi->append(
        {Passo::Tipo::Messaggio, Passo::Stato::Iniziato, {QStringLiteral("/dati/GR 1.xlsx")}, {}});
    return {{"caricamento", ftp}, {"posta", posta}};
}

QJsonObject scrittoComeOggetto(const InvioInCorso &r, const QString &percorso)
{
    QString error;
    EXPECT_TRUE(scriviInvioInCorso(percorso, r, &error)) << error.toStdString();
    QFile f(percorso);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}

// What the reader makes of the object written as the record.
LetturaInCorso letto(const QJsonObject &o, const QString &percorso)
{
    QFile f(percorso);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(o).toJson());
    f.close();
    return leggiInvioInCorso(percorso);
}

// A value of every kind JSON has.
const QJsonValue ogniTipo[] = {QJsonValue(QStringLiteral("7")),
                               QJsonValue(7),
                               QJsonValue(true),
                               QJsonValue(QJsonValue::Null),
                               QJsonValue(QJsonArray{}),
                               QJsonValue(QJsonObject{})};

// The same entry with the value at `i` of another kind: each kind but the one written, and null
// where the program writes it too (`nullo`).
std::vector<QJsonArray> altriTipi(const QJsonArray &voce, qsizetype i, bool nullo)
{
    std::vector<QJsonArray> altri;
    for (const QJsonValue &v : ogniTipo) {
        if (v.type() == voce.at(i).type() || (nullo && v.isNull()))
            continue;
        QJsonArray a = voce;
        a[i] = v;
        altri.push_back(a);
    }
    return altri;
}

} // namespace

// A record that is not what the program writes is damaged, as a cut one is, never read as other
// orders or as none: each member missing (but for those an earlier version did not write), of
// another kind, or not the program's; the orders or lines emptied; each value of an order, of a
// line (its key, identity and every field it carried) and of a step of another kind, or a step of
// another road or shape. The record as written reads back whole.
TEST(RegistroInCorso, ARecordNotAsTheProgramWritesItIsDamaged)
{
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("invio_in_corso.json"));
    // The members every version of the program wrote; any other may be missing.
    const QStringList sempre{QStringLiteral("ruolo"),  QStringLiteral("cartella"), QStringLiteral("file"),
                             QStringLiteral("ordini"), QStringLiteral("righe"),    QStringLiteral("escluse")};
    for (const auto &[strada, r] : registriScritti()) {
        SCOPED_TRACE(strada);
        const QJsonObject scritto = scrittoComeOggetto(r, percorso);
        const LetturaInCorso intero = letto(scritto, percorso);
        ASSERT_TRUE(intero.record) << intero.illeggibile.toStdString();
        EXPECT_EQ(intero.record->inviati.orders, r.inviati.orders);
        EXPECT_EQ(intero.record->inviati.carried, r.inviati.carried);
        EXPECT_EQ(intero.record->copia, r.copia);
        ASSERT_TRUE(intero.record->passi);
        ASSERT_EQ(intero.record->passi->size(), r.passi->size());
        for (qsizetype i = 0; i < r.passi->size(); ++i) {
            const Passo &a = r.passi->at(i), &b = intero.record->passi->at(i);
            EXPECT_TRUE(a.tipo == b.tipo && a.stato == b.stato && a.documenti == b.documenti &&
                        a.righe == b.righe)
                << i;
        }

        // Each case: what it is, the object, and the member its damage is told by (none: it reads).
        std::vector<std::tuple<QString, QJsonObject, QString>> casi;
        for (auto m = scritto.constBegin(); m != scritto.constEnd(); ++m) {
            const QString nome = m.key();
            QJsonObject senza = scritto;
            senza.remove(nome);
            // A mailing without its road's name is an upload without a file.
            const bool daLeggere = !sempre.contains(nome) && nome != QLatin1String("strada");
            casi.emplace_back(QStringLiteral("senza ") + nome, senza,
                              daLeggere ? QString() : QStringLiteral("?"));
            for (const QJsonValue &v : ogniTipo) {
                if (v.type() == m.value().type())
                    continue;
                QJsonObject altro = scritto;
                altro.insert(nome, v);
                casi.emplace_back(nome + QStringLiteral(" di un altro tipo"), altro, nome);
            }
        }
        QJsonObject estraneo = scritto;
        estraneo.insert(QStringLiteral("ordine"), 1);
        casi.emplace_back(QStringLiteral("una voce in più"), estraneo, QStringLiteral("ordine"));
        // A road or a name none the program writes: an upload told a mail, a name with a folder part
        // (it would be asked of the server and the clerk), a passing name of another file; on a
        // mail, any name of a file on a server.
        const std::pair<const char *, const char *> nomi[] = {
            {"strada", "posta"},
            {"file", "../../etc/passwd"},
            {"file", "tarvek/ORD.TXT"},
            {"file", "C:\\tarvek\\ORD.TXT"},
            {"file", ".."},
            {"parte", "ALTRO.TXT.part"},
        };
        for (const auto &[voce, valore] : nomi) {
            if (r.posta && voce == std::string_view("strada"))
                continue;
            QJsonObject o = scritto;
            o.insert(QLatin1String(voce), QString::fromUtf8(valore));
            casi.emplace_back(QStringLiteral("%1 %2").arg(QLatin1String(voce), QString::fromUtf8(valore)), o,
                              QLatin1String(r.posta ? "strada" : voce));
        }
        for (const char *lista : {"ordini", "righe"}) {
            QJsonObject vuota = scritto;
            vuota.insert(QLatin1String(lista), QJsonArray());
            casi.emplace_back(QStringLiteral("%1 vuote").arg(QLatin1String(lista)), vuota,
                              QLatin1String(lista));
        }
        // Every value of every entry of the orders, the lines and those left out.
        for (const char *lista : {"ordini", "righe", "escluse"}) {
            const QJsonArray voci = scritto.value(QLatin1String(lista)).toArray();
            for (qsizetype v = 0; v < voci.size(); ++v)
                for (qsizetype i = 0; i < voci.at(v).toArray().size(); ++i)
                    // Null stands for a number not finite, and for a line without identity.
                    for (const QJsonArray &altra :
                         altriTipi(voci.at(v).toArray(), i,
                                   voci.at(v).toArray().at(i).isDouble() ||
                                       (i == 3 && lista == std::string_view("righe")))) {
                        QJsonArray cambiate = voci;
                        cambiate[v] = altra;
                        QJsonObject o = scritto;
                        o.insert(QLatin1String(lista), cambiate);
                        casi.emplace_back(
                            QStringLiteral("%1, voce %2, valore %3").arg(QLatin1String(lista)).arg(v).arg(i),
                            o, QLatin1String(lista));
                    }
        }
        // The steps: each member of another kind or missing, one more member, a step of the other road.
        const QJsonArray passi = scritto.value(QStringLiteral("passi")).toArray();
        for (qsizetype p = 0; p < passi.size(); ++p) {
            const QJsonObject passo = passi.at(p).toObject();
            std::vector<QJsonObject> sbagliati;
            for (auto m = passo.constBegin(); m != passo.constEnd(); ++m) {
                QJsonObject senza = passo;
                senza.remove(m.key());
                if (m.key() != QLatin1String("righe"))
                    sbagliati.push_back(senza);
                for (const QJsonValue &v : ogniTipo)
                    if (v.type() != m.value().type()) {
                        QJsonObject altro = passo;
                        altro.insert(m.key(), v);
                        sbagliati.push_back(altro);
                    }
            }
            QJsonObject inPiu = passo;
            inPiu.insert(QStringLiteral("file"), QStringLiteral("ORD.TXT"));
            sbagliati.push_back(inPiu);
            QJsonObject altraStrada = passo;
            altraStrada.insert(QStringLiteral("passo"),
                               r.posta ? QStringLiteral("tolto") : QStringLiteral("messaggio"));
            sbagliati.push_back(altraStrada);
            QJsonObject altroStato = passo;
            altroStato.insert(QStringLiteral("stato"), QStringLiteral("arrivato"));
            sbagliati.push_back(altroStato);
            if (passo.contains(QStringLiteral("righe"))) {
                QJsonObject testo = passo;
                testo.insert(QStringLiteral("righe"), QJsonArray{QJsonArray{QStringLiteral("2024"), 7, 1}});
                sbagliati.push_back(testo);
            }
            for (const QJsonObject &s : sbagliati) {
                QJsonArray cambiati = passi;
                cambiati[p] = s;
                QJsonObject o = scritto;
                o.insert(QStringLiteral("passi"), cambiati);
                casi.emplace_back(QStringLiteral("passo %1: ").arg(p) +
                                      QString::fromUtf8(QJsonDocument(s).toJson(QJsonDocument::Compact)),
                                  o, QStringLiteral("passi"));
            }
        }

        for (const auto &[nome, o, voce] : casi) {
            SCOPED_TRACE(nome.toStdString());
            const LetturaInCorso l = letto(o, percorso);
            if (voce.isEmpty()) {
                EXPECT_TRUE(l.record) << l.illeggibile.toStdString();
                continue;
            }
            EXPECT_FALSE(l.record);
            EXPECT_TRUE(l.illeggibile.startsWith(QStringLiteral("il file è danneggiato (")))
                << l.illeggibile.toStdString();
            if (voce != QLatin1String("?")) {
                EXPECT_TRUE(l.illeggibile.contains(u'"' + voce + u'"')) << l.illeggibile.toStdString();
            }
        }
    }
}

// A record of the version before kept one value less of each carried line, its texts trimmed: it is
// read, and the description its document printed is the catalogue's where that was not empty. As
// the program writes it now, whether the catalogue's words were printed reads back as written,
// also where they were empty (a workbook prints them always).
TEST(RegistroInCorso, ARecordOfTheVersionBeforeTellsTheDescriptionPrintedByTheCatalogueWords)
{
    QTemporaryDir dir;
    const QString percorso = dir.filePath(QStringLiteral("invio_in_corso.json"));
    InvioInCorso r;
    r.ruolo = QStringLiteral("ordini");
    r.file = QStringLiteral("ORD.TXT");
    r.id = QStringLiteral("id");
    r.inviati.orders << OrderKey{2024, 7};
    // The catalogue's words and whether they were printed, one line each.
    const std::pair<QString, bool> righe[] = {
        {QStringLiteral("OLIO EXTRAVERGINE"), true},
        {QStringLiteral("OLIO EXTRAVERGINE"), false},
        {QString(), true},
        {QString(), false},
    };
    qint32 bns = 0;
    for (const auto &[listino, stampato] : righe) {
        const LineKey k{2024, 7, ++bns};
        Contenuto c;
        c.articoli = 100;
        c.descrizione = QStringLiteral("OLIO");
        c.descrizioneListino = listino;
        c.listinoStampato = stampato;
        r.inviati.carried.insert(k);
        r.inviati.contenuto.insert(k, c);
        r.inviati.identita.insert(k, bns);
    }
    const QJsonObject scritto = scrittoComeOggetto(r, percorso);
    for (const bool diPrima : {false, true}) {
        SCOPED_TRACE(diPrima ? "della versione prima" : "come scritto ora");
        QJsonObject o = scritto;
        if (diPrima) {
            QJsonArray senza;
            for (const QJsonValue &v : scritto.value(QStringLiteral("righe")).toArray()) {
                QJsonArray k = v.toArray();
                ASSERT_EQ(k.size(), 4 + valoriContenuto());
                k.removeLast();
                senza.append(k);
            }
            o.insert(QStringLiteral("righe"), senza);
        }
        const LetturaInCorso l = letto(o, percorso);
        ASSERT_TRUE(l.record) << l.illeggibile.toStdString();
        const SentOrders riletti = contenutiLetti(*l.record);
        for (auto c = r.inviati.contenuto.cbegin(); c != r.inviati.contenuto.cend(); ++c) {
            SCOPED_TRACE(c.key().bns);
            Contenuto atteso = c.value();
            if (diPrima) {
                atteso.listinoStampato = !atteso.descrizioneListino.isEmpty();
                atteso.rifilati = campiDiTesto();
            }
            EXPECT_EQ(riletti.contenuto.value(c.key()), atteso);
        }
    }
    // Whether they were printed is 0 or 1: another number is no record the program writes.
    QJsonArray altro = scritto.value(QStringLiteral("righe")).toArray();
    QJsonArray prima = altro.at(0).toArray();
    prima[prima.size() - 1] = 2;
    altro[0] = prima;
    QJsonObject o = scritto;
    o.insert(QStringLiteral("righe"), altro);
    const LetturaInCorso l = letto(o, percorso);
    EXPECT_FALSE(l.record);
    EXPECT_TRUE(l.illeggibile.contains(QStringLiteral("\"righe\""))) << l.illeggibile.toStdString();
}
