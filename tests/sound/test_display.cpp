/*
 * Starts a private Xvfb and reads the display number it chose from its piped output. The
 * constructor returns only once that number has arrived, and xdotool() then points each command at
 * the display through DISPLAY, with a limit of 20 seconds.
 */
#include "test_display.h"

#include <unistd.h>

#include <stdexcept>

namespace zorabo {

TestDisplay::TestDisplay()
    : server_(std::make_unique<ChildProcess>(ChildProcess::Launch{
          .argv = {"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
          .environment = {},
          .workingDirectory = {},
          .pipeOutput = true})) {
    // Xvfb writes the display number once it accepts clients.
    std::string number;
    char c = 0;
    while (::read(server_->output(), &c, 1) == 1 && c != '\n') {
        number += c;
    }
    // The output ended before any digit came, so there is no display to name.
    if (number.empty()) {
        throw std::runtime_error("Xvfb did not start");
    }
    name_ = ":" + number;
}

RunResult TestDisplay::xdotool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {"timeout", "20", "xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runToEnd({.argv = argv,
                     .environment = {"DISPLAY=" + name_},
                     .workingDirectory = {},
                     .pipeOutput = true});
}

}  // namespace zorabo
