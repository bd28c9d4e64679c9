/*
 * Runs the barcode conversion card: prices four barcode rows from one list price and keeps them,
 * per supplier and barcode, as a row of eanconv. The free functions read typed numbers; Scheda
 * works on the box texts in b, which are both its input and its output. Loading puts the article's
 * values in first and the stored row's over them, and a change to a row's price, factor or action
 * takes effect through calcPrezzo. Saving checks the boxes and asks its questions before it
 * writes, while deleting goes by the row remembered at the last load.
 */
#include "catalogue/conversione.h"

#include "database/barcodewriter.h"
#include "database/catalogue.h"
#include "platform/db/database.h"
#include "platform/ui/messages.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <QSqlRecord>

namespace conversione {

namespace {

// These three lists run in parallel: index k is row k of b.alt, so k = 1 pairs eanalternativo2
// with fatconv2 and azione2. Loading and saving both go through them, and a changed order would
// swap stored rows.
const char *const campiEan[] = {"eanalternativo", "eanalternativo2", "eanalternativo3", "eanalternativo4"};
const char *const campiFattore[] = {"fatconv", "fatconv2", "fatconv3", "fatconv4"};
const char *const campiAzione[] = {"azione", "azione2", "azione3", "azione4"};

// Box text of a stored value, empty for NULL. A single-precision 0.1 widens to 0.10000000149; its
// shortest float text, "0.1", is parsed back as a double, so the box shows 0.1.
QString vuotoSeNull(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // A price kept in single precision shows as it was typed, not with the noise of its widening.
        if (std::isfinite(d) && vb::toSingle(d) == d) {
            char testo[32];
            const auto fine = std::to_chars(testo, testo + sizeof testo, float(d)).ptr;
            double corto = d;
            std::from_chars(testo, fine, corto);
            return vb::numberText(corto);
        }
        return vb::numberText(d);
    }
    return v.toString();
}

bool bianco(const QString &t)
{
    return t.trimmed().isEmpty();
}

} // namespace

double fattore(const QString &testo)
{
    return vb::valComma(testo);
}

bool numero(const QString &testo)
{
    return vb::isNumeric(testo);
}

// Text that is not a number counts as 0, so a caller that must tell the two apart asks numero
// first.
double regionale(const QString &testo)
{
    return numero(testo) ? vb::unformat(testo.trimmed()) : 0;
}

// Pads with zeros on the left: "8001" becomes "0000000008001". Text that is not a number would
// give thirteen zeros, hence the numero test at the callers.
QString tredici(const QString &testo)
{
    return vb::format(regionale(testo), QStringLiteral("0000000000000"));
}

// "M" multiplies and any other action divides: 10 with factor 4 gives 40 or 2.5. Dividing by 0
// gives no value, which calcPrezzo takes as a reason to leave the shown price alone.
std::optional<double> prezzoCalcolato(double listino, double f, const QString &azione)
{
    if (azione == QLatin1String("M"))
        return listino * f;
    if (f != 0)
        return listino / f;
    return std::nullopt;
}

Scheda::Scheda(Database &db, MessageService &messages, qint32 &fornitore, QString &eanCorrente)
    : m_db(db), m_messages(messages), m_fornitore(fornitore), m_eanCorrente(eanCorrente)
{}

// The barcode box is set before caricoRiga because dear, called from there, takes the current
// barcode back from that box.
void Scheda::carica()
{
    if (!bianco(m_eanCorrente)) {
        b.eanw = vb::left(m_eanCorrente, 13);
        cambioEan();
    } else {
        b.eanw.clear();
    }
    caricoRiga();
}

void Scheda::caricoRiga()
{
    b.codforw = QString::number(m_fornitore);
    b.desfow = nomeDistributore;
    const auto riga =
        m_db.first(QStringLiteral("SELECT rowid AS riga, * FROM eanconv WHERE codfor = ? AND ean = ? "
                                  "ORDER BY rowid LIMIT 1"),
                   {m_fornitore, vb::fixed(m_eanCorrente, 13)});
    // Must come before the stored row is copied: the article's values are the defaults, and the
    // row's own values then replace them.
    dear();
    if (!riga) {
        // With no stored row the article's values stay in the boxes, and elimina has nothing to
        // remove.
        m_mostrata.reset();
        return;
    }
    // Row id, barcode and supplier are remembered together, so that a deletion still hits this row
    // after the boxes have changed.
    m_mostrata = riga->value(QStringLiteral("riga")).toLongLong();
    m_eanMostrato = vb::fixed(m_eanCorrente, 13);
    m_fornitoreMostrato = m_fornitore;
    const auto v = [&riga](const char *campo) { return riga->value(QLatin1String(campo)); };
    // A NULL column leaves the box as dear filled it.
    const auto se = [](const QVariant &valore, QString &box) {
        if (!valore.isNull())
            box = vuotoSeNull(valore);
    };
    se(v("um"), b.umw);
    se(v("imb"), b.imbw);
    se(v("iva"), b.ivaw);
    se(v("przlis"), b.prezzow);
    b.alt[0].przca = b.prezzow;
    if (!v("desart").isNull())
        b.desarw = vb::left(v("desart").toString(), 35);
    b.alt[0].des = b.desarw;
    se(v("codart"), b.codartw);

    for (int k = 0; k < 4; ++k) {
        const QVariant ean = v(campiEan[k]);
        // The first row is skipped for a NULL barcode alone; the other three also when it is not a
        // number or is zero.
        if (k == 0) {
            if (ean.isNull())
                continue;
        } else if (ean.isNull() || !numero(ean.toString()) || regionale(ean.toString()) == 0) {
            continue;
        } else {
            b.alt[k].des = b.desarw;
            b.alt[k].przca = b.prezzow;
        }
        b.alt[k].eanalt = vb::left(ean.toString(), 13);
        if (!v(campiFattore[k]).isNull()) {
            b.alt[k].fatconv = vuotoSeNull(v(campiFattore[k]));
            calcPrezzo(k);
        }
        if (!v(campiAzione[k]).isNull()) {
            b.alt[k].modi = v(campiAzione[k]).toString();
            calcPrezzo(k);
        }
    }
    // A first row whose factor reads as 0 gets 1, so that its price can be worked out even when
    // the action divides.
    if (fattore(b.alt[0].fatconv) == 0) {
        b.alt[0].fatconv = QStringLiteral("1");
        calcPrezzo(0);
    }
    for (int k = 0; k < 4; ++k)
        calcPrezzo(k);
}

// Finds the article through the barcode in the box, not through the stored row. When there is none
// it returns early and the boxes keep their contents.
void Scheda::dear()
{
    m_eanCorrente = vb::fixed(b.eanw, 13);
    const auto codice = catalogo::articoloDelBarcode(m_db, m_eanCorrente);
    if (!codice)
        return;
    const auto r = m_db.first(
        QStringLiteral("SELECT codart, umart, imbart, ivart, przori, desart FROM articolo WHERE codart = ?"),
        {*codice});
    if (!r)
        return;
    b.umw = vuotoSeNull(r->value(QStringLiteral("umart")));
    b.imbw = vuotoSeNull(r->value(QStringLiteral("imbart")));
    b.ivaw = vuotoSeNull(r->value(QStringLiteral("ivart")));
    b.prezzow = vuotoSeNull(r->value(QStringLiteral("przori")));
    b.desarw = vb::left(vuotoSeNull(r->value(QStringLiteral("desart"))), 35);
    b.codartw = vuotoSeNull(r->value(QStringLiteral("codart")));
    b.alt[0].des = b.desarw;
}

void Scheda::cambioEan()
{
    // Suppliers 1 to 4 have a row of their own: supplier 3 fills b.alt[2]. The range test also
    // guards the index; for other suppliers just the first row is worked out again.
    if (m_fornitore >= 1 && m_fornitore <= 4)
        b.alt[m_fornitore - 1].eanalt = vb::left(b.eanw, 13);
    primaRigaDalPrezzo();
}

void Scheda::primaRigaDalPrezzo()
{
    b.alt[0].przca = b.prezzow;
    b.alt[0].modi = QStringLiteral("M");
    calcPrezzo(0);
    b.alt[0].fatconv = QStringLiteral("1");
    calcPrezzo(0);
    // Set last, over the result of calcPrezzo: the first row starts at the list price itself,
    // without the row's percentage.
    b.alt[0].przc = b.prezzow;
}

void Scheda::invioEan()
{
    if (numero(b.eanw)) {
        const QString t = tredici(b.eanw);
        // A number already in its 13-digit form skips cambioEan; "8001" is rewritten and the first
        // row restarted before the load.
        if (t != b.eanw) {
            b.eanw = t;
            cambioEan();
        }
    }
    m_eanCorrente = vb::fixed(b.eanw.trimmed(), 13);
    if (!bianco(b.eanw)) {
        caricoRiga();
        if (!bianco(b.desarw)) {
            primaRigaDalPrezzo();
            return;
        }
    }
    m_messages.inform(msgEanErrato, msg::Icon::Critical);
}

// Completes rows that have a barcode but no description yet, copying from the first row. A row
// already described is passed over, so its factor and action survive a second call.
void Scheda::invioAlternativo()
{
    for (int r = 1; r < 4; ++r) {
        Alternativa &a = b.alt[r];
        if (bianco(a.eanalt) || !bianco(a.des))
            continue;
        a.des = b.alt[0].des;
        a.przca = b.alt[0].przca;
        a.modi = QStringLiteral("M");
        calcPrezzo(r);
        a.fatconv = QStringLiteral("1");
        calcPrezzo(r);
    }
}

// The percentage is added to the converted price: 10 with action "M", factor 2 and 5 percent gives
// 20 + 1 = 21. Blank boxes count as 0, and a zero divisor leaves the old price standing.
void Scheda::calcPrezzo(int k)
{
    Alternativa &a = b.alt[k];
    const double p = bianco(a.perc) ? 0 : regionale(a.perc);
    const auto prezzo = prezzoCalcolato(bianco(a.przca) ? 0 : regionale(a.przca), fattore(a.fatconv), a.modi);
    if (prezzo)
        a.przc = vb::numberText(*prezzo + *prezzo * p / 100);
}

// Anything other than "M", a blank included, turns into "M".
void Scheda::cambiaAzione(int k)
{
    b.alt[k].modi = b.alt[k].modi == QLatin1String("M") ? QStringLiteral("D") : QStringLiteral("M");
    calcPrezzo(k);
}

// Reads nothing from the database: the first row is worked out from the price already in its box.
void Scheda::articoloScelto(qint32 codice, const QString &ean)
{
    m_eanCorrente = vb::fixed(ean, 13);
    b.codartw = QString::number(codice);
    b.eanw = vb::left(ean, 13);
    cambioEan();
}

// With messages, all four rows are tested and the first bad factor stops the check. Without them,
// rows lacking a barcode are passed over and the answer is true. Either way a factor reading as 0
// becomes 1 before any test.
bool Scheda::fattoriValidi(bool conMessaggio)
{
    for (int k = 0; k < 4; ++k) {
        Alternativa &a = b.alt[k];
        if (!conMessaggio && bianco(a.eanalt))
            continue;
        if (fattore(a.fatconv) == 0) {
            a.fatconv = QStringLiteral("1");
            calcPrezzo(k);
        }
        if (!conMessaggio)
            continue;
        if (!numero(a.fatconv)) {
            m_messages.inform(msgFattore, msg::Icon::Critical);
            return false;
        }
        // The factor fields hold whole numbers: a fraction would be lost on saving.
        const double f = fattore(a.fatconv);
        // The range test keeps the qint32 conversion in conferma defined: 3000000000 is whole but
        // would not fit.
        if (!vb::isWhole(f) || std::abs(f) > std::numeric_limits<qint32>::max()) {
            m_messages.inform(msgFattoreIntero, msg::Icon::Critical);
            return false;
        }
    }
    return true;
}

bool Scheda::conferma()
{
    if (bianco(b.eanw)) {
        m_messages.inform(msgEanMancante, msg::Icon::Critical);
        return false;
    }
    if (bianco(b.desarw)) {
        m_messages.inform(msgEanErrato, msg::Icon::Critical);
        return false;
    }
    if (!fattoriValidi(true))
        return false;
    m_eanCorrente = vb::fixed(b.eanw, 13);
    const QString chiave = m_eanCorrente;
    // Looked up by the barcode now in the box, not by the row last shown: a barcode typed since
    // updates its own row or makes a new one.
    const auto riga = m_db.first(
        QStringLiteral("SELECT rowid FROM eanconv WHERE codfor = ? AND ean = ? ORDER BY rowid LIMIT 1"),
        {m_fornitore, chiave});
    fattoriValidi(false);
    if (!bianco(b.eansostiw) && !numero(b.eansostiw)) {
        m_messages.inform(msgSostitutivo, msg::Icon::Critical);
        return false;
    }

    // An article code that is not a whole number registers no barcodes, but the conversion row is
    // still saved.
    bool codiceOk = false;
    const qint32 articolo = b.codartw.trimmed().toInt(&codiceOk);
    // Barcodes to register for the article; one that another article holds moves only when the
    // user agrees.
    QStringList alternativi;
    for (int k = 0; k < 4; ++k) {
        if (!numero(b.alt[k].eanalt) || regionale(b.alt[k].eanalt) == 0 || !codiceOk)
            continue;
        const QString ean = tredici(b.alt[k].eanalt);
        const auto altro = catalogo::articoloDelBarcode(m_db, ean);
        // A barcode that is free, or already this article's, goes through without a question.
        if (altro && *altro != articolo) {
            const QString descrizione =
                m_db.scalar(QStringLiteral("SELECT desart FROM articolo WHERE codart = ?"), {*altro})
                    .toString();
            const QString domanda =
                QStringLiteral(
                    "Il codice Ean %1 appartiene all'articolo %2 %3.\nVuoi associarlo all'articolo %4?")
                    .arg(ean, QString::number(*altro), descrizione.trimmed(), QString::number(articolo));
            // One refusal abandons the whole save; nothing has been written at this point.
            if (!m_messages.askYesNo(domanda, msg::Icon::Question, true))
                return false;
        }
        alternativi << ean;
    }

    QVariantMap campi;
    for (int k = 0; k < 4; ++k) {
        const Alternativa &a = b.alt[k];
        campi.insert(QLatin1String(campiFattore[k]), qint32(fattore(a.fatconv)));
        campi.insert(QLatin1String(campiAzione[k]), vb::left(a.modi, 1));
        if (numero(a.eanalt))
            campi.insert(QLatin1String(campiEan[k]), tredici(a.eanalt));
    }
    campi.insert(QStringLiteral("desart"), vb::left(b.desarw, 50));
    campi.insert(QStringLiteral("um"), vb::left(b.umw, 2));
    campi.insert(QStringLiteral("iva"), vb::left(b.ivaw, 2));
    campi.insert(QStringLiteral("imb"), vb::left(b.imbw, 3));
    campi.insert(QStringLiteral("codart"), vb::left(b.codartw, 13));
    // A blank price is stored as NULL, not as 0. Others are rounded to single precision, the form
    // vuotoSeNull turns back into the typed figure.
    campi.insert(QStringLiteral("przlis"),
                 bianco(b.prezzow) ? QVariant() : QVariant(vb::toSingle(regionale(b.prezzow))));

    // The conversion row and the barcode assignments belong together, so one commit covers both.
    Transaction tx(m_db);
    if (riga) {
        m_db.update(QStringLiteral("eanconv"), campi, QStringLiteral("rowid = ?"), {riga->value(0)});
    } else {
        // The key columns are needed for a new row alone: an updated one was found by these same
        // values.
        campi.insert(QStringLiteral("codfor"), m_fornitore);
        campi.insert(QStringLiteral("ean"), chiave);
        m_db.insert(QStringLiteral("eanconv"), campi);
    }
    catalogo::BarcodeWriter scrittore(m_db);
    for (const QString &ean : alternativi) {
        // After the loop the current barcode is the last one registered; with none to register it
        // stays the key just saved.
        m_eanCorrente = ean;
        scrittore.assegna(ean, articolo);
    }
    tx.commit();
    return true;
}

bool Scheda::elimina()
{
    // The question names the row that goes: the one shown, not a barcode typed since.
    QString domanda = domandaElimina;
    if (m_mostrata)
        domanda += QStringLiteral("\nEan %1  %2").arg(m_eanMostrato.trimmed(), b.desarw.trimmed());
    if (!m_messages.askYesNo(domanda, msg::Icon::Question, false))
        return false;
    // Matching supplier and barcode besides the row id protects another row that has since taken
    // over a freed id.
    if (m_mostrata &&
        m_db.remove(QStringLiteral("eanconv"), QStringLiteral("rowid = ? AND codfor = ? AND ean = ?"),
                    {*m_mostrata, m_fornitoreMostrato, m_eanMostrato}) > 0)
        m_messages.inform(msgEliminato, msg::Icon::Information);
    // True means the user agreed, even if no row was shown or it had already gone; the message
    // tells of a real deletion.
    return true;
}

} // namespace conversione
