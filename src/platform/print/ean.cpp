/*
 * Turns bare digits into text for the barcode font, working out the check digit on the way. Both
 * encoders validate through the public check digit functions, whose -1 stops them before the
 * caller's string is touched. On success that string gains its check digit, and the font text is
 * built from the longer string.
 */
#include "platform/print/ean.h"

#include "platform/print/eanbars.h"
#include "platform/vb/vb.h"

namespace {

bool allDigits(const QString &text, qsizetype length)
{
    return text.size() == length && vb::soloCifre(text);
}

int digitAt(const QString &text, qsizetype index)
{
    return text.at(index).unicode() - u'0';
}

// Weights 3 and 1 from the right end, the published rule for both lengths.
int checkDigit(const QString &digits)
{
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += digitAt(digits, i) * ((digits.size() - i) % 2 == 1 ? 3 : 1);
    // The outer remainder turns 10 into 0: 1234567 sums to 21+6+15+4+9+2+3 = 60, giving 0.
    return (10 - sum % 10) % 10;
}

QChar inSet(int digit, QChar set)
{
    const char16_t base = set == u'A' ? u'A' : set == u'B' ? u'K' : u'a';
    return QChar(char16_t(base + digit));
}

} // namespace

int ean13CheckDigit(const QString &digits)
{
    return allDigits(digits, 12) ? checkDigit(digits) : -1;
}

int ean8CheckDigit(const QString &digits)
{
    return allDigits(digits, 7) ? checkDigit(digits) : -1;
}

QString ean13(QString &chaine)
{
    const int check = ean13CheckDigit(chaine);
    if (check < 0)
        return {};
    // The caller's string now has 13 digits, so passing it in again gives the empty text.
    chaine += QChar(u'0' + check);
    // The first digit gets no bars: 4 picks ABAABB for the next six.
    const QString sets = eanbars::leftParity(digitAt(chaine, 0));
    QString text = chaine.left(1);
    for (int i = 1; i <= 6; ++i)
        text += inSet(digitAt(chaine, i), sets.at(i - 1));
    text += u'*';
    for (int i = 7; i <= 12; ++i)
        text += inSet(digitAt(chaine, i), u'C');
    return text + u'+';
}

QString ean8(QString &chaine)
{
    const int check = ean8CheckDigit(chaine);
    if (check < 0)
        return {};
    chaine += QChar(u'0' + check);
    QString text = QStringLiteral(":");
    for (int i = 0; i < 4; ++i)
        text += inSet(digitAt(chaine, i), u'A');
    text += u'*';
    for (int i = 4; i < 8; ++i)
        text += inSet(digitAt(chaine, i), u'C');
    return text + u'+';
}
