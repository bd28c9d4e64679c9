#include "promotions/importofferte.h"

#include "database/articolowriter.h"
#include "database/barcodewriter.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/files/textfile.h"
#include "platform/vb/dates.h"
#include "platform/vb/vb.h"
#include "promotions/offerte.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace promozioni {

namespace {

// Dates of the file as day numbers and as date fields: a file repeats a few dates on every line,
// so each text is read and each day written once.
class Date
{
public:
    explicit Date(const QDate &oggi) : m_oggi(oggi) {}
    // A date text of the file as a day number, 0 when it is blank or no date (a line with such a
    // date was set aside before).
    qint32 giorno(const QString &text)
    {
        auto it = m_giorni.constFind(text);
        if (it == m_giorni.cend()) {
            const auto d = dataOfferta(text, m_oggi);
            it = m_giorni.insert(text, d && d->isValid() ? numeroGiorno(*d) : 0);
        }
        return *it;
    }
    // A day number as a date field; the date zero for 0.
    const QString &campo(qint32 giorno)
    {
        auto it = m_campi.constFind(giorno);
        if (it == m_campi.cend())
            it = m_campi.insert(giorno, dataDb(giorno));
        return *it;
    }
    const QString &campo(const QString &text) { return campo(giorno(text)); }

private:
    QDate m_oggi;
    QHash<QString, qint32> m_giorni;
    QHash<qint32, QString> m_campi;
};

// The first date field of a record that is neither blank nor a date, told as the clerk reads it;
// empty when every one is read. Taken as no date, such a field would end its offer unseen.
QString dataIlleggibile(const RigaOfferta &r, const QDate &oggi)
{
    const std::pair<const QString *, const char *> campi[] = {
        {&r.dataPromozione, "data della promozione"},
        {&r.inizio, "data di inizio"},
        {&r.fine, "data di fine"},
        {&r.inizioSellIn, "data di inizio sell-in"},
        {&r.fineSellIn, "data di fine sell-in"},
    };
    for (const auto &[testo, nome] : campi) {
        if (!dataOfferta(*testo, oggi))
            return QStringLiteral("%1 \"%2\" non leggibile").arg(QString::fromLatin1(nome), testo->trimmed());
    }
    return {};
}

} // namespace

std::optional<double> margine(double costo, double pubblico, double iva)
{
    if (pubblico == 0)
        return std::nullopt;
    const double conIva = costo + costo * iva / 100.0;
    return vb::roundHalfEven((pubblico - conIva) / pubblico * 100.0, 2);
}

QString EsitoImport::messaggioScarti(const QString &file) const
{
    QString text = QStringLiteral("Righe del file %1 non importate:").arg(file);
    const size_t mostrate = std::min<size_t>(scartate.size(), 20);
    for (size_t i = 0; i < mostrate; ++i)
        text += QStringLiteral("\nriga %1: %2").arg(scartate[i].riga).arg(scartate[i].motivo);
    if (scartate.size() > mostrate)
        text += QStringLiteral("\n... e altre %1").arg(scartate.size() - mostrate);
    return text;
}

namespace {

// Both files read and checked before the tables are touched; nothing, with the reason in `esito`,
// when one cannot be read.
std::optional<std::pair<QStringList, QStringList>> leggiFile(const QString &offerte, const QString &adesioni,
                                                             EsitoImport &esito)
{
    bool lette = false, letteAdesioni = false;
    const QStringList righe = textfile::readLines(offerte, &lette);
    const QStringList righeAdesioni = textfile::readLines(adesioni, &letteAdesioni);
    if (!lette || !letteAdesioni) {
        esito.illeggibile = QStringLiteral("Il file %1 non si può leggere: le promozioni non sono state "
                                           "cambiate.")
                                .arg(QDir::toNativeSeparators(lette ? adesioni : offerte));
        return std::nullopt;
    }
    // Both files before anything changes: the participation file decides which lines stay.
    for (const QString &file : {offerte, adesioni}) {
        if (const textfile::NotCodePage diverso = textfile::notCodePageFile(file)) {
            esito.illeggibile = QStringLiteral("Il file %1 %2: le promozioni non sono state cambiate.")
                                    .arg(QDir::toNativeSeparators(file), diverso.text());
            return std::nullopt;
        }
    }
    return std::pair{righe, righeAdesioni};
}

// The offers file's lines the shop takes part in; the lines that cannot be read go to `esito`.
std::vector<RigaOfferta> accettate(const QStringList &righe, const Adesioni &partecipazioni,
                                   const QDate &oggi, EsitoImport &esito)
{
    std::vector<RigaOfferta> accettate;
    accettate.reserve(righe.size());
    for (int i = 0; i < righe.size(); ++i) {
        QString why;
        std::optional<RigaOfferta> r = leggiOfferta(righe[i], &why);
        if (r)
            why = dataIlleggibile(*r, oggi);
        if (!r || !why.isEmpty()) {
            esito.scartate.push_back({i + 1, why});
            continue;
        }
        if (esito.negozio != 0 && !partecipazioni.ammette(esito.negozio, r->anno, r->numero))
            continue;
        accettate.push_back(std::move(*r));
    }
    return accettate;
}

// A line of the offers file with the values its writes share.
struct Offerta
{
    const RigaOfferta &r;
    QString ean;
    qint64 codart;
    double costo;
    double pubblico;
    Promozione promo;
    qint32 sellIn1;
    qint32 sellIn2;
};

// The writes of the offers into the catalogue and the promotions' tables, their statements prepared
// once for the run.
class Scritture
{
public:
    Scritture(Database &db, const QDate &oggi) : m_date(oggi), m_db(db) {}

    Offerta offerta(const RigaOfferta &r)
    {
        return {r,
                r.eanTesto(),
                r.codice.trimmed().toLongLong(),
                double(r.costo) / 1000.0,
                double(r.pubblico != 0 ? r.pubblico : r.costo) / 1000.0,
                Promozione{r.anno, r.numero, m_date.giorno(r.inizio), m_date.giorno(r.fine)},
                m_date.giorno(r.inizioSellIn),
                m_date.giorno(r.fineSellIn)};
    }

    // The barcode and the article of the line: a new barcode is added (with its article when that
    // is new too), a known article takes the offer; what the line's record then takes of the
    // article (pack, unit, group) and the mark of a new barcode.
    struct DelCatalogo
    {
        QVariant imballo;
        QString unita;
        QString desgru;
        QString colore = QStringLiteral("");
    };
    DelCatalogo catalogo(const Offerta &o)
    {
        const RigaOfferta &r = o.r;
        DelCatalogo c{r.imballo, r.unita, r.desgru};
        if (o.ean == zeroEan)
            return c;
        trovaArticolo.reset();
        trovaArticolo.bind(0, o.codart);
        const bool articoloNoto = trovaArticolo.step();
        if (m_barcode.aggiungiSeNuovo(o.ean, qint32(o.codart), catalogo::BarcodeWriter::Segno::Offerte)) {
            c.colore = QStringLiteral("* NUOVO EAN *");
            if (!articoloNoto)
                m_articoli.aggiungi(
                    o.codart,
                    {r.descrizione, r.unita, qint64(r.imballo), qint64(vb::val(r.iva)), o.costo, o.costo,
                     o.ean, m_date.campo(o.promo.inizio), m_date.campo(o.promo.fine), m_date.campo(o.sellIn1),
                     m_date.campo(o.sellIn2), r.tipo, qint64(r.numero),
                     vb::left(r.stato, 14) == QLatin1String("Rifatturazione") ? QStringLiteral("D")
                                                                              : QStringLiteral("M")});
        } else if (articoloNoto) {
            c.imballo = trovaArticolo.isNull(0) ? QVariant() : QVariant(trovaArticolo.integer(0));
            c.unita = trovaArticolo.text(1);
            c.desgru = trovaArticolo.text(2);
            m_articoli.riscrivi(o.codart,
                                {o.costo, m_date.campo(o.promo.inizio), m_date.campo(o.promo.fine),
                                 m_date.campo(o.sellIn1), m_date.campo(o.sellIn2), r.tipo, qint64(r.numero)});
        }
        return c;
    }

    // The promotion's header, from the values of its first line; false when it was written before.
    bool testata(const Offerta &o)
    {
        const RigaOfferta &r = o.r;
        const qint64 chiave = qint64(r.anno) * 1000000 + r.numero;
        if (m_testate.contains(chiave))
            return false;
        m_testate.insert(chiave);
        nuovaTesta.reset();
        int i = 0;
        nuovaTesta.bind(i++, qint64(r.numero));
        nuovaTesta.bind(i++, qint64(r.anno));
        nuovaTesta.bind(i++, m_date.campo(r.dataPromozione));
        nuovaTesta.bind(i++, vb::left(r.nome, 45));
        nuovaTesta.bind(i++, m_date.campo(o.promo.inizio));
        nuovaTesta.bind(i++, m_date.campo(o.promo.fine));
        nuovaTesta.bind(i++, m_date.campo(o.sellIn1));
        nuovaTesta.bind(i++, m_date.campo(o.sellIn2));
        nuovaTesta.bind(i++, r.tipo);
        nuovaTesta.run();
        return true;
    }

    // The promotion's line, under the promotion's next line number.
    void riga(const Offerta &o, const DelCatalogo &c, qint64 ric)
    {
        const RigaOfferta &r = o.r;
        const qint64 chiave = qint64(r.anno) * 1000000 + r.numero;
        const int bns = ++m_contatori[chiave];
        const QString stato = r.stato.trimmed().isEmpty() ? QStringLiteral(".") : r.stato;
        const std::optional<double> marg = margine(o.costo, o.pubblico, vb::val(r.iva));
        nuovaRiga.reset();
        int i = 0;
        nuovaRiga.bind(i++, qint64(r.numero));
        nuovaRiga.bind(i++, qint64(r.anno));
        nuovaRiga.bind(i++, m_date.campo(r.dataPromozione));
        nuovaRiga.bind(i++, qint64(bns));
        nuovaRiga.bind(i++, QString::number(o.codart));
        nuovaRiga.bind(i++, r.codice);
        if (c.imballo.isNull())
            nuovaRiga.bindNull(i++);
        else
            nuovaRiga.bind(i++, double(c.imballo.toLongLong()));
        nuovaRiga.bind(i++, c.unita);
        nuovaRiga.bind(i++, r.iva);
        nuovaRiga.bind(i++, o.costo);
        nuovaRiga.bind(i++, o.pubblico);
        nuovaRiga.bind(i++, o.pubblico);
        nuovaRiga.bind(i++, o.ean);
        nuovaRiga.bind(i++, vb::fixed(r.descrizione, 35));
        nuovaRiga.bind(i++, stato);
        nuovaRiga.bind(i++, desfor);
        nuovaRiga.bind(i++, c.desgru);
        nuovaRiga.bind(i++, r.gruppo);
        nuovaRiga.bind(i++, r.mostra);
        nuovaRiga.bind(i++, r.descrizioneLunga);
        nuovaRiga.bind(i++, double(r.reparto()));
        nuovaRiga.bind(i++, c.colore);
        nuovaRiga.bind(i++, ric);
        if (marg)
            nuovaRiga.bind(i++, *marg);
        else
            nuovaRiga.bindNull(i++);
        nuovaRiga.run();
    }

private:
    const QString zeroEan = QString(13, u'0');
    const QString desfor = QString(45, u' ');
    Date m_date;
    QSet<qint64> m_testate;
    QHash<qint64, int> m_contatori; // per promotion: its own line numbers
    Database &m_db;
    catalogo::BarcodeWriter m_barcode{m_db};
    Statement trovaArticolo{m_db,
                            QStringLiteral("SELECT imbart, umart, desgru FROM articolo WHERE codart = ?")};
    // A new article as the offers make it, or the offer of one the catalogue holds.
    catalogo::ArticoloWriter m_articoli{
        m_db,
        {{QStringLiteral("desart"), QStringLiteral("umart"), QStringLiteral("imbart"),
          QStringLiteral("ivart"), QStringLiteral("przart"), QStringLiteral("przoff"),
          QStringLiteral("ea1art"), QStringLiteral("data1"), QStringLiteral("data2"),
          QStringLiteral("data1I"), QStringLiteral("data2I"), QStringLiteral("tipoff"),
          QStringLiteral("numoff"), QStringLiteral("tipges")},
         {{QStringLiteral("stato"), QStringLiteral("'PROM'")},
          {QStringLiteral("colli"), QStringLiteral("NULL")},
          {QStringLiteral("fl3art"), QStringLiteral("'Si'")},
          {QStringLiteral("desgru"), QStringLiteral("'PROMOZIONI'")},
          {QStringLiteral("dessot"), QStringLiteral("'ARTICOLI IN PROMOZ.'")},
          {QStringLiteral("desfor"), QStringLiteral("'..'")},
          {QStringLiteral("fl1art"), QStringLiteral("1")},
          {QStringLiteral("tipart"), QStringLiteral("'S'")}}},
        {{QStringLiteral("przoff"), QStringLiteral("data1"), QStringLiteral("data2"),
          QStringLiteral("data1I"), QStringLiteral("data2I"), QStringLiteral("tipoff"),
          QStringLiteral("numoff")},
         {{QStringLiteral("fl1art"), QStringLiteral("1")}}}};
    Statement nuovaTesta{
        m_db,
        QStringLiteral("INSERT INTO locte (codutente, numero, anno, dataor, dsccliente, cliente, Data1, "
                       "Data2, data1I, data2I, tipo) VALUES (1, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?)")};
    Statement nuovaRiga{
        m_db,
        QStringLiteral("INSERT INTO locmo (bnumer, bannoc, bdator, bns, articoli, codafo, imballo, unitam, "
                       "iva, costof, przpub, przpro, eanrig, descrizione, taglia, desfor, desgru, gruppo, "
                       "vedosoloquesto, desa100, codrep, dsccolore, ric, marg, codute, quantita, colli, "
                       "sconto, scopro, commesso, bflag1, bflag2, tipmov) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, 0, 0, 0, 0, 0, '.', 'AR')")};
};

} // namespace

EsitoImport elabora(Database &db, const QString &offerte, const QString &adesioni, double &ricarico,
                    const QDate &oggi, const std::function<void(int)> &avanzamento)
{
    EsitoImport esito;
    if (!QFileInfo::exists(offerte) || !QFileInfo::exists(adesioni)) {
        esito.fileMancante = true;
        return esito;
    }
    const auto file = leggiFile(offerte, adesioni, esito);
    if (!file)
        return esito;
    const auto &[righe, righeAdesioni] = *file;
    const Adesioni partecipazioni(righeAdesioni);
    const QVariant codfat = db.scalar(QStringLiteral("SELECT codfat FROM clienti WHERE codcliente = 1"));
    esito.negozio = codfat.isValid() ? qint64(vb::val(codfat.toString())) : 0;
    esito.righe = int(righe.size());
    const std::vector<RigaOfferta> daScrivere = accettate(righe, partecipazioni, oggi, esito);

    if (ricarico == 0)
        ricarico = 25;
    const qint64 ric = vb::cLng(ricarico);

    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM locte"));
    db.exec(QStringLiteral("DELETE FROM locmo"));
    Scritture scritture(db, oggi);
    int fatte = 0;
    for (const RigaOfferta &r : daScrivere) {
        const Offerta o = scritture.offerta(r);
        const Scritture::DelCatalogo c = scritture.catalogo(o);
        if (scritture.testata(o))
            ++esito.promozioni;
        scritture.riga(o, c, ric);
        ++esito.importate;
        esito.ultima = o.promo;
        if (avanzamento && ++fatte % 500 == 0)
            avanzamento(fatte);
    }
    tx.commit();
    if (avanzamento)
        avanzamento(int(daScrivere.size()));
    return esito;
}

} // namespace promozioni
