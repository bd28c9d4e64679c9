// The number and mask readers: the leading-number value, IsNumeric, Str and the format masks.
#include "fuzzsupport.h"

#include "platform/files/textfile.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('|');
    const QString text = textfile::fromCp1252(split < 0 ? bytes : bytes.left(split));
    const QString mask = split < 0 ? QString() : textfile::fromCp1252(bytes.mid(split + 1));

    const double value = vb::val(text);
    FUZZ_CHECK(std::isfinite(value));
    if (vb::isNumeric(text)) {
        // A number IsNumeric accepts reads whole once trimmed and its decimal comma is a point.
        QString dotted = text.trimmed();
        dotted.replace(u',', u'.');
        bool ok = false;
        const double direct = dotted.toDouble(&ok);
        FUZZ_CHECK(!ok || !std::isfinite(direct) ||
                   std::fabs(vb::val(dotted) - direct) <= std::fabs(direct) * 1e-15);
    }
    // Str gives 15 significant digits that Val reads back.
    const double back = vb::val(vb::str(value));
    FUZZ_CHECK(back == value || std::fabs(back - value) <= std::fabs(value) * 1e-14);

    // Two decimals through the mask and back. The mask rounds the 15 significant digits the
    // number shows, not the double itself: from 1e10 up those already round the cents.
    if (std::fabs(value) < 1e12) {
        const double shown = vb::unformat(vb::format(value, QStringLiteral("###,###,##0.00")));
        const double fifteen = QByteArray::number(value, 'e', 14).toDouble();
        FUZZ_CHECK(std::fabs(shown - fifteen) <= 0.005 + std::fabs(fifteen) * 1e-15);
    }
    // Any mask: no crash, a bounded text.
    const QString any = vb::format(value, mask);
    // The mask's own characters (each placeholder at most one digit), at most 309 digits beyond
    // them, a thousands separator per three digits and a sign.
    const qsizetype digits = mask.size() + 309;
    FUZZ_CHECK(any.size() <= mask.size() + 309 + digits / 3 + 1);
    (void)vb::cLng(value);
    (void)vb::cInt(value);
    (void)vb::roundHalfEven(value, int(bytes.size() % 20) - 2);
    return 0;
}
