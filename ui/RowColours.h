// The colours of a device-list row: the row's own background by its state, and a text colour
// that stays readable on it in any palette.
#pragma once

#include <QColor>
#include <QPalette>

#include "engine/DeviceText.h"

namespace netvane::ui {

// Relative luminance and contrast ratio as the web's accessibility guidelines define them
// (sRGB, 1.0 for white to 0.0 for black; ratio from 1:1 to 21:1).
double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& a, const QColor& b);

// The least contrast text keeps against its background.
constexpr double kMinimumContrast = 4.5;

// `text` when it reaches kMinimumContrast on `back`; otherwise black or white, whichever the
// background contrasts with more. A `dimmed` text (a disabled list) is moved towards that colour
// only just far enough, so it stays dimmer than a normal one but readable.
QColor readableText(const QColor& text, const QColor& back, bool dimmed = false);

struct RowColours {
    QColor background;
    QColor text;
};

// A row painted `paint` in `palette`: the highlighted row in the palette's active highlight
// colours, grey, green and red rows on their fixed colours with the palette's text of `group`,
// a plain row in the palette's base and text of `group`. The text is made readable on the
// background, dimmed when `group` is Disabled.
RowColours rowColours(RowPaint paint, const QPalette& palette, QPalette::ColorGroup group);

}  // namespace netvane::ui
