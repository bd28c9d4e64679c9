#pragma once

#include "platform/vb/vb.h"

// A text variable of a fixed width: whatever is stored is cut to the width or filled with blanks.
// Before anything is stored it holds zero characters.
template <int Width> class FixedText
{
public:
    FixedText() = default;
    FixedText(const QString &text) : m_text(vb::fixed(text, Width)) {}
    FixedText &operator=(const QString &text)
    {
        m_text = vb::fixed(text, Width);
        return *this;
    }
    operator const QString &() const { return m_text; }
    const QString &text() const { return m_text; }
    static constexpr int width() { return Width; }
    bool operator==(const QString &other) const { return m_text == other; }

private:
    QString m_text;
};
