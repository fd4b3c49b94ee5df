#include "platform/widgets/Colours.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QColor mix(const QColor& from, const QColor& to, double t) {
    auto at = [t](int a, int b) { return qRound(a + (b - a) * t); };
    return QColor(at(from.red(), to.red()), at(from.green(), to.green()),
                  at(from.blue(), to.blue()));
}
}  // namespace

double RelativeLuminance(const QColor& c) {
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableText(const QColor& text, const QColor& back, bool dimmed) {
    const QColor opaque(text.red(), text.green(), text.blue());
    if (ContrastRatio(opaque, back) >= kMinimumContrast)
        return opaque;
    // Every background reaches at least 4.58:1 against black or against white.
    const QColor target = ContrastRatio(Qt::black, back) >= ContrastRatio(Qt::white, back)
                              ? QColor(Qt::black)
                              : QColor(Qt::white);
    if (!dimmed)
        return target;
    // The contrast grows monotonically once the text is on the target's side of the
    // background; find the smallest step that is enough.
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 16; ++i) {
        const double mid = (lo + hi) / 2;
        const QColor c = mix(opaque, target, mid);
        const bool enough = ContrastRatio(c, back) >= kMinimumContrast &&
                            (RelativeLuminance(c) < RelativeLuminance(back)) ==
                                (RelativeLuminance(target) < RelativeLuminance(back));
        (enough ? hi : lo) = mid;
    }
    QColor c = mix(opaque, target, hi);
    if (ContrastRatio(c, back) < kMinimumContrast)
        c = target;  // rounding to whole channel values fell just short
    return c;
}

}  // namespace platform
