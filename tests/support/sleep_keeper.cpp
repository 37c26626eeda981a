// SPDX-License-Identifier: GPL-3.0-or-later
#include "sleep_keeper.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "read_file.h"

namespace zorabo::support {

namespace {
using Kind = SleepKeeper::Kind;

const char* const kPortalServices[] = {
    "/usr/share/dbus-1/services/org.freedesktop.portal.Desktop.service",
    "/usr/share/dbus-1/services/org.freedesktop.impl.portal.desktop.gtk.service",
};
// A full path, as libexec folders are not normally on the PATH; for the same reason missing()
// tests for the file and does not use onPath().
const char* const kSessionManager = "/usr/libexec/gnome-session-binary";

// gnome-session up to 45 starts a session through systemd's user manager unless told
// --builtin; later ones have no such option and start it themselves where the user manager
// cannot be reached, as on the test's bus, whose systemd service cannot be started.
bool sessionManagerTakesBuiltin(const std::vector<std::string>& environment) {
    // The help text is searched, so no version number has to be read or compared.
    return runToEnd({kSessionManager, "--help"}, environment).text.find("--builtin") !=
           std::string::npos;
}

bool startsMachineServices(Kind kind) {
    return kind == Kind::Gnome || kind == Kind::Xfce;
}

// An empty name leaves XDG_CURRENT_DESKTOP as the X session's environment has it.
std::string desktopName(Kind kind) {
    switch (kind) {
        case Kind::Gnome:
            return "GNOME";
        case Kind::Xfce:
            return "XFCE";
        case Kind::Portal:
            return "KDE";
        default:
            return "";
    }
}

// A keeper of the test's own: the script's arguments, none for a desktop's own.
std::vector<std::string> standIn(Kind kind, const std::filesystem::path& folder) {
    // The first argument picks the service to play. The slow kinds get a second one, the path of
    // the file that answer() writes. An empty list means that no script is started, as for
    // Nothing.
    switch (kind) {
        case Kind::Portal:
            return {"portal"};
        case Kind::SlowPortal:
            return {"portal", (folder / "answer").string()};
        case Kind::ScreenSaver:
            return {"screen-saver"};
        case Kind::SlowScreenSaver:
            return {"screen-saver", (folder / "answer").string()};
        default:
            return {};
    }
}

// Reads lines of the form "APP FLAGS REASON": "player 4 Playing a film" gives the app "player",
// flags 4 and the reason "Playing a film". A line without a number in second place is skipped; one
// that ends after the flags is kept with an empty reason.
std::vector<SleepKeeper::Inhibit> parsed(const std::vector<std::string>& lines) {
    std::vector<SleepKeeper::Inhibit> inhibits;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        SleepKeeper::Inhibit inhibit;
        if (words >> inhibit.app >> inhibit.flags) {
            std::getline(words >> std::ws, inhibit.reason);
            inhibits.push_back(inhibit);
        }
    }
    return inhibits;
}

// A final newline adds no empty line, and empty text gives no lines at all, so callers must check
// before they take the first.
std::vector<std::string> linesOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) {
        all.push_back(line);
    }
    return all;
}
}  // namespace

std::string SleepKeeper::missing(Kind kind) {
    // Importing the module tests the interpreter and its bindings in one go.
    if (runToEnd({"/usr/bin/python3", "-c", "from gi.repository import Gio"}, environmentWith({}))
            .exitCode != 0) {
        return "Python's Gio";
    }
    for (const char* program : {"dbus-daemon", "dbus-monitor", "dbus-send"}) {
        if (!onPath(program)) {
            return program;
        }
    }
    if (kind == Kind::Gnome && !std::filesystem::exists(kSessionManager)) {
        return "gnome-session";
    }
    // The bus starts the portal on demand from its service files, so those files are what is
    // looked for, not programs on the PATH.
    if (kind == Kind::Xfce) {
        if (!onPath("xfce4-power-manager")) {
            return "xfce4-power-manager";
        }
        for (const char* service : kPortalServices) {
            if (!std::filesystem::exists(service)) {
                return "the desktop portal or its GTK backend";
            }
        }
    }
    return "";
}

SleepKeeper::SleepKeeper(const XSession& x, Kind kind) : kind_(kind) {
    // What the bus starts (the portal, the settings of XFCE) draws on the test's X session
    // and keeps its settings in the scratch folder.
    std::filesystem::create_directories(folder_ / "config");
    // The first entry has no value and so removes the variable: the address of the session bus
    // around the test must not reach the new one. The memory backend keeps GSettings changes
    // inside each process, away from the user's stored settings.
    std::vector<std::string> changes = {
        "DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME=" + (folder_ / "config").string(),
        "XDG_CONFIG_DIRS=" + (folder_ / "config").string(), "GSETTINGS_BACKEND=memory"};
    if (!desktopName(kind).empty()) {
        changes.push_back("XDG_CURRENT_DESKTOP=" + desktopName(kind));
    }
    // gnome-session needs a system bus, and is given one of the test's own; nothing else
    // reaches the machine's.
    if (kind == Kind::Gnome) {
        systemBus_ =
            std::make_unique<SessionBus>(environmentWith({}), (folder_ / "system-bus.log").string(),
                                         SessionBus::Activation::None);
        changes.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + systemBus_->address());
    } else {
        // Nothing here creates that socket, so connecting fails. Merely removing the variable
        // would send clients to the system bus's default address.
        changes.push_back("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (folder_ / "no-bus").string());
    }
    const std::vector<std::string> desktop = changedEnvironment(x.environment(), changes);
    bus_ = std::make_unique<SessionBus>(desktop, (folder_ / "bus.log").string(),
                                        startsMachineServices(kind)
                                            ? SessionBus::Activation::MachineServices
                                            : SessionBus::Activation::None);
    // environment() reads the address from bus_, so this cannot come before the bus is started.
    environment_ = changedEnvironment(desktop, environment());
    monitor_ = std::make_unique<ChildProcess>(
        Spawn{.args = {"sh", "-c",
                       "exec dbus-monitor --address '" + bus_->address() + "' > '" +
                           (folder_ / "bus.txt").string() + "'"},
              .environment = environment_,
              .errorFile = (folder_ / "monitor.log").string()});
    // The shell creates the file empty before dbus-monitor runs, so only content shows that the
    // recorder is at work. Waiting here lets the recording include the keeper's own start.
    if (!eventually([&] { return !busMessages().empty(); }, milliseconds(20000))) {
        throw std::runtime_error("the bus's messages are not recorded");
    }
    if (startsMachineServices(kind)) {
        startDesktop();
        return;
    }
    const std::vector<std::string> args = standIn(kind, folder_.path());
    if (args.empty()) {
        return;
    }
    // For SlowPortal the shell gets: exec, the script, 'portal', the quoted path of "answer", and
    // the redirection to keeper.out. With exec the script takes the shell's place, so stopping the
    // child stops the script.
    std::string command = std::string("exec ") + ZORABO_SLEEP_KEEPER;
    for (const std::string& arg : args) {
        command += " '" + arg + "'";
    }
    keepers_.push_back(std::make_unique<ChildProcess>(
        Spawn{.args = {"sh", "-c", command + " > '" + (folder_ / "keeper.out").string() + "'"},
              .environment = environment_,
              .errorFile = (folder_ / "keeper.log").string()}));
    // The check for emptiness must come first, as front() on an empty vector is undefined. The
    // script's "ready" line has to be the first in its output.
    if (!eventually([&] { return !lines().empty() && lines().front() == "ready"; },
                    milliseconds(20000))) {
        throw std::runtime_error("the keeper of idle sleep did not come up");
    }
}

void SleepKeeper::startDesktop() {
    if (kind_ == Kind::Gnome) {
        // An empty session: gnome-session starts nothing, and no autostart entry of this
        // machine's (XDG_CONFIG_DIRS is the scratch folder).
        const std::filesystem::path sessions = folder_ / "data" / "gnome-session" / "sessions";
        std::filesystem::create_directories(sessions);
        std::ofstream(sessions / "zorabo-test.session")
            << "[GNOME Session]\nName=Zorabo test\nRequiredComponents=\n";
        // The scratch folder comes first so that the session file written above is found;
        // /usr/share stays for the data the machine has installed.
        const std::vector<std::string> environment = changedEnvironment(
            environment_, {"XDG_DATA_DIRS=" + (folder_ / "data").string() + ":/usr/share"});
        std::vector<std::string> args = {kSessionManager, "--session=zorabo-test"};
        if (sessionManagerTakesBuiltin(environment)) {
            args.emplace_back("--builtin");
        }
        keepers_.push_back(std::make_unique<ChildProcess>(
            Spawn{.args = args,
                  .environment = environment,
                  .errorFile = (folder_ / "gnome-session.log").string()}));
        waitForName("org.gnome.SessionManager", "gnome-session.log");
        return;
    }
    // The test's X server has no DPMS, which every monitor of a desktop has; on a display
    // without it xfce4-power-manager 4.18 reads settings it never loaded and ends at the
    // first inhibit let go of. It is told that the display has DPMS.
    keepers_.push_back(std::make_unique<ChildProcess>(Spawn{
        .args = {"xfce4-power-manager", "--no-daemon"},
        .environment =
            changedEnvironment(environment_, {std::string("LD_PRELOAD=") + ZORABO_DPMS_CAPABLE}),
        .errorFile = (folder_ / "xfce4-power-manager.log").string()}));
    waitForName("org.freedesktop.PowerManagement", "xfce4-power-manager.log");
}

// Throws when the name has no owner within 20 seconds or the service ends first, with the
// service's log in the message, since the scratch folder may not outlive the failure.
void SleepKeeper::waitForName(const std::string& name, const std::string& log) {
    ChildProcess& service = *keepers_.back();
    // The question goes to the bus itself, which answers without starting the service, so asking
    // cannot bring up an instance of its own.
    const auto owned = [&] {
        return runToEnd({"dbus-send", "--bus=" + bus_->address(), "--print-reply",
                         "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus.NameHasOwner", "string:" + name},
                        environment_)
                   .text.find("boolean true") != std::string::npos;
    };
    // A service that ends is not waited for.
    const auto settled = [&] { return owned() || service.waitForExit(milliseconds(0)); };
    // settled() is also true when the service has ended, even with exit code 0, because the
    // optional then holds a value. The second owned() tells the two apart: a service that exits
    // with 1 before taking its name settles the wait, is not the owner, and leads to the
    // exception.
    if (!eventually(settled, milliseconds(20000)) || !owned()) {
        // A bound of zero only looks: nullopt means that the service still runs without having
        // taken the name.
        const std::optional<int> code = service.waitForExit(milliseconds(0));
        throw std::runtime_error(
            name +
            (code ? " was not owned, and its service ended with " + std::to_string(*code)
                  : " did not come up on the test's bus") +
            "; it said:\n" + readFile(folder_ / log));
    }
}

SleepKeeper::~SleepKeeper() {
    // The keepers go first and the buses last, so that no keeper loses its bus while it is still
    // running.
    keepers_.clear();
    monitor_.reset();
    bus_.reset();
    systemBus_.reset();
}

std::vector<std::string> SleepKeeper::environment() const {
    return {"DBUS_SESSION_BUS_ADDRESS=" + bus_->address()};
}

// A desktop's own service writes no keeper.out; the list is then empty, and asked() and released()
// give 0.
std::vector<std::string> SleepKeeper::lines() const {
    return linesOf(readFile(folder_ / "keeper.out"));
}

std::vector<SleepKeeper::Inhibit> SleepKeeper::held() const {
    if (kind_ == Kind::Gnome || kind_ == Kind::Xfce) {
        // The same script, run with another argument, queries the real service and prints one
        // inhibit per line for parsed().
        const Output listed = runToEnd(
            {ZORABO_SLEEP_KEEPER, kind_ == Kind::Gnome ? "gnome-held" : "xfce-held"}, environment_);
        if (listed.exitCode != 0) {
            throw std::runtime_error("the desktop's keeper of idle sleep did not answer");
        }
        return parsed(linesOf(listed.text));
    }
    // The keeper's own lines: each inhibit granted ("inhibit ID FLAGS REASON") until it is
    // let go of ("release ID", "gone ID").
    std::vector<std::pair<std::string, Inhibit>> now;
    // Replays the log from its start: after "inhibit 7 4 Film", "inhibit 8 4 Music" and "release
    // 7", only 8 is left. Other lines, such as "ready" or "asked", change nothing, so a request
    // still waiting for its answer is not held. These lines name no app, so that field stays
    // empty.
    for (const std::string& line : lines()) {
        std::istringstream words(line);
        std::string what, id;
        words >> what >> id;
        if (what == "inhibit") {
            Inhibit inhibit;
            words >> inhibit.flags;
            std::getline(words >> std::ws, inhibit.reason);
            now.emplace_back(id, inhibit);
        } else if (what == "release" || what == "gone") {
            std::erase_if(now, [&](const auto& entry) { return entry.first == id; });
        }
    }
    std::vector<Inhibit> inhibits;
    for (const auto& [id, inhibit] : now) {
        inhibits.push_back(inhibit);
    }
    return inhibits;
}

int SleepKeeper::counted(const std::string& what) const {
    int count = 0;
    for (const std::string& line : lines()) {
        // The added space makes the whole first word count, not just its beginning.
        count += line.starts_with(what + " ") ? 1 : 0;
    }
    return count;
}

int SleepKeeper::asked() const {
    return counted("asked");
}

int SleepKeeper::released() const {
    // Lines that begin with "gone" are left out, which keeps clients that left the bus apart from
    // those that let go.
    return counted("release");
}

void SleepKeeper::answer() const {
    // Creates the file whose path standIn() gave to the slow kinds; the others were not given it.
    // It is not removed again, so later requests find it too.
    std::ofstream(folder_ / "answer") << "\n";
}

std::string SleepKeeper::busMessages() const {
    return readFile(folder_ / "bus.txt");
}

}  // namespace zorabo::support
