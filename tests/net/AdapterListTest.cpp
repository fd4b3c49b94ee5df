// Which adapters are listed, in what order, and with what combo-box text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "net/Host.h"

namespace netvane {
namespace {

// At most six MAC bytes are copied; bytes beyond the vector keep AdapterRecord's initial value,
// which zeroMacOther, built from {}, counts on being a zero MAC.
AdapterRecord Adapter(const char* name, std::vector<std::uint8_t> mac, const char* ip) {
    AdapterRecord a;
    a.name = name;
    for (std::size_t i = 0; i < 6 && i < mac.size(); ++i)
        a.mac[i] = mac[i];
    a.ipText = ip;
    return a;
}

// A usable adapter whose MAC ends in `n` and whose address is 10.0.<n>.1.
AdapterRecord Usable(int n) {
    const std::string ip = "10.0." + std::to_string(n) + ".1";
    return Adapter(("eth" + std::to_string(n)).c_str(),
                   {0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(n)}, ip.c_str());
}

// The combo item of Usable(n).
std::string ItemFor(int n) {
    // %02x prints n in lower-case hex while the address uses decimal, matching Usable for n up to
    // 255.
    char text[64];
    std::snprintf(text, sizeof text, "MAC: 02-00-00-00-00-%02x,   IP: 10.0.%d.1", n, n);
    return text;
}

class AdapterListTest : public ::testing::Test {
protected:
    // Clears the fake source so it does not leak into later tests.
    void TearDown() override { SetAdapterSource(nullptr); }

    void UseAdapters(std::vector<AdapterRecord> adapters,
                     AdapterEnumResult result = AdapterEnumResult::Ok) {
        // The lambda keeps its own copy of the list and result; each listing overwrites out with
        // that copy and returns the result.
        SetAdapterSource([adapters, result](std::vector<AdapterRecord>& out) {
            out = adapters;
            return result;
        });
    }

    // Lists the adapters and returns the adapter box's items for them; `ok` is false when
    // memory for the list could not be obtained.
    std::vector<std::string> Load(bool* ok = nullptr) {
        // Only OutOfMemory makes ok false; Failed still counts as ok. Items come from m_listed in
        // order, so item i and entry i describe the same adapter.
        const AdapterEnumResult result = ListAdapters(m_listed);
        if (ok != nullptr)
            *ok = result != AdapterEnumResult::OutOfMemory;
        std::vector<std::string> items;
        for (const AdapterRecord& a : m_listed)
            items.push_back(FormatAdapterItem(a.mac, a.ipText));
        return items;
    }

    std::vector<std::string> Addresses() const {
        std::vector<std::string> out;
        for (const AdapterRecord& a : m_listed)
            out.push_back(a.ipText);
        return out;
    }

    std::vector<AdapterRecord> m_listed;
};

TEST_F(AdapterListTest, ListsUsableAdaptersInOrderAndSkipsTheRest) {
    const AdapterRecord noAddress = Adapter("wg0", {0x02, 0, 0, 0, 0, 0x40}, "");
    const AdapterRecord unspecified = Adapter("br0", {0x02, 0, 0, 0, 0, 0x41}, "0.0.0.0");
    const AdapterRecord zeroMac = Adapter("lo", {0, 0, 0, 0, 0, 0}, "127.0.0.1");
    const AdapterRecord zeroMacOther = Adapter("tun0", {}, "10.8.0.2");

    struct Case {
        const char* name;
        std::vector<AdapterRecord> adapters;
        std::vector<int> listed;  // n of the Usable(n) adapters expected, in order
    };
    const Case cases[] = {
        {"no adapters at all", {}, {}},
        {"only unusable ones", {zeroMac, noAddress, unspecified, zeroMacOther}, {}},
        {"exactly five usable",
         {Usable(1), Usable(2), Usable(3), Usable(4), Usable(5)},
         {1, 2, 3, 4, 5}},
        {"a sixth usable one is never listed",
         {Usable(1), Usable(2), Usable(3), Usable(4), Usable(5), Usable(6), Usable(7)},
         {1, 2, 3, 4, 5}},
        {"adapters without an address do not count towards five",
         {noAddress, Usable(1), unspecified, Usable(2), Usable(3), noAddress, Usable(4), Usable(5),
          Usable(6)},
         {1, 2, 3, 4, 5}},
        {"a zero MAC is skipped whatever its address", {zeroMac, Usable(9), zeroMacOther}, {9}},
        {"unusable between usable keep the correspondence",
         {Usable(3), zeroMac, unspecified, Usable(1), noAddress, Usable(2)},
         {3, 1, 2}},
        {"the platform's order, not sorted", {Usable(5), Usable(4), Usable(3)}, {5, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseAdapters(c.adapters);
        // ok starts false, so Load must write true for every case.
        bool ok = false;
        const std::vector<std::string> items = Load(&ok);
        EXPECT_TRUE(ok);

        std::vector<std::string> wantItems, wantAddresses;
        for (int n : c.listed) {
            wantItems.push_back(ItemFor(n));
            wantAddresses.push_back("10.0." + std::to_string(n) + ".1");
        }
        EXPECT_EQ(items, wantItems);
        // Item i and entry i describe the same adapter.
        EXPECT_EQ(Addresses(), wantAddresses);
    }
}

// The MAC is lower case with '-' separators, followed by a comma, three blanks and "IP: ".
TEST_F(AdapterListTest, ItemTextHasLowerCaseMacCommaThreeBlanksAndAddress) {
    UseAdapters({Adapter("eth0", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "10.0.0.7")});
    EXPECT_EQ(Load(), std::vector<std::string>{"MAC: 00-1a-2b-3c-4d-5e,   IP: 10.0.0.7"});
    EXPECT_EQ(Addresses(), std::vector<std::string>{"10.0.0.7"});
}

TEST_F(AdapterListTest, LongestAddressFitsItsEntry) {
    UseAdapters({Adapter("eth0", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "255.255.255.254")});
    EXPECT_EQ(Load(), std::vector<std::string>{"MAC: ff-ff-ff-ff-ff-ff,   IP: 255.255.255.254"});
    EXPECT_EQ(Addresses(), std::vector<std::string>{"255.255.255.254"});
}

TEST_F(AdapterListTest, FailedEnumerationListsNothingButLetsStartUpGoOn) {
    // Whatever a failed source left behind is not looked at.
    UseAdapters({Usable(1)}, AdapterEnumResult::Failed);
    bool ok = false;
    EXPECT_TRUE(Load(&ok).empty());
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Addresses().empty());
}

TEST_F(AdapterListTest, OutOfMemoryListsNothingAndReportsIt) {
    UseAdapters({Usable(1)}, AdapterEnumResult::OutOfMemory);
    // ok starts true, so the false must be written by Load.
    bool ok = true;
    EXPECT_TRUE(Load(&ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Addresses().empty());
}

TEST_F(AdapterListTest, LoadingAgainStartsFromAnEmptyList) {
    UseAdapters({Usable(1), Usable(2)});
    Load();
    // The second listing replaces the first instead of appending to it.
    UseAdapters({Usable(3)});
    EXPECT_EQ(Load(), std::vector<std::string>{ItemFor(3)});
    EXPECT_EQ(Addresses(), std::vector<std::string>{"10.0.3.1"});
}

// Adapters are told apart by their interface: two with the same address are both listed,
// each with its own name.
TEST_F(AdapterListTest, TwoAdaptersWithOneAddressKeepTheirInterfaces) {
    // Equal addresses are not merged; both adapters stay, in order, with their own names.
    UseAdapters({Adapter("eth0", {2, 0, 0, 0, 0, 1}, "192.168.7.20"),
                 Adapter("eth1", {2, 0, 0, 0, 0, 2}, "192.168.7.20")});
    ASSERT_EQ(Load().size(), 2u);
    EXPECT_EQ(m_listed[0].name, "eth0");
    EXPECT_EQ(m_listed[1].name, "eth1");
}

}  // namespace
}  // namespace netvane
