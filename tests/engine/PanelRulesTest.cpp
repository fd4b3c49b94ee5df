// The settings panel's states for every record shape, what clicks on its radio buttons change,
// the run phases, and the prefix-length field's numbers.
//
// A panel is written as a picture, one character per control in this order (blanks ignored):
//   IPv4 group | DHCP, fixed, "Auto" | address, mask, gateway with their labels |
//   DNS automatic, manual | the two DNS fields with their labels |
//   IPv6 group | DHCP, fixed | address, prefix, gateway with labels | DNS automatic, manual |
//   the two DNS fields with labels | "&Set IP"
// 'o' enabled, '*' enabled and checked, '.' disabled, '+' disabled and checked, 'h' hidden.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/PanelRules.h"

namespace netvane {
namespace {

// Draws one character per entry of s.controls, in the order the header lists. A hidden control is
// 'h' whatever its enabled and checked bits, so a checked but hidden button never shows as
// checked.
std::string picture(const PanelState& s) {
    std::string out;
    for (const ControlState& c : s.controls)
        out += !c.visible ? 'h' : c.enabled ? (c.checked ? '*' : 'o') : (c.checked ? '+' : '.');
    // "&Set IP" is a flag outside controls, so it is appended last and can only be 'o' or '.'.
    return out + (s.setIpEnabled ? 'o' : '.');
}

// Only the space character is dropped, which the expected pictures use to split control groups; a
// tab or any other character stays and would break the comparison.
std::string withoutBlanks(std::string text) {
    std::string out;
    for (char c : text) {
        if (c != ' ')
            out += c;
    }
    return out;
}

// Zeroes the whole record and sets just these five fields, so every address stays zero unless a
// caller writes it afterwards; each int is narrowed to uint8_t and keeps only its low byte.
DEVICE_INFO record(std::uint8_t kind, int locked, int autoMode, int dhcp, int flags) {
    DEVICE_INFO d;
    std::memset(&d, 0, sizeof d);
    d.Kind = kind;
    d.Locked = static_cast<std::uint8_t>(locked);
    d.AutoMode = static_cast<std::uint8_t>(autoMode);
    d.DhcpEnabled = static_cast<std::uint8_t>(dhcp);
    d.Flags = static_cast<std::uint8_t>(flags);
    return d;
}

// The four flag bits the tables vary, all set at once.
constexpr int kAll = FLAG_IPV4_DNS_AUTO | FLAG_IPV6_DNS_AUTO | FLAG_IPV6_DHCP | FLAG_IPV6;

// One kShown row: the five inputs handed to record() and the expected picture, blanks allowed;
// ARunOverEveryRecordShape reuses the same rows.
struct ShowCase {
    std::uint8_t kind;
    int locked, autoMode, dhcp, flags;
    const char* panel;
};

// Every kind x locked x AutoMode x DHCP with every flag set, then the flags one by one. Kinds
// B6 and A show alike; B4 has neither DNS nor IPv6 settings and ignores the flags.
const ShowCase kShown[] = {
    {KIND_B4, 0, 0, 0, kAll, "o o*h oooooo .. .... . .. ...... .. .... o"},
    {KIND_B4, 0, 0, 1, kAll, "o *oh ...... .. .... . .. ...... .. .... o"},
    {KIND_B4, 0, 1, 0, kAll, "o o*h oooooo .. .... . .. ...... .. .... o"},
    {KIND_B4, 0, 1, 1, kAll, "o *oh ...... .. .... . .. ...... .. .... o"},
    {KIND_B4, 0, 2, 0, kAll, "o o*o oooooo .. .... . .. ...... .. .... o"},
    {KIND_B4, 0, 2, 1, kAll, "o *oo ...... .. .... . .. ...... .. .... o"},
    {KIND_B4, 0, 3, 0, kAll, "o oo* ...... .. .... . .. ...... .. .... o"},
    {KIND_B4, 0, 3, 1, kAll, "o oo* ...... .. .... . .. ...... .. .... o"},
    {KIND_B4, 1, 0, 0, kAll, ". .+h ...... .. .... . .. ...... .. .... ."},
    {KIND_B4, 1, 0, 1, kAll, ". +.h ...... .. .... . .. ...... .. .... ."},
    {KIND_B4, 1, 1, 0, kAll, ". .+h ...... .. .... . .. ...... .. .... ."},
    {KIND_B4, 1, 1, 1, kAll, ". +.h ...... .. .... . .. ...... .. .... ."},
    {KIND_B4, 1, 2, 0, kAll, ". .+. ...... .. .... . .. ...... .. .... ."},
    {KIND_B4, 1, 2, 1, kAll, ". +.. ...... .. .... . .. ...... .. .... ."},
    {KIND_B4, 1, 3, 0, kAll, ". ..+ ...... .. .... . .. ...... .. .... ."},
    {KIND_B4, 1, 3, 1, kAll, ". ..+ ...... .. .... . .. ...... .. .... ."},
    {KIND_B6, 0, 0, 0, kAll, "o o*h oooooo .* oooo o *o ...... *o .... o"},
    {KIND_B6, 0, 0, 1, kAll, "o *oh ...... *o .... o *o ...... *o .... o"},
    {KIND_B6, 0, 1, 0, kAll, "o o*h oooooo .* oooo o *o ...... *o .... o"},
    {KIND_B6, 0, 1, 1, kAll, "o *oh ...... *o .... o *o ...... *o .... o"},
    {KIND_B6, 0, 2, 0, kAll, "o o*o oooooo .* oooo o *o ...... *o .... o"},
    {KIND_B6, 0, 2, 1, kAll, "o *oo ...... *o .... o *o ...... *o .... o"},
    {KIND_B6, 0, 3, 0, kAll, "o oo* ...... .* oooo o *o ...... *o .... o"},
    {KIND_B6, 0, 3, 1, kAll, "o oo* ...... *o .... o *o ...... *o .... o"},
    {KIND_B6, 1, 0, 0, kAll, ". .+h ...... .+ .... . +. ...... +. .... ."},
    {KIND_B6, 1, 0, 1, kAll, ". +.h ...... +. .... . +. ...... +. .... ."},
    {KIND_B6, 1, 1, 0, kAll, ". .+h ...... .+ .... . +. ...... +. .... ."},
    {KIND_B6, 1, 1, 1, kAll, ". +.h ...... +. .... . +. ...... +. .... ."},
    {KIND_B6, 1, 2, 0, kAll, ". .+. ...... .+ .... . +. ...... +. .... ."},
    {KIND_B6, 1, 2, 1, kAll, ". +.. ...... +. .... . +. ...... +. .... ."},
    {KIND_B6, 1, 3, 0, kAll, ". ..+ ...... .+ .... . +. ...... +. .... ."},
    {KIND_B6, 1, 3, 1, kAll, ". ..+ ...... +. .... . +. ...... +. .... ."},
    {KIND_A, 0, 0, 0, kAll, "o o*h oooooo .* oooo o *o ...... *o .... o"},
    {KIND_A, 0, 0, 1, kAll, "o *oh ...... *o .... o *o ...... *o .... o"},
    {KIND_A, 0, 1, 0, kAll, "o o*h oooooo .* oooo o *o ...... *o .... o"},
    {KIND_A, 0, 1, 1, kAll, "o *oh ...... *o .... o *o ...... *o .... o"},
    {KIND_A, 0, 2, 0, kAll, "o o*o oooooo .* oooo o *o ...... *o .... o"},
    {KIND_A, 0, 2, 1, kAll, "o *oo ...... *o .... o *o ...... *o .... o"},
    {KIND_A, 0, 3, 0, kAll, "o oo* ...... .* oooo o *o ...... *o .... o"},
    {KIND_A, 0, 3, 1, kAll, "o oo* ...... *o .... o *o ...... *o .... o"},
    {KIND_A, 1, 0, 0, kAll, ". .+h ...... .+ .... . +. ...... +. .... ."},
    {KIND_A, 1, 0, 1, kAll, ". +.h ...... +. .... . +. ...... +. .... ."},
    {KIND_A, 1, 1, 0, kAll, ". .+h ...... .+ .... . +. ...... +. .... ."},
    {KIND_A, 1, 1, 1, kAll, ". +.h ...... +. .... . +. ...... +. .... ."},
    {KIND_A, 1, 2, 0, kAll, ". .+. ...... .+ .... . +. ...... +. .... ."},
    {KIND_A, 1, 2, 1, kAll, ". +.. ...... +. .... . +. ...... +. .... ."},
    {KIND_A, 1, 3, 0, kAll, ". ..+ ...... .+ .... . +. ...... +. .... ."},
    {KIND_A, 1, 3, 1, kAll, ". ..+ ...... +. .... . +. ...... +. .... ."},
    // No IPv6 settings.
    {KIND_B6, 0, 0, 0, 0, "o o*h oooooo .* oooo . .. ...... .. .... o"},
    // A fixed IPv6 address with manual DNS.
    {KIND_B6, 0, 0, 0, FLAG_IPV6, "o o*h oooooo .* oooo o o* oooooo .* oooo o"},
    // IPv6 by DHCP with manual DNS.
    {KIND_B6, 0, 0, 1, FLAG_IPV6 | FLAG_IPV6_DHCP, "o *oh ...... o* oooo o *o ...... o* oooo o"},
    // Automatic IPv6 DNS without IPv6 DHCP is ignored.
    {KIND_B6, 0, 0, 0, FLAG_IPV6 | FLAG_IPV6_DNS_AUTO,
     "o o*h oooooo .* oooo o o* oooooo .* oooo o"},
    // Automatic IPv4 DNS with DHCP; the IPv6 part keeps its own.
    {KIND_B6, 0, 0, 1, FLAG_IPV6 | FLAG_IPV4_DNS_AUTO,
     "o *oh ...... *o .... o o* oooooo .* oooo o"},
    // IPv6 flags without FLAG_IPV6 mean nothing.
    {KIND_A, 0, 0, 0, FLAG_IPV6_DHCP | FLAG_IPV6_DNS_AUTO,
     "o o*h oooooo .* oooo . .. ...... .. .... o"},
    {KIND_A, 1, 0, 0, FLAG_IPV6, ". .+h ...... .+ .... . .+ ...... .+ .... ."},
    // Auto offered: shown and unchecked.
    {KIND_B4, 0, 2, 0, 0, "o o*o oooooo .. .... . .. ...... .. .... o"},
};

// Shows each kShown record with the choices it brings in the Idle phase. For example, KIND_B6
// unlocked, AutoMode 3, DHCP 0 with kAll gives "o oo* ...... .* oooo ...": Auto is checked with
// DHCP and fixed unchecked, the address fields are off, and manual DNS is checked with its fields
// on.
TEST(PanelRules, EveryRecordShape) {
    for (const ShowCase& c : kShown) {
        const DEVICE_INFO r = record(c.kind, c.locked, c.autoMode, c.dhcp, c.flags);
        // The rows carry no names, so the five inputs label each failure instead.
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " locked " + std::to_string(c.locked) +
                     " AutoMode " + std::to_string(c.autoMode) + " DHCP " + std::to_string(c.dhcp) +
                     " flags " + std::to_string(c.flags));
        // panelState takes the record and the choices separately; here the choices are just what
        // the record brings, while the click tests pass choices changed by choicesAfterClick for
        // the same record.
        EXPECT_EQ(picture(panelState(&r, choicesForRecord(r), RunPhase::Idle)),
                  withoutBlanks(c.panel));
    }
}

// Compares choicesForRecord with whole PanelChoices values. The trailing true is given only in the
// rows with AutoMode 2 and 3 and is omitted for AutoMode 0 and 1, and a B4 record with every flag
// still gets no DNS and no IPv6 choice.
TEST(PanelRules, ChoicesARecordShowsWith) {
    struct Case {
        const char* name;
        DEVICE_INFO r;
        PanelChoices expected;
    };
    using I4 = Ipv4Choice;
    using I6 = Ipv6Choice;
    using D = DnsChoice;
    // Reading the last row: a locked B6 record with DHCP 0 gives a fixed IPv4 address with manual
    // DNS. Because FLAG_IPV6, FLAG_IPV6_DHCP and FLAG_IPV6_DNS_AUTO are all set, it gives IPv6 by
    // DHCP with automatic DNS. Being locked changes none of these choices.
    const Case cases[] = {
        {"B4: no DNS, no IPv6",
         record(KIND_B4, 0, 0, 1, kAll),
         {I4::Dhcp, D::None, I6::None, D::None}},
        {"AutoMode 3 wins over DHCP",
         record(KIND_A, 0, 3, 1, FLAG_IPV4_DNS_AUTO),
         {I4::Auto, D::Auto, I6::None, D::None, true}},
        {"AutoMode 1 is no Auto",
         record(KIND_A, 0, 1, 0, FLAG_IPV6),
         {I4::Static, D::Manual, I6::Static, D::Manual}},
        {"locked records show their choices",
         record(KIND_B6, 1, 2, 0, kAll),
         {I4::Static, D::Manual, I6::Dhcp, D::Auto, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(choicesForRecord(c.r) == c.expected);
        // Straight from a record, ipv4Picked is false in each row, the AutoMode 3 record with DHCP
        // included.
        EXPECT_FALSE(choicesForRecord(c.r).ipv4Picked);
    }
}

// A record, the radio buttons clicked on it in order, and the picture expected afterwards in the
// Idle phase.
struct ClickCase {
    const char* name;
    DEVICE_INFO r;
    std::vector<PanelRadio> clicks;
    const char* panel;
};

TEST(PanelRules, ClicksOnRadioButtons) {
    using R = PanelRadio;
    // Every row sets FLAG_IPV6, so on B6 records the IPv6 part is enabled and IPv6 clicks have an
    // effect; B4 rows keep that part disabled all the same.
    const int v6 = FLAG_IPV6;
    // Reading one row: a B6 record with DHCP 0 starts with a fixed address and manual DNS.
    // Clicking DHCP checks DHCP and turns the address fields off. It also enables automatic DNS
    // without checking it, so the DNS part reads "o*" and its fields stay on.
    const ClickCase cases[] = {
        {"fixed address on B4 enables the address fields only",
         record(KIND_B4, 0, 0, 1, v6),
         {R::Ipv4Static},
         "o o*h oooooo .. .... . .. ...... .. .... o"},
        {"DHCP on B4 leaves the DNS part alone",
         record(KIND_B4, 0, 0, 0, v6),
         {R::Ipv4Dhcp},
         "o *oh ...... .. .... . .. ...... .. .... o"},
        {"Auto on B4 forces manual DNS",
         record(KIND_B4, 0, 2, 0, v6),
         {R::Ipv4Auto},
         "o oo* ...... .* oooo . .. ...... .. .... o"},
        {"and DHCP after it leaves that alone",
         record(KIND_B4, 0, 2, 0, v6),
         {R::Ipv4Auto, R::Ipv4Dhcp},
         "o *oo ...... .* oooo . .. ...... .. .... o"},
        {"DHCP keeps manual DNS and offers automatic DNS",
         record(KIND_B6, 0, 0, 0, v6),
         {R::Ipv4Dhcp},
         "o *oh ...... o* oooo o o* oooooo .* oooo o"},
        {"DHCP again keeps automatic DNS",
         record(KIND_B6, 0, 0, 1, v6 | FLAG_IPV4_DNS_AUTO),
         {R::Ipv4Dhcp},
         "o *oh ...... *o .... o o* oooooo .* oooo o"},
        {"a fixed address forces manual DNS",
         record(KIND_B6, 0, 0, 1, v6 | FLAG_IPV4_DNS_AUTO),
         {R::Ipv4Static},
         "o o*h oooooo .* oooo o o* oooooo .* oooo o"},
        {"Auto forces manual DNS",
         record(KIND_B6, 0, 2, 1, v6 | FLAG_IPV4_DNS_AUTO),
         {R::Ipv4Auto},
         "o oo* ...... .* oooo o o* oooooo .* oooo o"},
        {"automatic IPv4 DNS",
         record(KIND_B6, 0, 0, 1, v6),
         {R::Ipv4DnsAuto},
         "o *oh ...... *o .... o o* oooooo .* oooo o"},
        {"and back to manual",
         record(KIND_B6, 0, 0, 1, v6),
         {R::Ipv4DnsAuto, R::Ipv4DnsManual},
         "o *oh ...... o* oooo o o* oooooo .* oooo o"},
        // A record in Auto mode that reports DHCP offers automatic DNS until an IPv4 address
        // button is clicked, "Auto" itself included.
        {"Auto clicked again on an Auto record with DHCP",
         record(KIND_B6, 0, 3, 1, v6 | FLAG_IPV4_DNS_AUTO),
         {R::Ipv4Auto},
         "o oo* ...... .* oooo o o* oooooo .* oooo o"},
        {"fixed then Auto on an Auto record with DHCP",
         record(KIND_B6, 0, 3, 1, v6),
         {R::Ipv4Static, R::Ipv4Auto},
         "o oo* ...... .* oooo o o* oooooo .* oooo o"},
        {"DHCP then Auto on an Auto record with DHCP",
         record(KIND_B6, 0, 3, 1, v6),
         {R::Ipv4Dhcp, R::Ipv4Auto},
         "o oo* ...... .* oooo o o* oooooo .* oooo o"},
        {"automatic IPv6 DNS is offered with IPv6 DHCP",
         record(KIND_B6, 0, 0, 0, v6),
         {R::Ipv6Dhcp},
         "o o*h oooooo .* oooo o *o ...... o* oooo o"},
        {"and chosen",
         record(KIND_B6, 0, 0, 0, v6),
         {R::Ipv6Dhcp, R::Ipv6DnsAuto},
         "o o*h oooooo .* oooo o *o ...... *o .... o"},
        {"a fixed IPv6 address after it forces manual DNS",
         record(KIND_B6, 0, 0, 0, v6),
         {R::Ipv6Dhcp, R::Ipv6DnsAuto, R::Ipv6Static},
         "o o*h oooooo .* oooo o o* oooooo .* oooo o"},
        {"fixed IPv6 on a DHCP record with automatic DNS",
         record(KIND_B6, 0, 0, 0, v6 | FLAG_IPV6_DHCP | FLAG_IPV6_DNS_AUTO),
         {R::Ipv6Static},
         "o o*h oooooo .* oooo o o* oooooo .* oooo o"},
        {"fixed IPv6 on a DHCP record with manual DNS",
         record(KIND_B6, 0, 0, 0, v6 | FLAG_IPV6_DHCP),
         {R::Ipv6Static},
         "o o*h oooooo .* oooo o o* oooooo .* oooo o"},
        {"IPv6 DNS automatic then manual",
         record(KIND_B6, 0, 0, 0, v6 | FLAG_IPV6_DHCP),
         {R::Ipv6DnsAuto, R::Ipv6DnsManual},
         "o o*h oooooo .* oooo o *o ...... o* oooo o"},
    };
    // Each click gets the choices the previous one returned, with the same unchanged record, so a
    // row's clicks act as a sequence and only the final choices are drawn.
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        PanelChoices choices = choicesForRecord(c.r);
        for (PanelRadio radio : c.clicks)
            choices = choicesAfterClick(choices, &c.r, radio);
        EXPECT_EQ(picture(panelState(&c.r, choices, RunPhase::Idle)), withoutBlanks(c.panel));
    }
}

// With no record shown, the IPv4 address buttons act as for a device without DNS settings.
TEST(PanelRules, ClicksWithoutARecord) {
    PanelChoices before;
    before.ipv4 = Ipv4Choice::Static;
    // With no record, DHCP leaves DNS at None, as the "DHCP on B4" row does with a record.
    PanelChoices after = choicesAfterClick(before, nullptr, PanelRadio::Ipv4Dhcp);
    EXPECT_EQ(after.ipv4, Ipv4Choice::Dhcp);
    EXPECT_EQ(after.ipv4Dns, DnsChoice::None);
    // Auto then moves DNS from None to Manual, the same rule the "Auto on B4 forces manual DNS"
    // row expects.
    after = choicesAfterClick(after, nullptr, PanelRadio::Ipv4Auto);
    EXPECT_EQ(after.ipv4Dns, DnsChoice::Manual);
}

// Draws choices made on a record under a later phase, with the record still shown or with the
// panel cleared.
TEST(PanelRules, RunPhases) {
    using R = PanelRadio;
    struct Case {
        const char* name;
        DEVICE_INFO r;
        std::vector<PanelRadio> clicks;
        bool shown;  // false: a discovery has cleared the panel after the clicks
        RunPhase phase;
        const char* panel;
    };
    // With the record shown, a run disables the IPv4 group and every radio button but keeps their
    // checks, so '*' becomes '+'. The fields keep their Idle states, the IPv6 group stays enabled
    // and "&Set IP" goes off. With no record, the last two rows give the same picture in Running
    // and in Idle.
    const Case cases[] = {
        {"a run keeps the fields' states",
         record(KIND_B6, 0, 0, 0, FLAG_IPV6),
         {},
         true,
         RunPhase::Running,
         ". .+h oooooo .+ oooo o .+ oooooo .+ oooo ."},
        {"and the choices made",
         record(KIND_B6, 0, 2, 1, FLAG_IPV6 | FLAG_IPV4_DNS_AUTO),
         {R::Ipv4Dhcp, R::Ipv4DnsAuto, R::Ipv6Dhcp},
         true,
         RunPhase::Running,
         ". +.. ...... +. .... o +. ...... .+ oooo ."},
        {"a locked record in a run",
         record(KIND_B6, 1, 2, 0, FLAG_IPV6),
         {},
         true,
         RunPhase::Running,
         ". .+. ...... .+ .... . .+ ...... .+ .... ."},
        {"cleared during a discovery: the checks and Auto stay",
         record(KIND_B6, 0, 2, 1, FLAG_IPV6 | FLAG_IPV4_DNS_AUTO),
         {R::Ipv4Auto, R::Ipv6Dhcp},
         false,
         RunPhase::Running,
         ". ..+ ...... .+ .... . +. ...... .+ .... ."},
        {"and after a discovery that found nobody",
         record(KIND_B6, 0, 2, 1, FLAG_IPV6 | FLAG_IPV4_DNS_AUTO),
         {R::Ipv4Auto, R::Ipv6Dhcp},
         false,
         RunPhase::Idle,
         ". ..+ ...... .+ .... . +. ...... .+ .... ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelChoices choices = choicesForRecord(c.r);
        for (PanelRadio radio : c.clicks)
            choices = choicesAfterClick(choices, &c.r, radio);
        // A cleared panel is drawn from the choices alone: every control is disabled and the
        // checks stay, and "Auto" stays shown and checked when it was the IPv4 choice.
        const PanelState s = panelState(c.shown ? &c.r : nullptr, choices, c.phase);
        EXPECT_EQ(picture(s), withoutBlanks(c.panel));
    }
}

// For every record shape a run disables the IPv4 group box, the radio buttons, "Auto" and
// "&Set IP", and nothing else changes.
TEST(PanelRules, ARunOverEveryRecordShape) {
    using C = PanelControl;
    // The IPv4 group box and all nine radio buttons; the IPv6 group box is not listed, so a run
    // leaves it in its Idle state.
    const C disabledByRun[] = {C::Ipv4Group,   C::Ipv4Dhcp,      C::Ipv4Static, C::Ipv4Auto,
                               C::Ipv4DnsAuto, C::Ipv4DnsManual, C::Ipv6Dhcp,   C::Ipv6Static,
                               C::Ipv6DnsAuto, C::Ipv6DnsManual};
    for (const ShowCase& c : kShown) {
        const DEVICE_INFO r = record(c.kind, c.locked, c.autoMode, c.dhcp, c.flags);
        SCOPED_TRACE(c.panel);
        // The expected state is the Idle one with only these changes, so each row checks just the
        // difference a run makes.
        PanelState expected = panelState(&r, choicesForRecord(r), RunPhase::Idle);
        // Only enabled is cleared: a hidden button stays 'h' and a checked one turns from '*' to
        // '+'.
        for (C control : disabledByRun)
            expected[control].enabled = false;
        expected.setIpEnabled = false;
        EXPECT_EQ(picture(panelState(&r, choicesForRecord(r), RunPhase::Running)),
                  picture(expected));
    }
}

// As the window opens, and for good without an adapter: only the fields can be used.
TEST(PanelRules, OpeningPanel) {
    // Unlike a cleared panel, which keeps its checks and disables the fields, the opening panel
    // checks nothing and hides "Auto". It leaves the IPv4 fields, the IPv6 fields, both sets of
    // DNS fields and the IPv6 group enabled.
    EXPECT_EQ(picture(openingPanelState()),
              withoutBlanks(". ..h oooooo .. oooo o .. oooooo .. oooo ."));
}

// correctedPrefixLength gives the text the field should be replaced with, or nothing when the text
// stays; prefixLengthValue gives the number the text reads as, without clamping. Leading blanks, a
// tab included, are skipped and trailing characters ignored, so "12x" reads 12. A minus sign must
// touch the digits, a plus sign is not read, and "-0" is zero and stays.
TEST(PanelRules, PrefixLengthText) {
    struct Case {
        const char* text;
        const char* corrected;  // nullptr: stays
        unsigned value;
    };
    // Past 32 bits the two differ. The correction reads a signed 32-bit number, so 2147483648 is
    // left uncorrected though above 128, while -2147483648 still fits and becomes "0". The value
    // reads unsigned, so 4294967295 comes back whole and 4294967296 reads 0.
    const Case cases[] = {
        {"-5", "0", 0},
        {"999", "128", 999},
        {"129", "128", 129},
        {"128", nullptr, 128},
        {"0", nullptr, 0},
        {"48", nullptr, 48},
        {"", nullptr, 0},
        {"abc", nullptr, 0},
        {"-0", nullptr, 0},
        {" 64", nullptr, 64},
        {"\t200", "128", 200},
        {"12x", nullptr, 12},
        {"-", nullptr, 0},
        {"- 5", nullptr, 0},
        {"+5", nullptr, 0},
        // Beyond 32 bits a number reads as none.
        {"2147483648", nullptr, 2147483648u},
        {"-2147483648", "0", 0},
        {"-2147483649", nullptr, 0},
        {"4294967295", nullptr, 4294967295u},
        {"4294967296", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const auto corrected = correctedPrefixLength(c.text);
        EXPECT_EQ(corrected.has_value(), c.corrected != nullptr);
        // A mismatch in presence is already reported above, so the texts are compared only when
        // both sides hold one.
        if (corrected && c.corrected) {
            EXPECT_EQ(*corrected, c.corrected);
        }
        // The value is not clamped: "999" reads 999, while a negative number such as "-5" reads 0.
        EXPECT_EQ(prefixLengthValue(c.text), c.value);
    }
}

// fieldsForRecord turns a record into edit contents: the IPv4 values as numbers, the IPv4 DNS as
// optionals that are empty for a blank field, and the IPv6 settings as text.
TEST(PanelRules, FieldsARecordFills) {
    // Every sample holds the same addresses, so only kind, flags and prefix decide each row. The
    // IPv6 address bytes are 20 01, thirteen zeros, then 09, which read "2001::9". The gateway and
    // the first IPv6 DNS stay all zero and read "::", and the second IPv6 DNS ends in 01 and reads
    // "::1".
    auto sample = [](std::uint8_t kind, int flags, int prefix) {
        DEVICE_INFO d = record(kind, 0, 0, 0, flags);
        UnpackIpv4(0x0A000009u, d.IpAddress);
        UnpackIpv4(0xFFFFFF00u, d.SubnetMask);
        UnpackIpv4(0x0A000001u, d.Gateway);
        UnpackIpv4(0x0A000035u, d.Dns1);
        d.Ipv6Address[0] = 0x20;
        d.Ipv6Address[1] = 0x01;
        d.Ipv6Address[15] = 0x09;
        d.Ipv6Dns2[15] = 0x01;
        d.Ipv6PrefixLength = static_cast<std::uint8_t>(prefix);
        return d;
    };
    struct Case {
        const char* name;
        DEVICE_INFO record;
        bool dns;   // the DNS fields hold the record's servers, else blank
        bool ipv6;  // the IPv6 edits hold the record's settings, else empty
        const char* prefix;
    };
    const Case cases[] = {
        {"B4: no DNS, no IPv6 whatever its flags", sample(KIND_B4, kAll, 64), false, false, ""},
        {"B6 without IPv6 settings", sample(KIND_B6, 0, 64), true, false, ""},
        {"IPv6 flags without FLAG_IPV6", sample(KIND_A, kAll & ~FLAG_IPV6, 64), true, false, ""},
        {"A with IPv6 settings", sample(KIND_A, FLAG_IPV6, 64), true, true, "64"},
        {"a prefix above 128 shows as 128", sample(KIND_B6, FLAG_IPV6, 200), true, true, "128"},
        {"prefix 0", sample(KIND_B6, FLAG_IPV6, 0), true, true, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PanelFields f = fieldsForRecord(c.record);
        // The IPv4 address, mask and gateway are filled for every kind, B4 included; only the DNS
        // and IPv6 fields depend on kind and flags.
        EXPECT_EQ(f.ipv4Address, 0x0A000009u);
        EXPECT_EQ(f.subnetMask, 0xFFFFFF00u);
        EXPECT_EQ(f.ipv4Gateway, 0x0A000001u);
        EXPECT_EQ(f.ipv4Dns1, c.dns ? std::optional<std::uint32_t>(0x0A000035u) : std::nullopt);
        EXPECT_EQ(f.ipv4Dns2, c.dns ? std::optional<std::uint32_t>(0u) : std::nullopt);
        EXPECT_EQ(f.ipv6Address, c.ipv6 ? "2001::9" : "");
        // Empty rather than "0" when IPv6 is not shown, so a real prefix of 0 and no IPv6 settings
        // give different text.
        EXPECT_EQ(f.prefixLength, c.prefix);
        EXPECT_EQ(f.ipv6Gateway, c.ipv6 ? "::" : "");
        EXPECT_EQ(f.ipv6Dns1, c.ipv6 ? "::" : "");
        EXPECT_EQ(f.ipv6Dns2, c.ipv6 ? "::1" : "");
    }
}

// readPanelForm builds a SettingsForm from the choices and the field contents alone; no record is
// passed.
TEST(PanelRules, WhatSetIpReads) {
    PanelFields fields;
    fields.ipv4Address = 0x0A000009u;
    fields.subnetMask = 0xFFFFFF00u;
    fields.ipv4Gateway = 0x0A000001u;
    fields.ipv4Dns1 = 0x0A000035u;
    fields.ipv6Address = "2001:db8::9";
    fields.prefixLength = "64";
    fields.ipv6Gateway = "fe80::1";
    // Text that is no IPv6 address is kept as it stands: the form copies each IPv6 edit as text,
    // "x" included.
    fields.ipv6Dns1 = "x";
    fields.ipv6Dns2 = "2001:db8::54";

    // The IPv4 mode from the first two buttons, "Auto" when neither is checked; each automatic
    // DNS choice from its button alone.
    struct ModeCase {
        Ipv4Choice ipv4;
        SettingsForm::Ipv4 mode;
    };
    // Four IPv4 choices, three DNS choices and three IPv6 choices make 36 combinations. One DNS
    // choice feeds both families, so DnsAuto and Ipv6DnsAuto are expected true together, and only
    // for DnsChoice::Auto.
    for (const ModeCase& c : {ModeCase{Ipv4Choice::Dhcp, SettingsForm::Ipv4::Dhcp},
                              ModeCase{Ipv4Choice::Static, SettingsForm::Ipv4::Static},
                              ModeCase{Ipv4Choice::Auto, SettingsForm::Ipv4::Auto},
                              ModeCase{Ipv4Choice::None, SettingsForm::Ipv4::Auto}}) {
        for (const DnsChoice dns : {DnsChoice::None, DnsChoice::Auto, DnsChoice::Manual}) {
            for (const Ipv6Choice ipv6 : {Ipv6Choice::None, Ipv6Choice::Dhcp, Ipv6Choice::Static}) {
                SCOPED_TRACE(std::to_string(int(c.ipv4)) + "/" + std::to_string(int(dns)) + "/" +
                             std::to_string(int(ipv6)));
                PanelChoices choices;
                choices.ipv4 = c.ipv4;
                choices.ipv4Dns = dns;
                choices.ipv6 = ipv6;
                choices.ipv6Dns = dns;
                const SettingsForm form = readPanelForm(choices, fields);
                EXPECT_EQ(form.Ipv4Mode, c.mode);
                EXPECT_EQ(form.DnsAuto, dns == DnsChoice::Auto);
                // Only Ipv6Choice::Dhcp reads as true; None and Static both give false.
                EXPECT_EQ(form.Ipv6Dhcp, ipv6 == Ipv6Choice::Dhcp);
                EXPECT_EQ(form.Ipv6DnsAuto, dns == DnsChoice::Auto);
                // Every field is read whatever the choices.
                EXPECT_EQ(form.Address, 0x0A000009u);
                EXPECT_EQ(form.Mask, 0xFFFFFF00u);
                EXPECT_EQ(form.Gateway, 0x0A000001u);
                EXPECT_EQ(form.Dns1, 0x0A000035u);
                EXPECT_FALSE(form.Dns2.has_value());
                EXPECT_EQ(form.Ipv6Address, "2001:db8::9");
                EXPECT_EQ(form.Ipv6Prefix, 64u);
                EXPECT_EQ(form.Ipv6Gateway, "fe80::1");
                EXPECT_EQ(form.Ipv6Dns1, "x");
                EXPECT_EQ(form.Ipv6Dns2, "2001:db8::54");
            }
        }
    }

    // Blank IPv4 fields are not set, except the gateway, which reads 0.0.0.0; the prefix length
    // is the field's leading number.
    const PanelFields blank;
    SettingsForm form = readPanelForm(PanelChoices{}, blank);
    EXPECT_FALSE(form.Address.has_value());
    EXPECT_FALSE(form.Mask.has_value());
    EXPECT_EQ(form.Gateway, 0u);
    EXPECT_FALSE(form.Dns1.has_value());
    EXPECT_FALSE(form.Dns2.has_value());
    // An empty prefix text reads 0, as "" does for prefixLengthValue.
    EXPECT_EQ(form.Ipv6Prefix, 0u);
    EXPECT_EQ(form.Ipv6Address, "");
    // The leading blank is skipped and the trailing x ignored, so this reads 12, matching the
    // prefixLengthValue rows.
    fields.prefixLength = " 12x";
    EXPECT_EQ(readPanelForm(PanelChoices{}, fields).Ipv6Prefix, 12u);
}

}  // namespace
}  // namespace netvane
