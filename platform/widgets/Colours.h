// Colour values between the dialog code (COLORREF, 0x00BBGGRR) and the toolkit.
#pragma once

#include <QColor>

#include "platform/Types.h"

namespace platform {

inline QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

inline COLORREF ToColorRef(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}

// Relative luminance and contrast ratio as the web's accessibility guidelines define them
// (sRGB, 1.0 for white to 0.0 for black; ratio from 1:1 to 21:1).
double RelativeLuminance(const QColor& c);
double ContrastRatio(const QColor& a, const QColor& b);

// The least contrast text keeps against its background.
constexpr double kMinimumContrast = 4.5;

// `text` when it reaches kMinimumContrast on `back`; otherwise black or white, whichever the
// background contrasts with more. A `dimmed` text (a disabled list) is moved towards that colour
// only just far enough, so it stays dimmer than a normal one but readable.
QColor ReadableText(const QColor& text, const QColor& back, bool dimmed = false);

}  // namespace platform
