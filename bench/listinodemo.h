#pragma once

// A plausible distributor's price list in the downloaded fixed-record layout, for the demo root,
// the import benchmark and the tests: merchandise groups with their sub-groups, units, packs, VAT
// rates and article types, prices, validity dates, and barcodes with right check digits (half of
// the articles carry a second barcode on a record of their own, as the distributor sends them).
// A later week of the same list re-prices some articles, drops some, adds new ones and moves
// barcodes between articles.

#include "platform/files/textfile.h"
#include "platform/print/ean.h"
#include "platform/vb/vb.h"

#include <array>
#include <optional>
#include <QString>
#include <QStringList>

namespace listinodemo {

struct Options
{
    int articoli = 1000;
    int settimana = 0; // 0 the first list; 1 the next one
    QString validoDal = QStringLiteral("04/03/2024");
    QString validoAl = QStringLiteral("17/03/2024");
};

struct Gruppo
{
    int codice;
    const char *nome;
    const char *tipart; // "0" frozen, "1" dry, "2" fresh, "3" non-food, "O" fruit and vegetables
    int iva;
    const char *unita;
    std::array<int, 3> imballi;
    int prezzoMin; // cents
    int prezzoMax;
    std::array<const char *, 3> sottogruppi;
    std::array<const char *, 6> prodotti;
};

inline const std::array<Gruppo, 12> &gruppi()
{
    static const std::array<Gruppo, 12> g{{
        {101,
         "PASTA E RISO",
         "1",
         4,
         "CT",
         {12, 20, 24},
         45,
         320,
         {"PASTA SECCA", "PASTA FRESCA", "RISO"},
         {"SPAGHETTI N.5", "PENNE RIGATE", "FUSILLI", "RISO CARNAROLI", "TAGLIATELLE UOVO", "ORECCHIETTE"}},
        {102,
         "CONSERVE",
         "1",
         4,
         "CT",
         {6, 12, 24},
         60,
         450,
         {"POMODORO", "LEGUMI", "TONNO E PESCE"},
         {"PASSATA POMODORO", "PELATI", "CECI LESSATI", "FAGIOLI BORLOTTI", "TONNO OLIO OLIVA", "SGOMBRO"}},
        {103,
         "LATTE E YOGURT",
         "2",
         4,
         "PZ",
         {6, 8, 12},
         50,
         260,
         {"LATTE", "YOGURT", "PANNA"},
         {"LATTE INTERO", "LATTE PARZ.SCREMATO", "YOGURT BIANCO", "YOGURT FRAGOLA", "PANNA CUCINA", "KEFIR"}},
        {104,
         "FORMAGGI",
         "2",
         4,
         "FR",
         {1, 1, 2},
         850,
         6900,
         {"STAGIONATI", "FRESCHI", "GRATTUGIATI"},
         {"PARMIGIANO 24 MESI", "GRANA PADANO", "PECORINO ROMANO", "ASIAGO DOP", "FONTINA", "PROVOLONE"}},
        {105,
         "SURGELATI",
         "0",
         10,
         "CT",
         {8, 10, 12},
         150,
         890,
         {"VERDURE", "PESCE", "GELATI"},
         {"PISELLI FINI", "SPINACI CUBETTI", "BASTONCINI PESCE", "MINESTRONE", "COPPA GELATO", "GAMBERI"}},
        {106,
         "ORTOFRUTTA",
         "O",
         4,
         "CT",
         {1, 5, 10},
         90,
         690,
         {"FRUTTA", "VERDURA", "FRUTTA SECCA"},
         {"MELE GOLDEN", "ARANCE TAROCCO", "PATATE", "INSALATA", "NOCI", "LIMONI"}},
        {107,
         "BEVANDE",
         "1",
         22,
         "CT",
         {6, 12, 24},
         30,
         890,
         {"ACQUE", "BIBITE", "VINI"},
         {"ACQUA NATURALE 1,5L", "ACQUA FRIZZANTE", "ARANCIATA", "COLA", "CHIANTI DOCG", "PROSECCO"}},
        {108,
         "DETERSIVI",
         "3",
         22,
         "CT",
         {6, 12, 15},
         120,
         990,
         {"BUCATO", "PIATTI", "SUPERFICI"},
         {"DETERSIVO LAVATRICE", "AMMORBIDENTE", "PIATTI LIMONE", "SGRASSATORE", "CANDEGGINA",
          "ANTICALCARE"}},
        {109,
         "IGIENE PERSONA",
         "3",
         22,
         "BS",
         {6, 12, 24},
         90,
         650,
         {"CAPELLI", "CORPO", "ORALE"},
         {"SHAMPOO", "BAGNOSCHIUMA", "DENTIFRICIO", "SPAZZOLINO", "SAPONE LIQUIDO", "DEODORANTE"}},
        {110,
         "DOLCIARIO",
         "1",
         10,
         "CT",
         {10, 12, 20},
         80,
         550,
         {"BISCOTTI", "CIOCCOLATO", "MERENDINE"},
         {"FROLLINI", "WAFER NOCCIOLA", "TAVOLETTA FONDENTE", "CROSTATINE", "CANTUCCI", "BACI"}},
        {111,
         "SALUMI",
         "2",
         10,
         "PZ",
         {1, 2, 4},
         190,
         3900,
         {"CRUDI", "COTTI", "INSACCATI"},
         {"PROSCIUTTO CRUDO", "PROSCIUTTO COTTO", "MORTADELLA", "SALAME MILANO", "SPECK", "BRESAOLA"}},
        {112,
         "CASALINGHI",
         "3",
         22,
         "PD",
         {1, 1, 1},
         1500,
         12000,
         {"CARTA", "PLASTICA", "ALLUMINIO"},
         {"CARTA CUCINA", "TOVAGLIOLI", "PIATTI PLASTICA", "BICCHIERI", "ALLUMINIO ROTOLO",
          "SACCHI RIFIUTI"}},
    }};
    return g;
}

inline const std::array<const char *, 8> &marche()
{
    static const std::array<const char *, 8> m{"BUONGUSTO", "VALLEVERDE", "CASA MIA", "DOLCEVITA",
                                               "SOLEMARE",  "ALPINA",     "ORTOSANO", "PRIMAVERA"};
    return m;
}

// A fixed scrambling of a number: the same article always gets the same values.
inline quint32 mescola(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return quint32(x ^ (x >> 31));
}

// The 13 digits of an Italian barcode ("80") of an article, with its check digit: serie 1 the
// main barcode, 2 the second one.
inline QString barcode(int articolo, int serie)
{
    const qint64 numero = (qint64(articolo) * 7919 + 1234) % 1000000000;
    QString dodici = QStringLiteral("80%1%2").arg(serie).arg(numero, 9, 10, QLatin1Char('0'));
    ean13(dodici);
    return dodici;
}

inline qint32 codice(int articolo)
{
    return 100000 + articolo * 7;
}

inline int prezzoCentesimi(int articolo, int settimana)
{
    const Gruppo &g = gruppi()[articolo % gruppi().size()];
    int prezzo = g.prezzoMin + int(mescola(articolo) % quint32(g.prezzoMax - g.prezzoMin + 1));
    if (settimana > 0 && articolo % 20 == 3)
        prezzo = articolo % 40 == 3 ? prezzo * 105 / 100 : prezzo * 95 / 100;
    return prezzo;
}

inline bool presente(int articolo, const Options &o)
{
    if (articolo >= o.articoli)
        return o.settimana > 0 && articolo < o.articoli + o.articoli / 50;
    return o.settimana == 0 || articolo % 50 != 7;
}

// The second barcode of an article: half of them have one; in a later week the second barcode of
// an article ending in 10 moves to the article after it.
inline std::optional<QString> secondoBarcode(int articolo, const Options &o)
{
    if (o.settimana > 0 && articolo % 100 == 10)
        return std::nullopt;
    if (o.settimana > 0 && articolo % 100 == 11)
        return barcode(articolo - 1, 2);
    if (articolo % 2 == 0)
        return barcode(articolo, 2);
    return std::nullopt;
}

// One record of 242 characters.
inline QString record(int articolo, const QString &ean, const Options &o)
{
    const Gruppo &g = gruppi()[articolo % gruppi().size()];
    const quint32 h = mescola(quint64(articolo) + 77);
    const QString marca = QLatin1String(marche()[h % marche().size()]);
    const QString prodotto = QLatin1String(g.prodotti[(h >> 8) % g.prodotti.size()]);
    const int imballo = g.imballi[(h >> 16) % g.imballi.size()];
    const QString sottogruppo = QLatin1String(g.sottogruppi[(h >> 20) % g.sottogruppi.size()]);
    const int formato = 100 * (1 + int((h >> 24) % 10));
    const QString descrizione = prodotto + QLatin1Char(' ') + marca + QStringLiteral(" %1G").arg(formato);
    const QString lunga = prodotto + QStringLiteral(" ") + marca +
                          QStringLiteral(" CONF. DA %1 G - %2 PZ").arg(formato).arg(imballo);
    QString r;
    r.reserve(242);
    r += QStringLiteral("%1").arg(codice(articolo), 9, 10, QLatin1Char('0'));
    r += vb::fixed(descrizione, 30);
    r += QLatin1String(g.unita);
    r += QStringLiteral("%1").arg(imballo, 3, 10, QLatin1Char('0'));
    r += QStringLiteral("%1").arg(g.iva, 2, 10, QLatin1Char('0'));
    r += QStringLiteral("%1").arg(qint64(prezzoCentesimi(articolo, o.settimana)) * 100, 7, 10,
                                  QLatin1Char('0'));
    r += vb::fixed(ean, 13);
    r += vb::fixed(QLatin1String(g.nome), 20);
    r += vb::fixed(sottogruppo, 20);
    r += QString(41, u' ');                                           // 107-147
    r += QStringLiteral("%1").arg(g.codice, 3, 10, QLatin1Char('0')); // 148-150
    r += QString(3, u' ');                                            // 151-153
    r += vb::fixed(o.validoDal, 10);
    r += vb::fixed(o.validoAl, 10);
    r += QString(8, u' '); // 174-181
    r += QLatin1String(g.tipart);
    r += QString(10, u' '); // 183-192
    r += vb::fixed(lunga, 50);
    return r;
}

inline QStringList righe(const Options &o)
{
    QStringList out;
    out.reserve(o.articoli * 3 / 2 + o.articoli / 50 + 1);
    for (int i = 0; i < o.articoli + o.articoli / 50; ++i) {
        if (!presente(i, o))
            continue;
        if (const auto secondo = secondoBarcode(i, o))
            out << record(i, *secondo, o);
        out << record(i, barcode(i, 1), o); // the main barcode last: its record is the one that stays
    }
    return out;
}

inline bool scrivi(const QString &localPath, const Options &o)
{
    return textfile::writeLines(localPath, righe(o));
}

// The offers of the same weeks: two promotions, a cash flyer ("L") and a "Vudu Zezozudev" flyer
// ("V"), each on one article in fifty at 15 per cent off, in the ';'-separated fixed-column
// offers file; and the participation file saying the shop takes part in both.
struct Promozione
{
    int numero;
    const char *tipo;
    const char *nome;
    int resto; // the articles i with i % 50 == resto
};

inline const std::array<Promozione, 2> &promozioni()
{
    static const std::array<Promozione, 2> p{
        {{12, "L", "VOLANTINO CASSA MARZO", 1}, {13, "V", "VUDU ZEZOZUDEV PRIMAVERA", 26}}};
    return p;
}

inline QString dataBreve(const QString &ddmmyyyy)
{
    return ddmmyyyy.left(6) + ddmmyyyy.right(2);
}

inline QStringList righeOfferte(const Options &o)
{
    const QString anno = o.validoDal.right(4);
    QStringList out;
    for (const Promozione &p : promozioni()) {
        for (int i = 0; i < o.articoli; ++i) {
            if (i % 50 != p.resto || !presente(i, o))
                continue;
            const Gruppo &g = gruppi()[i % gruppi().size()];
            const QString rec = record(i, barcode(i, 1), o);
            const qint64 centesimi = prezzoCentesimi(i, o.settimana);
            const QStringList campi{
                anno, QStringLiteral("%1").arg(p.numero, 5, 10, QLatin1Char('0')), dataBreve(o.validoDal),
                rec.left(9), barcode(i, 1), rec.mid(9, 30),
                QStringLiteral("%1").arg(rec.mid(41, 3).toInt(), 4, 10, QLatin1Char('0')), rec.mid(39, 2),
                rec.mid(44, 2), QStringLiteral("000000"), QStringLiteral("0000000"),
                QStringLiteral("%1").arg(centesimi * 10 * 85 / 100, 9, 10, QLatin1Char('0')),
                QStringLiteral("  ") + dataBreve(o.validoDal), QStringLiteral("  ") + dataBreve(o.validoAl),
                QLatin1String(p.tipo),
                QLatin1Char('0') + QStringLiteral("%1").arg(centesimi * 2, 7, 10, QLatin1Char('0')) +
                    QLatin1Char('0'),
                QString(5, u' '), vb::fixed(QLatin1String(p.nome), 50), QString(15, u' '),
                vb::fixed(rec.mid(192, 50), 100), QStringLiteral("  ") + dataBreve(o.validoDal),
                QStringLiteral("  ") + dataBreve(o.validoAl), vb::fixed(QLatin1String(g.nome), 25),
                QStringLiteral("%1").arg(g.codice, 4, 10, QLatin1Char('0')), QStringLiteral("S"),
                // The distributor ends every record with the separator.
                QString()};
            out << campi.join(u';');
        }
    }
    return out;
}

inline QStringList righeAdesioni(const Options &o, qint32 codiceCliente)
{
    QStringList out;
    for (const Promozione &p : promozioni())
        out << o.validoDal.right(4) + QStringLiteral("%1").arg(p.numero, 5, 10, QLatin1Char('0')) +
                   QStringLiteral("%1").arg(codiceCliente, 6, 10, QLatin1Char('0')) + QStringLiteral("S");
    return out;
}

// "voriradura.txt" and "darurazavev.txt" in a folder.
inline bool scriviOfferte(const QString &folder, const Options &o, qint32 codiceCliente)
{
    return textfile::writeLines(folder + QStringLiteral("/voriradura.txt"), righeOfferte(o)) &&
           textfile::writeLines(folder + QStringLiteral("/darurazavev.txt"), righeAdesioni(o, codiceCliente));
}

} // namespace listinodemo
