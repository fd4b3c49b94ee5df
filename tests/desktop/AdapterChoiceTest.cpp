// The adapter chosen last is chosen again at start; the adapter box's tooltip names the
// interface and all its IPv4 addresses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/NetvaneDlg.h"
#include "platform/Shell.h"
#include "tests/dialog/VirtualLan.h"
#include "tests/support/DialogDriver.h"

using namespace netvane;
using namespace netvane::testing;
namespace pt = platform::testing;

namespace {

constexpr int kAdapter = 1015;

AdapterRecord Adapter(const char* name, std::uint8_t last, const char* ip,
                      std::vector<std::string> all) {
    AdapterRecord r;
    r.name = name;
    const std::uint8_t mac[6] = {0x02, 0x00, 0x5e, 0x10, 0x00, last};
    std::copy(mac, mac + 6, r.mac);
    r.ipText = ip;
    r.ipv4 = std::move(all);
    return r;
}

class AdapterChoice : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string file = ::testing::TempDir() + "adapter-choice-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 ".conf";
        std::remove(file.c_str());
        platform::SetProfileFile(file);
        lan.net.SetInterface("vnet1", Ip(10, 0, 1, 1));
        lan.net.SetInterface("vnet2", Ip(10, 0, 2, 1));
        Use({Adapter("vnet0", 1, "10.0.0.1", {"10.0.0.1/24"}),
             Adapter("vnet1", 2, "10.0.1.1", {"10.0.1.1/24", "10.0.1.9/32", "192.168.7.1/16"}),
             Adapter("vnet2", 3, "10.0.2.1", {})});
    }
    void Use(std::vector<AdapterRecord> adapters) {
        SetAdapterSource([adapters](std::vector<AdapterRecord>& out) {
            out = adapters;
            return AdapterEnumResult::Ok;
        });
    }
    // The adapter a new dialog starts with, and the address its first discovery was sent from.
    int StartAndSelected(std::uint32_t* sentFrom) {
        lan.net.ClearSent();
        CNetvaneDlg dlg;
        EXPECT_TRUE(dlg.CreateModeless(TRUE));
        const auto sent = lan.net.Sent();
        *sentFrom = sent.empty() ? 0 : sent.front().from.address;
        return dlg.ComboGetCurSel(kAdapter);
    }
    VirtualLan lan;
};

TEST_F(AdapterChoice, TheAdapterChosenLastIsChosenAtStart) {
    std::uint32_t from = 0;
    EXPECT_EQ(0, StartAndSelected(&from));  // nothing remembered: the first, as always
    EXPECT_EQ(Ip(10, 0, 0, 1), from);
    {
        CNetvaneDlg dlg;
        ASSERT_TRUE(dlg.CreateModeless(TRUE));
        ASSERT_TRUE(pt::SelectComboItem(dlg, kAdapter, 1));
    }
    EXPECT_EQ("vnet1", GetProfileString("adapter", "interface"));
    EXPECT_EQ(1, StartAndSelected(&from));
    EXPECT_EQ(Ip(10, 0, 1, 1), from);

    struct Case {
        const char* name;
        std::vector<AdapterRecord> adapters;
        int expected;
    };
    const Case cases[] = {
        {"the interface moved in the list: found by its name",
         {Adapter("vnet2", 3, "10.0.2.1", {}), Adapter("vnet1", 2, "10.0.1.1", {}),
          Adapter("vnet0", 1, "10.0.0.1", {})},
         1},
        {"renamed, same address: found by the address",
         {Adapter("vnet0", 1, "10.0.0.1", {}), Adapter("vnet7", 2, "10.0.1.1", {})},
         1},
        {"gone: the first adapter",
         {Adapter("vnet0", 1, "10.0.0.1", {}), Adapter("vnet2", 3, "10.0.2.1", {})},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Use(c.adapters);
        EXPECT_EQ(c.expected, StartAndSelected(&from));
    }
}

TEST_F(AdapterChoice, TooltipNamesTheInterfaceAndAllItsAddresses) {
    CNetvaneDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless(TRUE));
    EXPECT_EQ("Interface vnet0, IPv4 address 10.0.0.1/24", dlg.GetDlgItemToolTip(kAdapter));
    ASSERT_TRUE(pt::SelectComboItem(dlg, kAdapter, 1));
    EXPECT_EQ("Interface vnet1, IPv4 addresses 10.0.1.1/24, 10.0.1.9/32, 192.168.7.1/16",
              dlg.GetDlgItemToolTip(kAdapter));
    ASSERT_TRUE(pt::SelectComboItem(dlg, kAdapter, 2));  // a source without the whole list
    EXPECT_EQ("Interface vnet2, IPv4 address 10.0.2.1", dlg.GetDlgItemToolTip(kAdapter));
}

}  // namespace
