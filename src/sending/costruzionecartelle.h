#pragma once

#include "sending/cartelle.h"
#include "sending/clienteinvio.h"

#include <map>
#include <memory>
#include <optional>
#include <QDir>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>
#include <vector>

namespace workbook {
class Sheet;
class Workbook;
} // namespace workbook

// "Crea file Excel" step by step. creaCartelle runs the steps in order; each one works on what the
// earlier ones left, so a test can stop after any of them and look.
namespace sending {

// How each kind of flyer sheet is laid out.
struct Modello
{
    const char *foglio;
    int righe;
    int rigaIntestazione;
    // The Gran Risparmio sheets also clear column C, and their locked cells keep what they hold;
    // the cash sheet's B cells are written whatever their protection flag.
    bool protetto;
};

// One flyer workbook of the run.
struct Volantino
{
    Volantino();
    ~Volantino();
    Volantino(Volantino &&) noexcept;
    Volantino &operator=(Volantino &&) noexcept;

    bool cash = true;
    int slot = 0;   // Gran Risparmio: 1..3
    QString nome;   // file name in the data folder
    QString locale; // its local path
    QString xlsx;   // the .xlsx that is read and written (a converted copy for .xls)
    std::unique_ptr<workbook::Workbook> libro;
    workbook::Sheet *foglio = nullptr;
    const Modello *modello = nullptr;
    std::map<QString, std::vector<int>> righe; // barcode -> the sheet rows that list it
    struct Quantita
    {
        double colli = 0;
        QString um;
        QList<LineKey> linee;
    };
    std::map<int, Quantita> scritte; // sheet row -> what goes into it
    bool scritto = false;
    bool daRiconvertire = false;        // an .xls flyer saved as .xlsx, waiting for its way back
    bool vuoto = false;                 // a file of 0 bytes: nothing to read, left as it is
    QString rifiuto;                    // why it is not read (its name answers two files)
    QList<ChiavePromozione> promozioni; // the promotions whose form it is
};

// Why a line is left out, and what the clerk can do about it.
struct Esclusione
{
    QString motivo;
    QString rimedio;
    // Of a promotion without its form: the form is one the build never sends (beyond the third GR,
    // no name, a name not valid, the cash flyer's own file), so no file put in the data folder
    // makes it go.
    bool maiInviata = false;
};

class CostruzioneCartelle
{
public:
    CostruzioneCartelle(Session &session, SendingState &state, const CartelleInput &input, StatusSink status,
                        std::shared_ptr<Office> office);

    // The program's own old order files out of the data folder; a user's files named "ord…" stay.
    void cancellaOrdiniVecchi();
    // The chosen orders, their site and its customer; false when there is no line to send.
    bool scegliOrdini();
    // The scratch table of the promotion lines' barcodes, rebuilt at every run.
    void preparaPromozioni();
    // The flyer workbooks of the data folder: the cash one, and up to three named by the offers.
    void trovaVolantini();
    // Each flyer's sheet read, the .xls ones through LibreOffice together; false when the user
    // gave up the conversion (nothing is written then).
    bool leggiVolantini();
    // Each line into one workbook (destino): a line of no promotion into the order workbook, one of
    // its order's promotion onto that promotion's form, one of another promotion onto the first
    // flyer whose row for one of its barcodes can be written; one ordered at the list's terms that
    // no flyer lists into the order workbook; quantities summed per sheet row. A line that fits nowhere is
    // listed with why and what the clerk can do.
    void assegnaRighe();
    // The flyers filled: old quantities out (unlocked cells only), the header, the new quantities.
    void riempiVolantini();
    // The order workbook: a new one from the empty template, the normal lines only.
    void scriviOrdine();
    // Back to .xls, all in one run; each file put in place whole.
    void mettiAPosto();
    // What was made, and the lines each workbook carries.
    void resoconto();

    CartelleResult &risultato() { return m_r; }
    const std::vector<Volantino> &volantini() const { return m_volantini; }
    const QList<const SelectedLine *> &normali() const { return m_normali; }

private:
    // LibreOffice's and the workbook's words name the working copies: the user reads the file
    // each copy stands for.
    QString perUtente(QString text) const;
    QString cliente() const;
    // A line's key in the lines that went nowhere ("anno/numero/bns").
    static QString chiave(const LineKey &k);
    QString lavoro(const QString &name) const { return m_lavoro.filePath(name); }
    // A file put in place whole from a working copy; false, and said, when it could not be.
    bool metti(const QString &da, const QString &a);
    void nonScritto(const Volantino &v);
    // The steps of leggiVolantini. The flyer `i` given its local path and its working copies, or why
    // it is not read; the copy of an .xls flyer that LibreOffice is to convert, else empty.
    QString preparaLettura(size_t i);
    // The .xls copies converted in one run of LibreOffice; false when the user gave it up.
    bool convertiXls(const QStringList &daConvertire);
    // The flyer's sheet opened and the rows of each barcode it lists found, or why not, told.
    void leggiFoglio(Volantino &v);
    // A line left out: listed with why and what the clerk can do.
    void esclusa(const LineKey &key, qint32 articolo, const Esclusione &perche);
    // Where a line is looked for: by its order's promotion and the promotions of its article.
    Destino destinoDi(const SelectedLine &l) const;
    // The flyers a line may go on, in the order they are looked in; none, and why, when the form of
    // its order's promotion is not there.
    std::vector<Volantino *> candidati(const SelectedLine &l, const Destino &d, Esclusione *assente);
    // Where a line goes on the flyers it may go on: the first whose row for one of its barcodes
    // can be written, and the row; where none can, the first locked row (bloccato); the first flyer
    // it may go on that could not be read, and whether only the cash flyer, which takes no frozen
    // goods, lists it.
    struct Posto
    {
        Volantino *dove = nullptr;
        int riga = 0;
        bool bloccato = false;
        const Volantino *illeggibile = nullptr;
        bool soloCash = false;
    };
    Posto posto(const SelectedLine &l, const std::vector<Volantino *> &lista);
    // No flyer lists the line: none that was read, and none that could not be read or is missing
    // may; a form the build never sends is none.
    bool inNessunVolantino(const SelectedLine &l, const Posto &p) const;
    // Why a line has no place on the flyers it may go on.
    Esclusione senzaPosto(const SelectedLine &l, const Destino &d, const std::vector<Volantino *> &lista,
                          const Posto &p) const;
    // The line's quantity onto its row, summed with the lines already there; why not, when the row's
    // cell is locked or holds another unit.
    Esclusione colloca(const SelectedLine &l, const Posto &p);
    // A Gran Risparmio promotion of the offers (locte) given its form: the slot of a file already
    // taken, whatever the case or the name it goes by, else the next slot n, or why it has none.
    void slotGr(const ChiavePromozione &p, const QString &nome, int &n);

    Session &m_s;
    SendingState &m_state;
    CartelleInput m_in;
    StatusSink m_status;
    std::shared_ptr<Office> m_office;
    CartelleResult m_r;
    ClienteInvio m_cliente; // the shop and the site the workbooks name
    QString m_cartella;     // the data folder as the program names it ("C:\tarvek\")
    QDir m_dati;            // and on this machine
    QString m_ordineLocale;
    std::map<qint32, QStringList> m_codici; // article -> its barcodes
    // Of each chosen order made from a promotion: that promotion, and its kind (an order written
    // before the number was kept: the kind alone).
    struct Origine
    {
        ChiavePromozione promozione;
        QString tipo;
    };
    QHash<OrderKey, Origine> m_origini;
    QHash<QString, QList<ChiavePromozione>> m_promozioniArticolo; // article code -> promotions listing it
    QHash<ChiavePromozione, QString> m_tipoPromozione;            // the offers' kind of each promotion
    QHash<ChiavePromozione, size_t> m_forma;                      // a promotion -> its form in m_volantini
    QHash<ChiavePromozione, Esclusione> m_senzaForma;             // a promotion without one, and why
    QString m_fileCash;                                           // the cash flyer's file by its real path
    // A Gran Risparmio file named by the offers, by its real path (a file not there: its name case
    // folded): its form, or why none.
    struct FileGr
    {
        std::optional<size_t> volantino;
        Esclusione assente;
    };
    QHash<QString, FileGr> m_fileGr;
    std::vector<Volantino> m_volantini;
    QList<const SelectedLine *> m_normali;
    QTemporaryDir m_lavoro;
    std::vector<std::pair<QString, QString>> m_copie; // working copy -> the user's file
    QStringList m_daRiconvertire;                     // .xlsx files for the way back
    bool m_ordineScritto = false;
    bool m_riconvertiti = true;
};

} // namespace sending
