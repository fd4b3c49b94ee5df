// What `set` sends against what the window sends for the same choices in its settings panel: for
// every kind, Auto mode 0-3 and combination of DHCP and automatic-DNS flags, and for each set of
// options, either `set` sends nothing (exit 2) or exactly the window's bytes.
//
// The window's side is its own path: the panel as it shows the record, the clicks and typing that
// the options stand for, the form "Set IP" reads, its checks, BuildSetIpRequest. The panel here is
// the panel model; tests/ui/PanelParityTest.cpp holds the window's panel widget to it over the
// same table. The command line's side is the path of `set`: its options parsed and read, then
// made on the device.
#include <gtest/gtest.h>

#include <QCommandLineParser>

#include <cstring>
#include <string>
#include <vector>

#include "cli/CommandSupport.h"
#include "cli/Request.h"
#include "engine/SettingsCheck.h"
#include "engine/SettingsPanelModel.h"
#include "protocol/SetIp.h"
#include "tests/support/SetParityCases.h"

using namespace netvane;
using namespace netvane::cli;
using namespace netvane::testing;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Outcome {
    bool Sends = false;
    std::string Message;  // when nothing is sent
    Bytes Request;
};

Bytes bytesOf(const DEVICE_INFO& device, const IP_SETTINGS& settings) {
    const SetIpRequest r = BuildSetIpRequest(device, settings);
    return Bytes(r.Bytes, r.Bytes + r.Length);
}

// The window: its panel shows the record, the user makes the steps, "Set IP" reads the form and
// checks it (the IPv4 part first, then what the kind carries) and builds the request.
Outcome windowSends(const DEVICE_INFO& record, const std::vector<Step>& steps) {
    SettingsPanelModel panel(record);
    for (const Step& s : steps) {
        const bool taken = s.What == Step::Click     ? panel.Click(s.B)
                           : s.What == Step::Address ? panel.TypeAddress(s.F, s.A)
                           : s.What == Step::Text    ? panel.TypeText(s.F, s.T)
                                                     : panel.TypePrefix(s.P);
        if (!taken)
            return {false, "the panel does not take a step", {}};
    }
    const SettingsForm form = panel.Form();
    IP_SETTINGS settings;
    std::string message = CheckIpv4Settings(form, settings);
    if (message.empty())
        message = CheckSettings(record, form, settings);
    if (!message.empty())
        return {false, message, {}};
    return {true, "", bytesOf(record, settings)};
}

// `set MAC OPTIONS` up to the send, for a device that discovery listed as `record`.
Outcome setSends(const DEVICE_INFO& record, const QStringList& options, SettingsRequest& request) {
    QCommandLineParser p;
    p.addOptions(setOptions());
    if (!p.parse(QStringList{"netvane-cli"} + options))
        return {false, p.errorText().toStdString(), {}};
    bool usage = false;
    std::string message = readSetRequest(p, request, usage);
    IP_SETTINGS settings;
    if (message.empty())
        message = SettingsFor(record, request, settings);
    if (!message.empty())
        return {false, message, {}};
    return {true, "", bytesOf(record, settings)};
}

std::string hex(const Bytes& b) {
    std::string s;
    char two[4];
    for (std::uint8_t v : b) {
        std::snprintf(two, sizeof two, "%02X ", v);
        s += two;
    }
    return s;
}

}  // namespace

TEST(RequestParity, SetSendsWhatTheWindowSendsOrNothing) {
    int compared = 0, bothRefuse = 0, noSuchSetting = 0;
    std::vector<std::string> mismatches;
    for (const std::uint8_t kind : {KIND_B4, KIND_B6, KIND_A}) {
        for (std::uint8_t autoMode = 0; autoMode <= 3; ++autoMode) {
            for (unsigned bits = 0; bits < kFlagCombinations; ++bits) {
                const DEVICE_INFO device = record(kind, autoMode, bits);
                for (const OptionCase& c : optionCases()) {
                    const std::string where = "kind " + std::to_string(kind) + ", Auto mode " +
                                              std::to_string(autoMode) + ", flags " +
                                              std::to_string(bits) + ", " + c.name + ": ";
                    SettingsRequest request;
                    const Outcome set = setSends(device, c.options, request);
                    const Outcome window = windowSends(device, c.panel);
                    if (set.Sends && !window.Sends) {
                        mismatches.push_back(where + "set sends " + hex(set.Request) +
                                             "where the window sends nothing (" + window.Message +
                                             ")");
                    } else if (set.Sends && set.Request != window.Request) {
                        mismatches.push_back(where + "set sends " + hex(set.Request) +
                                             "\nthe window sends " + hex(window.Request));
                    } else if (set.Sends) {
                        ++compared;
                    } else if (window.Sends) {
                        // The window ignores what the device's kind has no place for; set refuses
                        // to take such options (and sends nothing), and only those. Family A has
                        // no place for Auto: its request would carry the address 0.0.0.0 (its
                        // replies never offer Auto, so the window cannot send it either).
                        const bool noPlace =
                            !KindMismatch(device, request).empty() ||
                            (kind == KIND_A && request.Ipv4Mode == SettingsForm::Ipv4::Auto);
                        if (!noPlace)
                            mismatches.push_back(where + "set sends nothing (" + set.Message +
                                                 ") where the window sends " + hex(window.Request));
                        else
                            ++noSuchSetting;
                    } else {
                        ++bothRefuse;
                        // The window's checks refuse with its own words, and so does set when
                        // it gets that far.
                        if (window.Message != "the panel does not take a step" &&
                            KindMismatch(device, request).empty() && set.Message != window.Message)
                            mismatches.push_back(where + "set says '" + set.Message +
                                                 "', the window '" + window.Message + "'");
                    }
                }
            }
        }
    }
    std::string first;
    for (std::size_t i = 0; i < mismatches.size() && i < 8; ++i)
        first += mismatches[i] + "\n";
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " cases differ, among them:\n" << first;
    // Each side of the table is well filled: requests compared byte for byte, refusals by both,
    // and options for settings a device does not have.
    EXPECT_GT(compared, 3000);
    EXPECT_GT(bothRefuse, 1000);
    EXPECT_GT(noSuchSetting, 100);
    std::printf(
        "[ parity ] %d requests identical, %d refused by both, %d options the device has "
        "no place for\n",
        compared, bothRefuse, noSuchSetting);
}

// The faults the table guards against, each on a record as discovery lists it.
TEST(RequestParity, FaultsOfTheOldRequests) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::uint8_t autoMode;
        unsigned bits;
        QStringList options;
        const char* refusal;  // nullptr: sent, with `flags` in the request's flag bytes
        std::uint8_t flags;
    } cases[] = {
        {"--auto for family A",
         KIND_A,
         0,
         kIpv6,
         {"--auto"},
         "family-A devices have no Auto mode",
         0},
        {"--auto for family B without Auto",
         KIND_B6,
         0,
         0,
         {"--auto"},
         "the device does not offer the Auto mode",
         0},
        {"--auto for family B with only AUTO_ON",
         KIND_B4,
         AUTO_ON,
         0,
         {"--auto"},
         "the device does not offer the Auto mode",
         0},
        {"--auto for family B that offers it",
         KIND_B6,
         AUTO_OFFERED,
         0,
         {"--auto"},
         nullptr,
         CFG_AUTO},
        {"automatic DNS flag without DHCP is not copied",
         KIND_B6,
         0,
         kDnsAuto,
         {"--dhcp"},
         nullptr,
         CFG_DHCP},
        {"automatic DNS of a DHCP device is kept",
         KIND_B6,
         0,
         kDhcp | kDnsAuto,
         {"--dhcp"},
         nullptr,
         CFG_DHCP | CFG_DNS_AUTO},
        {"a fixed address drops automatic DNS",
         KIND_B6,
         0,
         kDhcp | kDnsAuto,
         {"--ip", "10.42.0.50", "--mask", "255.255.255.0"},
         nullptr,
         0},
        {"Auto drops automatic DNS", KIND_B6, 3, kDhcp | kDnsAuto, {"--auto"}, nullptr, CFG_AUTO},
        {"--dns-auto with --ip",
         KIND_B6,
         0,
         kDhcp,
         {"--ip", "10.42.0.50", "--mask", "255.255.255.0", "--dns-auto"},
         "DNS servers are obtained automatically only with an IPv4 address by DHCP",
         0},
        {"--dns-auto with --auto",
         KIND_B6,
         2,
         kDhcp,
         {"--auto", "--dns-auto"},
         "DNS servers are obtained automatically only with an IPv4 address by DHCP",
         0},
        {"IPv6 automatic DNS flag without IPv6 DHCP is not copied",
         KIND_A,
         0,
         kIpv6 | kIpv6DnsAuto,
         {"--dhcp"},
         nullptr,
         CFG_DHCP},
        {"a fixed IPv6 address drops automatic IPv6 DNS",
         KIND_A,
         0,
         kIpv6 | kIpv6Dhcp | kIpv6DnsAuto,
         {"--dhcp", "--ipv6", "2001:db8::50/64"},
         nullptr,
         CFG_DHCP},
        {"--ipv6-dns-auto with --ipv6",
         KIND_A,
         0,
         kIpv6 | kIpv6Dhcp | kIpv6DnsAuto,
         {"--dhcp", "--ipv6", "2001:db8::50/64", "--ipv6-dns-auto"},
         "IPv6 DNS servers are obtained automatically only with an IPv6 address by DHCP",
         0},
        {"--ipv6-dns-auto for a device on IPv6 DHCP",
         KIND_A,
         0,
         kIpv6 | kIpv6Dhcp,
         {"--dhcp", "--ipv6-dns-auto"},
         nullptr,
         CFG_DHCP | CFG_IPV6_DHCP | CFG_IPV6_DNS_AUTO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DEVICE_INFO device = record(c.kind, c.autoMode, c.bits);
        SettingsRequest request;
        const Outcome set = setSends(device, c.options, request);
        if (c.refusal != nullptr) {
            EXPECT_FALSE(set.Sends);
            EXPECT_EQ(c.refusal, set.Message);
            continue;
        }
        ASSERT_TRUE(set.Sends) << set.Message;
        // The flags as each layout carries them: B4 the mode byte, B6 the whole byte, A two
        // 2-bit fields.
        if (c.kind == KIND_B6) {
            EXPECT_EQ(c.flags, set.Request[30]);
        } else if (c.kind == KIND_A) {
            EXPECT_EQ(c.flags & 0x03, set.Request[31]);
            EXPECT_EQ((c.flags >> 2) & 0x03, set.Request[97]);
        }
    }
}
