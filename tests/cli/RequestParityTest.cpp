// What `set` sends against what the window sends for the same choices in its settings panel: for
// every kind, Auto mode 0-3 and combination of DHCP and automatic-DNS flags, and for each set of
// options, either `set` sends nothing (exit 2) or exactly the window's bytes.
//
// The window's side is its own path: the panel as it shows the record, the clicks and typing that
// the options stand for, the form "Set IP" reads, its checks, BuildSetIpRequest. The command
// line's side is the path of `set`: its options parsed and read, then made on the device.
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

using namespace netvane;
using namespace netvane::cli;

namespace {

using Button = SettingsPanelModel::Button;
using Field = SettingsPanelModel::Field;
using Bytes = std::vector<std::uint8_t>;

// One thing a user does on the panel.
struct Step {
    enum { Click, Address, Text, Prefix } What;
    Button B = Button::Ipv4Dhcp;
    Field F = Field::Address;
    std::optional<std::uint32_t> A;
    std::string T;
    unsigned P = 0;
};
Step click(Button b) {
    return {Step::Click, b, {}, {}, {}, 0};
}
Step address(Field f, std::optional<std::uint32_t> a) {
    return {Step::Address, {}, f, a, {}, 0};
}
Step text(Field f, const std::string& t) {
    return {Step::Text, {}, f, {}, t, 0};
}
Step prefix(unsigned p) {
    return {Step::Prefix, {}, Field::Ipv6Prefix, {}, {}, p};
}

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

struct OptionCase {
    const char* name;
    QStringList options;
    std::vector<Step> panel;  // the same choices in the window
};

// Addresses of the options, in host order.
constexpr std::uint32_t kIp = 0x0A2A0032u;       // 10.42.0.50
constexpr std::uint32_t kMask = 0xFFFFFF00u;     // 255.255.255.0
constexpr std::uint32_t kGateway = 0x0A2A00FEu;  // 10.42.0.254
constexpr std::uint32_t kDns1 = 0x0A2A0035u;     // 10.42.0.53
constexpr std::uint32_t kDns2 = 0x0A2A0036u;     // 10.42.0.54

std::vector<OptionCase> optionCases() {
    const QStringList fixed = {"--ip", "10.42.0.50", "--mask", "255.255.255.0"};
    const std::vector<Step> fixedSteps = {click(Button::Ipv4Static), address(Field::Address, kIp),
                                          address(Field::Mask, kMask),
                                          address(Field::Gateway, std::nullopt)};
    auto with = [](std::vector<Step> a, const std::vector<Step>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Step> dhcp = {click(Button::Ipv4Dhcp)};
    const std::vector<Step> fixedV6 = {click(Button::Ipv6Static),
                                       text(Field::Ipv6Address, "2001:db8::50"), prefix(64),
                                       text(Field::Ipv6Gateway, "")};
    const std::vector<Step> manualV6Dns = {click(Button::Ipv6DnsManual),
                                           text(Field::Ipv6Dns1, "2001:db8::53"),
                                           text(Field::Ipv6Dns2, "")};
    return {
        {"--dhcp", {"--dhcp"}, dhcp},
        {"--dhcp --dns-auto", {"--dhcp", "--dns-auto"}, with(dhcp, {click(Button::DnsAuto)})},
        {"--dhcp --dns A --dns B",
         {"--dhcp", "--dns", "10.42.0.53", "--dns", "10.42.0.54"},
         with(dhcp, {click(Button::DnsManual), address(Field::Dns1, kDns1),
                     address(Field::Dns2, kDns2)})},
        {"--dhcp --dns A",
         {"--dhcp", "--dns", "10.42.0.53"},
         with(dhcp, {click(Button::DnsManual), address(Field::Dns1, kDns1),
                     address(Field::Dns2, std::nullopt)})},
        {"--dhcp --dns 255.255.255.255",
         {"--dhcp", "--dns", "255.255.255.255"},
         with(dhcp, {click(Button::DnsManual), address(Field::Dns1, 0xFFFFFFFFu),
                     address(Field::Dns2, std::nullopt)})},
        {"--ip --mask --gateway",
         fixed + QStringList{"--gateway", "10.42.0.254"},
         {click(Button::Ipv4Static), address(Field::Address, kIp), address(Field::Mask, kMask),
          address(Field::Gateway, kGateway)}},
        {"--ip --mask", fixed, fixedSteps},
        {"--ip without --mask",
         {"--ip", "10.42.0.50"},
         {click(Button::Ipv4Static), address(Field::Address, kIp),
          address(Field::Mask, std::nullopt), address(Field::Gateway, std::nullopt)}},
        {"--ip 0.0.0.0",
         {"--ip", "0.0.0.0", "--mask", "255.255.255.0"},
         {click(Button::Ipv4Static), address(Field::Address, 0), address(Field::Mask, kMask),
          address(Field::Gateway, std::nullopt)}},
        {"--ip --mask --dns-auto", fixed + QStringList{"--dns-auto"},
         with(fixedSteps, {click(Button::DnsAuto)})},
        {"--ip --mask --dns A", fixed + QStringList{"--dns", "10.42.0.53"},
         with(fixedSteps, {click(Button::DnsManual), address(Field::Dns1, kDns1),
                           address(Field::Dns2, std::nullopt)})},
        {"--auto", {"--auto"}, {click(Button::Ipv4Auto)}},
        {"--auto --dns-auto",
         {"--auto", "--dns-auto"},
         {click(Button::Ipv4Auto), click(Button::DnsAuto)}},
        {"--auto --dns A",
         {"--auto", "--dns", "10.42.0.53"},
         {click(Button::Ipv4Auto), click(Button::DnsManual), address(Field::Dns1, kDns1),
          address(Field::Dns2, std::nullopt)}},
        {"--dhcp --ipv6-dhcp", {"--dhcp", "--ipv6-dhcp"}, with(dhcp, {click(Button::Ipv6Dhcp)})},
        {"--dhcp --ipv6 --ipv6-gateway",
         {"--dhcp", "--ipv6", "2001:db8::50/64", "--ipv6-gateway", "2001:db8::1"},
         with(dhcp, {click(Button::Ipv6Static), text(Field::Ipv6Address, "2001:db8::50"),
                     prefix(64), text(Field::Ipv6Gateway, "2001:db8::1")})},
        {"--dhcp --ipv6", {"--dhcp", "--ipv6", "2001:db8::50/64"}, with(dhcp, fixedV6)},
        {"--dhcp --ipv6 with a bad gateway",
         {"--dhcp", "--ipv6", "2001:db8::50/64", "--ipv6-gateway", "x"},
         with(dhcp, {click(Button::Ipv6Static), text(Field::Ipv6Address, "2001:db8::50"),
                     prefix(64), text(Field::Ipv6Gateway, "x")})},
        {"--dhcp --ipv6-dhcp --ipv6-dns-auto",
         {"--dhcp", "--ipv6-dhcp", "--ipv6-dns-auto"},
         with(dhcp, {click(Button::Ipv6Dhcp), click(Button::Ipv6DnsAuto)})},
        {"--dhcp --ipv6-dns-auto",
         {"--dhcp", "--ipv6-dns-auto"},
         with(dhcp, {click(Button::Ipv6DnsAuto)})},
        {"--dhcp --ipv6 --ipv6-dns-auto",
         {"--dhcp", "--ipv6", "2001:db8::50/64", "--ipv6-dns-auto"},
         with(with(dhcp, fixedV6), {click(Button::Ipv6DnsAuto)})},
        {"--dhcp --ipv6-dns A", {"--dhcp", "--ipv6-dns", "2001:db8::53"}, with(dhcp, manualV6Dns)},
        {"--ip --mask --dns A --ipv6 --ipv6-dns A",
         fixed + QStringList{"--dns", "10.42.0.53", "--ipv6", "2001:db8::50/64", "--ipv6-dns",
                             "2001:db8::53"},
         with(with(with(fixedSteps, {click(Button::DnsManual), address(Field::Dns1, kDns1),
                                     address(Field::Dns2, std::nullopt)}),
                   fixedV6),
              manualV6Dns)},
        {"--auto --ipv6-dhcp --ipv6-dns-auto",
         {"--auto", "--ipv6-dhcp", "--ipv6-dns-auto"},
         {click(Button::Ipv4Auto), click(Button::Ipv6Dhcp), click(Button::Ipv6DnsAuto)}},
    };
}

// Bits of the record's flags dimension.
enum : unsigned {
    kDhcp = 1,
    kDnsAuto = 2,
    kIpv6 = 4,
    kIpv6Dhcp = 8,
    kIpv6DnsAuto = 16,
    kLongPrefix = 32,  // a prefix length above 128, which the panel shows as 128
    kFlagCombinations = 64,
};

DEVICE_INFO record(std::uint8_t kind, std::uint8_t autoMode, unsigned bits) {
    DEVICE_INFO d{};
    const std::uint8_t mac[6] = {0x02, 0, 0, 0, 0, 0x09};
    std::memcpy(d.Mac, mac, 6);
    UnpackIpv4(0x0A2A0009u, d.IpAddress);
    UnpackIpv4(0xFFFF0000u, d.SubnetMask);
    UnpackIpv4(0x0A2A0001u, d.Gateway);
    UnpackIpv4(0x0A2A0002u, d.Dns1);
    UnpackIpv4(0x08080808u, d.Dns2);
    d.Kind = kind;
    d.AutoMode = autoMode;
    d.DhcpEnabled = (bits & kDhcp) != 0 ? 1 : 0;
    d.Flags = static_cast<std::uint8_t>(((bits & kDnsAuto) != 0 ? FLAG_IPV4_DNS_AUTO : 0) |
                                        ((bits & kIpv6) != 0 ? FLAG_IPV6 : 0) |
                                        ((bits & kIpv6Dhcp) != 0 ? FLAG_IPV6_DHCP : 0) |
                                        ((bits & kIpv6DnsAuto) != 0 ? FLAG_IPV6_DNS_AUTO : 0));
    const std::uint8_t v6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x09};
    std::memcpy(d.Ipv6Address, v6, 16);
    d.Ipv6PrefixLength = (bits & kLongPrefix) != 0 ? 200 : 64;
    std::memcpy(d.Ipv6Gateway, v6, 16);
    d.Ipv6Gateway[15] = 0x01;
    std::memcpy(d.Ipv6Dns1, v6, 16);
    d.Ipv6Dns1[15] = 0x02;
    return d;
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
