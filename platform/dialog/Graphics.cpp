// System colours, fonts and icons.
#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPalette>
#include <QScreen>
#include <algorithm>
#include <map>

#include "platform/dialog/DialogImpl.h"
#include "platform/widgets/Colours.h"

namespace platform {

// Supplies colours, fonts, icons and the screen's DPI. An HICON points at an IconData. IconPixmap
// turns it into a pixmap of the asked size, falling back to the other size when only one image
// exists, and LoadAppIcon hands out cached IconData for Build and CDialog::SetIcon to put on the
// window. GetSysColor and GetScreenDpiY read the GUI application's palette and screen, and return
// fixed values when no GUI application exists. CFont derives a QFont from the application font.
QPixmap IconPixmap(HICON icon, bool big) {
    if (!icon)
        return QPixmap();
    const char* const* xpm =
        big ? (icon->xpm32 ? icon->xpm32 : icon->xpm16) : (icon->xpm16 ? icon->xpm16 : icon->xpm32);
    return xpm ? QPixmap(xpm) : QPixmap();
}

}  // namespace platform

using platform::DialogImpl;
using platform::ToColorRef;

COLORREF GetSysColor(int index) {
    // Without a QGuiApplication the palette cannot be read, so fixed colours are returned;
    // COLOR_WINDOWTEXT, like every unlisted index, is black here.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        switch (index) {
            case COLOR_HIGHLIGHT:
                return RGB(0, 120, 215);
            case COLOR_HIGHLIGHTTEXT:
            case COLOR_WINDOW:
                return RGB(255, 255, 255);
            default:
                return RGB(0, 0, 0);
        }
    }
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
        case COLOR_HIGHLIGHT:
            return ToColorRef(pal.color(QPalette::Active, QPalette::Highlight));
        case COLOR_HIGHLIGHTTEXT:
            return ToColorRef(pal.color(QPalette::Active, QPalette::HighlightedText));
        case COLOR_WINDOW:
            // COLOR_WINDOW maps to Base, the background of entry and list areas, not to the Window
            // role.
            return ToColorRef(pal.color(QPalette::Active, QPalette::Base));
        case COLOR_WINDOWTEXT:
            return ToColorRef(pal.color(QPalette::Active, QPalette::Text));
        default:
            return RGB(0, 0, 0);
    }
}

HICON LoadAppIcon(int resourceId) {
    // std::map keeps element addresses across inserts, so each returned HICON stays valid and is
    // the same pointer for the same id. Ids with no image are not cached and give nullptr each
    // time.
    static std::map<int, IconData> cache;
    auto it = cache.find(resourceId);
    if (it != cache.end())
        return &it->second;
    const char* const* big = platform::FindIconXpm(resourceId, 32);
    const char* const* small = platform::FindIconXpm(resourceId, 16);
    if (!big && !small)
        return nullptr;
    return &cache.emplace(resourceId, IconData{resourceId, big, small}).first->second;
}

CFont::CFont() : m_impl(std::make_unique<Impl>()) {}
CFont::~CFont() = default;

BOOL CFont::CreateFont(int height, int weight, const char* face) {
    QFont font = QGuiApplication::font();
    if (face && *face)
        font.setFamily(QString::fromUtf8(face));
    // A negative height sets the character height directly, and zero keeps the application font's
    // size. Example for a positive cell height: 16 with metrics height 19, ascent 14 and descent 4
    // gives a leading of 1 and a pixel size of 15.
    if (height < 0) {
        font.setPixelSize(-height);  // character height
    } else if (height > 0) {
        // Cell height: take away the internal leading the font adds above its characters.
        QFont probe = font;
        probe.setPixelSize(height);
        const QFontMetrics fm(probe);
        const int leading = std::max(0, fm.height() - fm.ascent() - fm.descent());
        font.setPixelSize(std::max(1, height - leading));
    }
    // Weights are clamped to 1..1000, and 0 or less keeps the application font's weight; height
    // and weight are stored as passed, not as adjusted.
    if (weight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    m_impl->font = font;
    m_impl->created = true;
    m_impl->height = height;
    m_impl->weight = weight;
    return TRUE;
}

bool CFont::IsCreated() const {
    return m_impl->created;
}
int CFont::Height() const {
    return m_impl->height;
}
int CFont::Weight() const {
    return m_impl->weight;
}

int GetScreenDpiY() {
    // 96 when there is no GUI application or no primary screen.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 96;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    return qRound(screen->logicalDotsPerInchY());
}

void CDialog::SetIcon(HICON icon, BOOL bigIcon) {
    // The icon is remembered even before a window exists, and Build applies it. With a window, the
    // icon is rebuilt from both stored slots.
    DialogImpl& d = *m_impl;
    (bigIcon ? d.m_bigIcon : d.m_smallIcon) = icon;
    if (!d.m_window)
        return;
    QIcon qicon;
    if (d.m_bigIcon)
        qicon.addPixmap(platform::IconPixmap(d.m_bigIcon, true));
    if (d.m_smallIcon)
        qicon.addPixmap(platform::IconPixmap(d.m_smallIcon, false));
    d.m_window->setWindowIcon(qicon);
}
