// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// What the program says of the services it can do without, each in a category of its own
// under "zorabo.": one line on the standard error ("zorabo: ...", see desktop/qt_messages.h),
// switched off as any Qt category is, for example with QT_LOGGING_RULES="zorabo.*=false".
// zorabo.desktop: the desktop's notifications and its inhibit of idle sleep.
Q_DECLARE_LOGGING_CATEGORY(zoraboDesktop)
