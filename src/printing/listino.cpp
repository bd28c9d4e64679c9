/*
 * Prints a price list from a text file of fixed columns as bordered tables, followed by an index
 * of the groups. stampaListino reads the file twice: the first pass checks every line that is not
 * blank and finds the validity dates, the second prints the articles that pass the filter. Each
 * group heading also inserts a row with its page number into the table indice. Stampa::indice
 * reads those rows back, so it must run after the last article. The table work sits in one
 * transaction, committed once the index is printed.
 */
#include "printing/listino.h"

#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "platform/print/printer.h"
#include "platform/vb/dates.h"
#include "platform/vb/vb.h"
#include "printing/tablepage.h"

#include <algorithm>

namespace printing {

namespace {

// The column from start (from 1), blank-padded to its length.
QString col(const QString &line, int start, int length)
{
    // A line ending before the column still gives a text of the full length, all blanks, so
    // callers may index into it.
    QString c = line.mid(start - 1, length);
    if (c.size() < length)
        c.resize(length, u' ');
    return c;
}

// Takes digits only and does not check for overflow; the columns passed here have two to four
// digits. "045" goes 0, 4, 45.
int valoreCifre(QStringView text)
{
    int n = 0;
    for (QChar c : text)
        n = n * 10 + (c.unicode() - u'0');
    return n;
}

// A whole number of the list: the usual all-digit column read directly, anything else as Val.
int numero(const QString &column)
{
    return vb::soloCifre(column) ? valoreCifre(column) : vb::cLng(vb::val(column));
}

// A validity date: the usual dd/mm/yyyy read directly, any other form as CDate reads it.
std::optional<QDate> data(const QString &column, const QDate &oggi)
{
    const QString text = vb::trim(column);
    const QStringView t(text);
    if (t.size() == 10 && t.at(2) == u'/' && t.at(5) == u'/' && vb::soloCifre(t.first(2)) &&
        vb::soloCifre(t.sliced(3, 2)) && vb::soloCifre(t.last(4))) {
        const int anno = valoreCifre(t.last(4));
        const QDate d(anno, valoreCifre(t.sliced(3, 2)), valoreCifre(t.first(2)));
        // QDate takes a year as written, so "01/01/0024" would be a valid date in the year 24; it
        // is refused here.
        if (anno < 100 || !d.isValid())
            return std::nullopt;
        return d;
    }
    return vb::cDate(text, oggi);
}

// An empty line counts as blank, a line with a tab does not. Both passes of stampaListino skip by
// this rule.
bool rigaVuota(const QString &line)
{
    for (QChar c : line)
        if (c != u' ')
            return false;
    return true;
}

// Each column starts where the one before it ends. The position in this list is the number
// articolo gives to nellaColonna, so a column inserted in the middle shifts those numbers. Rows
// put text in columns 0 to 6 only; the boxes from "q.1" on stay blank.
const Griglia &griglia()
{
    static const Griglia g{{5, 35, "Codice"},     {35, 185, " Descrizione"}, {185, 200, "UM"},
                           {200, 220, "Imb."},    {220, 235, "Iva"},         {235, 285, "Prz.Vendita"},
                           {285, 330, "Barcode"}, {330, 345, "q.1"},         {345, 360, "q.2"},
                           {360, 375, "q.3"},     {375, 390, "q.4"},         {390, 425, "PV.Cons."},
                           {425, 445, "Mar."}};
    return g;
}

constexpr double Fondo = 600;

// The digits are those codiceTipo gives. With any other filter, the empty one included, the
// heading names no kind.
QString parolaTipo(const QString &filtro)
{
    if (filtro == QLatin1String("1"))
        return QStringLiteral("FOOD SECCHI");
    if (filtro == QLatin1String("2"))
        return QStringLiteral("FOOD FRESCHI");
    if (filtro == QLatin1String("3"))
        return QStringLiteral("NON FOOD");
    if (filtro == QLatin1String("0"))
        return QStringLiteral("SURGELATI");
    return {};
}

// Holds the state of one print run. Two page objects share the printer, one with the list's
// heading and one with the index's, and are used one after the other. The calls go inizia,
// articolo for each row, then indice. Printer and database are held by reference and must outlive
// the object.
class Stampa
{
public:
    // The heading callbacks capture this, so the object must not be copied or moved. m_numero is
    // initialised after both pages, so no heading may run before construction ends; inizia starts
    // the first page separately.
    Stampa(Printer &p, Database &db, QString filtro, QDate dal, QDate al)
        : m_p(p), m_db(db), m_filtro(std::move(filtro)), m_dal(dal), m_al(al),
          m_pagina(p, {450, 650, 0, Fondo}, [this] { testap(); }),
          m_indice(p, {450, 650, 0, Fondo}, [this] { testai(); })
    {}

    void inizia() { m_pagina.inizia(); }

    void articolo(const RigaListino &r, bool nuovoGruppo)
    {
        // Comes before y is read, because the group heading may open a new page and moves the
        // cursor down.
        if (nuovoGruppo)
            intestazioneGruppo(r);
        const double y = m_p.currentY();
        double fondo = y + 17;
        // Each text keeps to its cell: a smaller font rather than one running over a border.
        m_p.setFontBold(r.offerta);
        m_p.setFontSize(8);
        nellaColonna(0, 7, y + 3, r.codice);
        m_p.setFontSize(10);
        nellaColonna(1, 42, y + 3, r.descrizione);
        if (r.offerta) {
            // Under the price, inside a row made taller for it.
            m_p.setFontBold(true);
            // The bottom must be final before riga gets it below. With y at 100 and a text height
            // of 12, it goes from 117 to 131, and the offer text starts at 117.
            fondo += m_p.textHeight() + 2;
            nellaColonna(5, 237, y + 17, QStringLiteral("Offerta Speciale"));
        }
        nellaColonna(2, 187, y + 5, r.unita);
        nellaColonna(3, 202, y + 5, r.imballo);
        nellaColonna(4, 222, y + 5, r.iva);
        m_p.setFontSize(12);
        nellaColonna(5, 237, y + 5, QStringLiteral("€ ") + r.prezzo.format(QStringLiteral("#,##0.0000")));
        m_p.setFontBold(false);
        m_p.setFontSize(10);
        nellaColonna(6, 287, y + 2, r.barcode);
        m_p.setFontName(QStringLiteral("Palatino linotype"));
        m_p.setFontSize(12);
        m_pagina.riga(griglia(), y, fondo);
        // The next row takes its top from the cursor, so it is set on this row's bottom, wherever
        // the texts left it.
        m_p.setCurrentY(fondo);
        m_pagina.rigaFatta();
    }

    // Lists the group headings in the order they were printed, since rowid follows insertion. With
    // no rows in the table no index page is started.
    void indice()
    {
        QSqlQuery q =
            m_db.exec(QStringLiteral("SELECT gruppo, descrizione, pagine FROM indice ORDER BY rowid"));
        bool primo = true;
        qint64 precedente = 0;
        double l = 0;
        while (q.next()) {
            const qint64 gruppo = q.value(0).toLongLong();
            // The first row is tested apart from precedente, so a first group numbered 0 is not
            // taken for a repeat.
            if (primo) {
                m_indice.nuovaPagina();
                l = m_p.currentY();
            } else if (gruppo == precedente) {
                // Neighbouring rows with one group number give one line, with the page of the
                // first. Headings are started by a change of description instead, so several can
                // fall under a single index line.
                continue;
            }
            if (!primo && m_indice.pienaPerAltezza()) {
                m_indice.nuovaPagina();
                // The new page's heading has moved the cursor, so the line position starts again
                // from there.
                l = m_p.currentY();
            }
            primo = false;
            precedente = gruppo;
            l += 20;
            m_p.setFontBold(true);
            m_indice.testo(10, l,
                           QStringLiteral("Gruppo   ") + numeroStampa(gruppo) + QStringLiteral("  ") +
                               q.value(1).toString());
            m_indice.testo(370, l, QStringLiteral("Pag."));
            m_indice.testo(400, l, numeroStampa(q.value(2).toLongLong()), true);
            m_p.setFontBold(false);
        }
    }

    // Counts the list's pages only: testai leaves the number alone.
    int pagine() const { return m_numero; }

private:
    void testap()
    {
        // Raised before anything is drawn, so the heading and the index rows inserted later on
        // this page carry the same number.
        ++m_numero;
        m_p.setDrawWidth(3);
        m_p.setFontName(QStringLiteral("times new roman"));
        m_p.setFontSize(10);
        m_p.setCurrentX(10);
        m_p.setCurrentY(5);
        const QString tipo = parolaTipo(m_filtro);
        const QString data = QStringLiteral("dd/MM/yyyy");
        m_pagina.cella(5, 10, 100, 30);
        m_pagina.cella(100, 10, 390, 30);
        m_p.setFontSize(14);
        m_p.setFontBold(true);
        // The longest kind's heading too ends before the "Pag." box.
        m_pagina.testoFino(105, 15,
                           QStringLiteral("Listino ") + tipo + QStringLiteral(" valido dal ") +
                               m_dal.toString(data) + QStringLiteral(" al ") + m_al.toString(data),
                           390 - 2);
        m_pagina.cella(390, 10, 445, 30);
        m_p.setFontSize(10);
        m_pagina.testo(400, 15, QStringLiteral("Pag. ") + numeroStampa(m_numero), true);
        m_p.print();
        m_p.setFontBold(false);
        m_p.setFontSize(10);
        const double t = m_p.currentY();
        m_p.setFontBold(true);
        m_pagina.intestazioneColonne(griglia(), t, t + 12);
        m_p.print();
        // The first row starts under the heading boxes, not across their bottom edge.
        m_p.setCurrentY(std::max(m_p.currentY(), t + 12));
        m_p.setFontBold(false);
        // The heading's boxes are drawn at width 3, the rows that follow at width 1.
        m_p.setDrawWidth(1);
    }

    // Sets font and weight itself, as the last article leaves its own behind.
    void testai()
    {
        m_p.setDrawWidth(3);
        m_p.setFontName(QStringLiteral("times new roman"));
        m_p.setFontSize(10);
        m_p.setFontBold(false);
        m_indice.cella(5, 10, 100, 30);
        m_indice.testo(7, 15, QStringLiteral("Listino: "), true);
        m_indice.cella(100, 10, 390, 30);
        m_p.setFontSize(14);
        m_p.setFontBold(true);
        m_indice.testo(125, 15, QStringLiteral("INIDICE DEI GRUPPI E SOTTOGRUPPI"));
        m_indice.cella(390, 10, 445, 30);
        m_p.setFontSize(10);
        m_indice.testo(400, 15, QStringLiteral("."), true);
        m_p.print();
        m_p.setFontBold(false);
        m_p.setDrawWidth(1);
    }

    void intestazioneGruppo(const RigaListino &r)
    {
        // The page break must come before the insert: m_numero then names the page the heading
        // really lands on.
        if (m_pagina.pienaPerAltezza())
            m_pagina.nuovaPagina();
        m_db.exec(
            QStringLiteral("INSERT INTO indice (gruppo, sottogruppo, descrizione, descrizioneb, pagine) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {r.gruppo, r.sottogruppo, r.gruppoDescrizione, r.sottogruppoDescrizione, m_numero});
        m_p.setFontSize(14);
        m_p.setFontBold(true);
        const double y = m_p.currentY();
        // The band holds the whole line, descenders included, as far from the bottom as from the top.
        const double fondo = y + std::max(15.0, 2 + m_p.textHeight() + 2);
        m_pagina.testo(7, y + 2,
                       QStringLiteral("Gruppo :   ") + numeroStampa(r.gruppo) + QStringLiteral("  ") +
                           r.gruppoDescrizione);
        m_pagina.cella(5, y, 445, fondo);
        m_p.setCurrentY(fondo);
    }

    // A text of the row in grid column colonna (from 0), ending a margin before its right border.
    void nellaColonna(size_t colonna, double x, double y, const QString &text)
    {
        // The column number is not checked and must lie inside the grid. Column 0 ends at 35, so
        // its text may reach 33.
        m_pagina.testoFino(x, y, text, griglia()[colonna].a - 2);
    }

    Printer &m_p;
    Database &m_db;
    QString m_filtro;
    QDate m_dal, m_al;
    PaginaTabella m_pagina;
    PaginaTabella m_indice;
    // The list page being printed, 0 before the first heading; intestazioneGruppo stores it for
    // the index.
    int m_numero = 0;
};

} // namespace

// Spaces a number as Visual Basic's Print does, with a place for the sign in front and a blank
// behind: 7 gives " 7 ", -7 gives "-7 ".
QString numeroStampa(qint64 n)
{
    return (n < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + QString::number(n < 0 ? -n : n) +
           QLatin1Char(' ');
}

QString codiceTipo(int scelta)
{
    switch (scelta) {
    case 0:
        return QStringLiteral("0");
    case 1:
    case 2:
    case 3:
        return QString::number(scelta);
    // A choice outside 0 to 3 gives the empty text, which stampaListino takes as no filter.
    default:
        return {};
    }
}

// Stops at the first fault, price before dates. The reason is written only if errore is given, so
// the second pass can leave it out.
std::optional<RigaListino> leggiRigaListino(const QString &line, const QDate &oggi, QString *errore)
{
    RigaListino r;
    r.codice = col(line, 1, 9);
    r.descrizione = col(line, 10, 30);
    r.unita = col(line, 40, 2);
    r.imballo = col(line, 42, 3);
    r.iva = col(line, 45, 2);
    const QString prezzo = vb::trim(col(line, 47, 7));
    if (!vb::soloCifre(prezzo)) {
        if (errore)
            *errore = QStringLiteral("prezzo \"%1\" non numerico").arg(col(line, 47, 7));
        return std::nullopt;
    }
    // The column has no decimal point, its last four digits being decimals: "0012500" is 1.2500.
    r.prezzo = Currency::fromScaled(prezzo.toLongLong(), 4);
    r.barcode = col(line, 54, 13);
    r.gruppoDescrizione = col(line, 67, 20);
    r.sottogruppoDescrizione = col(line, 87, 20);
    r.gruppo = numero(col(line, 148, 3));
    r.sottogruppo = numero(col(line, 150, 3));
    r.validoDal = col(line, 154, 10);
    r.validoAl = col(line, 164, 10);
    // stampaListino relies on this check when it dereferences the same dates without testing them.
    for (const QString &d : {r.validoDal, r.validoAl})
        if (!data(d, oggi)) {
            if (errore)
                *errore = QStringLiteral("data di validità \"%1\" non corretta").arg(d);
            return std::nullopt;
        }
    // col always gives one character here, so at(0) holds on a short line too; the kind is then a
    // blank, which passes only without a filter.
    r.tipo = col(line, 182, 1).at(0);
    r.offerta = col(line, 202, 1) == QLatin1String("*");
    return r;
}

EsitoListino stampaListino(Printer &printer, Database &dati, const QString &fileLocale,
                           const QString &filtroTipo, const QDate &oggi,
                           const std::function<void(int)> &contatore)
{
    EsitoListino esito;
    TextFileReader in;
    if (!in.open(fileLocale)) {
        esito.errore =
            QStringLiteral("Attenzione ... il file %1 non esiste o non si può leggere").arg(fileLocale);
        return esito;
    }
    // First pass: the validity dates (the last line's) and every line checked.
    QString line;
    // Overwritten by each line, so the last one's dates remain. They stay empty only if the file
    // has no line but blank ones.
    QString dal, al;
    while (in.readLine(line)) {
        if (rigaVuota(line))
            continue;
        QString perche;
        const auto r = leggiRigaListino(line, oggi, &perche);
        if (!r) {
            esito.errore = QStringLiteral("Attenzione ... riga %1 del listino non corretta: %2")
                               .arg(in.lineNumber())
                               .arg(perche);
            // Nothing has been printed or deleted yet, so a bad line leaves the printer and the
            // old index untouched.
            return esito;
        }
        dal = r->validoDal;
        al = r->validoAl;
    }
    in.close();
    if (!dal.isEmpty()) {
        esito.dal = *data(dal, oggi);
        esito.al = *data(al, oggi);
    }

    Transaction tx(dati);
    dati.exec(QStringLiteral("DELETE FROM indice"));
    // Built only now because the page heading, which inizia prints, shows the validity dates.
    Stampa stampa(printer, dati, filtroTipo, esito.dal, esito.al);
    stampa.inizia();
    if (!in.open(fileLocale)) {
        esito.errore = QStringLiteral("Attenzione ... il file %1 non si può leggere").arg(fileLocale);
        return esito;
    }
    QString codicePrima;
    QString gruppoPrima;
    bool primo = true;
    while (in.readLine(line)) {
        if (rigaVuota(line))
            continue;
        const auto r = leggiRigaListino(line, oggi);
        if (!r)
            continue; // checked in the first pass; a file changed since is not printed half-read
        const bool stampabile =
            (filtroTipo.isEmpty() || QString(r->tipo) == filtroTipo) && r->codice != codicePrima;
        // Updated before the filter takes effect, so the comparison is with the previous line
        // read, printed or not. Repeats are dropped only when adjacent: codes A, A, B, A print as
        // A, B, A.
        codicePrima = r->codice;
        if (!stampabile)
            continue;
        const bool nuovoGruppo = primo || r->gruppoDescrizione != gruppoPrima;
        primo = false;
        // Reached only by printed articles, so lines filtered out in between do not cause a second
        // heading for the same group.
        gruppoPrima = r->gruppoDescrizione;
        ++esito.articoli;
        stampa.articolo(*r, nuovoGruppo);
        if (contatore)
            contatore(esito.articoli);
    }
    in.close();
    esito.pagine = stampa.pagine();
    // Reads the rows inserted during this run, still inside the open transaction.
    stampa.indice();
    tx.commit();
    esito.ok = true;
    return esito;
}

} // namespace printing
