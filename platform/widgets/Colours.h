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

}  // namespace platform
