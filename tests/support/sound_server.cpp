#include "sound_server.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zorabo::support {

namespace {
bool onPath(const std::string& program) {
    return runToEnd({"sh", "-c", "command -v " + program}, environmentWith({})).exitCode == 0;
}
}  // namespace

bool SoundServer::available() {
    return onPath("pulseaudio") && onPath("pactl") && onPath("parec");
}

SoundServer::SoundServer(Kind kind) {
    char folder[] = "/tmp/zorabo-sound-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        throw std::runtime_error("no temporary folder");
    }
    folder_ = folder;
    const std::string runtime = folder_ + "/run";
    std::filesystem::create_directories(folder_ + "/home");
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::ofstream(folder_ + "/client.conf") << "autospawn = no\n";
    // Clients never start a server of their own, and find this one only.
    environment_ = {"PULSE_SERVER=unix:" + runtime + "/native",
                    "PULSE_CLIENTCONFIG=" + folder_ + "/client.conf",
                    "PULSE_RUNTIME_PATH=" + runtime};
    if (kind == Kind::None) {
        return;
    }
    std::vector<std::string> serverEnvironment =
        environmentWith({"HOME=" + folder_ + "/home", "XDG_RUNTIME_DIR=" + runtime,
                         "PULSE_RUNTIME_PATH=" + runtime});
    // Bounded, so that a test that is killed cannot leave a server behind for long.
    server_ = std::make_unique<ChildProcess>(Spawn{
        .args = {"timeout", "900", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                 "--system=no", "--log-target=stderr", "-L", "module-null-sink sink_name=zorabo",
                 "-L",
                 "module-native-protocol-unix auth-anonymous=1 socket=" + runtime + "/native"},
        .environment = serverEnvironment,
        .errorFile = folder_ + "/server.log"});
    const auto clientEnvironment = environmentWith(environment_);
    if (!eventually(
            [&] {
                return runToEnd({"pactl", "info"}, clientEnvironment).exitCode == 0;
            },
            milliseconds(20000))) {
        throw std::runtime_error("the sound server did not come up");
    }
    sink_ = "zorabo";
}

SoundServer::~SoundServer() {
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void SoundServer::applyHere() const {
    for (const std::string& entry : environment_) {
        const auto equals = entry.find('=');
        setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
}

}  // namespace zorabo::support
