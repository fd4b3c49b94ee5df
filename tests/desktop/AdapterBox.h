// Choosing an adapter in the window's adapter box as a user does, and the choice the window
// remembers for its next start.
#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QSettings>
#include <QTest>
#include <string>

namespace netvane::testing {

inline QSettings WindowSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("netvane"),
                     QStringLiteral("netvane"));
}

inline std::string RememberedInterface() {
    return WindowSettings().value(QStringLiteral("adapter/interface")).toString().toStdString();
}

inline void ForgetChosenAdapter() {
    QSettings s = WindowSettings();
    s.clear();
    s.sync();
}

// Opens the adapter box's list and clicks item `index`; false when the box is missing,
// disabled or has no such item.
inline bool ChooseAdapter(QWidget& window, int index) {
    auto* box = window.findChild<QComboBox*>(QStringLiteral("adapterCombo"));
    if (box == nullptr || !box->isEnabled() || index >= box->count())
        return false;
    box->showPopup();
    QAbstractItemView* list = box->view();
    const QRect item = list->visualRect(list->model()->index(index, 0));
    if (!list->isVisible() || item.isEmpty())
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    return !list->isVisible() && box->currentIndex() == index;
}

}  // namespace netvane::testing
