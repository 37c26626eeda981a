// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// What the program says of the services it can do without: the sound server, and the
// desktop's notifications and inhibit of idle sleep. Each is one line on the standard error
// ("zorabo: ...", see desktop/qt_messages.h), switched off as a Qt category is, for example
// with QT_LOGGING_RULES="zorabo.*=false".
Q_DECLARE_LOGGING_CATEGORY(zoraboSound)    // zorabo.sound
Q_DECLARE_LOGGING_CATEGORY(zoraboDesktop)  // zorabo.desktop
