/*
 * Decides where pages end and draws the cells of a table on the printer. A print calls inizia
 * once, draws a row and then reports it with rigaFatta, which closes the page when the row count
 * or the height is reached. The row count starts from 0 on each page, before the header runs.
 */
#include "printing/tablepage.h"

#include "platform/print/fittext.h"

namespace printing {

PaginaTabella::PaginaTabella(Printer &printer, Regole regole, std::function<void()> intestazione,
                             std::function<void()> piede)
    : m_p(printer), m_r(regole), m_intestazione(std::move(intestazione)), m_piede(std::move(piede))
{}

// Without a width the printer keeps the scale it has.
void PaginaTabella::inizia()
{
    if (m_r.larghezza > 0)
        m_p.setScale(0, 0, m_r.larghezza, m_r.altezza);
    m_righe = 0;
    if (m_intestazione)
        m_intestazione();
}

void PaginaTabella::nuovaPagina()
{
    if (m_piede)
        m_piede();
    m_p.newPage();
    m_righe = 0;
    if (m_intestazione)
        m_intestazione();
}

// With a limit of 40 the 40th call starts the new page and returns true, leaving the count at 0.
bool PaginaTabella::rigaFatta()
{
    ++m_righe;
    if ((m_r.righePerPagina > 0 && m_righe >= m_r.righePerPagina) || pienaPerAltezza()) {
        nuovaPagina();
        return true;
    }
    return false;
}

void PaginaTabella::cella(double x1, double y1, double x2, double y2)
{
    m_p.line(x1, y1, x2, y2, Printer::Shape::Box);
}

void PaginaTabella::testo(double x, double y, const QString &text, bool aCapo)
{
    m_p.setCurrentX(x);
    m_p.setCurrentY(y);
    if (aCapo)
        m_p.print(text);
    else
        m_p.printInline(text);
}

void PaginaTabella::testoFino(double x, double y, const QString &text, double fine)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    printWithin(m_p, x, y, fine, text.left(n), false);
}

void PaginaTabella::riga(const Griglia &griglia, double top, double bottom)
{
    for (const Colonna &c : griglia)
        cella(c.da, top, c.a, bottom);
}

void PaginaTabella::intestazioneColonne(const Griglia &griglia, double top, double bottom)
{
    for (const Colonna &c : griglia) {
        cella(c.da, top, c.a, bottom);
        testoFino(c.da + 2, top + 2, QString::fromUtf8(c.titolo), c.a - 2);
    }
}

// The line lies one unit below the text, and the print position is put back afterwards so that the
// next text starts where it would have without it.
void PaginaTabella::filetto(double fino)
{
    const double y = m_p.currentY() + 1;
    const double x = m_p.currentX();
    m_p.line(0, y, fino, y);
    m_p.setCurrentX(x);
    m_p.setCurrentY(y - 1);
}

} // namespace printing
