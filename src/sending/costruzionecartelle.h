#pragma once

#include "sending/cartelle.h"

#include <map>
#include <memory>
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

    Destino tipo = Destino::Cash;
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
    bool daRiconvertire = false; // an .xls flyer saved as .xlsx, waiting for its way back
    bool vuoto = false;          // a file of 0 bytes: nothing to read, left as it is
    QString rifiuto;             // why it is not read (its name answers two files)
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
    // Each line into one workbook: the normal ones into the order workbook, a promotion line onto
    // the first sheet row of its kind that lists one of its barcodes, quantities summed per row;
    // a line that fits nowhere is listed with its reason.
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
    // The workbook a line goes to: by its order's promotion, or its own offer kind.
    Destino destinoDi(const SelectedLine &l) const;

    Session &m_s;
    SendingState &m_state;
    CartelleInput m_in;
    StatusSink m_status;
    std::shared_ptr<Office> m_office;
    CartelleResult m_r;
    QString m_cartella; // the data folder as the program names it ("C:\tarvek\")
    QDir m_dati;        // and on this machine
    QString m_ordineLocale;
    std::map<qint32, QStringList> m_codici;   // article -> its barcodes
    QHash<OrderKey, QString> m_offertaOrdini; // a promotion's order -> its offer kind
    std::vector<Volantino> m_volantini;
    QList<const SelectedLine *> m_normali;
    QTemporaryDir m_lavoro;
    std::vector<std::pair<QString, QString>> m_copie; // working copy -> the user's file
    QStringList m_daRiconvertire;                     // .xlsx files for the way back
    bool m_ordineScritto = false;
    bool m_riconvertiti = true;
};

} // namespace sending
