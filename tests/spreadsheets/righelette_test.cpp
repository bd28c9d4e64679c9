#include "spreadsheets/fogli_fixture.h"
#include "spreadsheets/listinofornitore.h"

// A supplier's workbook formatted further down than it is filled: the rows read are those up to the
// last that holds a value, not the styled empty rows after it.

namespace {

using foglitest::n;
using foglitest::stile;
using foglitest::t;

TEST_F(FogliTest, SupplierListCountsTheRowsUpToTheLastValue)
{
    struct Caso
    {
        const char *nome;
        int ultimaConValore; // the last data row that holds a value (rows 2 to 9 always do)
        int lette;
    };
    const Caso casi[] = {
        {"9 righe, formattato fino alla 200", 10, 9},
        {"una riga anche alla 200", 200, 199},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        std::vector<foglitest::Riga> righe(200,
                                           foglitest::Riga{stile, stile, stile, stile, stile, stile, stile});
        righe[0] = {t("EAN"), t("DESCR"), t("UM"), t("IVA"), t("IMB"), t("PREZZO"), t("COD")};
        for (int i = 1; i < 9; ++i)
            righe[size_t(i)] = {
                n(8000000000000 + i), t("ARTICOLO"), t("PZ"), n(22), n(1), n(100), n(500 + i)};
        righe[size_t(c.ultimaConValore - 1)] = {n(8000000000099), t("ULTIMO"), t("PZ"), n(22), n(1),
                                                n(100),           n(599)};
        fogli::RichiestaListino r;
        r.percorso = workbook(QStringLiteral("listino.xlsx"), {{"L", righe}});
        r.mostrato = QStringLiteral("C:\\tarvek\\listino.xlsx");
        for (int campo = 1; campo <= 7; ++campo)
            r.colonne[size_t(campo)] = campo - 1;
        r.decimali = 2;
        r.prima = 2;
        r.ultima = 10000;
        r.conferma = [](const QString &) { return true; };
        const fogli::EsitoListino e = fogli::importaListino(s.dati, r);
        ASSERT_EQ(e.stato, fogli::EsitoListino::Stato::Scritto) << e.messaggio.toStdString();
        EXPECT_EQ(e.lette, c.lette);
        EXPECT_EQ(e.scritte, 9);
        EXPECT_TRUE(e.resoconto().startsWith(QStringLiteral("Righe lette: %1\n").arg(c.lette)))
            << e.resoconto().toStdString();
    }
}

} // namespace
