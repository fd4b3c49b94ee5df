// The status line's texts and the sweep subnet's input rules.
#include <gtest/gtest.h>

#include "engine/StatusText.h"
#include "engine/SweepSubnet.h"

namespace netvane {
namespace {

// The cases show the text switching from singular to plural above one, 256 still giving the normal
// text, and any refused answer switching to a text without interface or address.
TEST(StatusText, AfterADiscovery) {
    struct Case {
        const char* name;
        int count, refused;
        const char* expected;
    };
    const Case cases[] = {
        {"nobody", 0, 0,
         "No device answered on eth1. Check the adapter and the firewall, or sweep the subnet."},
        {"one", 1, 0, "1 device found on eth1 (10.42.0.1)."},
        {"two", 2, 0, "2 devices found on eth1 (10.42.0.1)."},
        {"exactly full", 256, 0, "256 devices found on eth1 (10.42.0.1)."},
        {"more than the list holds", 256, 1,
         "256 devices listed; more devices answered than the list can hold."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, DiscoveryDoneText(c.count, c.refused, "eth1", "10.42.0.1"));
    }
}

TEST(StatusText, DuringRuns) {
    EXPECT_EQ("Discovering\u2026", DiscoveringText());
    EXPECT_EQ("Sweeping 10.42.0.1 (1 of 255)\u2026", SweepingText(0x0A2A0001u, 1, 255));
    EXPECT_EQ("Sweeping 192.168.200.255 (255 of 255)\u2026", SweepingText(0xC0A8C8FFu, 255, 255));
    EXPECT_EQ("Sending settings to cam-1\u2026", SendingSettingsText("cam-1"));
    EXPECT_EQ("cam-1 accepted the settings; it restarts (12 s)\u2026", RestartingText("cam-1", 12));
}

// Code appears in the text only for Refused, up to 255 here. NoAnswer prints the request count
// passed as the third argument (3 here), and Accepted and Damaged print neither.
TEST(StatusText, ConfigurationOutcomes) {
    struct Case {
        const char* name;
        ConfigOutcome outcome;
        int code;
        const char* expected;
    };
    const Case cases[] = {
        {"accepted", ConfigOutcome::Accepted, 0, "cam-1 accepted the settings."},
        {"refused", ConfigOutcome::Refused, 7, "cam-1 refused the settings (code 7)."},
        {"refused 255", ConfigOutcome::Refused, 255, "cam-1 refused the settings (code 255)."},
        {"no answer", ConfigOutcome::NoAnswer, -1, "cam-1 did not answer (3 requests sent)."},
        {"damaged", ConfigOutcome::Damaged, -1, "cam-1 sent a damaged acknowledgement."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigResult r;
        r.Outcome = c.outcome;
        r.Code = c.code;
        EXPECT_EQ(c.expected, ConfigOutcomeText("cam-1", r, 3));
    }
}

// The name is used unless it is "N/A" or empty; the MAC text then replaces it unchanged, in upper
// case as given.
TEST(StatusText, DeviceNameFallsBackToTheMacAddress) {
    EXPECT_EQ("cam-1", DeviceStatusName("cam-1", "00-1A-2B-3C-4D-5E"));
    EXPECT_EQ("00-1A-2B-3C-4D-5E", DeviceStatusName("N/A", "00-1A-2B-3C-4D-5E"));
    EXPECT_EQ("00-1A-2B-3C-4D-5E", DeviceStatusName("", "00-1A-2B-3C-4D-5E"));
    EXPECT_EQ("Showing 3 of 10 devices.", FilterCountText(3, 10));
}

// Accepted inputs are only a /24 network address with the host octet 0, with or without "/24",
// with blanks trimmed at either end. The first octet ranges from 1 to 223, with 127 excluded.
// Leading zeros, octets over 255, missing or extra octets, letters, empty parts, host bits set,
// other prefix lengths and a blank before the slash are refused.
TEST(SweepSubnet, InputTable) {
    struct Case {
        const char* text;
        bool accepted;
        std::uint32_t subnet;
    };
    const Case cases[] = {
        {"10.42.0.0/24", true, 0x0A2A0000u},
        {"10.42.0.0", true, 0x0A2A0000u},
        {"  192.168.1.0/24 ", true, 0xC0A80100u},
        {"1.0.0.0/24", true, 0x01000000u},
        {"126.255.255.0/24", true, 0x7EFFFF00u},
        {"223.255.255.0/24", true, 0xDFFFFF00u},
        {"255.255.255.0", false, 0},
        {"255.255.255.0/24", false, 0},
        {"240.0.0.0/24", false, 0},
        {"224.0.0.0/24", false, 0},
        {"239.255.255.0", false, 0},
        {"127.0.0.0/24", false, 0},
        {"127.1.2.0", false, 0},
        {"0.1.2.0/24", false, 0},
        {"", false, 0},
        {"10.42.0.5", false, 0},
        {"10.42.0.5/24", false, 0},
        {"10.42.0.0/16", false, 0},
        {"10.42.0.0/", false, 0},
        {"10.42.0.0/240", false, 0},
        {"10.42.0", false, 0},
        {"10.42.0.0.0", false, 0},
        {"10.256.0.0", false, 0},
        {"10.042.0.0", false, 0},
        {"1000.1.1.0", false, 0},
        {"0.0.0.0", false, 0},
        {"a.b.c.0", false, 0},
        {"10..0.0", false, 0},
        {"10.42.0.0 /24", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from a marker value, so an accepted case proves the parser really wrote the
        // subnet; on refusal the value is not checked.
        std::uint32_t subnet = 0x12345678u;
        EXPECT_EQ(c.accepted, ParseSweepSubnet(c.text, subnet));
        if (c.accepted) {
            EXPECT_EQ(c.subnet, subnet);
        }
    }
}

// Networks whose hosts cannot be devices on the adapter's link are refused with what they are.
TEST(SweepSubnet, NetworksWithoutDevicesSayWhy) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"255.255.255.0/24",
         "255.255.255.0/24 lies in the reserved range 240.0.0.0/4, which holds the broadcast "
         "address 255.255.255.255: no device has an address there."},
        {"224.0.0.0/24",
         "224.0.0.0/24 is a multicast network: its addresses name groups, not devices."},
        {" 127.0.0.0 ",
         "127.0.0.0/24 is a loopback network: its addresses never leave this computer."},
        {"0.0.0.0/24",
         "0.0.0.0/24 lies in 0.0.0.0/8, which stands for \"this network\": no device has an "
         "address there."},
        {"10.42.0.5/24", kSweepSubnetRefused},
        {"10.42.0.0/24", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::uint32_t subnet = 0;
        EXPECT_EQ(c.message, ReadSweepSubnet(c.text, subnet));
    }
}

TEST(SweepSubnet, OfferedSubnetIsTheAdaptersOwn) {
    EXPECT_EQ("10.42.0.0/24", SweepSubnetOf("10.42.0.1"));
    EXPECT_EQ("192.168.7.0/24", SweepSubnetOf("192.168.7.254"));
    EXPECT_EQ("", SweepSubnetOf(""));
    EXPECT_EQ("", SweepSubnetOf("not an address"));
}

}  // namespace
}  // namespace netvane
