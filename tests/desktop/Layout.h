// Checks of a window's geometry: every caption shows whole, no two controls overlap, and the
// main window keeps its arrangement (the list top left, the buttons in a column on its right,
// the adapter row and the two settings groups below it, the status line along the bottom).
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QWidget>
#include <string>
#include <vector>

#include "ui/IpAddressEdit.h"

namespace netvane::testing {

inline std::string NameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? std::string(w->metaObject()->className())
                                     : w->objectName().toStdString();
}

// `w` in the coordinates of its window.
inline QRect InWindow(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// A part of a composite control (a field of an address control, a combo box's own children,
// a list's header and scroll bars) is checked with its control, not on its own.
inline bool IsPartOfAControl(const QWidget* w, const QWidget* root) {
    for (const QWidget* p = w->parentWidget(); p != nullptr && p != root; p = p->parentWidget()) {
        if (qobject_cast<const ui::IpAddressEdit*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QLineEdit*>(p))
            return true;
    }
    return false;
}

// The visible controls under `root`: captions, buttons, boxes, fields, the list, the progress
// bar; group boxes not (they hold others by design).
inline std::vector<QWidget*> VisibleControls(QWidget& root) {
    std::vector<QWidget*> controls;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&root) || w->isWindow() || IsPartOfAControl(w, &root))
            continue;
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<ui::IpAddressEdit*>(w) || qobject_cast<QProgressBar*>(w) ||
            qobject_cast<QAbstractItemView*>(w))
            controls.push_back(w);
    }
    return controls;
}

// Every text the window shows is whole: each label, button and radio button has the room its
// text asks for, each group box the room for its title, each combo box the room for the text
// it shows, each address control the room for four fields, and each line edit for its text.
inline void ExpectWholeCaptions(QWidget& root) {
    for (QWidget* w : VisibleControls(root)) {
        SCOPED_TRACE(NameOf(w));
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || label->wordWrap())
                continue;
            EXPECT_GE(label->width(), label->sizeHint().width())
                << '"' << label->text().toStdString() << '"';
            EXPECT_GE(label->height(), label->sizeHint().height())
                << '"' << label->text().toStdString() << '"';
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_GE(button->width(), button->sizeHint().width())
                << '"' << button->text().toStdString() << '"';
            EXPECT_GE(button->height(), button->sizeHint().height())
                << '"' << button->text().toStdString() << '"';
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.currentText = combo->currentText();
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, combo);
            EXPECT_GE(field.width(), combo->fontMetrics().horizontalAdvance(combo->currentText()))
                << '"' << combo->currentText().toStdString() << '"';
            EXPECT_GE(combo->height(), combo->sizeHint().height());
        } else if (auto* address = qobject_cast<ui::IpAddressEdit*>(w)) {
            EXPECT_GE(address->width(), address->minimumSizeHint().width());
            EXPECT_GE(address->height(), address->minimumSizeHint().height());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.lineWidth = edit->hasFrame() ? 1 : 0;
            const QRect contents =
                edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
            // The line edit keeps two pixels free on either side of its text.
            EXPECT_GE(contents.width() - 4, edit->fontMetrics().horizontalAdvance(edit->text()))
                << '"' << edit->text().toStdString() << '"';
            EXPECT_GE(edit->height(), edit->sizeHint().height());
        }
    }
    for (QGroupBox* box : root.findChildren<QGroupBox*>()) {
        if (!box->isVisibleTo(&root) || box->title().isEmpty())
            continue;
        SCOPED_TRACE(NameOf(box));
        EXPECT_GE(box->width(), box->minimumSizeHint().width())
            << '"' << box->title().toStdString() << '"';
    }
}

// No two visible controls overlap.
inline void ExpectNoOverlaps(QWidget& root) {
    const std::vector<QWidget*> controls = VisibleControls(root);
    for (std::size_t a = 0; a < controls.size(); ++a) {
        for (std::size_t b = a + 1; b < controls.size(); ++b) {
            const QRect p = InWindow(controls[a]);
            const QRect q = InWindow(controls[b]);
            EXPECT_FALSE(p.intersects(q))
                << NameOf(controls[a]) << " overlaps " << NameOf(controls[b]);
        }
    }
}

// The main window's arrangement, whatever its size: the device list with its label above it;
// Exit and About at the top of the right-hand column, "S&weep..." and Enumerate at the list's
// bottom, Set IP beside the adapter row, the buttons one under the other, alike in size; the
// progress bar under the list as wide as it; the protocol and adapter boxes in a row below
// it, the adapter box ending where the list ends; the two settings groups side by side below
// that, IPv4 on the left where the list starts; the status line across the whole bottom.
inline void ExpectMainArrangement(QWidget& dlg) {
    auto at = [&dlg](const char* name) {
        QWidget* w = dlg.findChild<QWidget*>(QLatin1String(name));
        EXPECT_NE(nullptr, w) << name;
        return w ? InWindow(w) : QRect();
    };
    const QRect label = at("deviceListLabel"), list = at("deviceList"),
                progress = at("progressBar"), protocolLabel = at("protocolLabel"),
                protocol = at("protocolCombo"), adapterLabel = at("adapterLabel"),
                adapter = at("adapterCombo"), ipv4 = at("ipv4Group"), ipv6 = at("ipv6Group"),
                exit = at("exitButton"), about = at("aboutButton"), sweep = at("sweepButton"),
                enumerate = at("enumerateButton"), setIp = at("setIpButton"),
                status = at("statusLine");
    const QRect client = dlg.rect();

    EXPECT_EQ(label.left(), list.left());
    EXPECT_LT(label.bottom(), list.top());
    // The right-hand column.
    for (const QRect& b : {about, sweep, enumerate, setIp}) {
        EXPECT_EQ(exit.left(), b.left());
        EXPECT_EQ(exit.size(), b.size());
    }
    EXPECT_GT(exit.left(), list.right());
    EXPECT_NEAR(list.top(), exit.top(), 2);
    EXPECT_LT(exit.bottom(), about.top());
    EXPECT_LT(about.bottom(), sweep.top());
    EXPECT_LT(sweep.bottom(), enumerate.top());
    EXPECT_LE(enumerate.top(), list.bottom());  // Enumerate beside the list's bottom
    EXPECT_GE(enumerate.bottom(), list.bottom() - 2);
    EXPECT_LT(enumerate.bottom(), setIp.top());
    // Under the list.
    EXPECT_EQ(list.left(), progress.left());
    EXPECT_EQ(list.right(), progress.right());
    EXPECT_LT(list.bottom(), progress.top());
    for (const QRect& r : {protocolLabel, protocol, adapterLabel, adapter}) {
        EXPECT_LT(progress.bottom(), r.top());
        EXPECT_NEAR(setIp.center().y(), r.center().y(), 3);  // one row with Set IP
    }
    EXPECT_EQ(list.left(), protocolLabel.left());
    EXPECT_LT(protocolLabel.right(), protocol.left());
    EXPECT_LT(protocol.right(), adapterLabel.left());
    EXPECT_LT(adapterLabel.right(), adapter.left());
    EXPECT_EQ(list.right(), adapter.right());
    // The groups.
    for (const QRect& r : {ipv4, ipv6})
        EXPECT_LT(std::max(adapter.bottom(), setIp.bottom()), r.top());
    EXPECT_EQ(list.left(), ipv4.left());
    EXPECT_EQ(ipv4.top(), ipv6.top());
    EXPECT_EQ(ipv4.height(), ipv6.height());
    EXPECT_LT(ipv4.right(), ipv6.left());
    EXPECT_LT(ipv4.width(), ipv6.width());
    // The status line.
    EXPECT_LT(std::max(ipv4.bottom(), ipv6.bottom()), status.top());
    EXPECT_EQ(client.left(), status.left());
    EXPECT_EQ(client.right(), status.right());
    EXPECT_EQ(client.bottom(), status.bottom());
}

}  // namespace netvane::testing
