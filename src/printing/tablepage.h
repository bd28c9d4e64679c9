#pragma once

#include "platform/print/printer.h"

#include <functional>
#include <QString>
#include <vector>

// The page layer of the tabular prints (price list, inventory, price changes): a page scale, a
// page header run at every new page, a page that ends after so many rows or at a height, and the
// boxed cells of a column grid.
namespace printing {

struct Colonna
{
    double da, a;       // left and right edge in page units
    const char *titolo; // the heading box's caption
};
using Griglia = std::vector<Colonna>;

class PaginaTabella
{
public:
    struct Regole
    {
        double larghezza = 0, altezza = 0; // page units across and down; 0: twips
        int righePerPagina = 0;            // a page ends after so many rows; 0: no count
        double fondo = 0;                  // a page ends when the print position reaches it; 0: none
    };

    // piede, when given, closes a full page before the next one starts.
    PaginaTabella(Printer &printer, Regole regole, std::function<void()> intestazione,
                  std::function<void()> piede = {});

    Printer &printer() { return m_p; }
    // The first page: the scale, then the header.
    void inizia();
    // Ends the page and prints the header of the next one.
    void nuovaPagina();
    // True when a row or heading starting now would pass the page's height.
    bool pienaPerAltezza() const { return m_r.fondo > 0 && m_p.currentY() >= m_r.fondo; }
    // Counts a printed row and starts a new page when the page is full (by count or height).
    // True when a new page was started.
    bool rigaFatta();
    int righeSullaPagina() const { return m_righe; }

    // An outlined box.
    void cella(double x1, double y1, double x2, double y2);
    // A text whose top-left is at (x, y); with aCapo the position then goes to the next line.
    void testo(double x, double y, const QString &text, bool aCapo = false);
    // A text at (x, y) that ends before fine: the font is made smaller, down to 6 points, then the
    // text is cut (printWithin); trailing blanks, which show nothing, are left out.
    void testoFino(double x, double y, const QString &text, double fine);
    // The boxes of every column of the grid from top to bottom.
    void riga(const Griglia &griglia, double top, double bottom);
    // The heading boxes of the grid with their captions 2 units inside.
    void intestazioneColonne(const Griglia &griglia, double top, double bottom);
    // A straight line across the page just below the print position (twips pages).
    void filetto(double fino = 16000);

private:
    Printer &m_p;
    Regole m_r;
    std::function<void()> m_intestazione;
    std::function<void()> m_piede;
    int m_righe = 0;
};

} // namespace printing
