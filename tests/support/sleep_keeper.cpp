// SPDX-License-Identifier: GPL-3.0-or-later
#include "sleep_keeper.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zorabo::support {

namespace {
// Starts a session bus and then a helper process whose standard output goes to keeper.out in the
// scratch folder; construction ends once the first line there reads "ready". From then on that
// file is the one record the queries use: asked(), held() and released() read it afresh on each
// call, so an answer covers what the helper has written so far. environment() gives other programs
// the address of the same bus.
const char* const kPortalServices[] = {
    "/usr/share/dbus-1/services/org.freedesktop.portal.Desktop.service",
    "/usr/share/dbus-1/services/org.freedesktop.impl.portal.desktop.gtk.service",
};

}  // namespace

bool SleepKeeper::available(Kind kind) {
    // Importing Gio in a real interpreter tests the binding as well as Python itself, since a
    // failed import exits non-zero.
    const bool keeper =
        runToEnd({"/usr/bin/python3", "-c", "from gi.repository import Gio"}, environmentWith({}))
                .exitCode == 0 &&
        onPath("dbus-daemon");
    if (kind == Kind::ScreenSaver) {
        return keeper;
    }
    for (const char* service : kPortalServices) {
        if (!std::filesystem::exists(service)) {
            return false;
        }
    }
    return keeper;
}

SleepKeeper::SleepKeeper(const XSession& x, Kind kind) {
    // The portal is the machine's own, which the bus starts; the screen saver's bus starts
    // none. The portal picks its GTK backend for GNOME; what the bus starts draws on the
    // test's X session.
    const std::vector<std::string> desktop = changedEnvironment(
        x.environment(), {"XDG_CURRENT_DESKTOP=GNOME", "DBUS_SESSION_BUS_ADDRESS"});
    bus_ =
        std::make_unique<SessionBus>(desktop, (folder_ / "bus.log").string(),
                                     kind == Kind::Portal ? SessionBus::Activation::MachineServices
                                                          : SessionBus::Activation::None);
    // exec replaces the shell, which is there for the redirection, so keeper_ holds the helper
    // itself.
    keeper_ = std::make_unique<ChildProcess>(
        Spawn{.args = {"sh", "-c",
                       std::string("exec ") + ZORABO_SLEEP_KEEPER +
                           (kind == Kind::Portal ? " gnome" : " screen-saver") + " > " +
                           (folder_ / "keeper.out").string()},
              .environment = changedEnvironment(desktop, environment()),
              .errorFile = (folder_ / "keeper.log").string()});
    // Until the shell has created keeper.out, lines() is empty, so the emptiness test must come
    // before front().
    if (!eventually([&] { return !lines().empty() && lines().front() == "ready"; },
                    milliseconds(20000))) {
        throw std::runtime_error("the keeper of idle sleep did not come up");
    }
}

SleepKeeper::~SleepKeeper() {
    // The helper is a client of the bus and goes before it.
    keeper_.reset();
    bus_.reset();
}

std::vector<std::string> SleepKeeper::environment() const {
    return {"DBUS_SESSION_BUS_ADDRESS=" + bus_->address()};
}

std::vector<std::string> SleepKeeper::lines() const {
    std::ifstream in(folder_ / "keeper.out");
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) {
        all.push_back(line);
    }
    return all;
}

std::vector<SleepKeeper::Inhibit> SleepKeeper::asked() const {
    std::vector<Inhibit> inhibits;
    for (const std::string& line : lines()) {
        std::istringstream words(line);
        std::string what, cookie;
        Inhibit inhibit;
        // "inhibit 7 4 Timer running" gives flags 4 and the reason "Timer running"; the cookie is
        // read just to step over it. "ready" runs out of words and is skipped.
        if (words >> what >> cookie >> inhibit.flags && what == "inhibit") {
            std::getline(words >> std::ws, inhibit.reason);
            inhibits.push_back(inhibit);
        }
    }
    return inhibits;
}

int SleepKeeper::held() const {
    int count = 0;
    for (const std::string& line : lines()) {
        // Any line but "ready" and an inhibit ends one inhibit, whatever its first word: ready,
        // inhibit, inhibit, release gives 0 + 1 + 1 - 1 = 1.
        count += line.starts_with("inhibit ") ? 1 : line == "ready" ? 0 : -1;
    }
    return count;
}

int SleepKeeper::released() const {
    int count = 0;
    for (const std::string& line : lines()) {
        count += line.starts_with("release ") ? 1 : 0;
    }
    return count;
}

}  // namespace zorabo::support
