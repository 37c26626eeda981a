// SPDX-License-Identifier: GPL-3.0-or-later
#include "timer_under_test.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "read_file.h"
#include "ui/main_form.h"

namespace zorabo::support {

namespace {
// The width of the form's client area in Qt's pixels: its outer width less the frame of 3
// pixels at each side it was laid out for.
const int kClientWidth = mainForm().outerWidth - 6;

// On a scaled screen the form is drawn at the scale as one: a control's box with it.
int scaled(int length, double scale) {
    // Halves round away from zero: 7 at a scale of 1.5 is 10.5 and becomes 11, where a plain cast
    // would give 10.
    return static_cast<int>(std::lround(length * scale));
}

const ControlRow& row(const std::string& control) {
    for (const ControlRow& r : mainForm().controls) {
        if (r.name == control) {
            return r;
        }
    }
    // A misspelt name ends in an exception instead of a click or a picture at some wrong place.
    throw std::invalid_argument("no control " + control);
}

// The number after `label` in xwininfo's or xprop's report.
int numberAfter(const std::string& report, const std::string& label) {
    const auto at = report.find(label);
    if (at == std::string::npos) {
        throw std::runtime_error("no " + label + " in: " + report);
    }
    // stoi skips the blanks after the label and stops at the first character that is no digit, so
    // the rest of the report may follow. A minus sign is accepted, as for a window partly off the
    // screen.
    return std::stoi(report.substr(at + label.size()));
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// How many pixels of the image are `wanted`.
int countPixels(const QImage& image, const std::function<bool(QRgb)>& wanted) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += wanted(image.pixel(x, y));
        }
    }
    return count;
}
}  // namespace

std::filesystem::path artifactFolder() {
    const std::filesystem::path folder(ZORABO_ARTIFACT_FOLDER);
    std::filesystem::create_directories(folder);
    return folder;
}

TimerUnderTest::TimerUnderTest(const XSession& x, const std::optional<std::string>& settings,
                               const std::vector<std::string>& environment,
                               const std::string& folderPrefix)
    : x_(x),
      folder_(folderPrefix),
      command_{ZORABO_PROGRAM},
      environment_(changedEnvironment(x.environment(), environment)) {
    // Without settings no file is made, which differs from an empty string, which makes an empty
    // file. The stream is closed at the end of the statement, so the content is written out before
    // start() can run the program in this folder.
    if (settings) {
        std::ofstream(folder_ / "QX.INI", std::ios::binary) << *settings;
    }
}

void TimerUnderTest::startWith(std::vector<std::string> command,
                               std::vector<std::string> environment) {
    command_ = std::move(command);
    // The changes go on top of the present environment, so repeated calls add up, while the
    // command is replaced whole. Both count from the next start().
    environment_ = changedEnvironment(environment_, environment);
}

TimerUnderTest::~TimerUnderTest() {
    // The program goes first, while the folder it runs in still exists.
    program_.reset();
}

bool TimerUnderTest::start() {
    // Its window is the one that was not there before: other timers may run on the session.
    const auto timerWindows = [this] {
        std::vector<std::string> windows;
        std::istringstream found(
            x_.tool({"xdotool", "search", "--onlyvisible", "--name", "^Zorabo$"}).text);
        for (std::string window; std::getline(found, window);) {
            windows.push_back(window);
        }
        return windows;
    };
    // Taken before the program is started; later, its own window could be counted among the old
    // ones and never be found.
    const std::vector<std::string> before = timerWindows();
    // On a second start() the new process is created before the assignment destroys the earlier
    // ChildProcess. A window of the earlier one that is still open is in `before` and so not
    // mistaken for the new one.
    program_ = std::make_unique<ChildProcess>(Spawn{.args = command_,
                                                    .environment = environment_,
                                                    .folder = folder_.path().string(),
                                                    .errorFile = (folder_ / "stderr").string()});
    // Each round searches again and takes the first id not in `before`: with 11 there before and
    // 11 and 12 now, window_ becomes 12. If none appears in time, window_ keeps its former value.
    const bool shown = eventually(
        [&] {
            for (const std::string& window : timerWindows()) {
                if (std::find(before.begin(), before.end(), window) == before.end()) {
                    window_ = window;
                    return true;
                }
            }
            return false;
        },
        milliseconds(30000));
    if (!shown) {
        std::cerr << "the window did not appear; the program said: " << errorOutput() << '\n';
    }
    return shown;
}

// Goes through three stages: the window is visible, it is active, and START has the focus. xdotool
// sends keys to whatever has the input focus, so keys sent after start() alone could end up in
// another window.
bool TimerUnderTest::launch() {
    if (!start()) {
        return false;
    }
    if (!waitUntilActive()) {
        std::cerr << "the window manager did not activate the window\n";
        return false;
    }
    // ... and the program has put the focus on START.
    if (!eventually([this] { return showsFocusOn("BUTTON1"); }, milliseconds(15000))) {
        std::cerr << "START did not get the focus\n";
        return false;
    }
    return true;
}

bool TimerUnderTest::waitUntilActive() const {
    return eventually(
        [this] {
            // xdotool prints window ids in decimal both here and in its search, so comparing them
            // as text is enough once the line end is cut off.
            return firstLine(x_.tool({"xdotool", "getactivewindow"}).text) == window_;
        },
        milliseconds(15000));
}

void TimerUnderTest::keyDown(const std::string& keys) const {
    // The key stays down on the X server until a matching keyUp(), so it also affects keys sent in
    // between.
    static_cast<void>(x_.tool({"xdotool", "keydown", keys}));
}

void TimerUnderTest::keyUp(const std::string& keys) const {
    static_cast<void>(x_.tool({"xdotool", "keyup", keys}));
}

void TimerUnderTest::press(const std::string& keys, milliseconds held) const {
    std::vector<std::string> each;
    std::istringstream chord(keys);
    // "Shift+Tab" becomes Shift and Tab. As '+' separates, the plus key itself has to be given by
    // its name, plus.
    for (std::string key; std::getline(chord, key, '+');) {
        each.push_back(key);
    }
    // Let go in the reverse order: Shift let go before Tab would turn Shift+Tab into Tab.
    for (const std::string& key : each) {
        keyDown(key);
    }
    // The whole chord is down during this time.
    std::this_thread::sleep_for(held);
    for (auto key = each.rbegin(); key != each.rend(); ++key) {
        keyUp(*key);
    }
}

void TimerUnderTest::type(const std::string& text) const {
    static_cast<void>(x_.tool({"xdotool", "type", "--delay", "80", text}));
}

void TimerUnderTest::click(const std::string& control) const {
    const ControlRow& r = row(control);
    // The scale is the real client width over the width the form was laid out for; double() keeps
    // the division from dropping the fraction. If the layout were 400 wide and the window 600, the
    // scale would be 1.5, and a control at left 20 with width 80 would be clicked at x = 60 * 1.5
    // = 90.
    const double scale = clientSize().first / double(kClientWidth);
    static_cast<void>(x_.tool({"xdotool", "mousemove", "--window", window_,
                               std::to_string(scaled(r.left + r.width / 2, scale)),
                               std::to_string(scaled(r.top + r.height / 2, scale)), "click", "1"}));
}

TimerUnderTest::FrameExtents TimerUnderTest::frameExtents() const {
    const std::string extents = x_.tool({"xprop", "-id", window_, "_NET_FRAME_EXTENTS"}).text;
    FrameExtents frame;
    char comma = 0;
    // The property lists left, right, top and bottom, as in "= 1, 1, 28, 1", and `comma` swallows
    // the separators. When the report has no '=', npos + 1 is 0, so the whole text is parsed and
    // reading fails at its first character.
    std::istringstream(extents.substr(extents.find('=') + 1)) >> frame.left >> comma >>
        frame.right >> comma >> frame.top >> comma >> frame.bottom;
    return frame;
}

void TimerUnderTest::clickCloseBox() const {
    // The close box sits at the right end of the title bar, about half the title bar's
    // height from the frame's right edge.
    const FrameExtents frame = frameExtents();
    const std::string info = x_.tool({"xwininfo", "-id", window_}).text;
    const int width = numberAfter(info, "Width:");
    // Positions count from the client area's corner, so a negative y lies in the title bar above
    // it. With a width of 400, a right edge of 1 and a top of 28, the click goes to x = 400 + 1 -
    // 14 - 1 = 386 and y = -14.
    static_cast<void>(x_.tool({"xdotool", "mousemove", "--window", window_,
                               std::to_string(width + frame.right - frame.top / 2 - 1),
                               std::to_string(-frame.top / 2), "click", "1"}));
}

std::pair<int, int> TimerUnderTest::clientSize() const {
    const std::string info = x_.tool({"xwininfo", "-id", window_}).text;
    return {numberAfter(info, "Width:"), numberAfter(info, "Height:")};
}

std::pair<int, int> TimerUnderTest::frameCorner() const {
    const FrameExtents frame = frameExtents();
    const std::string info = x_.tool({"xwininfo", "-id", window_}).text;
    // xwininfo gives the corner of the client area. With that at 101, 128 and a frame of 1 at the
    // left and 28 at the top, the frame's corner is 100, 100.
    return {numberAfter(info, "Absolute upper-left X:") - frame.left,
            numberAfter(info, "Absolute upper-left Y:") - frame.top};
}

QImage TimerUnderTest::screenshot(bool withFrame) const {
    std::vector<std::string> import{"import", "-window", window_, "png:-"};
    if (withFrame) {
        import.insert(import.begin() + 1, "-frame");
    }
    const Output png = x_.tool(import);
    QImage image;
    // The text holds the binary PNG that import wrote to its standard output, so its size and not
    // a zero byte marks the end. If it cannot be decoded, the image stays null, with a width and
    // height of 0.
    image.loadFromData(reinterpret_cast<const uchar*>(png.text.data()),
                       static_cast<int>(png.text.size()), "PNG");
    return image;
}

QImage TimerUnderTest::controlImage(const std::string& control) const {
    const ControlRow& r = row(control);
    const QImage window = screenshot();
    // Measured on the picture itself, so that the scale and the part cut out belong to the same
    // moment even if the window changes size.
    const double scale = window.width() / double(kClientWidth);
    return window.copy(scaled(r.left, scale), scaled(r.top, scale), scaled(r.width, scale),
                       scaled(r.height, scale));
}

bool TimerUnderTest::showsFocusOn(const std::string& control) const {
    const QImage image = controlImage(control);
    // The style's focus frame is a dark blue; the edges of unfocused controls are grey or a
    // darker shade of the cyan background.
    const int framePixels = countPixels(image, [](QRgb p) {
        return qRed(p) < 90 && qGreen(p) >= 80 && qGreen(p) <= 150 && qBlue(p) >= 130 &&
               qBlue(p) <= 210;
    });
    // 2 * (width + height) is the way round the control, and more than half of it must have the
    // frame's colour. For 80 by 24 that is 208, so at least 105 pixels are needed; a few that
    // match by chance do not pass.
    return framePixels > 2 * (image.width() + image.height()) / 2;
}

bool TimerUnderTest::looksEnabled(const std::string& control) const {
    // A pixel counts when even its brightest channel is below 50, which takes in black text but
    // not grey text or strong colours. The limit of 20 is a plain count and does not grow with the
    // control's size or the screen's scale.
    const int black = countPixels(controlImage(control), [](QRgb p) {
        return std::max({qRed(p), qGreen(p), qBlue(p)}) < 50;
    });
    return black > 20;
}

std::optional<int> TimerUnderTest::waitForExit(milliseconds bound) {
    // Needs an earlier start(), since program_ is null until then.
    return program_->waitForExit(bound);
}

std::optional<std::string> TimerUnderTest::settingsFile() const {
    // Tells a file that does not exist from one that is empty. What is read may be the
    // constructor's text or what the program has since made of it.
    if (!std::filesystem::exists(folder_ / "QX.INI")) {
        return std::nullopt;
    }
    return readFile(folder_ / "QX.INI");
}

std::string TimerUnderTest::errorOutput() const {
    // Holds what has been written so far, also while the program runs; start() quotes it when no
    // window appears.
    return readFile(folder_ / "stderr");
}

std::string TimerUnderTest::threadStacks() const {
    if (!program_ || !onPath("gdb")) {
        return {};
    }
    // In batch mode gdb prints the stacks, detaches and exits, so the program is halted just for
    // that time. The pid is that of the command started, so with a wrapper that stays alive the
    // stacks are the wrapper's.
    return runToEnd({"gdb", "-p", std::to_string(program_->pid()), "-batch", "-ex",
                     "thread apply all bt"},
                    environmentWith({}))
        .text;
}

}  // namespace zorabo::support
