#include "ui/RowColours.h"

#include <algorithm>
#include <cmath>

namespace netvane::ui {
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

double relativeLuminance(const QColor& colour) {
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableText(const QColor& text, const QColor& back, bool dimmed) {
    const QColor opaque(text.red(), text.green(), text.blue());
    if (contrastRatio(opaque, back) >= kMinimumContrast)
        return opaque;
    // Every background reaches at least 4.58:1 against black or against white.
    const QColor target = contrastRatio(Qt::black, back) >= contrastRatio(Qt::white, back)
                              ? QColor(Qt::black)
                              : QColor(Qt::white);
    if (!dimmed)
        return target;
    // The contrast grows monotonically once the text is on the target's side of the
    // background; find the smallest step that is enough.
    const bool targetDarker = relativeLuminance(target) < relativeLuminance(back);
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 16; ++i) {
        const double mid = (lo + hi) / 2;
        const QColor c = mix(opaque, target, mid);
        const bool enough = contrastRatio(c, back) >= kMinimumContrast &&
                            (relativeLuminance(c) < relativeLuminance(back)) == targetDarker;
        (enough ? hi : lo) = mid;
    }
    QColor c = mix(opaque, target, hi);
    if (contrastRatio(c, back) < kMinimumContrast)
        c = target;  // rounding to whole channel values fell just short
    return c;
}

RowColours rowColours(RowPaint paint, const QPalette& palette, QPalette::ColorGroup group) {
    QColor back = palette.color(group, QPalette::Base);
    QColor text = palette.color(group, QPalette::Text);
    switch (paint) {
        case RowPaint::Highlight:
            // The shown record keeps the active highlight, also while the list is disabled.
            back = palette.color(QPalette::Active, QPalette::Highlight);
            text = palette.color(QPalette::Active, QPalette::HighlightedText);
            break;
        case RowPaint::Grey:
            back = QColor(208, 208, 208);
            break;
        case RowPaint::Green:
            back = QColor(0, 255, 0);
            break;
        case RowPaint::Red:
            back = QColor(255, 0, 0);
            break;
        case RowPaint::Default:
            break;
    }
    return {back, readableText(text, back, group == QPalette::Disabled)};
}

}  // namespace netvane::ui
