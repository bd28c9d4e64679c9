#include "sending/orderfile.h"

#include "platform/files/fileops.h"
#include "platform/files/textfile.h"
#include "platform/net/ftpsession.h"
#include "platform/vb/currency.h"
#include "platform/vb/dates.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "sending/contenuto.h"

#include <algorithm>
#include <cmath>
#include <QRegularExpression>
#include <QSet>

namespace sending {

namespace {

// A number through a zero mask of the given width ("00000"), appended to `r`; whole numbers take
// the short road. A negative number keeps the width: its sign takes the first place ("-0015").
void zeros(QString &r, double value, int width)
{
    if (value < 0) {
        r += u'-';
        zeros(r, -value, width - 1);
        return;
    }
    if (value < 1e15 && std::floor(value) == value) {
        // Thousands of records a file: the digits put in place without a number-to-text pass.
        auto n = static_cast<qint64>(value);
        int cifre = 1;
        for (qint64 resto = n / 10; resto > 0; resto /= 10)
            ++cifre;
        const qsizetype inizio = r.size();
        r.resize(inizio + std::max(width, cifre), u'0');
        for (QChar *at = r.data() + r.size(); n > 0; n /= 10)
            *--at = QChar(u'0' + int(n % 10));
        return;
    }
    r += vb::format(value, QString(width, u'0'));
}

QString zeros(double value, int width)
{
    QString r;
    zeros(r, value, width);
    return r;
}

// A text field as the record holds it: a ";" would add a field and a line break, a tab or any
// other control character (a price-list cell can hold them) would split or spoil the record.
QString fieldText(QString s)
{
    // Most texts need nothing: left shared.
    if (std::none_of(s.cbegin(), s.cend(),
                     [](QChar c) { return c == u';' || c.category() == QChar::Other_Control; }))
        return s;
    for (QChar &c : s) {
        if (c == u';')
            c = u',';
        else if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return s;
}

// A text fixed to a width counted in the file's bytes, appended to `r`: a character the code page
// cannot hold is written as one '?', whatever its length here.
void fixedBytes(QString &r, const QString &value, int width)
{
    // Most texts are plain printable ASCII, their own bytes: the round trip only for the others.
    const bool semplice = std::all_of(value.cbegin(), value.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u';';
    });
    if (!semplice) {
        r += vb::fixed(textfile::fromCp1252(textfile::toCp1252(fieldText(value))), width);
        return;
    }
    const qsizetype n = std::min<qsizetype>(value.size(), width);
    r.append(value.constData(), n);
    r.resize(r.size() + width - n, u' ');
}

QString shortDate(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// An offer date of the catalogue in the short form, or 10 blanks, appended to `r`.
void offerDate(QString &r, const SelectedLine &l, const QVariant &value)
{
    const auto vuota = [&r] { r.resize(r.size() + 10, u' '); };
    if (!l.articoloTrovato || value.isNull())
        return vuota();
    // The stored form "YYYY-MM-DD ..." turned around without a full date parse.
    const QString t = value.toString();
    if (t.size() >= 10 && t.at(4) == u'-' && t.at(7) == u'-') {
        const QChar giorno[] = {t[8], t[9], u'/', t[5], t[6], u'/', t[0], t[1], t[2], t[3]};
        r.append(giorno, 10);
        return;
    }
    const auto d = vb::fromDbText(t);
    if (!d)
        return vuota();
    r += shortDate(d->date());
}

// A catalogue text's first character, or a blank when the article or the field is missing,
// appended to `r`.
void catalogueChar(QString &r, const SelectedLine &l, const QVariant &value)
{
    const QString t = l.articoloTrovato ? text(value) : QString();
    const QChar c = t.isEmpty() ? QChar(u' ') : t.at(0);
    r += c == u';' ? QChar(u',') : c.category() == QChar::Other_Control ? QChar(u' ') : c;
}

} // namespace

namespace {

// The first four fields, the same in every record of a file.
QString prefisso(const RecordContext &c)
{
    return QString::number(c.oggi.year()).rightJustified(4, u'0') + u';' +
           zeros(static_cast<double>(c.codiceFile), 6) + u';' +
           zeros(static_cast<double>(c.numeroOrdine), 5) + u';' + shortDate(c.oggi) + u';';
}

QString record(const QString &prefisso, OrderFileKind kind, const RecordContext &c, const SelectedLine &l)
{
    const bool ord = kind == OrderFileKind::Ord;
    QString descrizione = text(l.descrizione);
    if (ord && stampaIlListino(l, Documento::FileOrdine))
        descrizione = text(l.desa50);
    descrizione = fieldText(descrizione);

    // The 18 fields, each ended by ";", appended in place: thousands of records per file.
    QString r;
    r.reserve(200);
    r += prefisso;
    zeros(r, l.articoli, 9);
    r += u';';
    fixedBytes(r, text(l.eanrig), 13);
    r += u';';
    if (ord)
        fixedBytes(r, descrizione, 50);
    else
        r += descrizione;
    r += u';';
    zeros(r, l.imballo, 3);
    r += u';';
    if (ord)
        fixedBytes(r, vb::trim(text(l.unitam)), 2);
    else
        r += fieldText(vb::trim(text(l.unitam)));
    r += u';';
    fixedBytes(r, text(l.iva), 2);
    r += u';';
    // Whole units only: a line with a fraction is refused by the selection, never rounded here.
    zeros(r, l.quantita, 5);
    r += u';';
    if (ord) {
        offerDate(r, l, l.data1);
        r += u';';
        offerDate(r, l, l.data2);
        r += u';';
        catalogueChar(r, l, l.tipoffArticolo);
        r += u';';
    } else {
        r += QLatin1String(";;;");
    }
    zeros(r, static_cast<double>(Currency::fromDouble(l.prezzo).raw()), 9);
    r += u';';
    if (ord) {
        catalogueChar(r, l, l.tipartArticolo);
        r += c.aggiunta ? QLatin1String(";A;") : QLatin1String("; ;");
        if (c.aggiunta)
            zeros(r, static_cast<double>(c.ordinePrecedente), 5);
        else
            r += QLatin1String("     ");
        r += u';';
    } else {
        r += QLatin1String(";;;");
    }
    return r;
}

} // namespace

QString orderRecord(OrderFileKind kind, const RecordContext &c, const SelectedLine &l)
{
    return record(prefisso(c), kind, c, l);
}

std::optional<RecordLetto> recordLetto(QByteArray line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    // 18 fields, each ended by ";".
    const QList<QByteArray> campi = line.split(';');
    const qsizetype n = campi.size();
    if (n < 19)
        return std::nullopt;
    bool ok[6] = {};
    RecordLetto r{campi.at(0).toInt(&ok[0]),          campi.at(1).toLongLong(&ok[1]),
                  campi.at(2).toLongLong(&ok[2]),     campi.at(4).toLongLong(&ok[3]),
                  campi.at(n - 9).toLongLong(&ok[4]), campi.at(n - 5).toLongLong(&ok[5])};
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }))
        return std::nullopt;
    const auto testo = [](const QByteArray &campo) { return textfile::fromCp1252(campo); };
    r.ean = testo(campi.at(5));
    r.descrizione = testo(campi.mid(6, n - 18).join(';'));
    r.imballo = campi.at(n - 12).trimmed().toLongLong();
    r.unita = testo(campi.at(n - 11));
    r.iva = testo(campi.at(n - 10));
    return r;
}

QString orderFileName(OrderFileKind kind, qint64 codiceFile, qint64 numeroOrdine, const QDateTime &when)
{
    return (kind == OrderFileKind::Ord ? QStringLiteral("ORD") : QStringLiteral("XXX")) +
           zeros(static_cast<double>(codiceFile), 6) + zeros(static_cast<double>(numeroOrdine), 5) +
           vb::formatDate(when, QStringLiteral("yyyymmddhhnn")) + QStringLiteral(".TXT");
}

QString remoteOrderName(const QString &fileName)
{
    // Program paths use "\\", local ones "/".
    const QString name = fileName.mid(std::max(fileName.lastIndexOf(u'\\'), fileName.lastIndexOf(u'/')) + 1);
    return name.startsWith(QStringLiteral("ORD"), Qt::CaseInsensitive) ? name.mid(3) : name;
}

namespace {

// A name of the minute it was built ("...202403050915.TXT"): what comes before the minute, and after.
const QRegularExpression &nomeDelMinuto()
{
    static const QRegularExpression minute(QStringLiteral("^(.*)(\\d{12})(\\.TXT)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return minute;
}

} // namespace

bool nomeDelloStessoFile(const QString &name, const QString &other)
{
    if (name.compare(other, Qt::CaseInsensitive) == 0)
        return true;
    const QRegularExpressionMatch a = nomeDelMinuto().match(name);
    const QRegularExpressionMatch b = nomeDelMinuto().match(other);
    return a.hasMatch() && b.hasMatch() && a.captured(1).compare(b.captured(1), Qt::CaseInsensitive) == 0 &&
           a.captured(3).compare(b.captured(3), Qt::CaseInsensitive) == 0;
}

QString nomeLibero(const QString &remoteName, const QStringList &onServer)
{
    QSet<QString> taken;
    for (const QString &name : onServer)
        taken.insert(name.toUpper());
    const auto free = [&](const QString &name) {
        return !taken.contains(name.toUpper()) &&
               !taken.contains(net::FtpSession::passingName(name).toUpper());
    };
    if (free(remoteName))
        return remoteName;
    const QRegularExpressionMatch m = nomeDelMinuto().match(remoteName);
    const QString format = QStringLiteral("yyyyMMddHHmm");
    // Counted as written, with no clock change in between.
    QDateTime when(QDate::fromString(m.captured(2).left(8), QStringLiteral("yyyyMMdd")),
                   QTime::fromString(m.captured(2).mid(8), QStringLiteral("HHmm")), Qt::UTC);
    if (!m.hasMatch() || !when.isValid())
        return {};
    // Each name tried is one the server holds: the loop ends within the listing's length.
    for (;;) {
        when = when.addSecs(60);
        const QString name = m.captured(1) + when.toString(format) + m.captured(3);
        if (free(name))
            return name;
    }
}

namespace {

// The bytes of a record file, a line at a time: Windows-1252, CR LF after each line.
class ByteDelFile
{
public:
    explicit ByteDelFile(qsizetype stima) { m_content.reserve(stima); }

    void aggiungi(const QString &line)
    {
        // A line in ASCII (most) is its own code page, byte for character.
        if (std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
            const qsizetype at = m_content.size();
            m_content.resize(at + line.size() + 2);
            char *out = m_content.data() + at;
            for (const QChar c : line)
                *out++ = char(c.unicode());
            *out++ = '\r';
            *out = '\n';
            return;
        }
        m_content += textfile::toCp1252(line);
        m_content += "\r\n";
    }

    bool scrivi(const QString &localPath, QString *error) const
    {
        files::WholeFile file;
        if (file.open(localPath) && file.write(m_content) && file.commit())
            return true;
        if (error)
            *error = file.error();
        return false;
    }

private:
    QByteArray m_content;
};

} // namespace

bool writeOrdFile(const QString &localPath, const RecordContext &context, const QList<SelectedLine> &lines,
                  const QString &dataConsegna, QString *error)
{
    // A record is some 170 characters.
    ByteDelFile file(lines.size() * 180 + 64);
    const QString primi = prefisso(context);
    for (const SelectedLine &l : lines)
        file.aggiungi(record(primi, OrderFileKind::Ord, context, l));
    file.aggiungi(dataConsegna);
    file.aggiungi(QStringLiteral("FINE FILE"));
    return file.scrivi(localPath, error);
}

bool writeRecordFile(const QString &localPath, const QStringList &lines, QString *error)
{
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    ByteDelFile file(size);
    for (const QString &line : lines)
        file.aggiungi(line);
    return file.scrivi(localPath, error);
}

} // namespace sending
