// The command line's device list: every device that answers, up to kMaxListedDevices, while the
// window's table keeps its MAX_DEVICES.
#include <gtest/gtest.h>

#include "cli/Session.h"
#include "engine/DeviceTable.h"
#include "engine/DeviceText.h"

using namespace netvane;

namespace {

DEVICE_INFO numbered(int n) {
    DEVICE_INFO d{};
    d.Mac[0] = 0x02;
    d.Mac[4] = static_cast<std::uint8_t>(n >> 8);
    d.Mac[5] = static_cast<std::uint8_t>(n);
    d.IpAddress[0] = 10;
    d.IpAddress[2] = static_cast<std::uint8_t>(n >> 8);
    d.IpAddress[3] = static_cast<std::uint8_t>(n);
    return d;
}

int fill(CDeviceTable& table, int records) {
    int taken = 0;
    for (int n = 0; n < records; ++n)
        taken += table.Append(numbered(n), [](int, const DEVICE_INFO&) {}) >= 0 ? 1 : 0;
    return taken;
}

}  // namespace

TEST(DeviceList, TheCommandLineListsWhatTheWindowCannot) {
    CDeviceTable window;
    CDeviceTable list(cli::kMaxListedDevices);
    EXPECT_EQ(MAX_DEVICES, window.Capacity());
    EXPECT_EQ(4096, list.Capacity());
    EXPECT_EQ(MAX_DEVICES, fill(window, 300));
    EXPECT_EQ(4096, fill(list, 4097));
    ASSERT_EQ(4096, list.m_nDeviceCount);

    // Records beyond the window's MAX_DEVICES are whole records like the others.
    EXPECT_EQ(0x0F, list.At(4095).Mac[4]);
    EXPECT_EQ(0xFF, list.At(4095).Mac[5]);
    EXPECT_EQ(STATUS_FOUND, list.At(3000).Status);
    EXPECT_TRUE(list.IsDuplicateDevice(numbered(3000).Mac, numbered(3000).IpAddress));
    EXPECT_EQ(-1, list.Append(numbered(3000), [](int, const DEVICE_INFO&) {}));
    EXPECT_EQ(4096u, ListedDevices(list).size());
    ASSERT_TRUE(list.Select(4000));
    EXPECT_EQ(STATUS_FOUND | STATUS_SELECTED, list.At(4000).Status);

    // Emptied and filled again, as each discovery run does.
    list.Clear();
    EXPECT_EQ(300, fill(list, 300));
    EXPECT_FALSE(list.IsDuplicateDevice(numbered(3000).Mac, numbered(3000).IpAddress));
    EXPECT_EQ(299, list.At(299).Mac[5] + 256 * list.At(299).Mac[4]);
}
