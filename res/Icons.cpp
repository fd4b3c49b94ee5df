// Icons 128 (application, 32 and 16 pixels) and 133 (About box, 32 pixels) as XPM images.
#include "res/Resources.h"

namespace res {

namespace {
#include "res/IconImages.inc"
}  // namespace

const char* const* FindIconXpm(int id, int size) {
    if (id == 128 && size == 32)
        return kIcon128x32;
    if (id == 128 && size == 16)
        return kIcon128x16;
    if (id == 133 && size == 32)
        return kIcon133x32;
    return nullptr;
}

}  // namespace res
