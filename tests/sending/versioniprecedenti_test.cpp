#include "database/schemaupgrade.h"
#include "finestre_fixture.h"
#include "flyer_fixture.h"
#include "orders/lists/ord03logic.h"
#include "platform/files/readfile.h"
#include "platform/workbook/office.h"
#include "sending/costruzionecartelle.h"
#include "sending/orderdocument.h"
#include "sending/orderfile.h"
#include "support/testdata.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <variant>

// What an earlier version of the program left on a shop's root, read by this one as that version
// wrote it, on the day the shop upgrades with work in progress: the record of a sending in flight
// of every version, settled by the next sending of every road; the headers the previous version
// wrote, after the first start, opened in the editor and built into the order workbooks.

namespace {

// The roads of `strade`, by name.
enum : int
{
    ftpPassaggio,
    ftpDiretto,
    creaAggiunta,
    agente,
    postaPrincipale,
    postaPdf,
    programmaDiPosta
};

// The forms in which earlier versions wrote the record of a sending in flight, oldest first, each
// as its writer wrote it.
enum class FormaDelRegistro
{
    // An upload's role, folder, file, and its orders and lines by their keys, indented.
    Chiavi,
    // ... and the passing name it went up under.
    ConParte,
    // ... and the file's size.
    ConDimensione,
    // Compact; each order's site; each line's article, quantity and price; the file's digest and
    // number.
    ConArticolo,
    // The mail roads' records too: the road, an id, the recipients and documents.
    ConPosta,
    // Each order's and line's identity; a mail's documents' digests.
    ConIdentita,
    // The previous landed version: of each line every field its document carries, its texts
    // trimmed, and which fields those are; no documents' digests.
    Rifilata,
};

// What a mail's record says of the window that mailed it, as that version wrote it: the document
// of the road cut, or the order workbook of the workbook window.
enum class Documenti
{
    DellaStrada,
    Cartella
};

// What the line of order 1 is, and what happens to it after the cut.
enum class Variante
{
    // 3 cartons of article 100, nothing changed.
    Semplice,
    // Read by a MasterPos terminal: its 12-digit code kept with the blank before it; raised to 7
    // cartons after the cut.
    MasterPos,
    // The catalogue's 50 characters blank, which every document printed for it; the line's own
    // words typed again by the quick entry after the cut.
    ListinoBianco,
    // After the cut the price list gives the codes of every line it carried to other products:
    // the settling comes before the build holds those lines back.
    AltriProdotti,
};

// Whether the settling of a main window's mail flags its lines for the XXX copy.
enum class Copia
{
    Fatta,
    NonFatta,
    // Not made, and the clerk told: the record cannot say which window mailed.
    Detta,
};

// A record: its form, the road whose sending was cut and the road whose next sending settles it.
struct RegistroDiPrima
{
    FormaDelRegistro forma;
    int tagliata; // the road whose sending was cut
    int dopo;     // the road whose next sending settles it
    Variante variante = Variante::Semplice;
    Copia copia = Copia::NonFatta;
    Documenti documenti = Documenti::DellaStrada;
};

// The headers the earlier versions' doors wrote, as they wrote them.
enum class FormaDellaTestata
{
    // The client-layout workbook's import of a version before the client's own fields: the
    // client's name in dsccliente, its address in dscsede, the shop's customer.
    ClienteDelFoglio,
    // ... of an order sent since.
    ClienteDelFoglioInviato,
    // The archive import's mark of asterisks.
    Asterischi,
    // Every other door: the shop's name.
    Negozio,
    // ... as the shop was named when it wrote it, the shop's record renamed since.
    NegozioRinominato,
    // "Crea Ordine" of a GR promotion: its kind and sell-out dates, no number.
    PromozioneGr,
    // ... of dates two GR promotions share.
    PromozioneGrCondivisa,
};

// A header: its form; the client the order list then shows and the header's fields of a workbook's
// client keep (none: it names none), and its address; the GR form its line goes on.
struct TestataDiPrima
{
    FormaDellaTestata forma;
    const char *cliente = nullptr;
    const char *indirizzo = nullptr;
    const char *volantino = nullptr;
};

const char *const clienteDelFoglio = "BAR SPORT DI ROSSI MARIO E FIGLI S";

// The census of what earlier versions wrote and this one reads: every form of the record of a
// sending in flight each version wrote, of each road that wrote it, each settled by a road, every
// road settling one; every header form of the previous version's doors.
struct DiPrima
{
    const char *nome;
    std::variant<RegistroDiPrima, TestataDiPrima> forma;
};

const DiPrima censimento[] = {
    {"chiavi, FTP", RegistroDiPrima{FormaDelRegistro::Chiavi, ftpPassaggio, ftpPassaggio}},
    {"nome di passaggio, FTP diretto", RegistroDiPrima{FormaDelRegistro::ConParte, ftpDiretto, creaAggiunta}},
    {"dimensione, FTP", RegistroDiPrima{FormaDelRegistro::ConDimensione, ftpPassaggio, agente}},
    {"articolo, FTP", RegistroDiPrima{FormaDelRegistro::ConArticolo, ftpPassaggio, postaPrincipale}},
    {"posta, finestra principale", RegistroDiPrima{FormaDelRegistro::ConPosta, postaPrincipale,
                                                   postaPrincipale, Variante::Semplice, Copia::Detta}},
    {"posta, solo PDF", RegistroDiPrima{FormaDelRegistro::ConPosta, postaPdf, programmaDiPosta,
                                        Variante::Semplice, Copia::Detta}},
    {"identità, FTP diretto", RegistroDiPrima{FormaDelRegistro::ConIdentita, ftpDiretto, ftpDiretto}},
    {"identità e impronte dei documenti, finestra principale",
     RegistroDiPrima{FormaDelRegistro::ConIdentita, postaPrincipale, ftpPassaggio, Variante::Semplice,
                     Copia::Detta}},
    {"identità, finestra dei fogli",
     RegistroDiPrima{FormaDelRegistro::ConIdentita, postaPrincipale, postaPdf, Variante::Semplice,
                     Copia::NonFatta, Documenti::Cartella}},
    {"rifilata, FTP, barcode MasterPos",
     RegistroDiPrima{FormaDelRegistro::Rifilata, ftpPassaggio, ftpPassaggio, Variante::MasterPos}},
    {"rifilata, finestra principale, listino bianco",
     RegistroDiPrima{FormaDelRegistro::Rifilata, postaPrincipale, postaPrincipale, Variante::ListinoBianco,
                     Copia::Fatta}},
    {"rifilata, finestra principale, barcode MasterPos",
     RegistroDiPrima{FormaDelRegistro::Rifilata, postaPrincipale, agente, Variante::MasterPos, Copia::Fatta}},
    {"rifilata, solo PDF", RegistroDiPrima{FormaDelRegistro::Rifilata, postaPdf, creaAggiunta}},
    {"rifilata, finestra dei fogli, listino bianco",
     RegistroDiPrima{FormaDelRegistro::Rifilata, postaPrincipale, programmaDiPosta, Variante::ListinoBianco,
                     Copia::NonFatta, Documenti::Cartella}},
    {"chiavi, FTP, codici ad altri prodotti",
     RegistroDiPrima{FormaDelRegistro::Chiavi, ftpPassaggio, postaPrincipale, Variante::AltriProdotti}},
    {"posta, finestra principale, codici ad altri prodotti",
     RegistroDiPrima{FormaDelRegistro::ConPosta, postaPrincipale, postaPrincipale, Variante::AltriProdotti,
                     Copia::Detta}},
    {"rifilata, finestra principale, codici ad altri prodotti",
     RegistroDiPrima{FormaDelRegistro::Rifilata, postaPrincipale, creaAggiunta, Variante::AltriProdotti,
                     Copia::Fatta}},
    {"cliente di un foglio, da inviare",
     TestataDiPrima{FormaDellaTestata::ClienteDelFoglio, clienteDelFoglio, "VIA ROMA 1"}},
    {"cliente di un foglio, inviato",
     TestataDiPrima{FormaDellaTestata::ClienteDelFoglioInviato, clienteDelFoglio, "VIA ROMA 1"}},
    {"asterischi dell'archivio", TestataDiPrima{FormaDellaTestata::Asterischi}},
    {"negozio", TestataDiPrima{FormaDellaTestata::Negozio}},
    {"negozio rinominato da allora", TestataDiPrima{FormaDellaTestata::NegozioRinominato}},
    {"promozione GR dai suoi giorni",
     TestataDiPrima{FormaDellaTestata::PromozioneGr, nullptr, nullptr, "gr83.xlsx"}},
    {"promozione GR di giorni condivisi",
     TestataDiPrima{FormaDellaTestata::PromozioneGrCondivisa, nullptr, nullptr, "gr82.xlsx"}},
};

const QString barcodeMasterPos = QStringLiteral(" 800123456789");

// A value as the previous version's build kept it: a text without the blanks around it.
QJsonValue rifilato(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// What the previous version kept of a carried line, as its writer wrote it: every field its
// documents carried, in its table's order, the texts trimmed, the catalogue's only where the
// article was in it.
void contenutoRifilato(QJsonArray &riga, const SelectedLine &l)
{
    const auto delListino = [&l](const QVariant &v) { return l.articoloTrovato ? rifilato(v) : QString(); };
    for (const QJsonValue &v :
         {QJsonValue(l.articoli), rifilato(l.unitam), QJsonValue(l.quantita), rifilato(l.eanrig),
          rifilato(l.descrizione), delListino(l.desa50), QJsonValue(l.imballo), rifilato(l.iva),
          QJsonValue(l.prezzo), QJsonValue(l.totrig), rifilato(l.note), rifilato(l.tipart),
          rifilato(l.tipoff), rifilato(l.codgru), rifilato(l.desgru), delListino(l.data1),
          delListino(l.data2), delListino(l.tipoffArticolo), delListino(l.tipartArticolo)})
        riga.append(v);
}

} // namespace

class VersioniPrecedentiTest : public FinestreTest
{
protected:
    void SetUp() override
    {
        FinestreTest::SetUp();
        app::registerWindows(s);
    }

    // The record `forma` as its version's writer wrote it of the sending `r` (read back from what
    // this version wrote at the cut), its lines as they stand, mailed with `documenti`.
    QByteArray scritto(FormaDelRegistro forma, const InvioInCorso &r, const QStringList &documenti,
                       Campi campi)
    {
        using F = FormaDelRegistro;
        const SentOrders &x = r.inviati;
        QJsonObject o{{QStringLiteral("ruolo"), r.ruolo},
                      {QStringLiteral("cartella"), r.cartella},
                      {QStringLiteral("file"), r.file}};
        if (forma >= F::ConParte)
            o.insert(QStringLiteral("parte"), r.parte);
        QJsonArray ordini;
        for (const OrderKey &k : x.orders) {
            QJsonArray ordine{k.anno, k.numero};
            if (forma >= F::ConArticolo)
                ordine.append(x.sede.value(k));
            if (forma >= F::ConIdentita && x.identitaOrdine.value(k) != 0)
                ordine.append(QString::number(x.identitaOrdine.value(k)));
            ordini.append(ordine);
        }
        o.insert(QStringLiteral("ordini"), ordini);
        std::map<std::tuple<qint32, qint32, qint32>, SelectedLine> letti;
        for (const OrderKey &k : x.orders)
            for (const RigaScritta &l : righeScritte(s.dati, k.anno, k.numero))
                letti[{l.riga.key.anno, l.riga.key.numero, l.riga.key.bns}] = l.riga;
        QJsonArray righe, escluse;
        for (const LineKey &k : x.carried) {
            const SelectedLine &l = letti[{k.anno, k.numero, k.bns}];
            QJsonArray riga{k.anno, k.numero, k.bns};
            const qint64 identita = x.identita.value(k);
            if (forma == F::Rifilata) {
                riga.append(identita != 0 ? QJsonValue(QString::number(identita)) : QJsonValue());
                contenutoRifilato(riga, l);
            } else if (forma >= F::ConArticolo) {
                riga.append(l.articoli);
                riga.append(l.quantita);
                riga.append(l.prezzo);
                if (forma == F::ConIdentita && identita != 0)
                    riga.append(QString::number(identita));
            }
            righe.append(riga);
        }
        for (const LineKey &k : x.leftOut)
            escluse.append(QJsonArray{k.anno, k.numero, k.bns});
        o.insert(QStringLiteral("righe"), righe);
        o.insert(QStringLiteral("escluse"), escluse);
        if (forma >= F::ConDimensione && r.dimensione)
            o.insert(QStringLiteral("dimensione"), *r.dimensione);
        if (forma >= F::ConArticolo) {
            if (!r.impronta.isEmpty())
                o.insert(QStringLiteral("impronta"), QString::fromLatin1(r.impronta));
            if (r.numero)
                o.insert(QStringLiteral("numero"),
                         QJsonArray{r.numero->codice, r.numero->anno, r.numero->numero});
        }
        if (forma >= F::ConPosta) {
            if (r.posta)
                o.insert(QStringLiteral("strada"), QStringLiteral("posta"));
            o.insert(QStringLiteral("id"), r.id);
            if (r.posta) {
                o.insert(QStringLiteral("destinatari"), QJsonArray::fromStringList(r.destinatari));
                o.insert(QStringLiteral("documenti"), QJsonArray::fromStringList(documenti));
            }
        }
        if (forma == F::ConIdentita && r.posta) {
            QStringList impronte;
            for (const QString &d : documenti)
                impronte << QString::fromLatin1(files::digestOf(d).value_or(QByteArray()));
            o.insert(QStringLiteral("impronte_documenti"), QJsonArray::fromStringList(impronte));
        }
        if (forma == F::Rifilata)
            o.insert(QStringLiteral("campi"), qint64(campi.bit()));
        return QJsonDocument(o).toJson(forma < F::ConArticolo ? QJsonDocument::Indented
                                                              : QJsonDocument::Compact);
    }

    // The window of the road, its transport handing the user's mail program nothing.
    std::unique_ptr<FinestraInvio> finestraDella(const Strada &strada)
    {
        s.modo_invio = strada.modo;
        std::unique_ptr<FinestraInvio> w = nuovaFinestra(strada.soloPdf);
        Transport t = Transport::standard();
        t.find = [](const QString &programma) { return QStringLiteral("/usr/bin/") + programma; };
        t.start = [](const QString &, const QStringList &, QString *) { return true; };
        w->setTransport(t);
        return w;
    }

    // Every file on the loopback account's orders folder.
    static QStringList nellaCartellaOrdini(const FtpTestServer &ftp)
    {
        QStringList files;
        QDirIterator it(ftp.folder() + QStringLiteral("/tarvek.it/tarvek"), QDir::Files);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    void taglioDiPrima(const RegistroDiPrima &c, const FtpTestServer &ftp, const SmtpTestServer &buono,
                       const SmtpTestServer &perso, QString *percorso, QStringList *suServer);
    // With `sottocartella`, the next sending meets an order folder holding a sub-folder, which the
    // server answers as a name that holds no file (as vsftpd does), and builds what waits again.
    void registroDiPrima(const RegistroDiPrima &c, bool sottocartella = false);

    void testataDiPrima(const TestataDiPrima &c);
};

// The fixture's orders sent on the road `c.tagliata` and cut there: its upload by the program's end
// once the whole file went, its mail taken whole with its reply lost. Its record written again as the
// row's version wrote it (`percorso`); what the orders folder on the server then holds.
void VersioniPrecedentiTest::taglioDiPrima(const RegistroDiPrima &c, const FtpTestServer &ftp,
                                           const SmtpTestServer &buono, const SmtpTestServer &perso,
                                           QString *percorso, QStringList *suServer)
{
    const Strada &tagliata = strade[c.tagliata];
    const bool posta = tagliata.modo == 0;
    daCapo();
    ASSERT_NO_FATAL_FAILURE(serverInLocale(ftp, posta ? perso : buono, tagliata.diretto));
    {
        const std::unique_ptr<FinestraInvio> w = finestraDella(tagliata);
        if (!posta)
            w->setTransport(taglioDopoIlCaricamento());
        premi(*w, tagliata.crea);
        premi(*w, "Command3");
    }
    *percorso = percorsoInvioInCorso(s);
    const LetturaInCorso taglio = leggiInvioInCorso(*percorso);
    ASSERT_TRUE(taglio.record) << taglio.illeggibile.toStdString() << ts.shown().join('|').toStdString();
    ASSERT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("I"));
    *suServer = nellaCartellaOrdini(ftp);

    // Written again as the row's version wrote it.
    const QString documento = QDir::toNativeSeparators(c.documenti == Documenti::Cartella
                                                           ? s.local(QStringLiteral("C:\\tarvek\\ordine.xls"))
                                                           : s.local(orderPdfPath(s)));
    const Campi campi =
        c.documenti == Documenti::Cartella ? campiDi(Documento::Cartelle) : taglio.record->inviati.campi;
    {
        QFile f(*percorso);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(scritto(c.forma, *taglio.record, {documento}, campi));
    }
}

// A sending cut on its road by this version: its upload cut by the program's end once the whole
// file went, its mail taken whole with its reply lost. Its record written again as the row's
// version wrote it, then the row's change after the cut, then "Invia" on the settling road: the
// record is read (never damaged), the file or mail arrived (the clerk says so of a mail), its
// orders are marked once and nothing goes again; a line is recorded as it went in its own texts,
// compared as that version kept them (a barcode's blank, blank catalogue words, the words typed
// again are no change); a line whose code the price list gave to another product since is settled
// by the build before it is held back, and never named to be typed again; a main window's mail flags its
// lines for the copy, and where the record cannot say its window, the clerk is told the copy is not made.
void VersioniPrecedentiTest::registroDiPrima(const RegistroDiPrima &c, bool sottocartella)
{
    const Strada &tagliata = strade[c.tagliata];
    const Strada &dopo = strade[c.dopo];
    const bool posta = tagliata.modo == 0;
    FtpTestServer ftp;
    SmtpTestServer buono, perso({}, {}, false, true);
    articoloInCatalogo = QStringLiteral("ARTICOLO");
    ASSERT_NO_FATAL_FAILURE(ordiniDelListino());
    if (c.variante == Variante::MasterPos)
        s.dati.exec(QStringLiteral("UPDATE movimenti SET eanrig = ? WHERE bannoc = 2024 AND bnumer = 1"),
                    {barcodeMasterPos});
    if (c.variante == Variante::ListinoBianco) {
        ASSERT_NO_FATAL_FAILURE(
            listinoImportato([](listinotest::Articolo &a) { a.lunga = QString(50, u' '); }));
        s.dati.exec(QStringLiteral(
            "UPDATE movimenti SET descrizione = 'articolo' WHERE bannoc = 2024 AND bnumer = 1"));
    }
    QString percorso;
    QStringList suServer;
    ASSERT_NO_FATAL_FAILURE(taglioDiPrima(c, ftp, buono, perso, &percorso, &suServer));
    // The distributor's pickup filed the cut file into "elaborati": the folder holds that sub-folder alone.
    if (sottocartella) {
        const QString elaborati = ftp.folder() + QStringLiteral("/tarvek.it/tarvek/elaborati/");
        ASSERT_TRUE(QDir().mkpath(elaborati));
        for (const QString &f : std::as_const(suServer))
            ASSERT_TRUE(QFile::rename(f, elaborati + QFileInfo(f).fileName()));
        suServer = nellaCartellaOrdini(ftp);
    }

    // After the cut.
    ts.messages().clear();
    s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
    if (c.variante == Variante::MasterPos) {
        ASSERT_NO_FATAL_FAILURE(quantitaCambiata());
    }
    if (c.variante == Variante::ListinoBianco) {
        ASSERT_NO_FATAL_FAILURE(inserimentoVeloce(articoloDelListino().ean, QStringLiteral("3")));
    }
    if (c.variante == Variante::AltriProdotti) {
        ASSERT_NO_FATAL_FAILURE(listinoAdAltriProdotti());
    }
    const orders::Line prima = orders::rigaIntera(s.dati, 2024, 1, 1).value_or(orders::Line{});

    // The next sending.
    ASSERT_NO_FATAL_FAILURE(serverInLocale(ftp, buono, dopo.diretto));
    const QStringList vsftpd{QStringLiteral("SIZE:missing=550 Could not get file size."),
                             QStringLiteral("MDTM:missing=550 Could not get file modification time."),
                             QStringLiteral("RETR:missing=550 Failed to open file.")};
    if (sottocartella)
        ftp.rispondi(vsftpd);
    if (posta || sottocartella)
        ts.messages().script(msg::Answer::Yes); // the distributor received the mail, or the file
    {
        const std::unique_ptr<FinestraInvio> w = finestraDella(dopo);
        premi(*w, dopo.crea);
        premi(*w, "Command3");
    }
    const QString detto = ts.shown().join(u'|');
    EXPECT_FALSE(detto.contains(QStringLiteral("danneggiato"))) << detto.toStdString();
    // Lines that went are never named to be typed again.
    EXPECT_FALSE(detto.contains(QStringLiteral("un codice che il listino dà ora a un altro prodotto")))
        << detto.toStdString();
    EXPECT_TRUE(detto.contains(QStringLiteral("dell'invio interrotto è arrivato")) ||
                detto.contains(QStringLiteral("di un invio precedente, interrotto, è arrivato")))
        << detto.toStdString();
    EXPECT_FALSE(QFile::exists(percorso));
    // Nothing went by this sending.
    EXPECT_EQ(nellaCartellaOrdini(ftp), suServer);
    EXPECT_TRUE(buono.mails().isEmpty());
    // Its orders marked once; what was ordered beyond it waits.
    const bool cresciuta = c.variante == Variante::MasterPos;
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QLatin1String(cresciuta ? "I" : "T"));
    for (const OrderKey &o : {OrderKey{2024, 2}, OrderKey{2023, 9}})
        EXPECT_EQ(leggiTesta(o.anno, o.numero).value(0).toString(), QStringLiteral("T")) << o.numero;
    EXPECT_EQ(righeInviate(2024, 1), 1);
    EXPECT_EQ(detto.contains(QStringLiteral("cambiata dopo l'invio")), cresciuta) << detto.toStdString();
    if (cresciuta) {
        EXPECT_TRUE(detto.contains(QStringLiteral("cambiata dopo l'invio (quantità")) &&
                    detto.contains(QStringLiteral("i 4 in più restano da inviare")))
            << detto.toStdString();
    }
    // Recorded as it went, in its own texts.
    const orders::Line andata = orders::rigaIntera(s.dati, 2024, 1, 1).value_or(orders::Line{});
    EXPECT_TRUE(andata.bflag3);
    EXPECT_EQ(andata.quantita, 3);
    EXPECT_EQ(andata.eanrig, prima.eanrig);
    EXPECT_EQ(andata.descrizione, prima.descrizione);
    // What no change rewrote keeps the catalogue's words it holds; where the price list changed the
    // words the document carried, a record that kept them records them on the line as they went.
    if (c.variante == Variante::AltriProdotti && c.forma == FormaDelRegistro::Rifilata) {
        EXPECT_EQ(andata.des50, articoloDelListino().lunga);
    } else if (!cresciuta) {
        EXPECT_EQ(andata.des50, prima.des50);
    }
    // The copy.
    const int perLaCopia =
        s.dati.scalar(QStringLiteral("SELECT count(*) FROM movimenti WHERE sel = 'X'")).toInt();
    EXPECT_EQ(perLaCopia > 0, c.copia == Copia::Fatta) << perLaCopia;
    EXPECT_EQ(detto.contains(QStringLiteral("La copia XXX di quel messaggio non viene fatta")),
              c.copia == Copia::Detta)
        << detto.toStdString();
    if (!sottocartella)
        return;
    // Built again on the same server: what waits goes, once, beside the file that arrived.
    ts.messages().clear();
    {
        const std::unique_ptr<FinestraInvio> w = finestraDella(dopo);
        premi(*w, dopo.crea);
        premi(*w, "Command3");
    }
    const QString poi = ts.shown().join(u'|');
    EXPECT_TRUE(poi.contains(QStringLiteral("con successo"), Qt::CaseInsensitive)) << poi.toStdString();
    EXPECT_FALSE(poi.contains(QStringLiteral("Il distributore ha ricevuto"))) << poi.toStdString();
    EXPECT_EQ(leggiTesta(2024, 1).value(0).toString(), QStringLiteral("T")) << poi.toStdString();
    EXPECT_EQ(righeInviate(2024, 1), 2);
    EXPECT_EQ(nellaCartellaOrdini(ftp).size(), suServer.size() + 1) << poi.toStdString();
    EXPECT_FALSE(QFile::exists(percorso));
}

TEST_F(VersioniPrecedentiTest, EveryEarlierRecordOfAnUploadIsSettledByTheNextSending)
{
    for (const DiPrima &c : censimento)
        if (const auto *r = std::get_if<RegistroDiPrima>(&c.forma); r && strade[r->tagliata].modo != 0) {
            SCOPED_TRACE(c.nome);
            ASSERT_NO_FATAL_FAILURE(registroDiPrima(*r));
        }
}

// The previous version's records (no word of whether the file took its name) on the upgrade day, the
// distributor's pickup having filed the cut file into a sub-folder of the order folder, which the
// server answers as a name that holds no file: the clerk, asked, says it arrived, and the next sending
// goes once, under a passing name and directly.
TEST_F(VersioniPrecedentiTest, ThePreviousVersionsRecordBesideASubFolderLetsTheNextSendingGoOnce)
{
    for (const RegistroDiPrima &r :
         {RegistroDiPrima{FormaDelRegistro::Rifilata, ftpPassaggio, ftpPassaggio, Variante::MasterPos},
          RegistroDiPrima{FormaDelRegistro::Rifilata, ftpDiretto, ftpDiretto, Variante::MasterPos}}) {
        SCOPED_TRACE(strade[r.tagliata].nome);
        ASSERT_NO_FATAL_FAILURE(registroDiPrima(r, true));
    }
}

TEST_F(VersioniPrecedentiTest, EveryEarlierRecordOfAMailIsSettledByTheNextSending)
{
    for (const DiPrima &c : censimento)
        if (const auto *r = std::get_if<RegistroDiPrima>(&c.forma); r && strade[r->tagliata].modo == 0) {
            SCOPED_TRACE(c.nome);
            ASSERT_NO_FATAL_FAILURE(registroDiPrima(*r));
        }
}

// A record of an earlier version that kept of its lines the article, quantity and price only, of a
// mail (nothing read back tells what went): order 1's line named no article when it went (3 cartons,
// read from article 100's barcode), article 101 its own name in the catalogue. After the cut the clerk
// gives the line article 101 and 5 cartons in the quick entry, and it takes 101's words. At the
// settling the clerk says the distributor received something else: the line is recorded as it went
// with nothing of article 101, neither its words nor its barcode nor its unit, none of which the
// record tells; 101's 5 cartons wait. The next mail of the main window sends them, and its XXX copy
// names article 101 on their line only.
TEST_F(VersioniPrecedentiTest, AnEarlierRecordsNoKeepsNothingOfTheArticleTheClerkRuledOut)
{
    const QString cento = articoloDelListino().ean;
    const QString altro = articoloDelListino(101).ean;
    const QString olio = QStringLiteral("OLIO DI SEMI");
    // Whether a text names article 101: its words or its barcode.
    const auto nomina = [&](const QString &testo) { return testo.contains(altro) || testo.contains(olio); };
    int righe = 0;
    for (const DiPrima &c : censimento) {
        const auto *r = std::get_if<RegistroDiPrima>(&c.forma);
        // The records of a mail whose lines keep the article, quantity and price only.
        if (!r || strade[r->tagliata].modo != 0 || r->forma < FormaDelRegistro::ConArticolo ||
            r->forma == FormaDelRegistro::Rifilata || r->variante == Variante::AltriProdotti)
            continue;
        SCOPED_TRACE(c.nome);
        ++righe;
        FtpTestServer ftp;
        SmtpTestServer buono, perso({}, {}, false, true);
        articoloInCatalogo = QStringLiteral("ARTICOLO");
        ASSERT_NO_FATAL_FAILURE(ordiniDelListino());
        // Article 101 named its own way, its lines as the catalogue names it.
        s.dati.exec(QStringLiteral("UPDATE articolo SET desart = ?, desa50 = ? WHERE codart = 101"),
                    {olio, olio});
        s.dati.exec(QStringLiteral("UPDATE movimenti SET descrizione = ? WHERE articoli = 101"), {olio});
        ASSERT_NO_FATAL_FAILURE(rigaSenzaArticolo(cento));
        QString percorso;
        QStringList suServer;
        ASSERT_NO_FATAL_FAILURE(taglioDiPrima(*r, ftp, buono, perso, &percorso, &suServer));

        // After the cut.
        ts.messages().clear();
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 16)); });
        ASSERT_NO_FATAL_FAILURE(inserimentoVeloce(altro, QStringLiteral("5")));
        const std::optional<orders::Line> presa = orders::rigaIntera(s.dati, 2024, 1, 1);
        ASSERT_TRUE(presa);
        ASSERT_EQ(presa->articoli, 101);
        ASSERT_TRUE(nomina(presa->descrizione)) << presa->descrizione.toStdString();

        // The settling: the mail arrived; something else than article 101 went.
        const Strada &dopo = strade[r->dopo];
        ASSERT_NO_FATAL_FAILURE(serverInLocale(ftp, buono, dopo.diretto));
        ts.messages().script(msg::Answer::Yes);
        ts.messages().script(msg::Answer::No);
        {
            const std::unique_ptr<FinestraInvio> w = finestraDella(dopo);
            premi(*w, dopo.crea);
            premi(*w, "Command3");
        }
        const QString detto = ts.shown().join(u'|');
        EXPECT_TRUE(detto.contains(QStringLiteral("non dice con quale codice sono andate queste righe")))
            << detto.toStdString();
        EXPECT_FALSE(QFile::exists(percorso));
        EXPECT_EQ(nellaCartellaOrdini(ftp), suServer);
        const std::optional<orders::Line> andata = orders::rigaIntera(s.dati, 2024, 1, 1);
        ASSERT_TRUE(andata);
        EXPECT_TRUE(andata->bflag3);
        EXPECT_EQ(andata->articoli, 0);
        EXPECT_EQ(andata->quantita, 3);
        for (const QString &testo : {andata->eanrig, andata->descrizione, andata->unitam, andata->des50,
                                     andata->dessot, andata->desgru, andata->tipoff, andata->tipart})
            EXPECT_EQ(testo.trimmed(), QString()) << testo.toStdString();
        const std::optional<orders::Line> attesa = orders::rigaIntera(s.dati, 2024, 1, 2);
        ASSERT_TRUE(attesa);
        EXPECT_FALSE(attesa->bflag3);
        EXPECT_EQ(attesa->articoli, 101);
        EXPECT_EQ(attesa->quantita, 5);

        // The main window's next mail, and its XXX copy.
        ts.messages().clear();
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 17)); });
        ASSERT_NO_FATAL_FAILURE(serverInLocale(ftp, buono, false));
        {
            const std::unique_ptr<FinestraInvio> w = finestraDella(strade[postaPrincipale]);
            premi(*w, "Command1");
            premi(*w, "Command3");
        }
        QStringList copie;
        QDirIterator it(ftp.folder(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (const QString f = it.next(); f.contains(QStringLiteral("clienti/ordini/XXX")))
                copie << f;
        ASSERT_EQ(copie.size(), 1) << ts.shown().join('|').toStdString();
        int delCentouno = 0;
        for (const QByteArray &riga : leggiFile(copie.first()).split('\n')) {
            const std::optional<RecordLetto> record = recordLetto(riga);
            if (!record)
                continue;
            if (record->articoli == 101)
                ++delCentouno;
            else
                EXPECT_FALSE(nomina(record->ean + record->descrizione + record->unita)) << riga.toStdString();
        }
        EXPECT_EQ(delCentouno, 1);
    }
    EXPECT_EQ(righe, 4);
}

// A header as the previous version wrote it; the first start of this version; then the next step:
// the editor opens the order (the order list shows its client, the header keeps it in the client's
// own fields), or the workbook build places its line on a GR form.
void VersioniPrecedentiTest::testataDiPrima(const TestataDiPrima &c)
{
    using F = FormaDellaTestata;
    const QString negozio = QStringLiteral("SUPERMERCATO ROSSI").leftJustified(35, u' ');
    const QString fusilli = QStringLiteral("8009000000009");
    s.dati.execScript(QStringLiteral("DELETE FROM movimenti; DELETE FROM testa; DELETE FROM locte; DELETE "
                                     "FROM locmo"));
    const bool gr = c.forma == F::PromozioneGr || c.forma == F::PromozioneGrCondivisa;
    QVariantMap testata{{QStringLiteral("anno"), 2024},
                        {QStringLiteral("numero"), 20},
                        {QStringLiteral("dataor"), QStringLiteral("2024-03-04 00:00:00")},
                        {QStringLiteral("cliente"), 1},
                        {QStringLiteral("dsccliente"), negozio},
                        {QStringLiteral("codsede"), 0},
                        {QStringLiteral("dscsede"), QStringLiteral("SEDE CENTRALE").leftJustified(35, u' ')},
                        {QStringLiteral("codlis"), QStringLiteral("01")},
                        {QStringLiteral("fl1ts"), QStringLiteral("1")},
                        {QStringLiteral("fl3ts"), QStringLiteral("I")},
                        {QStringLiteral("sel"), QStringLiteral("X")},
                        {QStringLiteral("identita"), orders::nuovaIdentita()}};
    switch (c.forma) {
    case F::ClienteDelFoglio:
    case F::ClienteDelFoglioInviato:
        // Written by a version that had no fields of the client's own.
        s.dati.execScript(QStringLiteral("ALTER TABLE testa DROP COLUMN cliente_nome; "
                                         "ALTER TABLE testa DROP COLUMN cliente_indirizzo"));
        // The client's first 35 characters, its address's first 10; no goods type.
        testata.insert(QStringLiteral("dsccliente"), QString::fromUtf8(clienteDelFoglio));
        testata.insert(QStringLiteral("dscsede"), QStringLiteral("VIA ROMA 1"));
        testata.insert(QStringLiteral("fl1ts"), QVariant());
        if (c.forma == F::ClienteDelFoglioInviato)
            testata.insert(QStringLiteral("fl3ts"), QStringLiteral("T"));
        break;
    case F::Asterischi:
        testata.insert(QStringLiteral("dsccliente"), QStringLiteral("*************"));
        break;
    case F::Negozio:
        break;
    case F::NegozioRinominato:
        testata.insert(QStringLiteral("dsccliente"),
                       QStringLiteral("ALIMENTARI ROSSI").leftJustified(35, u' '));
        break;
    case F::PromozioneGr:
    case F::PromozioneGrCondivisa:
        testata.insert(QStringLiteral("dscsede"), QString());
        testata.insert(QStringLiteral("ordine_tipo"), QStringLiteral("VUDU ZEZOZUDEV"));
        testata.insert(QStringLiteral("data1"), QStringLiteral("18/03/2024"));
        testata.insert(QStringLiteral("data2"), QStringLiteral("31/03/2024"));
        break;
    }
    s.dati.insert(QStringLiteral("testa"), testata);
    Riga r;
    r.numero = 20;
    r.quantita = 3;
    if (gr) {
        r.articoli = 9;
        r.eanrig = fusilli;
        r.descrizione = QStringLiteral("FUSILLI");
    }
    riga(r);
    s.dati.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 1 WHERE bnumer = 20 AND ?"),
                {c.forma == F::ClienteDelFoglioInviato});
    if (gr) {
        // GR promotions 82 and 83, each with its form, both listing FUSILLI; 83 sells out from 18 to
        // 31 March, 82 before it or on the same days.
        testdata::ean(s.dati, fusilli, 9);
        const QString dati = s.local(QStringLiteral("C:\\tarvek\\"));
        for (const qint32 numero : {82, 83}) {
            const QString nome = QStringLiteral("gr%1.xlsx").arg(numero);
            QString error;
            ASSERT_TRUE(
                flyer(QStringLiteral("PRODOTTI GR"), {{8, fusilli}}).write(dati + u'/' + nome, &error))
                << error.toStdString();
            const bool stessiGiorni = numero == 83 || c.forma == F::PromozioneGrCondivisa;
            s.dati.insert(QStringLiteral("locte"),
                          {{QStringLiteral("anno"), 2024},
                           {QStringLiteral("numero"), numero},
                           {QStringLiteral("Data1"), stessiGiorni ? QStringLiteral("2024-03-18 00:00:00")
                                                                  : QStringLiteral("2024-03-04 00:00:00")},
                           {QStringLiteral("Data2"), stessiGiorni ? QStringLiteral("2024-03-31 00:00:00")
                                                                  : QStringLiteral("2024-03-17 00:00:00")},
                           {QStringLiteral("dsccliente"), nome},
                           {QStringLiteral("tipo"), QStringLiteral("V")}});
            s.dati.insert(QStringLiteral("locmo"), {{QStringLiteral("bannoc"), 2024},
                                                    {QStringLiteral("bnumer"), numero},
                                                    {QStringLiteral("articoli"), QStringLiteral("9")}});
        }
    }

    // The first start of this version, on a database that version left without its mark.
    s.dati.exec(QStringLiteral("DROP TABLE IF EXISTS assestamenti"));
    schemaupgrade::tabelleProprie(s.dati);

    if (gr) {
        // "Crea file Excel" up to each line placed in its form.
        s.codice_cedi = 1234;
        SendingState state;
        CostruzioneCartelle cartelle(s, state, {QStringLiteral("06/03/2024"), QString(), QString()},
                                     raccogli(), std::make_shared<Office>());
        ASSERT_TRUE(cartelle.scegliOrdini()) << stato.join(u'\n').toStdString();
        cartelle.preparaPromozioni();
        cartelle.trovaVolantini();
        ASSERT_TRUE(cartelle.leggiVolantini()) << stato.join(u'\n').toStdString();
        cartelle.assegnaRighe();
        QStringList dove;
        for (const Volantino &v : cartelle.volantini())
            for (const auto &[rigaDelFoglio, q] : v.scritte)
                if (q.linee.contains(LineKey{2024, 20, 1}))
                    dove << v.nome;
        EXPECT_EQ(dove, QStringList{QString::fromUtf8(c.volantino)}) << stato.join(u'\n').toStdString();
        return;
    }
    // The editor opens it.
    s.codice_cliente = 1;
    s.orderHandOver().makeCurrent(2024, 20, QStringLiteral("04/03/2024"));
    ASSERT_NE(s.windows().show(QStringLiteral("ord02")), nullptr);
    s.windows().unloadAll();
    EXPECT_TRUE(ts.shown().isEmpty()) << ts.shown().join('|').toStdString();
    const std::optional<QVariantList> elenco = orders::lista::riga(s.dati, 2024, 20);
    ASSERT_TRUE(elenco);
    const auto t = s.dati.first(QStringLiteral("SELECT cliente_nome, cliente_indirizzo, dsccliente, dscsede "
                                               "FROM testa WHERE anno = 2024 AND numero = 20"));
    ASSERT_TRUE(t);
    if (!c.cliente) {
        EXPECT_TRUE(t->value(0).toString().isEmpty()) << t->value(0).toString().toStdString();
        EXPECT_EQ(elenco->at(orders::lista::ColCliente).toString(), t->value(2).toString());
        return;
    }
    EXPECT_EQ(elenco->at(orders::lista::ColCliente).toString(), QString::fromUtf8(c.cliente));
    EXPECT_EQ(t->value(0).toString(), QString::fromUtf8(c.cliente));
    EXPECT_EQ(t->value(1).toString(), QString::fromUtf8(c.indirizzo));
    // The header's customer and site are the shop's and the site's while it is to send; one that
    // went stays as it went.
    const bool inviato = c.forma == F::ClienteDelFoglioInviato;
    EXPECT_EQ(t->value(2).toString(),
              inviato ? testata.value(QStringLiteral("dsccliente")).toString() : negozio);
    EXPECT_EQ(t->value(3).toString().trimmed(),
              inviato ? QStringLiteral("VIA ROMA 1") : s.nome_sede.text().trimmed());
}

TEST_F(VersioniPrecedentiTest, EveryHeaderOfThePreviousVersionIsReadAsItWroteIt)
{
    for (const DiPrima &c : censimento)
        if (const auto *t = std::get_if<TestataDiPrima>(&c.forma)) {
            SCOPED_TRACE(c.nome);
            ASSERT_NO_FATAL_FAILURE(testataDiPrima(*t));
        }
}
