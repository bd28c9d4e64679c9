#include "platform/print/eanbars.h"

#include <algorithm>
#include <array>

namespace eanbars {
namespace {

// Set A (odd parity, left half); set C is its complement and set B its mirror of set C.
constexpr std::array<const char *, 10> setA = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                               "0110001", "0101111", "0111011", "0110111", "0001011"};

constexpr std::array<const char *, 10> parity = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                                 "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

QString digitModules(int digit, QChar set)
{
    const QString a = QString::fromLatin1(setA[digit]);
    QString c;
    for (QChar m : a)
        c += m == u'1' ? u'0' : u'1';
    if (set == u'A')
        return a;
    if (set == u'C')
        return c;
    std::reverse(c.begin(), c.end());
    return c;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// One symbol of the font: a digit in a set, or a guard.
struct Symbol
{
    int digit = -1;
    QChar set; // 'A', 'B', 'C'; null for a guard
};

// Builds the pattern from the symbols between the guards.
Pattern build(const QString &digits, const QList<Symbol> &left, const QList<Symbol> &right)
{
    Pattern p;
    p.digits = digits;
    auto add = [&p](const QString &m, bool guard) {
        p.modules += m;
        for (qsizetype i = 0; i < m.size(); ++i)
            p.guard.append(guard);
    };
    add(QStringLiteral("101"), true);
    for (const Symbol &s : left)
        add(digitModules(s.digit, s.set), false);
    add(QStringLiteral("01010"), true);
    for (const Symbol &s : right)
        add(digitModules(s.digit, s.set), false);
    add(QStringLiteral("101"), true);
    return p;
}

// The digit and set of one font character; digit -1 when it is no digit character.
Symbol fontSymbol(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'J')
        return {u - u'A', u'A'};
    if (u >= u'K' && u <= u'T')
        return {u - u'K', u'B'};
    if (u >= u'a' && u <= u'j')
        return {u - u'a', u'C'};
    return {};
}

} // namespace

QString leftParity(int firstDigit)
{
    if (firstDigit < 0 || firstDigit > 9)
        return {};
    return QString::fromLatin1(parity[firstDigit]);
}

Pattern fromFontText(const QString &text)
{
    // EAN-13: first digit, six of set A/B, '*', six of set C, '+'. EAN-8: ':', four of set A/B,
    // '*', four of set C, '+'.
    const bool ean13 = text.size() == 15 && isDigit(text.at(0));
    const bool ean8 = text.size() == 11 && text.at(0) == u':';
    if (!ean13 && !ean8)
        return {};
    const int half = ean13 ? 6 : 4;
    if (text.at(1 + half) != u'*' || text.back() != u'+')
        return {};
    QString digits = ean13 ? QString(text.at(0)) : QString();
    QList<Symbol> left, right;
    for (int i = 0; i < half; ++i) {
        const Symbol l = fontSymbol(text.at(1 + i));
        const Symbol r = fontSymbol(text.at(2 + half + i));
        if (l.digit < 0 || l.set == u'C' || r.digit < 0 || r.set != u'C')
            return {};
        left.append(l);
        right.append(r);
    }
    for (const Symbol &s : left + right)
        digits += QChar(u'0' + s.digit);
    return build(digits, left, right);
}

QList<Bar> bars(const Pattern &pattern)
{
    QList<Bar> result;
    for (int i = 0; i < pattern.modules.size(); ++i) {
        if (pattern.modules.at(i) != u'1')
            continue;
        const bool guard = pattern.guard.at(i);
        if (i > 0 && pattern.modules.at(i - 1) == u'1' && result.back().guard == guard)
            ++result.back().width;
        else
            result.append({i, 1, guard});
    }
    return result;
}

} // namespace eanbars

namespace eanbars {

Layout layout(const Pattern &pattern, double module, double height)
{
    Layout result;
    if (!pattern.isValid())
        return result;
    const double barHeight = height * 0.72;
    const double guardHeight = height * 0.84;
    const double digitTop = height * 0.74;
    for (const Bar &bar : bars(pattern))
        result.bars.append(QRectF((quietModules + bar.x) * module, 0, bar.width * module,
                                  bar.guard ? guardHeight : barHeight));
    auto digitBox = [&](int moduleX, QChar digit) {
        result.digitBoxes.append(QRectF(moduleX * module, digitTop, 7 * module, height - digitTop));
        result.digitTexts += digit;
    };
    // The left half starts after the start guard, the right half after the centre guard.
    const int half = pattern.isEan8() ? 4 : 6;
    const int first = pattern.isEan8() ? 0 : 1;
    if (!pattern.isEan8())
        digitBox(0, pattern.digits.at(0));
    for (int i = 0; i < half; ++i)
        digitBox(quietModules + 3 + 7 * i, pattern.digits.at(first + i));
    for (int i = 0; i < half; ++i)
        digitBox(quietModules + 3 + 7 * half + 5 + 7 * i, pattern.digits.at(first + half + i));
    result.size = QSizeF((quietModules + pattern.modules.size()) * module, height);
    return result;
}

} // namespace eanbars
