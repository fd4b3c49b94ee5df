// The status texts of a pool assignment.
#include <gtest/gtest.h>

#include "engine/AssignText.h"

namespace netvane {
namespace {

// Each text is built when the array is initialized. A count of 1 gives "device", "its" and
// "restarts", and the second argument of BatchRestartingText is shown in seconds. BatchOutcomeText
// keeps "devices" even for 1 of 1.
TEST(AssignText, SendingRestartingAndOutcome) {
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"sending to one", BatchSendingText(1), "Sending new addresses to 1 device\u2026"},
        {"sending to ten", BatchSendingText(10), "Sending new addresses to 10 devices\u2026"},
        {"one restarts", BatchRestartingText(1, 12),
         "1 device accepted its new address; it restarts (12 s)\u2026"},
        {"nine restart", BatchRestartingText(9, 12),
         "9 devices accepted their new addresses; they restart (12 s)\u2026"},
        {"all", BatchOutcomeText(10, 10), "10 of 10 devices accepted their new addresses."},
        {"none", BatchOutcomeText(0, 3), "0 of 3 devices accepted their new addresses."},
        {"one of one", BatchOutcomeText(1, 1), "1 of 1 devices accepted their new addresses."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, c.text);
    }
}

}  // namespace
}  // namespace netvane
