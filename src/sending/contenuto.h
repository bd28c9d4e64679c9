#pragma once

#include "sending/selection.h"

#include <functional>
#include <initializer_list>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace orders {
struct Line;
}

// What a sending carried of a line: every field of it that the order file, the PDF documents or
// the workbooks write. The one rule of a carried line that changed: before "Invia" (the order is
// left out) and when a cut sending is settled (what went is recorded, what is ordered beyond it
// waits, the rest is told) the same fields are compared by the same table.
namespace sending {

// A field the documents carry.
enum class Campo
{
    Articolo,
    Unita,
    Quantita,
    Ean,
    Descrizione,
    DescrizioneListino,
    Imballo,
    Iva,
    Prezzo,
    Importo,
    Nota,
    TipoMerce,
    Offerta,
    CodiceReparto,
    Reparto,
    InizioOfferta,
    FineOfferta,
    OffertaListino,
    TipoListino,
};

// A set of fields.
class Campi
{
public:
    Campi() = default;
    Campi(std::initializer_list<Campo> campi);
    bool contiene(Campo campo) const { return (m_bit & bit(campo)) != 0; }
    // As the record of a sending in flight keeps it: a bit for each field, in the table's order.
    quint32 bit() const { return m_bit; }
    static Campi daBit(quint32 bit);
    static Campi tutti() { return daBit(~quint32(0)); }
    bool operator==(const Campi &) const = default;

private:
    static quint32 bit(Campo campo) { return quint32(1) << static_cast<int>(campo); }
    quint32 m_bit = 0;
};

// Each field as the documents print it, taken at the build: the barcode by its key, the descriptions
// as they stand, blanks included (a catalogue description of 50 blanks is what the documents
// printed for it), the other texts without the blanks around them, which no document shows.
struct Contenuto
{
    // What is ordered.
    qint32 articoli = 0;
    QString unita;
    double quantita = 0;
    // How it is described and priced: the line's own fields...
    QString ean, descrizione, iva, nota, tipoMerce, offerta, codiceReparto, reparto;
    double imballo = 0, prezzo = 0, importo = 0;
    // ... and its catalogue article's (empty when the article is not in the catalogue).
    QString descrizioneListino, inizioOfferta, fineOfferta, offertaListino, tipoListino;
    // The description the document printed was the catalogue's (descrizioneListino), not the
    // line's own words.
    bool listinoStampato = false;
    // The texts a record of an earlier version kept without the blanks around them: compared
    // without theirs. Catalogue words so kept and empty may have been blanks the document printed.
    Campi rifilati;

    bool operator==(const Contenuto &) const = default;
};

// The documents a sending sends, and the fields each one carries of a line: the order file
// (orderfile.cpp: the record's 18 fields), the department document and the goods-type document
// (orderdocument.cpp), the order and flyer workbooks (cartelle.cpp). What is ordered is compared
// whatever the document, where it decides where a line goes too.
enum class Documento
{
    FileOrdine,
    Reparti,
    TipiDiMerce,
    Cartelle
};
Campi campiDi(Documento documento);

// What a document carries of a selected line, as its writer prints it.
Contenuto contenutoDi(const SelectedLine &line, Documento documento = Documento::FileOrdine);
// Whether the document prints the catalogue's 50-character description of the line rather than the
// line's own words: the order file where the article has one that is not empty (blanks are one),
// the PDF documents where it has one at all, the workbooks always (nothing when there is none). The
// writers and the comparison ask this one rule.
bool stampaIlListino(const SelectedLine &line, Documento documento);
// What a record of an earlier version kept of each line: its article, quantity and price.
Campi campiDiPrima();

// A change of what is ordered (the article, the unit, the quantity) waits as a new line; any other
// changes how the line is described or priced, and sends nothing again.
bool ordinato(Campo campo);
// The field in the clerk's words ("unità", "prezzo").
QString nome(Campo campo);
// Its value in `c` as the clerk reads it ("3", "CT", "1,00").
QString valore(Campo campo, const Contenuto &c);

// The catalogue's one rule of "the same product" (catalogo::Catalogo::stessoProdotto): whether the
// barcode is one of the article's.
using StessoProdotto = std::function<bool(qint32 articolo, const QString &barcode)>;

// The fields of `campi` in which `ora` differs from `andato` as the documents print them, in the
// table's order: the description the document printed (the line's own words only where it printed
// them, as the build kept it), the price as the file writes it, the amount with its VAT to the
// cent. What the program writes by itself is no change: the catalogue's words a totalling,
// download or offers import brings, and an article given to a line that named none when the
// barcode that went is one of that article's, whatever barcode the line holds now. A text kept
// without its blanks (Contenuto::rifilati) is compared trimmed, and where the catalogue's words were
// so kept empty, blank ones the article has now were printed (blank) then too.
QList<Campo> cambiati(const Contenuto &andato, const Contenuto &ora, Campi campi,
                      const StessoProdotto &stessoProdotto);
// Their names, apart by ", ".
QString nomi(const QList<Campo> &campi);
// The fields whose values the comparison of `campi` reads: those and what is ordered, the VAT
// beside the amount.
Campi letturaDi(Campi campi);
// The fields of `campi` whose stored values differ, as they stand (trimmed, where either was kept
// without its blanks).
QList<Campo> diversi(const Contenuto &a, const Contenuto &b, Campi campi);

// The stored line as it was when it went: every field of its own as the sending's build read it,
// the catalogue's words it printed among them (of a record of an earlier version, which knows only
// `campi`, the article, quantity and price, its total in proportion), its pieces after its quantity
// and pack. A text that differs from the line's only by the blanks around it keeps the line's form.
orders::Line comeAndata(const orders::Line &ora, const Contenuto &andato, Campi campi);
// The fields the program copies onto a line from the catalogue by itself (offer kind, goods type,
// department, the 50 characters), which a line that went keeps as they went.
Campi campiDelCatalogo();

// The content as the record of a sending in flight keeps it: the table's values (valoriDeiCampi(),
// in the table's order) and then whether the catalogue's description was printed, each after a
// comma, appended to the JSON text of the line's array; read back from `da` on. contenutoScritto()
// says whether the values from `da` on are exactly those, of the kinds written (a text, a number or
// null, a whole number; 0 or 1): a record holding another is damaged. The forms earlier versions
// kept are read by the record's reader (letturaincorso.cpp), from the first `valori` of the table's
// values alone (valoriScritti(), leggiValori()): a field is added at the table's end, and counted
// here (contenuto.cpp checks the count against the table).
void scriviContenuto(QByteArray &json, const Contenuto &c);
Contenuto leggiContenuto(const QJsonArray &a, qsizetype da);
bool contenutoScritto(const QJsonArray &a, qsizetype da);
constexpr qsizetype valoriDeiCampi()
{
    return 19;
}
constexpr qsizetype valoriContenuto()
{
    return valoriDeiCampi() + 1;
}
bool valoriScritti(const QJsonArray &a, qsizetype da, qsizetype valori = valoriDeiCampi());
Contenuto leggiValori(const QJsonArray &a, qsizetype da, qsizetype valori = valoriDeiCampi());
// The fields that hold a text.
Campi campiDiTesto();

} // namespace sending
