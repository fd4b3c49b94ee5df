// Checks of a dialog's geometry against its template.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "res/Resources.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/VirtualClock.h"
#include "tests/support/VirtualNetwork.h"

namespace netvane::testing {

// Every control sits where the template puts it, in the dialog's units (so the dialog keeps
// the template's proportions); every caption is as wide as its text needs; no two controls
// overlap, group boxes aside, which hold others by design.
inline void ExpectTemplateLayout(CDialog& dlg, int templateId) {
    using platform::testing::Inspect;
    const res::DialogTemplate* t = res::FindDialogTemplate(templateId);
    ASSERT_NE(nullptr, t);
    double dux = 0, duy = 0;
    platform::testing::DialogUnitSize(dlg, &dux, &duy);
    ASSERT_GT(dux, 0);
    ASSERT_GT(duy, 0);
    int width = 0, height = 0;
    dlg.GetClientSize(&width, &height);
    EXPECT_NEAR(t->w * dux, width, 1.0);
    EXPECT_NEAR(t->h * duy, height, 1.0);
    // Across, a dialog unit is never narrower than down by much: the proportions hold.
    EXPECT_LT(std::abs(dux / duy - 1.0), 0.35) << dux << " x " << duy;

    struct Box {
        int id;
        std::string kind;
        int x, y, w, h;
    };
    std::vector<Box> boxes;
    for (int i = 0; i < t->itemCount; ++i) {
        const res::DialogItem& item = t->items[i];
        if (item.id == -1)
            continue;
        SCOPED_TRACE("control " + std::to_string(item.id));
        const auto info = Inspect(dlg, item.id);
        ASSERT_TRUE(info.exists);
        EXPECT_NEAR(item.x * dux, info.x, 1.0);
        EXPECT_NEAR(item.y * duy, info.y, 1.0);
        if (info.kind != "combo") {  // a closed combo box is as high as the toolkit draws it
            EXPECT_NEAR(item.h * duy, info.h, 1.0);
        }
        // A caption may take the room beside its box, never less than the box.
        EXPECT_GE(info.w, std::lround(item.w * dux) - 1);
        EXPECT_LE(info.captionWidth, info.w) << '"' << info.text << '"';
        if (info.visible && info.kind != "groupbox")
            boxes.push_back({item.id, info.kind, info.x, info.y, info.w, info.h});
    }
    for (size_t a = 0; a < boxes.size(); ++a) {
        for (size_t b = a + 1; b < boxes.size(); ++b) {
            const Box& p = boxes[a];
            const Box& q = boxes[b];
            const bool apart =
                p.x + p.w <= q.x || q.x + q.w <= p.x || p.y + p.h <= q.y || q.y + q.h <= p.y;
            EXPECT_TRUE(apart) << p.id << " overlaps " << q.id;
        }
    }
}

}  // namespace netvane::testing
