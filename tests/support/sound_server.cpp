// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound_server.h"

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zorabo::support {

namespace {
// Runs a sound server in a scratch folder and points clients at a fixed socket there through
// environment variables. For PipeWire the constructor first brings up the session bus, PipeWire
// and its session manager, in that order; start() then launches the server that clients speak to.
// stop() and start() replace that server alone, while freeze() and thaw() pause and resume it by
// signal. Readiness is judged from outside, by a socket file that appears or by pactl getting an
// answer. environment_ is for clients, serverEnvironment_ for the servers.
constexpr milliseconds kStartBound(20000);
}  // namespace

bool SoundServer::available(Kind kind) {
    const bool tools = onPath("pactl") && onPath("parec");
    switch (kind) {
        case Kind::NullSink:
            return tools && onPath("pulseaudio");
        case Kind::PipeWire:
            return tools && onPath("pipewire") && onPath("wireplumber") &&
                   onPath("pipewire-pulse") && onPath("dbus-daemon");
        case Kind::None:
            return true;
    }
    return false;
}

SoundServer::SoundServer(Kind kind) : kind_(kind) {
    const std::string runtime = folder_ + "/run";
    std::filesystem::create_directories(folder_ + "/home");
    std::filesystem::create_directories(runtime + "/pulse");
    // A runtime directory has to belong to its owner alone; owner_all replaces the mode with 0700.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::ofstream(folder_ + "/client.conf") << "autospawn = no\n";
    // Clients never start a server of their own, and find this one only.
    environment_ = {"PULSE_SERVER=unix:" + runtime + "/pulse/native",
                    "PULSE_CLIENTCONFIG=" + folder_ + "/client.conf",
                    "PULSE_RUNTIME_PATH=" + runtime + "/pulse"};
    // environment_ already names a socket nobody listens on, and autospawn is off, so clients find
    // no server. sink_ stays empty.
    if (kind == Kind::None) {
        return;
    }
    serverEnvironment_ = environmentWith(
        {"HOME=" + folder_ + "/home", "XDG_RUNTIME_DIR=" + runtime,
         "PULSE_RUNTIME_PATH=" + runtime + "/pulse",
         "DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder_ + "/bus", "DISPLAY", "WAYLAND_DISPLAY",
         "PIPEWIRE_RUNTIME_DIR=" + runtime, "PULSE_SERVER", "PULSE_CLIENTCONFIG"});
    if (kind == Kind::PipeWire) {
        // The session manager needs a session bus; the rest is PipeWire's own default setup.
        bus_ = spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                      "--address=unix:path=" + folder_ + "/bus"},
                     "bus.log");
        if (!eventually([&] { return std::filesystem::exists(folder_ + "/bus"); }, kStartBound)) {
            throw std::runtime_error("the session bus did not come up");
        }
        pipeWire_ = spawn({"pipewire"}, "pipewire.log");
        // pipewire-0 is PipeWire's default socket name. The session manager connects to it, so it
        // must exist before wireplumber starts.
        if (!eventually([&] { return std::filesystem::exists(runtime + "/pipewire-0"); },
                        kStartBound)) {
            throw std::runtime_error("PipeWire did not come up");
        }
        sessionManager_ = spawn({"wireplumber"}, "wireplumber.log");
    }
    start();
}

SoundServer::~SoundServer() {
    // A process stopped by freeze() does not act on an ordinary termination signal until SIGCONT,
    // so it is woken before it is ended. A running one is not changed by this.
    if (server_) {
        thaw();
    }
    server_.reset();
    sessionManager_.reset();
    pipeWire_.reset();
    bus_.reset();
}

std::unique_ptr<ChildProcess> SoundServer::spawn(std::vector<std::string> args,
                                                 const std::string& log) const {
    // Bounded, so that a test that is killed cannot leave a server behind for long.
    args.insert(args.begin(), {"timeout", "900"});
    // The child process is therefore timeout, with the server one level below it; signalServer()
    // depends on that.
    return std::make_unique<ChildProcess>(Spawn{.args = std::move(args),
                                                .environment = serverEnvironment_,
                                                .errorFile = folder_ + "/" + log});
}

bool SoundServer::answers() const {
    return runToEnd({"pactl", "info"}, environmentWith(environment_)).exitCode == 0;
}

void SoundServer::start() {
    const std::string socket = folder_ + "/run/pulse/native";
    std::error_code ignored;
    // A socket file left by an earlier server could stand in the way of binding the same path
    // again. On the first start there is none, which remove() does not count as an error.
    std::filesystem::remove(socket, ignored);
    if (kind_ == Kind::PipeWire) {
        server_ = spawn({"pipewire-pulse"}, "pipewire-pulse.log");
    } else {
        // With -n the default setup is not loaded, so the two -L modules are all there is. The
        // idle time of -1 keeps the server up while no client is connected.
        server_ = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--system=no",
                         "--log-target=stderr", "-L", "module-null-sink sink_name=zorabo", "-L",
                         "module-native-protocol-unix auth-anonymous=1 socket=" + socket},
                        "pulseaudio.log");
    }
    if (!eventually([&] { return answers(); }, kStartBound)) {
        throw std::runtime_error("the sound server did not come up");
    }
    // PulseAudio got its sink on the command line. Here it is loaded by a client request, which
    // needs a server that answers, and again after each restart.
    if (kind_ == Kind::PipeWire &&
        runToEnd({"pactl", "load-module", "module-null-sink", "sink_name=zorabo"},
                 environmentWith(environment_))
                .exitCode != 0) {
        throw std::runtime_error("PipeWire made no null sink");
    }
    sink_ = "zorabo";
}

void SoundServer::stop() {
    server_.reset();
    // Cleared before the check, so that sink() is empty even when this throws.
    sink_.reset();
    if (answers()) {
        throw std::runtime_error("the sound server still answers");
    }
}

void SoundServer::signalServer(int signal) const {
    if (!server_) {
        return;
    }
    // The server runs under `timeout`: the signal goes to its child.
    const std::string pid = std::to_string(server_->pid());
    // The kernel lists the child pids here, separated by blanks. If the file cannot be read, the
    // loop ends at once and no signal is sent.
    std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
    pid_t child = 0;
    while (children >> child) {
        ::kill(child, signal);
    }
}

void SoundServer::freeze() const {
    signalServer(SIGSTOP);
}

void SoundServer::thaw() const {
    signalServer(SIGCONT);
}

void SoundServer::applyHere() const {
    for (const std::string& entry : environment_) {
        // Splitting at the first '=' leaves later ones in the value. The last argument of setenv
        // makes it replace a value already set.
        const auto equals = entry.find('=');
        setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
}

}  // namespace zorabo::support
