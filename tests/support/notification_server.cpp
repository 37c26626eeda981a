// SPDX-License-Identifier: GPL-3.0-or-later
#include "notification_server.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zorabo::support {

namespace {
// Runs dunst as a private notification service and lets a test act on it and read back what it
// showed. The constructor writes the configuration and a menu script into a scratch folder, starts
// a bus, then a monitor, then dunst, each needing the one before. From then on the methods reach
// dunst through short commands run against that bus, most of them by way of control(). Files in
// the scratch folder carry the rest: the label chosen for the menu and the recorded Notify calls.
std::string field(const QJsonObject& entry, const char* name) {
    return entry.value(QLatin1String(name))
        .toObject()
        .value(QLatin1String("data"))
        .toString()
        .toStdString();
}
}  // namespace

bool NotificationServer::available() {
    return onPath("dunst") && onPath("dunstctl") && onPath("dbus-daemon") && onPath("dbus-monitor");
}

NotificationServer::NotificationServer(const XSession& x) : x_(x) {
    const std::string config = (folder_ / "dunstrc").string();
    // The context menu offers each action as a line; the "menu" takes the one chosen.
    const std::string menu = (folder_ / "menu").string();
    // The script receives the menu on its standard input and prints the first line containing the
    // text in "choice", taken literally because of -F. The file is read at each run, so
    // invokeAction() can change the choice without restarting dunst.
    std::ofstream(menu) << "#!/bin/sh\nexec grep -F -m1 -f " << (folder_ / "choice").string()
                        << "\n";
    // dunst runs the script as a program, so it needs the execute permission that a newly written
    // file lacks.
    std::filesystem::permissions(menu, std::filesystem::perms::owner_all);
    std::filesystem::create_directory(folder_ / "no-icons");
    std::ofstream(config) << "[global]\n"
                          << "    icon_path = " << (folder_ / "no-icons").string() << "\n"
                          << "    dmenu = " << menu << "\n"
                          << "[zorabo]\n"
                          << "    desktop_entry = \"org.zorabo.Zorabo\"\n"
                          << "    set_category = \"org.zorabo.Zorabo\"\n";
    // A bus that starts no notification service of the machine's own: until dunst has
    // taken the name, a client that asks for it gets an error, not the machine's dunst.
    bus_ = std::make_unique<SessionBus>(
        changedEnvironment(x.environment(), {"DBUS_SESSION_BUS_ADDRESS"}),
        (folder_ / "bus.log").string(), SessionBus::Activation::None);
    // Holds only the bus address, which exists once the bus is up; dunst gets it on top of the X
    // session's variables.
    environment_ = {"DBUS_SESSION_BUS_ADDRESS=" + bus_->address()};
    dunstEnvironment_ = changedEnvironment(x.environment(), environment_);
    const std::string calls = (folder_ / "notify-calls.txt").string();
    // The word "monitor" fills $0, so the address is $1 and the file $2, and neither needs quoting
    // inside the script. With exec the shell becomes dbus-monitor, so the signals of ChildProcess
    // reach the monitor itself.
    monitor_ = std::make_unique<ChildProcess>(
        Spawn{.args = {"sh", "-c",
                       "exec dbus-monitor --address \"$1\" "
                       "type=method_call,interface=org.freedesktop.Notifications,member=Notify "
                       ">\"$2\"",
                       "monitor", bus_->address(), calls},
              .environment = dunstEnvironment_,
              .errorFile = (folder_ / "monitor.log").string()});
    // It prints its first line once it is the bus's monitor.
    if (!eventually(
            [&] { return std::filesystem::exists(calls) && std::filesystem::file_size(calls) > 0; },
            milliseconds(20000))) {
        throw std::runtime_error("dbus-monitor did not come up");
    }
    // Started last, so that the monitor is already recording when the first client finds a
    // notification service.
    startDunst();
}

void NotificationServer::startDunst() {
    dunst_ = std::make_unique<ChildProcess>(
        Spawn{.args = {"dunst", "-config", (folder_ / "dunstrc").string()},
              .environment = dunstEnvironment_,
              .errorFile = (folder_ / "dunst.log").string()});
    // An exit code of 0 shows that dunst has its name on the bus and answers, which a running
    // process alone would not.
    if (!eventually(
            [&] {
                return control({"count", "displayed"}).exitCode == 0;
            },
            milliseconds(20000))) {
        throw std::runtime_error("dunst did not come up");
    }
}

NotificationServer::~NotificationServer() {
    // A process stopped by SIGSTOP does not act on SIGTERM until it goes on; without this, its end
    // would take the three seconds until SIGKILL.
    if (stopped_) {
        dunst_->signal(SIGCONT);
    }
    // The clients of the bus go before the bus itself.
    dunst_.reset();
    monitor_.reset();
    bus_.reset();
}

void NotificationServer::restart() {
    // The old dunst must be gone first: startDunst() creates the new process before the assignment
    // destroys the old one, which would still own the name and answer the readiness check.
    dunst_->end();
    startDunst();
}

void NotificationServer::notifyFromAnotherProgram(const std::string& summary) const {
    if (runToEnd({"dunstify", "-a", "another", summary}, environmentWith(environment_)).exitCode !=
        0) {
        throw std::runtime_error("dunstify did not notify");
    }
}

void NotificationServer::stopAnswering() {
    dunst_->signal(SIGSTOP);
    stopped_ = true;
}

std::vector<std::string> NotificationServer::environment() const {
    return environment_;
}

Output NotificationServer::control(const std::vector<std::string>& args) const {
    std::vector<std::string> command{"dunstctl"};
    command.insert(command.end(), args.begin(), args.end());
    return runToEnd(command, environmentWith(environment_));
}

int NotificationServer::displayed() const {
    const Output count = control({"count", "displayed"});
    if (count.exitCode != 0) {
        throw std::runtime_error("dunst does not answer");
    }
    // std::stoi stops at the first character that is no digit, so "2\n" gives 2; text without a
    // leading number makes it throw.
    return std::stoi(count.text);
}

void NotificationServer::invokeDefaultAction() const {
    if (control({"action", "0"}).exitCode != 0) {
        throw std::runtime_error("dunst took no action");
    }
}

void NotificationServer::invokeAction(const std::string& label) const {
    // The temporary stream is closed at the end of this statement, so the label is on disk before
    // dunst runs the menu script.
    std::ofstream(folder_ / "choice") << label << "\n";
    if (control({"context"}).exitCode != 0) {
        throw std::runtime_error("dunst showed no context menu");
    }
}

QImage NotificationServer::bubble() const {
    const Output windows = x_.tool({"xdotool", "search", "--onlyvisible", "--classname", "Dunst"});
    // xdotool prints one window id per line; only the first is used, so "123\n456\n" gives "123".
    const std::string window = windows.text.substr(0, windows.text.find('\n'));
    if (windows.exitCode != 0 || window.empty()) {
        throw std::runtime_error("dunst shows no window");
    }
    const Output png = x_.tool({"import", "-window", window, "png:-"});
    // Data that is not a PNG gives a null image, not an exception.
    return QImage::fromData(QByteArray::fromStdString(png.text), "PNG");
}

std::string NotificationServer::notifyCalls() const {
    std::ifstream file(folder_ / "notify-calls.txt");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<NotificationServer::Notification> NotificationServer::closeAllAndHistory() const {
    // Closing comes first because the history holds notifications that are no longer displayed.
    if (control({"close-all"}).exitCode != 0) {
        throw std::runtime_error("dunst does not answer");
    }
    const Output history = control({"history"});
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(history.text));
    std::vector<Notification> shown;
    // The entries sit in an array inside the "data" array, each field being an object with its own
    // "data". Where a level is absent, Qt gives an empty value, so an empty or unreadable history
    // yields an empty list.
    for (const QJsonValue entry :
         document.object().value(QLatin1String("data")).toArray().at(0).toArray()) {
        const QJsonObject fields = entry.toObject();
        shown.push_back({field(fields, "appname"), field(fields, "summary"), field(fields, "body"),
                         field(fields, "icon_path"), field(fields, "category")});
    }
    return shown;
}

}  // namespace zorabo::support
