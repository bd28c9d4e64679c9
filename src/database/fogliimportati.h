#pragma once

#include <cstddef>
#include <optional>
#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <string_view>
#include <vector>

// What `fogli_importati` keeps of an input that went into an order (a reading file, a workbook):
// the key of each of its readings (or rows) in order, which of them went into that order, and what
// finds the run again without reading any other run's keys: its first key (indexed), its first
// keys together, how many it has, the key of them all and the lines it left to type again.
namespace fogliimportati {

// The kinds of input: a reading's keys never meet a workbook row's. A reading is known by the values
// its terminal wrote (`perValore`: its fields as written, the quantity as the number it spells); the
// runs of earlier versions kept it by its fields as written, the quantity's zeros too (`scritte`),
// or as the road that read it made it (`letture`: its barcode, article, quantity and unit), and are
// matched by keys of those forms.
inline const QString perValore = QStringLiteral("valori:");
inline const QString scritte = QStringLiteral("scritte:");
inline const QString letture = QStringLiteral("letture:");
inline const QString righe = QStringLiteral("righe:");

// How many of a run's first keys the column `inizio` keeps: a file is compared with a run's other
// keys only when these agree with its own.
constexpr size_t inizio = 64;

// FNV-1a over 64 bits: a key of its own, the same on every machine and version, cheap enough for
// a file of 30,000 readings. Keys of keys go through it as well, each key's eight bytes in turn.
class Chiave
{
public:
    void add(const void *data, size_t size)
    {
        const auto *bytes = static_cast<const unsigned char *>(data);
        for (size_t i = 0; i < size; ++i) {
            m_value ^= bytes[i];
            m_value *= 1099511628211ULL;
        }
    }
    // A text as shown, blanks around it aside, and its end.
    void add(const QString &text);
    // A quantity: 0 and -0 are one.
    void add(double quantity);
    void add(qint32 code) { add(&code, sizeof code); }
    // A key, as its eight bytes from the most significant.
    void addKey(quint64 key);
    quint64 value() const { return m_value; }

private:
    quint64 m_value = 14695981039346656037ULL;
};

// A run as the table keeps it beside one of its orders.
struct Acquisizione
{
    QString tipo; // letture or righe
    std::vector<quint64> chiavi;
    // Which of the keys went into the row's order (a reading not found, or written into another
    // order of the run, did not).
    std::vector<bool> nellOrdine;
    int sinistra = 0; // lines the run left for the clerk to type again
    // The last reading came from a line without its line end: a transfer may have cut it. Unknown
    // (a run an earlier version kept): it may have been.
    std::optional<bool> tronca = false;
    // The article of the line each reading went into (none kept: unknown, every line counts), as
    // the runs of an earlier version kept it.
    std::vector<qint32> articoli;
    // The identity of the order line each reading went into (0: none); none kept: unknown.
    std::vector<qint64> identita;
    // Each reading as its terminal wrote it (readings::Reading::written), where the run keeps it:
    // a later file cut inside a reading is compared with it.
    std::vector<QString> testi;
    // The quantity the run took of its last reading: what a cut one's short form gave its line.
    std::optional<double> ultima;
};

// The columns the rows of a run have beside those of a workbook's digest, in the table's order,
// and their values (the keys as BLOBs).
inline const QString colonne = QStringLiteral("primo, quante, sinistra, intera, inizio, nellordine, chiavi, "
                                              "tronca, articoli, identita, testi, primotesto, ultima");
QVariantList valori(const Acquisizione &a);
// A parameter for each of them: "?, ?, ...".
QString parametri();

// The keys packed as the table keeps them, eight bytes each from the most significant.
QByteArray impacca(const quint64 *keys, size_t n);
std::vector<quint64> spacchetta(std::string_view packed);
// The key of the first n keys together, as the column `intera` keeps that of all of them.
quint64 chiaveDi(const quint64 *keys, size_t n);
// The column `primo`: SQLite's integers are signed.
inline qint64 primo(quint64 key)
{
    return qint64(key);
}
// The articles as the column `articoli` keeps them, four bytes each from the most significant.
QByteArray impaccaArticoli(const std::vector<qint32> &articles);
std::vector<qint32> articoliDi(std::string_view packed);
// Whether key i went into the row's order, by the column `nellordine`.
bool nellOrdine(std::string_view bits, size_t i);
// The line identities as the column `identita` keeps them, eight bytes each.
QByteArray impaccaIdentita(const std::vector<qint64> &identities);
std::vector<qint64> identitaDi(std::string_view packed);
// The readings as written, as the column `testi` keeps them (compressed); the first of them is the
// column `primotesto`, by which a file that holds only a cut first reading finds the run.
QByteArray impaccaTesti(const std::vector<QString> &texts);
std::vector<QString> testiDi(const QByteArray &packed);

// A row the program wrote before the keys had columns of their own: its digest "letture:N:"
// followed by the keys in base64, N the lines left to type again. Every key counts as in its
// order, as that program counted it. Nothing when the digest is not one.
std::optional<Acquisizione> daImprontaVecchia(const QString &impronta);

} // namespace fogliimportati
