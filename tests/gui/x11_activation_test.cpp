// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/x11_activation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zorabo {
namespace {

// The time a launcher wrote at the end of its startup id, as far as it is one.
TEST(StartupId, TellsTheLaunchersTimeWhereItEndsWithOne) {
    const struct {
        const char* id;
        std::optional<std::uint32_t> time;
    } cases[] = {
        {"xfce4-panel-1234-host-0_TIME5081917", 5081917u},
        {"a_TIME1_TIME42", 42u},  // the last one counts
        {"_TIME4294967295", 4294967295u},
        {"launcher-0_TIME4294967296", std::nullopt},  // more than an X time holds
        {"launcher-0_TIME", std::nullopt},
        {"launcher-0_TIME12x", std::nullopt},
        {"launcher-0_TIME-12", std::nullopt},
        {"launcher-0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(startupTime(c.id), c.time) << c.id;
    }
}

// The value is quoted where the protocol's syntax would take it apart.
TEST(StartupId, IsEndedByARemoveMessageQuotedWhereItMustBe) {
    EXPECT_EQ(startupRemoveMessage("panel-1_TIME5"), "remove: ID=panel-1_TIME5");
    EXPECT_EQ(startupRemoveMessage("with space"), "remove: ID=\"with space\"");
    EXPECT_EQ(startupRemoveMessage(R"(a"b\c)"), R"(remove: ID="a\"b\\c")");
    EXPECT_EQ(startupRemoveMessage(""), R"(remove: ID="")");
}

}  // namespace
}  // namespace zorabo
