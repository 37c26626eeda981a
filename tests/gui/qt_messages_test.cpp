// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's messages through the program's one handler: what is dropped, what is watched, and
// how the program's own lines are printed and switched off.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QLoggingCategory>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "desktop/log_categories.h"
#include "desktop/qt_messages.h"

namespace zorabo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Filled by see() in the order the messages come; it outlives a test, so a test that watches
// clears it first.
std::vector<std::pair<QtMsgType, QString>> seenMessages;

void see(QtMsgType type, const QString& message) {
    // Messages that Qt raises by itself lack this prefix and so cannot upset the exact list the
    // test compares.
    if (message.startsWith(QLatin1String("messages test:"))) {
        seenMessages.emplace_back(type, message);
    }
}

bool unwanted(QtMsgType /*type*/, const QString& message) {
    return message.contains(QLatin1String("unwanted"));
}

TEST(QtMessages, ADroppedMessageIsNotPrintedAndEveryMessageIsWatchedWhileTheWatchLives) {
    dropQtMessages(unwanted);
    seenMessages.clear();
    testing::internal::CaptureStderr();
    {
        // The inner scope ends the watch before the last warning, which must therefore be printed
        // but not recorded.
        const QtMessageWatch watch(see);
        qWarning("messages test: kept");
        qWarning("messages test: unwanted");
        qInfo("messages test: informed");
    }
    qWarning("messages test: after the watch");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_THAT(printed, HasSubstr("messages test: kept\n"));
    EXPECT_THAT(printed, HasSubstr("messages test: informed\n"));
    EXPECT_THAT(printed, HasSubstr("messages test: after the watch\n"));
    EXPECT_THAT(printed, Not(HasSubstr("unwanted")));
    // Exactly three in order: the unwanted one is seen although it was not printed, and the one
    // after the watch is missing.
    EXPECT_THAT(seenMessages,
                ElementsAre(std::pair(QtWarningMsg, QStringLiteral("messages test: kept")),
                            std::pair(QtWarningMsg, QStringLiteral("messages test: unwanted")),
                            std::pair(QtInfoMsg, QStringLiteral("messages test: informed"))));
}

TEST(QtMessages, TheProgramsOwnLinesAreItsWordingAndTheLoggingRulesSwitchThemOff) {
    dropQtMessages(unwanted);  // the handler in place, as the program has it from start-up
    testing::internal::CaptureStderr();
    qCInfo(zoraboDesktop, "the desktop shows no notification (%s)", "no bus");
    // The rule goes by category name, so it silences the second line whatever its text.
    QLoggingCategory::setFilterRules(QStringLiteral("zorabo.*=false"));
    qCInfo(zoraboDesktop, "switched off");
    // Filter rules hold for the whole process: left in place, the one above would silence these
    // categories in later tests too.
    QLoggingCategory::setFilterRules(QString());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_THAT(printed, HasSubstr("zorabo: the desktop shows no notification (no bus)\n"));
    // The printed prefix is "zorabo: ", so a dot after the word would mean that a category name
    // got into the line.
    EXPECT_THAT(printed, Not(HasSubstr("zorabo.")));
    EXPECT_THAT(printed, Not(HasSubstr("switched off")));
}

}  // namespace
}  // namespace zorabo
