/*
 * Checks properties of the command line's readers on arbitrary bytes, aborting through FUZZ_CHECK
 * when one fails so that libFuzzer keeps the input. PlanOne reads the bytes as a plan, checks the
 * rows' line numbers and the error texts, writes the rows back with PlanCsv and reads them again
 * to compare every field, then runs the same bytes through TerminalText. InterfaceNameOne and
 * FirewallJsonOne check the interface-name validator and the nftables JSON reader against their
 * own rules.
 */
#include "fuzz/CliFuzzEntries.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/Diagnose.h"
#include "cli/Plan.h"
#include "engine/InterfaceName.h"
#include "engine/TerminalText.h"

namespace netvane::fuzz {

namespace {

// A broken invariant must crash, so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition) \
    do {                      \
        if (!(condition))     \
            std::abort();     \
    } while (0)

// Copies the bytes as they are, NULs included, so the readers also meet embedded zeros.
std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// What reaches the terminal holds no control character.
void checkShown(const std::string& shown) {
    // The unsigned cast lets bytes 0x80 and up pass; only bytes below 0x20 and DEL fail.
    for (const char c : shown)
        FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
}

}  // namespace

int PlanOne(const std::uint8_t* data, std::size_t size) {
    const std::string plan = text(data, size);
    std::vector<std::string> errors;
    const std::vector<cli::PlanRow> rows = cli::ReadPlan(plan, "f.csv", errors);
    // A text with n newlines has n + 1 lines, e.g. "a\nb" gives 2, and rows must name lines in
    // strictly rising order within that count.
    int lines = 1;
    for (const char c : plan)
        lines += c == '\n';
    int previous = 0;
    for (const cli::PlanRow& row : rows) {
        FUZZ_CHECK(row.Line > previous && row.Line <= lines);
        previous = row.Line;
    }
    for (const std::string& e : errors) {
        // rfind from position 0 can only match at the start, so this is a prefix test.
        FUZZ_CHECK(e.rfind("f.csv:", 0) == 0);
        checkShown(e);
    }
    // The rows written as a plan read back the same (within the reader's line limit).
    const std::string written = rows.empty() ? std::string() : cli::PlanCsv(rows);
    // Only an error-free read that produced rows is written back, and written text over 64 * 1024
    // bytes is not read again.
    if (errors.empty() && !rows.empty() && written.size() <= 64 * 1024) {
        std::vector<std::string> again;
        const std::vector<cli::PlanRow> back = cli::ReadPlan(written, "f.csv", again);
        FUZZ_CHECK(again.empty() && back.size() == rows.size());
        // Any mismatch of the sizes has already aborted above, so the bound on back.size() only
        // keeps the indexing in range.
        for (std::size_t i = 0; i < rows.size() && i < back.size(); ++i) {
            const cli::SettingsRequest& a = rows[i].Request;
            const cli::SettingsRequest& b = back[i].Request;
            FUZZ_CHECK(std::memcmp(rows[i].Mac, back[i].Mac, 6) == 0);
            FUZZ_CHECK(a.Ipv4Mode == b.Ipv4Mode && a.Address == b.Address && a.Mask == b.Mask &&
                       a.Gateway == b.Gateway && a.Dns == b.Dns && a.Dns1 == b.Dns1 &&
                       a.Dns2 == b.Dns2 && a.Ipv6 == b.Ipv6 && a.Ipv6Address == b.Ipv6Address &&
                       a.Ipv6Prefix == b.Ipv6Prefix && a.Ipv6Gateway == b.Ipv6Gateway);
        }
    }
    // The same bytes as device text on its way to the table: escaped, and no wider than shown.
    const std::string shown = TerminalText(plan);
    checkShown(shown);
    // Each byte of the escaped text may take at most two columns.
    FUZZ_CHECK(DisplayWidth(shown) <= 2 * shown.size());
    // Escaping must be idempotent: text that is already escaped passes through unchanged.
    FUZZ_CHECK(TerminalText(shown) == shown);
    return 0;
}

int InterfaceNameOne(const std::uint8_t* data, std::size_t size) {
    const std::string name = text(data, size);
    // Rejected names are not looked up; an accepted one must be under 16 bytes and free of '/'.
    if (!InterfaceNameProblem(name).empty())
        return 0;
    FUZZ_CHECK(name.size() < 16 && name.find('/') == std::string::npos);
    // Under a root directory that does not exist, the reverse-path filter lookup must give -1.
    FUZZ_CHECK(cli::ReadRpFilter(name, "/nonexistent-netvane-fuzz") == -1);
    return 0;
}

int FirewallJsonOne(const std::uint8_t* data, std::size_t size) {
    const cli::FirewallReport report = cli::ReadFirewallJson(text(data, size));
    // A report is readable exactly when it gives no reason, so the two fields must agree.
    FUZZ_CHECK(report.Readable == report.Why.empty());
    for (const std::string& drop : report.Drops) {
        FUZZ_CHECK(drop.rfind("chain ", 0) == 0);
        checkShown(drop);
    }
    return 0;
}

}  // namespace netvane::fuzz
