// Desired state: what a device would show once it took its settings, what would change, and the
// report of set and apply as JSON.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

#include "cli/Output.h"
#include "cli/Request.h"
#include "engine/SettingsCheck.h"

using namespace netvane;
using namespace netvane::cli;

namespace {

DEVICE_INFO device(std::uint8_t kind) {
    DEVICE_INFO d{};
    const std::uint8_t mac[6] = {0x02, 0, 0, 0, 0, 0x64};
    std::memcpy(d.Mac, mac, 6);
    UnpackIpv4(0xC0A80140u, d.IpAddress);  // 192.168.1.64
    UnpackIpv4(0xFFFFFF00u, d.SubnetMask);
    d.Kind = kind;
    if (kind != KIND_A)
        d.AutoMode = AUTO_OFFERED;
    if (kind != KIND_B4) {
        d.Flags = FLAG_IPV6 | FLAG_IPV6_DHCP;
        UnpackIpv4(0xC0A80135u, d.Dns1);
    }
    return d;
}

// A static IPv4 request with a /24 mask. A gateway of 0 asks for none, which the change text shows
// as 0.0.0.0.
SettingsRequest fixed(std::uint32_t address, std::uint32_t gateway) {
    SettingsRequest r;
    r.Ipv4Mode = SettingsForm::Ipv4::Static;
    r.Address = address;
    r.Mask = 0xFFFFFF00u;
    r.Gateway = gateway;
    return r;
}

}  // namespace

// Whatever is asked of whichever kind, the device that took it shows it, and what changed is
// said in the fields of discover --json.
TEST(DesiredState, ADeviceThatTookItsSettingsShowsThem) {
    SettingsRequest dhcp;
    dhcp.Ipv4Mode = SettingsForm::Ipv4::Dhcp;
    SettingsRequest dhcpDnsAuto = dhcp;
    dhcpDnsAuto.Dns = SettingsRequest::Choice::Auto;
    SettingsRequest autoMode;
    autoMode.Ipv4Mode = SettingsForm::Ipv4::Auto;
    SettingsRequest v6 = fixed(0xC0A80140u, 0);
    v6.Ipv6 = SettingsRequest::Choice::Manual;
    v6.Ipv6Address = "2001:db8::64";
    v6.Ipv6Prefix = 64;
    SettingsRequest dns = fixed(0xC0A80140u, 0);
    dns.Dns = SettingsRequest::Choice::Manual;
    dns.Dns1 = 0x0A000035u;
    // changes is the expected SettingsChangeText; an empty one means the device already shows what
    // is asked.
    struct Case {
        const char* name;
        std::uint8_t kind;
        SettingsRequest request;
        const char* changes;
    } cases[] = {
        {"B4 to a new address and gateway", KIND_B4, fixed(0x0A000015u, 0x0A0000FEu),
         "ip 192.168.1.64 -> 10.0.0.21, gateway 0.0.0.0 -> 10.0.0.254"},
        {"B4 as it is", KIND_B4, fixed(0xC0A80140u, 0), ""},
        {"B4 to Auto keeps its address", KIND_B4, autoMode, "auto false -> true"},
        {"B6 to DHCP", KIND_B6, dhcp, "dhcp false -> true"},
        {"B6 to DHCP with automatic DNS", KIND_B6, dhcpDnsAuto,
         "dhcp false -> true, dns.auto false -> true"},
        {"B6 to a fixed IPv6 address", KIND_B6, v6,
         "ipv6.address :: -> 2001:db8::64, ipv6.prefix 0 -> 64, ipv6.dhcp true -> false"},
        {"A with another DNS server", KIND_A, dns, "dns.servers[0] 192.168.1.53 -> 10.0.0.53"},
        {"A as it is", KIND_A, fixed(0xC0A80140u, 0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DEVICE_INFO before = device(c.kind);
        IP_SETTINGS settings;
        // SettingsFor returns an empty string on success; any text is a problem, and settings is
        // only used after success.
        ASSERT_EQ("", SettingsFor(before, c.request, settings));
        const DEVICE_INFO after = DeviceWithSettings(before, settings);
        EXPECT_TRUE(DeviceShowsSettings(after, settings));
        // The untouched device must show the settings exactly when nothing would change, that is,
        // when the expected change text is empty.
        EXPECT_EQ(std::string(c.changes).empty(), DeviceShowsSettings(before, settings));
        EXPECT_EQ(c.changes, SettingsChangeText(before, after));
        // DeviceWithSettings must leave the MAC as it was.
        EXPECT_EQ(0, std::memcmp(before.Mac, after.Mac, 6));
    }
}

TEST(DesiredState, TheReportIsOneDocumentWithBeforeAndAfter) {
    const DEVICE_INFO before = device(KIND_B6);
    IP_SETTINGS settings;
    ASSERT_EQ("", SettingsFor(before, fixed(0x0A000015u, 0x0A0000FEu), settings));
    // Result carries a parenthetical note, but the JSON below is expected to give "ok" alone as
    // its result.
    ConfigureReport changed;
    changed.Mac = MacText(before.Mac);
    changed.Line = 2;
    changed.Outcome = "changed";
    changed.Result = "ok (not acknowledged; the device shows the new settings)";
    changed.Before = before;
    changed.After = DeviceWithSettings(before, settings);
    changed.Acknowledged = false;
    // A not-found report has no Before, After, Line or Acknowledged, and the JSON leaves those
    // keys out entirely.
    ConfigureReport missing;
    missing.Mac = "02:00:00:00:00:99";
    missing.Outcome = "not-found";
    missing.Result = "not found";
    ConfigureReport unchanged = changed;
    unchanged.Outcome = "unchanged";
    unchanged.Result = "unchanged";
    unchanged.After = before;
    // A report that changed nothing has After equal to Before and no acknowledgement value.
    unchanged.Acknowledged.reset();

    const AdapterInfo adapter{"eth0", "02:42:00:00:00:01", "10.0.0.1"};
    // The second argument appears in the document as dry_run. A parse failure would yield an empty
    // object, and the expectations would then fail.
    const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(ConfigureJson(
                                                        adapter, false, {changed, missing})))
                                .object();
    EXPECT_TRUE(doc["changed"].toBool());
    EXPECT_FALSE(doc["dry_run"].toBool());
    EXPECT_EQ("eth0", doc["adapter"].toObject()["interface"].toString());
    const QJsonArray devices = doc["devices"].toArray();
    ASSERT_EQ(2, devices.size());
    const QJsonObject first = devices[0].toObject();
    EXPECT_EQ("changed", first["outcome"].toString());
    EXPECT_EQ("ok", first["result"].toString());
    EXPECT_EQ(2, first["line"].toInt());
    // The default of true makes an absent key fail rather than pass.
    EXPECT_FALSE(first["acknowledged"].toBool(true));
    // The device's Name is all zero bytes, which the JSON shows as null.
    EXPECT_TRUE(first["name"].isNull());
    EXPECT_EQ("192.168.1.64", first["before"].toObject()["ip"].toString());
    EXPECT_EQ("10.0.0.21", first["after"].toObject()["ip"].toString());
    EXPECT_EQ("10.0.0.254", first["after"].toObject()["gateway"].toString());
    // A static IPv4 change leaves the device's IPv6 DHCP setting in place.
    EXPECT_TRUE(first["after"].toObject()["ipv6"].toObject()["dhcp"].toBool());
    const QJsonObject second = devices[1].toObject();
    EXPECT_EQ("not-found", second["outcome"].toString());
    EXPECT_FALSE(second.contains("before"));
    EXPECT_FALSE(second.contains("after"));
    EXPECT_FALSE(second.contains("acknowledged"));
    EXPECT_FALSE(second.contains("line"));

    const QJsonObject again = QJsonDocument::fromJson(QByteArray::fromStdString(ConfigureJson(
                                                          adapter, false, {unchanged, missing})))
                                  .object();
    // With no report changed, the document's changed flag is false; the default of true catches a
    // missing key.
    EXPECT_FALSE(again["changed"].toBool(true));
}
