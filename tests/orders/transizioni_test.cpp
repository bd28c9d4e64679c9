#include "orders/orders_fixture.h"

#include "orders/orderstore.h"
#include "orders/transizioni.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <set>
#include <string>
#include <utility>

using namespace orders;
using namespace orders::transizioni;

namespace {

const char *const nomiVerbi[] = {"Seleziona", "Riattiva", "Invio", "Chiusura", "Sistema"};
const char *const nomiTestate[] = {"Assente", "DaInviare", "Trasmesso", "Annullato", "Altro"};
const char *const nomiRighe[] = {"Nessuna", "InAttesa", "InParte", "Andate"};

// A sending closes the order its lines left as the table closes it.
const Transizione *chiusura(const Stato &dopoInvio)
{
    const Transizione *c = transizione(Verbo::Chiusura, dopoInvio);
    return c && !c->rifiuto ? c : nullptr;
}

std::string nome(const Stato &s)
{
    return std::string(nomiTestate[int(s.testata)]) + (s.scelto ? "+X " : " ") + nomiRighe[int(s.righe)];
}

// What a verb of the store did to the order.
enum class Esito
{
    Mosso,
    Rifiutato, // Refused, with the row's reason
    Niente,    // told so, the order left as it is
};

// The order 2024/1 in every state, with 2024/2 beside it, still to send with a line waiting, which no
// verb on 2024/1 may touch.
class TransizioniTest : public OrdersTest
{
protected:
    // The header's texts of each state (Altro: a letter of no state, and none at all).
    static QList<QVariant> testi(Testata t)
    {
        switch (t) {
        case Testata::Assente:
            return {QVariant()};
        case Testata::Altro:
            return {QStringLiteral("X"), QVariant(QMetaType(QMetaType::QString))};
        default:
            // Read trimmed: the text as a form fills its field.
            return {QString::fromLatin1(codice(t)), QString::fromLatin1(codice(t)) + QLatin1Char(' ')};
        }
    }

    static QList<int> flags(Righe r)
    {
        switch (r) {
        case Righe::Nessuna:
            return {};
        case Righe::InAttesa:
            return {0, 0};
        case Righe::InParte:
            return {1, 0};
        case Righe::Andate:
            return {1, 1};
        }
        return {};
    }

    void ordine(const Stato &stato, const QVariant &fl3ts)
    {
        s.dati.exec(QStringLiteral("DELETE FROM testa"));
        s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
        if (stato.testata != Testata::Assente) {
            testa(2024, 1);
            s.dati.update(
                QStringLiteral("testa"),
                {{QStringLiteral("fl3ts"), fl3ts},
                 {QStringLiteral("sel"), stato.scelto ? QStringLiteral("X") : QString(QLatin1String(""))}},
                QStringLiteral("numero = 1"));
        }
        const QList<int> f = flags(stato.righe);
        for (int b = 0; b < f.size(); ++b) {
            Line l = riga(qint16(b + 1), "CT", 1, 1, 1, 1);
            l.bflag3 = f.at(b) != 0;
            scrivi(l);
        }
        testa(2024, 2);
        Line altra = riga(1, "CT", 1, 1, 1, 1);
        altra.bnumer = 2;
        scrivi(altra);
    }

    // The state as the tables hold it, read here by their own rules.
    Stato letto()
    {
        Stato st;
        if (const auto t = leggiTesta()) {
            const QString fl3ts = t->value("fl3ts").toString().trimmed();
            st.testata = fl3ts == QLatin1String("I")   ? Testata::DaInviare
                         : fl3ts == QLatin1String("T") ? Testata::Trasmesso
                         : fl3ts == QLatin1String("A") ? Testata::Annullato
                                                       : Testata::Altro;
            st.scelto = t->value("sel").toString() == QLatin1String("X");
        }
        int tutte = 0;
        int andate = 0;
        for (QSqlQuery q = s.dati.exec(
                 QStringLiteral("SELECT bflag3 FROM movimenti WHERE bannoc = 2024 AND bnumer = 1"));
             q.next();) {
            ++tutte;
            andate += q.value(0).toInt() != 0;
        }
        st.righe = tutte == 0        ? Righe::Nessuna
                   : andate == 0     ? Righe::InAttesa
                   : andate == tutte ? Righe::Andate
                                     : Righe::InParte;
        return st;
    }

    // Every field of both tables (of one order only: `numero`), to see that nothing changed.
    QStringList tabelle(std::optional<int> numero = std::nullopt)
    {
        QStringList righe;
        for (const auto &[tabella, chiave] :
             {std::pair{"testa", "numero"}, std::pair{"movimenti", "bnumer"}}) {
            const QString dove =
                numero ? QStringLiteral(" WHERE %1 = %2").arg(QLatin1String(chiave)).arg(*numero) : QString();
            for (QSqlQuery q = s.dati.exec(
                     QStringLiteral("SELECT * FROM %1%2 ORDER BY 1, 2, 3").arg(QLatin1String(tabella), dove));
                 q.next();) {
                QStringList campi;
                for (int c = 0; c < q.record().count(); ++c)
                    campi << q.record().fieldName(c) + QLatin1Char('=') +
                                 (q.value(c).isNull() ? QStringLiteral("(null)") : q.value(c).toString());
                righe << campi.join(QLatin1Char(' '));
            }
        }
        return righe;
    }

    // The verb through the store's own function, with what it told.
    Esito esegui(Verbo verbo, const Stato &da, std::optional<QString> &motivo)
    {
        try {
            switch (verbo) {
            case Verbo::Seleziona: {
                const auto mark = cambiaSelezione(s.dati, 2024, 1);
                EXPECT_EQ(mark.value_or(QStringLiteral("none")), !transizione(verbo, da)
                                                                     ? QStringLiteral("none")
                                                                 : da.scelto ? QString()
                                                                             : QStringLiteral("X"));
                return mark ? Esito::Mosso : Esito::Niente;
            }
            case Verbo::Riattiva:
                return riattiva(s.dati, 2024, 1) ? Esito::Mosso : Esito::Niente;
            case Verbo::Invio: {
                // The sending carries every line that waits.
                QList<qint32> andate;
                const QList<int> f = flags(da.righe);
                for (int b = 0; b < f.size(); ++b)
                    if (f.at(b) == 0)
                        andate << b + 1;
                Transaction tx(s.dati);
                const EsitoInvio e = registraInvio(s.dati, 2024, 1, andate, false, QStringLiteral("P"));
                tx.commit();
                EXPECT_EQ(e.andate, andate.size());
                EXPECT_EQ(e.inAttesa, 0);
                EXPECT_EQ(e.inviato, chiusura(arrivo(*transizione(verbo, da), da)) != nullptr);
                return Esito::Mosso;
            }
            case Verbo::Chiusura: {
                Transaction tx(s.dati);
                const bool chiuso = chiudiSeInviato(s.dati, 2024, 1);
                tx.commit();
                return chiuso ? Esito::Mosso : Esito::Niente;
            }
            case Verbo::Sistema: {
                const int attesa = da.righe == Righe::InAttesa ? 2 : da.righe == Righe::InParte ? 1 : 0;
                const SistemaOrdini e = sistemaOrdini(s.dati);
                const bool preso = transizione(verbo, da) != nullptr;
                EXPECT_EQ(e.righeSegnate, preso ? attesa : 0);
                // 2024/2 is always left, with its line.
                EXPECT_EQ(e.ordiniLasciati, 1 + (!preso && attesa > 0));
                EXPECT_EQ(e.righeLasciate, 1 + (preso ? 0 : attesa));
                return preso ? Esito::Mosso : Esito::Niente;
            }
            }
        } catch (const Refused &r) {
            motivo = QString::fromUtf8(r.what());
            return Esito::Rifiutato;
        }
        return Esito::Niente;
    }
};

// The table walked through the store: every verb from every state an order's header and lines can
// stand in. Where the table moves the order, the store's verb moves it into the declared state (a
// sending also closes it when the table closes it then); where the table refuses, the verb is
// refused with the row's reason; where it has no row, the verb says so; neither changes a field.
// The order beside it is never touched.
TEST_F(TransizioniTest, EveryVerbFromEveryStateDoesWhatTheTableDeclares)
{
    std::set<const Transizione *> incontrate;
    for (const Verbo verbo :
         {Verbo::Seleziona, Verbo::Riattiva, Verbo::Invio, Verbo::Chiusura, Verbo::Sistema})
        for (const Testata testata :
             {Testata::Assente, Testata::DaInviare, Testata::Trasmesso, Testata::Annullato, Testata::Altro})
            for (const bool scelto : {false, true})
                for (const Righe righe : {Righe::Nessuna, Righe::InAttesa, Righe::InParte, Righe::Andate})
                    for (const QVariant &fl3ts : testi(testata)) {
                        if (testata == Testata::Assente && scelto)
                            continue;
                        const Stato da{testata, scelto, righe};
                        SCOPED_TRACE(std::string(nomiVerbi[int(verbo)]) + " from " + nome(da) + " (\"" +
                                     fl3ts.toString().toStdString() + "\")");
                        ordine(da, fl3ts);
                        ASSERT_EQ(letto(), da);
                        const QStringList prima = tabelle();
                        const QStringList accanto = tabelle(2);

                        const Transizione *t = transizione(verbo, da);
                        incontrate.insert(t);
                        std::optional<QString> motivo;
                        const Esito esito = esegui(verbo, da, motivo);
                        EXPECT_EQ(tabelle(2), accanto);
                        if (t && !t->rifiuto) {
                            EXPECT_EQ(esito, Esito::Mosso);
                            Stato atteso = arrivo(*t, da);
                            if (const Transizione *c = chiusura(atteso); c && verbo == Verbo::Invio)
                                atteso = arrivo(*c, atteso);
                            EXPECT_EQ(nome(letto()), nome(atteso));
                        } else {
                            EXPECT_EQ(esito, t ? Esito::Rifiutato : Esito::Niente);
                            const QString atteso =
                                t ? QString::fromUtf8(t->rifiuto).arg(QStringLiteral("L'ordine 1/2024"))
                                  : QString();
                            EXPECT_EQ(motivo.value_or(QString()), atteso);
                            EXPECT_EQ(tabelle(), prima);
                        }
                    }
    // Every row of the table was met on the way, and states no row takes.
    EXPECT_EQ(incontrate.size(), std::size(tabella) + 1);
}

} // namespace
