/*
 * Turns typed quantity text into whole numbers, words the lines whose stored quantity has a
 * fraction, and sets up the entry box. Box and parsers share the cifreQuantita limit, but an empty
 * box passes the validator and parses to nothing.
 */
#include "orders/quantita.h"

#include "platform/ui/messages.h"
#include "platform/vb/vb.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace orders {

const QString msgQuantitaIntera =
    QStringLiteral("ATTENZIONE !!! La quantità è un numero intero da 0 a %1, senza decimali ...")
        .arg(quantitaMassima);

std::optional<qint32> quantitaIntera(const QString &testo)
{
    const QString t = testo.trimmed();
    // Five digits at most also keeps toInt from overflowing; leading zeros count, so "00012" gives
    // 12 and "000012" nothing.
    if (t.isEmpty() || t.size() > cifreQuantita)
        return std::nullopt;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return t.toInt();
}

std::optional<qint32> quantitaConSegno(const QString &testo)
{
    const QString t = testo.trimmed();
    if (!t.startsWith(u'-'))
        return quantitaIntera(t);
    // The digits follow the sign at once ("- 3" is no number).
    if (t.size() < 2 || t.at(1) < u'0' || t.at(1) > u'9')
        return std::nullopt;
    // quantitaIntera trims again, so without the check above "- 3" would pass as -3.
    const std::optional<qint32> quantita = quantitaIntera(t.mid(1));
    return quantita ? std::optional<qint32>(-*quantita) : std::nullopt;
}

bool conFrazione(double quantita)
{
    return !vb::isWhole(quantita);
}

QString rigaConFrazione(qint32 anno, qint32 numero, qint32 bns, qint32 articoli, const QString &descrizione,
                        double quantita)
{
    // Description and quantity go in one arg call, so a "%6" inside the description stays as text.
    return QStringLiteral("Ordine %1/%2, riga %3, articolo %4 %5: quantità %6")
        .arg(numero)
        .arg(anno)
        .arg(bns)
        .arg(articoli)
        .arg(descrizione, QString::number(quantita, 'g', 15).replace(u'.', u','));
}

void casellaQuantita(QLineEdit *box, MessageService &messages)
{
    box->setMaxLength(cifreQuantita);
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,%1}").arg(cifreQuantita)), box));
    // The lambda holds messages by reference: the service must outlive the box.
    QObject::connect(box, &QLineEdit::inputRejected, box,
                     [&messages] { messages.inform(msgQuantitaIntera, msg::Icon::Exclamation); });
}

} // namespace orders
