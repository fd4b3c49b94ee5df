// The adapter chosen last is chosen again at start; the adapter box's tooltip names the
// interface and all its IPv4 addresses.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSettings>
#include <string>
#include <vector>

#include "tests/desktop/AdapterBox.h"
#include "tests/support/WindowDriver.h"
#include "tests/support/WindowLan.h"
#include "ui/MainDialog.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

// Replaces the ipv4 list that TestAdapter gives with `all`. An empty `all`, as for vnet2, is the
// case where the tooltip falls back to the single `ip`.
AdapterRecord Adapter(const char* name, std::uint8_t last, const char* ip,
                      std::vector<std::string> all) {
    AdapterRecord r = TestAdapter(name, last, ip);
    r.ipv4 = std::move(all);
    return r;
}

class AdapterChoice : public ::testing::Test {
protected:
    // Settings are cleared both here and in TearDown, so a choice remembered by another test or an
    // earlier run cannot pick the adapter at start.
    void SetUp() override {
        ForgetChosenAdapter();
        lan.adapters = {
            Adapter("vnet0", 1, "10.0.0.1", {"10.0.0.1/24"}),
            Adapter("vnet1", 2, "10.0.1.1", {"10.0.1.1/24", "10.0.1.9/32", "192.168.7.1/16"}),
            Adapter("vnet2", 3, "10.0.2.1", {})};
    }
    void TearDown() override { ForgetChosenAdapter(); }

    // The adapter a new window starts with, and the interface its first discovery went out on.
    int StartAndSelected(std::string* sentOn) {
        // Cleared before the window exists, so sent().front() is this window's first discovery
        // request.
        lan.link.clearSent();
        ui::MainDialog dlg(lan.link, lan.time);
        showWindow(dlg);
        dlg.start();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(lan.time.runWhile([&] { return dlg.busy(); }));
        const auto& sent = lan.link.sent();
        *sentOn = sent.empty() ? std::string() : sent.front().interfaceName;
        return child<QComboBox>(dlg, "adapterCombo")->currentIndex();
    }
    WindowLan lan;
};

TEST_F(AdapterChoice, TheAdapterChosenLastIsChosenAtStart) {
    std::string on;
    EXPECT_EQ(0, StartAndSelected(&on));  // nothing remembered: the first, as always
    EXPECT_EQ("vnet0", on);
    {
        ui::MainDialog dlg(lan.link, lan.time);
        showWindow(dlg);
        dlg.start();
        ASSERT_TRUE(lan.time.runWhile([&] { return dlg.busy(); }));
        ASSERT_TRUE(ChooseAdapter(dlg, 1));
        // Waits out any run the choice started before the window is destroyed.
        ASSERT_TRUE(lan.time.runWhile([&] { return dlg.busy(); }));
    }
    EXPECT_EQ("vnet1", RememberedInterface());
    EXPECT_EQ(1, StartAndSelected(&on));
    EXPECT_EQ("vnet1", on);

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
        lan.adapters = c.adapters;
        EXPECT_EQ(c.expected, StartAndSelected(&on));
    }
}

TEST_F(AdapterChoice, TooltipNamesTheInterfaceAndAllItsAddresses) {
    ui::MainDialog dlg(lan.link, lan.time);
    showWindow(dlg);
    dlg.start();
    ASSERT_TRUE(lan.time.runWhile([&] { return dlg.busy(); }));
    auto* box = child<QComboBox>(dlg, "adapterCombo");
    // One address gives the singular "address"; several are joined with ", " after "addresses".
    EXPECT_EQ("Interface vnet0, IPv4 address 10.0.0.1/24", box->toolTip().toStdString());
    ASSERT_TRUE(ChooseAdapter(dlg, 1));
    EXPECT_EQ("Interface vnet1, IPv4 addresses 10.0.1.1/24, 10.0.1.9/32, 192.168.7.1/16",
              box->toolTip().toStdString());
    // Waits for the run to end before choosing again, since ChooseAdapter fails on a disabled box.
    ASSERT_TRUE(lan.time.runWhile([&] { return dlg.busy(); }));
    ASSERT_TRUE(ChooseAdapter(dlg, 2));  // a source without the whole list
    EXPECT_EQ("Interface vnet2, IPv4 address 10.0.2.1", box->toolTip().toStdString());
}

}  // namespace
