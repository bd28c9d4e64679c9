#include "platform/files/textfile.h"
#include "promo_fixture.h"
#include "promotions/esportaofferte.h"
#include "promotions/importofferte.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

using namespace promozioni;

namespace {

class ImportTest : public PromoTest
{
protected:
    EsitoImport importa() { return elabora(s.dati, fileOfferte(), fileAdesioni(), ricarico, s.today()); }
    QVariant campo(const QString &sql, const QVariantList &params = {}) { return s.dati.scalar(sql, params); }

    double ricarico = 0;
};

} // namespace

TEST_F(ImportTest, CatalogueCasesAndPromotionLines)
{
    // 11 known barcode and article, 22 new barcode and new article, 33 new barcode of a known
    // article, 44 no barcode.
    testdata::articolo(s.dati, 11, {{"imbart", 6}, {"umart", "PZ"}, {"desgru", "DROGHERIA"}, {"przoff", 0}});
    testdata::ean(s.dati, QStringLiteral("8000000000011"), 11);
    testdata::articolo(s.dati, 33, {{"desart", "INTATTO"}, {"numoff", 0}});
    scriviOfferte({offerta(2023, 45, 11, 8000000000011LL), offerta(2023, 45, 22, 8000000000022LL),
                   offerta(2023, 45, 33, 8000000000033LL), offerta(2023, 45, 44, 0, 2000, 0)});
    scriviAdesioni({});

    const EsitoImport e = importa();
    EXPECT_EQ(e.importate, 4);
    EXPECT_EQ(e.promozioni, 1);
    EXPECT_EQ(ricarico, 25);
    ASSERT_TRUE(e.ultima);
    EXPECT_EQ(*e.ultima,
              (Promozione{2023, 45, numeroGiorno(QDate(2023, 3, 20)), numeroGiorno(QDate(2023, 4, 2))}));

    // Known barcode and article: the article gets the offer, the line its pack, unit and group.
    const auto a11 = s.dati.first(QStringLiteral("SELECT * FROM articolo WHERE codart = 11"));
    EXPECT_DOUBLE_EQ(a11->value("przoff").toDouble(), 1.0);
    EXPECT_EQ(a11->value("numoff").toInt(), 45);
    EXPECT_EQ(a11->value("tipoff").toString(), QStringLiteral("L"));
    EXPECT_EQ(a11->value("data1").toString(), QStringLiteral("2023-03-20 00:00:00"));
    EXPECT_EQ(a11->value("data2I").toString(), QStringLiteral("2023-03-31 00:00:00"));
    const auto l11 = s.dati.first(QStringLiteral("SELECT * FROM locmo WHERE articoli = '11'"));
    EXPECT_EQ(l11->value("imballo").toInt(), 6);
    EXPECT_EQ(l11->value("unitam").toString(), QStringLiteral("PZ"));
    EXPECT_EQ(l11->value("desgru").toString(), QStringLiteral("DROGHERIA"));
    EXPECT_EQ(l11->value("dsccolore").toString(), QString());
    EXPECT_DOUBLE_EQ(l11->value("marg").toDouble(), 33.33); // C 1.000, VAT 10, P 1.650
    EXPECT_EQ(l11->value("ric").toInt(), 25);
    EXPECT_EQ(l11->value("codafo").toString(), QStringLiteral("000000011"));

    // New barcode, new article: both added, the line marked.
    EXPECT_EQ(
        conta(
            "SELECT count(*) FROM codean WHERE eanare = '8000000000022' AND codare = 22 AND statoe = 'PROM'"),
        1);
    const auto a22 = s.dati.first(QStringLiteral("SELECT * FROM articolo WHERE codart = 22"));
    ASSERT_TRUE(a22);
    EXPECT_EQ(a22->value("desgru").toString(), QStringLiteral("PROMOZIONI"));
    EXPECT_EQ(a22->value("tipges").toString(), QStringLiteral("M"));
    EXPECT_EQ(campo("SELECT dsccolore FROM locmo WHERE articoli = '22'").toString(),
              QStringLiteral("* NUOVO EAN *"));

    // New barcode of a known article: the barcode is added, the article left as it was.
    EXPECT_EQ(conta("SELECT count(*) FROM codean WHERE eanare = '8000000000033'"), 1);
    EXPECT_EQ(campo("SELECT numoff FROM articolo WHERE codart = 33").toInt(), 0);

    // No barcode: nothing in the catalogue; a zero public price takes the cost.
    EXPECT_EQ(conta("SELECT count(*) FROM articolo WHERE codart = 44"), 0);
    const auto l44 = s.dati.first(QStringLiteral("SELECT * FROM locmo WHERE articoli = '44'"));
    EXPECT_EQ(l44->value("eanrig").toString(), QStringLiteral("0000000000000"));
    EXPECT_DOUBLE_EQ(l44->value("przpub").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(l44->value("marg").toDouble(), -10.0);

    // A second import finds what the first one added.
    importa();
    EXPECT_EQ(conta("SELECT count(*) FROM locmo WHERE dsccolore <> ''"), 0);
    EXPECT_EQ(conta("SELECT count(*) FROM locmo"), 4);
}

TEST_F(ImportTest, ParticipationFilterAndShopCode)
{
    ts.inserisciNegozio({{QStringLiteral("codfat"), 12345}});
    scriviOfferte({offerta(2023, 5, 1, 0), offerta(2023, 35, 2, 0), offerta(2023, 36, 3, 0)});
    scriviAdesioni({QStringLiteral("202300005012345N"), QStringLiteral("202300035012345N"),
                    QStringLiteral("202300036099999S")});
    const EsitoImport e = importa();
    EXPECT_EQ(e.negozio, 12345);
    EXPECT_EQ(conta("SELECT count(*) FROM locte"), 1);
    EXPECT_EQ(conta("SELECT numero FROM locte"), 35);
}

// Interleaved promotions each number their own lines from 1: no repeated keys.
TEST_F(ImportTest, EachPromotionNumbersItsOwnLines)
{
    scriviOfferte({offerta(2023, 45, 1, 0), offerta(2023, 45, 2, 0), offerta(2023, 46, 3, 0),
                   offerta(2023, 45, 4, 0), offerta(2023, 46, 5, 0)});
    scriviAdesioni({});
    importa();
    EXPECT_EQ(
        campo("SELECT group_concat(bns, ',') FROM (SELECT bns FROM locmo WHERE bnumer = 45 ORDER BY rowid)")
            .toString(),
        QStringLiteral("1,2,3"));
    EXPECT_EQ(
        campo("SELECT group_concat(bns, ',') FROM (SELECT bns FROM locmo WHERE bnumer = 46 ORDER BY rowid)")
            .toString(),
        QStringLiteral("1,2"));
}

// Malformed lines are listed and skipped; the good ones are imported; the tables are rebuilt in
// one transaction, so a failing database leaves the previous promotions whole.
TEST_F(ImportTest, BadLinesAreListedAndAFailureChangesNothing)
{
    scriviOfferte({offerta(2023, 45, 1, 0), offerta(2023, 45, 2, 0)}, {QStringLiteral("2023;00045;rotta")});
    scriviAdesioni({});
    EsitoImport e = importa();
    EXPECT_EQ(e.importate, 2);
    ASSERT_EQ(e.scartate.size(), 1u);
    EXPECT_EQ(e.scartate[0].riga, 3);
    EXPECT_TRUE(e.messaggioScarti(QStringLiteral("C:\\tarvek\\voriradura.txt"))
                    .contains(QStringLiteral("riga 3: meno di 25 campi")));

    s.dati.exec(QStringLiteral("UPDATE locmo SET sel = 4 WHERE bns = 1"));
    // A database that refuses the new lines: the old ones and their quantities stay.
    s.dati.exec(QStringLiteral("CREATE TRIGGER rifiuta BEFORE INSERT ON locmo WHEN NEW.articoli = '3' "
                               "BEGIN SELECT RAISE(ABORT, 'no'); END"));
    scriviOfferte({offerta(2023, 47, 3, 0)});
    EXPECT_THROW(importa(), DbError);
    EXPECT_EQ(conta("SELECT count(*) FROM locmo"), 2);
    EXPECT_EQ(conta("SELECT sel FROM locmo WHERE bns = 1"), 4);
    EXPECT_EQ(conta("SELECT count(*) FROM locte"), 1);

    // A missing file changes nothing either.
    QFile::remove(fileAdesioni());
    e = importa();
    EXPECT_TRUE(e.fileMancante);
    EXPECT_EQ(conta("SELECT count(*) FROM locmo"), 2);

    // Nor one that cannot be read (here a folder under the file's name), nor one in a Unicode
    // encoding, which would be read shifted.
    ASSERT_TRUE(QDir().mkpath(fileAdesioni()));
    e = importa();
    EXPECT_TRUE(e.illeggibile.contains(QStringLiteral("darurazavev.txt non si può leggere")))
        << e.illeggibile.toStdString();
    EXPECT_EQ(conta("SELECT count(*) FROM locmo"), 2);
    EXPECT_EQ(conta("SELECT sel FROM locmo WHERE bns = 1"), 4);
    ASSERT_TRUE(QDir().rmdir(fileAdesioni()));
    scriviAdesioni({});
    auto accentata = offerta(2023, 48, 5, 0);
    accentata.descrizione = QStringLiteral("CAFFÈ");
    const QString riga = scriviOfferta(accentata) + QStringLiteral("\r\n");
    const auto conNul = [](QByteArray bytes) { return bytes.replace(5, 1, QByteArray(1, '\0')); };
    for (const auto &[codifica, byte] :
         {std::pair{"UTF-8", riga.toUtf8()}, std::pair{"UTF-8", "\xEF\xBB\xBF" + riga.toUtf8()},
          std::pair{"UTF-16", QByteArray("\xFF\xFE") +
                                  QByteArray(reinterpret_cast<const char *>(riga.utf16()), riga.size() * 2)},
          std::pair{"è scritto in UTF-32", QByteArray(QStringEncoder(QStringEncoder::Utf32BE).encode(riga))},
          // A NUL among the code page's letters is a damaged file, not UTF-16.
          std::pair{"è danneggiato: la riga 2 contiene un carattere nullo",
                    textfile::toCp1252(riga) + conNul(textfile::toCp1252(riga))}}) {
        ts.scriviFile(QStringLiteral("C:\\tarvek\\voriradura.txt"), byte);
        e = importa();
        EXPECT_TRUE(e.illeggibile.contains(QString::fromUtf8(codifica))) << e.illeggibile.toStdString();
        EXPECT_EQ(conta("SELECT count(*) FROM locmo"), 2);
    }
}

// An offers file in the code page whose only high bytes read as UTF-8 too ("è", a no-break space
// and "€": E8 A0 80, a character no shop writes), with or without a mark in front, is read in the
// code page, its description as written.
TEST_F(ImportTest, AnOffersFileWhoseBytesAreUtf8TooIsReadInTheCodePage)
{
    scriviAdesioni({});
    auto olio = offerta(2023, 48, 5, 0);
    olio.descrizione = QStringLiteral("OLIO è\u00A0€ EXTRA");
    const QByteArray riga = textfile::toCp1252(scriviOfferta(olio) + QStringLiteral("\r\n"));
    ASSERT_TRUE(riga.contains("\xE8\xA0\x80"));
    for (const QByteArray &front : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        ts.scriviFile(QStringLiteral("C:\\tarvek\\voriradura.txt"), front + riga);
        const EsitoImport e = importa();
        EXPECT_TRUE(e.illeggibile.isEmpty()) << e.illeggibile.toStdString();
        EXPECT_EQ(e.importate, 1);
        EXPECT_EQ(campo(QStringLiteral("SELECT trim(descrizione) FROM locmo")).toString(), olio.descrizione);
    }
}

// Read, exported, read again: the same promotions. The export rewrites only the promotion in
// hand, in the layout the import reads, and keeps the previous file.
TEST_F(ImportTest, ExportRoundTripRewritesOnlyThePromotion)
{
    // Promotion date of the records = today's day and month with the promotion's year.
    s.setClock([] { return QDateTime(QDate(2023, 3, 15), QTime(9, 0)); });
    auto senzaEan = offerta(2023, 120, 4, 0);
    scriviOfferte({offerta(2023, 120, 1, 8000000000011LL), offerta(2023, 5, 2, 8000000000022LL, 1234, 2490),
                   offerta(2023, 120, 3, 8000000000033LL), senzaEan});
    scriviAdesioni({});
    importa();
    const QString tabelle = QStringLiteral(
        "SELECT group_concat(r, '|') FROM (SELECT bannoc || ';' || bnumer || ';' || bns || ';' || articoli "
        "|| ';' || "
        "eanrig || ';' || descrizione || ';' || desa100 || ';' || costof || ';' || przpub || ';' || taglia "
        "|| ';' || "
        "unitam || ';' || imballo || ';' || gruppo || ';' || vedosoloquesto || ';' || ifnull(marg, '') AS r "
        "FROM locmo ORDER BY bannoc, bnumer, bns)");
    const QString testate = QStringLiteral("SELECT group_concat(r, '|') FROM (SELECT anno || ';' || numero "
                                           "|| ';' || Data1 || ';' || Data2 || ';' || "
                                           "dsccliente || ';' || data1I || ';' || data2I || ';' || dataor || "
                                           "';' || tipo AS r FROM locte ORDER BY numero)");
    const QString primaRighe = campo(tabelle).toString();
    const QString primaTeste = campo(testate).toString();
    const QByteArray primaFile = [this] {
        QFile f(fileOfferte());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    const EsitoEsporta e = esportaOfferte(s.dati, fileOfferte(), {2023, 120, 0, 0}, QDate(2023, 3, 20),
                                          QDate(2023, 4, 2), s.today());
    ASSERT_TRUE(e.ok) << e.errore.toStdString();
    EXPECT_EQ(e.scritte, 2); // the line without barcode is not written
    const QStringList righe = textfile::readLines(fileOfferte());
    ASSERT_EQ(righe.size(), 3);
    // The promotion in hand where its first record stood, the other one untouched.
    EXPECT_EQ(righe[2], promozioni::scriviOfferta(offerta(2023, 5, 2, 8000000000022LL, 1234, 2490)));
    for (const QString &r : righe)
        EXPECT_TRUE(leggiOfferta(r)) << r.toStdString();
    EXPECT_EQ(righe[0].mid(111, 10), QStringLiteral("  20/03/23"));
    QFile copia(copiaOfferte(fileOfferte()));
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), primaFile);

    importa();
    EXPECT_EQ(campo(testate).toString(), primaTeste);
    // Only the line left out of the file is gone.
    const QStringList prima = primaRighe.split(u'|');
    QStringList senza;
    for (const QString &r : prima)
        if (!r.contains(QStringLiteral(";4;0000000000000;")))
            senza << r;
    EXPECT_EQ(campo(tabelle).toString(), senza.join(u'|'));
}

TEST_F(ImportTest, ExportKindAndPriceRules)
{
    struct Caso
    {
        qint32 numero;
        const char *tipo;
    };
    const Caso casi[] = {{99, "V"}, {100, "L"}, {10000, "L"}, {10001, "V"}};
    std::vector<RigaOfferta> righe;
    for (const Caso &c : casi)
        righe.push_back(offerta(2023, c.numero, c.numero, 8000000000000LL + c.numero, 1000, 2499));
    scriviOfferte(righe);
    scriviAdesioni({});
    importa();
    for (const Caso &c : casi) {
        esportaOfferte(s.dati, fileOfferte(), {2023, c.numero, 0, 0}, QDate(2023, 3, 20), QDate(2023, 4, 2),
                       s.today());
        const auto r = [&]() -> std::optional<RigaOfferta> {
            for (const QString &l : textfile::readLines(fileOfferte()))
                if (auto o = leggiOfferta(l); o && o->numero == c.numero)
                    return o;
            return std::nullopt;
        }();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->tipo, QString::fromLatin1(c.tipo)) << c.numero;
        EXPECT_EQ(r->pubblico, 2500); // 2.499 to the cent, last digit 0
        EXPECT_EQ(r->dataPromozione, QStringLiteral("05/03/23"));
    }

    // The masks round halves away from zero.
    s.dati.exec(QStringLiteral("UPDATE locmo SET przpub = 0.005, costof = 0.0125 WHERE bnumer = 99"));
    esportaOfferte(s.dati, fileOfferte(), {2023, 99, 0, 0}, QDate(2023, 3, 20), QDate(2023, 4, 2), s.today());
    const QStringList campi =
        textfile::readLines(fileOfferte()).filter(QStringLiteral("2023;00099;")).value(0).split(u';');
    ASSERT_GE(campi.size(), 16);
    EXPECT_EQ(campi[11], QStringLiteral("000000013"));
    EXPECT_EQ(campi[15], QStringLiteral("000000010"));
}
