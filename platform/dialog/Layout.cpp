// Dialog units from the dialog's font, captions fitted to their room, and each control's
// rectangle.
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <cstdlib>

#include "platform/dialog/DialogImpl.h"

namespace platform {

int DialogImpl::ColumnPixels(int width) const {
    return qRound(width * m_duX / kReferenceUnitX);
}

int DialogImpl::px(double dluX) const {
    return qRound(dluX * m_duX);
}
int DialogImpl::py(double dluY) const {
    return qRound(dluY * m_duY);
}

QString PlainCaption(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out.trimmed();
}

bool HasCaption(CtrlKind kind) {
    switch (kind) {
        case CtrlKind::Static:
        case CtrlKind::GroupBox:
        case CtrlKind::Radio:
        case CtrlKind::Button:
        case CtrlKind::DefButton:
        case CtrlKind::Status:
            return true;
        default:
            return false;
    }
}

namespace {

bool contains(const DialogItem& outer, const DialogItem& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// Dialog units from the right edge of `item` that its caption may take as well: up to the next
// control on the same line, the inside of the group box around it, or the dialog's edge.
double roomToTheRight(const DialogTemplate& t, int index) {
    const DialogItem& r = t.items[index];
    double limit = t.w - 2;
    for (int j = 0; j < t.itemCount; ++j) {
        const DialogItem& o = t.items[j];
        if (j == index)
            continue;
        if (o.kind == CtrlKind::GroupBox && contains(o, r)) {
            limit = std::min<double>(limit, o.x + o.w - 3);
            continue;
        }
        const bool sameLine = r.y < o.y + o.h && o.y < r.y + r.h;
        if (sameLine && o.x > r.x)
            limit = std::min<double>(limit, o.x - 1);
    }
    return std::max<double>(r.w, limit - r.x);
}

}  // namespace

int DialogImpl::CaptionWidth(int index) const {
    const DialogItem& item = m_tpl->items[index];
    QWidget* w = m_controls[index].widget;
    const QFontMetrics fm(w->font());
    switch (item.kind) {
        case CtrlKind::Static:
            if (item.h >= 16)
                return 0;  // a text that wraps
            return fm.horizontalAdvance(static_cast<QLabel*>(w)->text().trimmed()) + 1;
        case CtrlKind::Radio:
            return w->sizeHint().width();
        case CtrlKind::GroupBox:
            return static_cast<QGroupBox*>(w)->title().isEmpty() ? 0 : w->minimumSizeHint().width();
        case CtrlKind::Button:
        case CtrlKind::DefButton: {
            const QStyle* style = w->style();
            return fm.horizontalAdvance(PlainCaption(static_cast<QPushButton*>(w)->text())) +
                   2 * style->pixelMetric(QStyle::PM_ButtonMargin) +
                   2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
        }
        default:
            return 0;
    }
}

void DialogImpl::ComputeDialogUnits() {
    const DialogTemplate& t = *m_tpl;
    // A dialog unit is a quarter of the font's average character width across and an eighth
    // of its height down. The average is taken over the 52 letters, rounded to whole pixels,
    // as dialog layouts expect; the font's declared average is narrower for many fonts and
    // would clip the texts. The dialog's font is the application's, so a larger desktop font
    // makes a larger dialog.
    const QFontMetrics fm(m_window->font());
    const int letters = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const int averageWidth = std::max(1, (letters / 26 + 1) / 2);
    m_duX = averageWidth / 4.0;
    m_duY = fm.height() / 8.0;
    // Templates are drawn for a narrow font. Where this font's captions would not fit, every
    // horizontal dialog unit grows alike, so the dialog keeps its proportions: a caption may
    // use the free room to its right, and the units grow until the widest caption fits there.
    for (int i = 0; i < t.itemCount; ++i) {
        const int need = CaptionWidth(i);
        if (need > 0)
            m_duX = std::max(m_duX, need / roomToTheRight(t, i));
    }
}

void DialogImpl::PlaceControl(int index) {
    const DialogItem& item = m_tpl->items[index];
    QWidget* w = m_controls[index].widget;
    // Later controls lie above earlier ones, as they are created later.
    const int x0 = px(item.x), y0 = py(item.y);
    int width = std::max(1, px(item.x + item.w) - x0);
    int height = std::max(1, py(item.y + item.h) - y0);
    // A caption wider than its box takes the room beside it (found when the units were set).
    if (HasCaption(item.kind) && item.kind != CtrlKind::GroupBox) {
        const int need = CaptionWidth(index);
        if (need > width)
            width = std::min(need, px(item.x + roomToTheRight(*m_tpl, index)) - x0);
    }
    if (item.kind == CtrlKind::Combo)
        height = w->sizeHint().height();  // the closed box
    if (item.kind == CtrlKind::Icon) {
        const QPixmap pm = static_cast<QLabel*>(w)->pixmap();
        if (!pm.isNull()) {
            width = std::max(width, pm.width());
            height = std::max(height, pm.height());
        }
    }
    Control& c = m_controls[index];
    c.base = QRect(x0, y0, width, height);
    w->setGeometry(Anchored(c));
}

QRect DialogImpl::Anchored(const Control& c) const {
    const int dx = m_resizable ? m_window->width() - m_baseSize.width() : 0;
    const int dy = m_resizable ? m_window->height() - m_baseSize.height() : 0;
    QRect r = c.base;
    if (c.anchor.moveX)
        r.translate(dx, 0);
    if (c.anchor.growX)
        r.setWidth(r.width() + dx);
    if (c.anchor.moveY)
        r.translate(0, dy);
    if (c.anchor.growY)
        r.setHeight(r.height() + dy);
    return r;
}

// The rule that lets a dialog grow: the first report list view grows with the window both ways.
// A control whose left edge lies at or right of the list's right edge keeps its distance to the
// window's right edge; a control whose top lies at or below the list's bottom keeps its distance
// to the bottom edge. Below the list, a control whose right edge lines up with the list's (a
// progress bar, a box that ends where the list ends) or that spans the whole dialog from the
// list's left edge to the same margin on the right (a status strip) grows with the width.
// Everything else keeps its place: the labels above the list, the buttons beside it stay at the
// top, the panel under it keeps its distance to the left and bottom edges.
void DialogImpl::ComputeAnchors() {
    const DialogTemplate& t = *m_tpl;
    int list = -1;
    for (int i = 0; i < t.itemCount && list < 0; ++i) {
        if (t.items[i].kind == CtrlKind::ListView)
            list = i;
    }
    m_resizable = list >= 0;
    if (!m_resizable)
        return;
    const DialogItem& l = t.items[list];
    const int right = l.x + l.w;
    const int bottom = l.y + l.h;
    for (int i = 0; i < t.itemCount; ++i) {
        Anchor& a = m_controls[i].anchor;
        a = Anchor();
        if (i == list) {
            a.growX = a.growY = true;
            continue;
        }
        const DialogItem& item = t.items[i];
        a.moveX = item.x >= right;
        a.moveY = item.y >= bottom;
        const bool alignedRight = std::abs(item.x + item.w - right) <= 1;
        const bool fullWidth = item.x <= l.x && item.x + item.w >= t.w - l.x;
        a.growX = !a.moveX && a.moveY && (alignedRight || fullWidth);
    }
}

void DialogImpl::FollowSize() {
    if (!m_resizable)
        return;
    for (const Control& c : m_controls) {
        if (!c.base.isNull())
            c.widget->setGeometry(Anchored(c));
    }
}

}  // namespace platform
