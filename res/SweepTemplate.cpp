// Dialog template 104: the sweep dialog, which asks for the /24 to sweep.
#include "res/Resources.h"

namespace res {

namespace {

const DialogItem kSweepItems[] = {
    {-1, CtrlKind::Static, "&Subnet to sweep (A.B.C.0/24 or A.B.C.0):", 7, 7, 186, 8, ST_GROUP},
    {1000, CtrlKind::Edit, "", 7, 18, 186, 12, ST_GROUP | ST_TABSTOP | ST_BORDER | ST_AUTOHSCROLL},
    {-1, CtrlKind::Static, "Each of its 255 host addresses is asked in turn (about 13 s).", 7, 35,
     186, 8, ST_GROUP},
    {1, CtrlKind::DefButton, "OK", 89, 50, 50, 14, ST_GROUP | ST_TABSTOP},
    {2, CtrlKind::Button, "Cancel", 143, 50, 50, 14, ST_GROUP | ST_TABSTOP},
};

}  // namespace

// Placed relative to the owner's client area, as the About box is.
const DialogTemplate kSweepTemplate = {104,
                                       "Sweep Subnet",
                                       130,
                                       110,
                                       200,
                                       71,
                                       "MS Sans Serif",
                                       8,
                                       DS_SYSMENU,
                                       kSweepItems,
                                       sizeof kSweepItems / sizeof kSweepItems[0],
                                       nullptr,
                                       0};

}  // namespace res
