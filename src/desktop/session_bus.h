// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zorabo {

// The desktop's services (the notification, the inhibit of idle sleep, Qt's own platform
// services and accessibility) are reached over the session bus, and connecting to it waits
// for the bus to answer: a bus that listens but never answers (its daemon stopped) would
// keep the window from ever appearing. Asks the bus once, for at most a moment, before Qt
// starts. Where it does not answer, says so in one line and points the program at no bus at
// all, so that nothing in it waits: the timer runs without those services. A bus that is
// not there, or one reached otherwise than through a local socket, is left to Qt.
void avoidAStalledSessionBus();

}  // namespace zorabo
