#include "runtime/qt/qt_forms_runtime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegion>
#include <QScreen>
#include <QTime>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <thread>

#include "runtime/error_report.h"
#include "runtime/qt/control_widgets.h"
#include "runtime/qt/qt_text.h"
#include "runtime/screen_fit.h"

namespace zorabo {

namespace {
using Clock = std::chrono::steady_clock;

// The frame of the window the form was laid out for (3 px at each side, a 19 px caption and
// 3 px above it): the client area is what the outer size leaves inside it.
constexpr int kFrameWidth = 6;
constexpr int kFrameHeight = 25;
constexpr int kWallClockPeriodMs = 1000;
// How long processMessages waits for the next window message.
constexpr int kMessageWaitMs = 4;
// How long a pass waits after the window was activated for the click that activated it.
constexpr auto kClickAfterActivationMs = std::chrono::milliseconds(100);
// How long showing the form waits for the window system to activate it.
constexpr int kActivationWaitMs = 2000;

void requireTruth(Integer value) {
    if (value != kTrue && value != kFalse) {
        throw RuntimeError(error_number::kInvalidValue,
                           "truth value " + std::to_string(value) + " is not -1 or 0");
    }
}

RuntimeError unsupported(const std::string& control, const char* operation) {
    return RuntimeError(error_number::kInvalidCall, control + " has no " + operation);
}
}  // namespace

QtFormsRuntime::QtFormsRuntime(SoundBackend& sound) : sound_(sound) {
    QCoreApplication::instance()->installEventFilter(&keys_);
    wallClockTimer_.setTimerType(Qt::PreciseTimer);
    wallClockTimer_.setInterval(kWallClockPeriodMs);
    QObject::connect(&wallClockTimer_, &QTimer::timeout, [this] { wallClock_.tick(); });
    // Only wakes the event processing of wait() and processMessages().
    wake_.setTimerType(Qt::PreciseTimer);
    wake_.setSingleShot(true);
}

QtFormsRuntime::~QtFormsRuntime() {
    ending_ = true;
    form_.reset();
}

void QtFormsRuntime::load(const FormDescription& form, ProcedureTable procedures) {
    queue_.setProcedures(std::move(procedures));
    const std::string formName(form.name);
    FormWindow::Hooks hooks{
        // Coming back to the window, the form itself takes the focus, not the last control.
        .activated =
            [this] {
                activatedAt_ = Clock::now();
                form_->setFocus(Qt::ActiveWindowFocusReason);
            },
        .deactivated = [this] { keys_.releaseAll(); },
        .focusIn = [this, formName] { raise(formName, "SETFOCUS"); },
        .closing = [this] { closing(); },
    };
    outerSize_ = QSize(form.outerWidth, form.outerHeight);
    form_ = std::make_unique<FormWindow>(
        std::move(hooks), QSize(form.outerWidth - kFrameWidth, form.outerHeight - kFrameHeight));
    form_->setWindowTitle(utf8ToQString(form.caption));
    form_->setPalette(formPalette(form.background));
    form_->move(form.left, form.top);
    controls_.push_back({formName, ControlKind::Label, nullptr});
    raise(formName, "START");

    for (const ControlRow& row : form.controls) {
        const int index = static_cast<int>(controls_.size());
        const std::string name(row.name);
        QWidget* widget = createControlWidget(
            row, *form_, [this, name](std::string_view event) { raise(name, event); });
        controls_.push_back({name, row.kind, widget});
        if (row.kind == ControlKind::Timer) {
            timers_[index] = std::make_unique<FormTimer>([this, name] { raise(name, "TIMER"); });
        }
    }
}

ControlRef QtFormsRuntime::find(std::string_view name) const {
    const auto found = std::find_if(controls_.begin(), controls_.end(),
                                    [name](const Control& c) { return c.name == name; });
    if (found == controls_.end()) {
        throw RuntimeError(error_number::kNoSuchControl,
                           "the form has no control named " + std::string(name));
    }
    return ControlRef{static_cast<int>(found - controls_.begin())};
}

const QtFormsRuntime::Control& QtFormsRuntime::control(ControlRef ref) const {
    if (ref.index < 0 || ref.index >= static_cast<int>(controls_.size())) {
        throw RuntimeError(error_number::kInvalidCall, "the object reference is not bound");
    }
    return controls_[static_cast<std::size_t>(ref.index)];
}

QWidget* QtFormsRuntime::widget(ControlRef ref) const {
    return ref.index == 0 ? form_.get() : control(ref).widget;
}

QWidget& QtFormsRuntime::visibleWidget(ControlRef ref) const {
    QWidget* found = widget(ref);
    if (found == nullptr) {
        throw unsupported(control(ref).name, "window");
    }
    return *found;
}

void QtFormsRuntime::raise(const std::string& control, std::string_view event) {
    if (!ending_ && !closed_) {
        queue_.raise(control, event);
    }
}

void QtFormsRuntime::setText(ControlRef ref, const Cp932& text) {
    const QString shown = toQString(text);
    QWidget& target = visibleWidget(ref);
    if (ref.index == 0) {
        target.setWindowTitle(shown);
    } else if (auto* label = qobject_cast<QLabel*>(&target)) {
        label->setText(shown);
    } else if (auto* field = qobject_cast<QLineEdit*>(&target)) {
        field->setText(shown);
    } else {
        qobject_cast<QAbstractButton*>(&target)->setText(shown);
    }
}

Cp932 QtFormsRuntime::text(ControlRef ref) const {
    QWidget& source = visibleWidget(ref);
    if (ref.index == 0) {
        return fromQString(source.windowTitle());
    }
    if (auto* label = qobject_cast<QLabel*>(&source)) {
        return fromQString(label->text());
    }
    if (auto* field = qobject_cast<QLineEdit*>(&source)) {
        return fromQString(field->text());
    }
    return fromQString(qobject_cast<QAbstractButton*>(&source)->text());
}

void QtFormsRuntime::setEnabled(ControlRef ref, Integer enabled) {
    requireTruth(enabled);
    visibleWidget(ref).setEnabled(enabled == kTrue);
}

Integer QtFormsRuntime::enabled(ControlRef ref) const {
    return visibleWidget(ref).isEnabled() ? kTrue : kFalse;
}

void QtFormsRuntime::setValue(ControlRef ref, Integer value) {
    auto* box = qobject_cast<QCheckBox*>(widget(ref));
    if (box == nullptr) {
        throw unsupported(control(ref).name, "value");
    }
    if (value < 0 || value > 2) {
        throw RuntimeError(error_number::kInvalidValue,
                           "check box value " + std::to_string(value) + " is not 0, 1 or 2");
    }
    if (value == 2) {
        box->setCheckState(Qt::PartiallyChecked);
    } else {
        box->setTristate(false);
        box->setChecked(value == 1);
    }
}

Integer QtFormsRuntime::value(ControlRef ref) const {
    auto* box = qobject_cast<QCheckBox*>(widget(ref));
    if (box == nullptr) {
        throw unsupported(control(ref).name, "value");
    }
    switch (box->checkState()) {
        case Qt::Unchecked:
            return 0;
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
    }
    return 0;
}

void QtFormsRuntime::setFocus(ControlRef ref) {
    QWidget* target = widget(ref);
    if (target == nullptr || !target->isEnabled()) {
        return;
    }
    if (ref.index != 0 && target->focusPolicy() == Qt::NoFocus) {
        return;
    }
    // The program moves the focus for the keyboard: let the style show where it went.
    form_->setAttribute(Qt::WA_KeyboardFocusChange);
    target->setFocus(Qt::OtherFocusReason);
}

WindowHandle QtFormsRuntime::handle(ControlRef ref) const {
    static_cast<void>(control(ref));
    return WindowHandle{static_cast<std::uint32_t>(ref.index + 1)};
}

bool QtFormsRuntime::active() const {
    return form_ != nullptr && form_->isActiveWindow();
}

WindowHandle QtFormsRuntime::focusWindow() const {
    if (!active()) {
        return {};
    }
    const QWidget* focused = QApplication::focusWidget();
    if (focused == form_.get()) {
        return handle(ControlRef{0});
    }
    const auto found = std::find_if(
        controls_.begin(), controls_.end(),
        [focused](const Control& c) { return c.widget != nullptr && c.widget == focused; });
    if (found == controls_.end()) {
        return {};
    }
    return handle(ControlRef{static_cast<int>(found - controls_.begin())});
}

bool QtFormsRuntime::keyDown(int virtualKey) const {
    return keys_.down(virtualKey);
}

void QtFormsRuntime::moveForm(int left, int top) {
    const bool framed = form_->frameGeometry() != form_->geometry();
    const QSize outer = framed ? form_->frameGeometry().size() : outerSize_;
    const QRect wanted(QPoint(left, top), outer);
    QRegion desktop;
    for (const QScreen* screen : QGuiApplication::screens()) {
        desktop += screen->availableGeometry();
    }
    if (QRegion(wanted).subtracted(desktop).isEmpty()) {
        form_->move(wanted.topLeft());
        return;
    }
    // Not all of it on the screens: the nearest place where one screen shows all of it.
    std::optional<Position> nearest;
    long long nearestDistance = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const Position fitted = fitOnScreen({left, top}, outer.width(), outer.height(),
                                            {area.x(), area.y(), area.width(), area.height()});
        const long long dx = fitted.left - left;
        const long long dy = fitted.top - top;
        const long long distance = dx * dx + dy * dy;
        if (!nearest || distance < nearestDistance) {
            nearest = fitted;
            nearestDistance = distance;
        }
    }
    form_->move(nearest->left, nearest->top);
}

int QtFormsRuntime::formLeft() const {
    return form_->x();
}

int QtFormsRuntime::formTop() const {
    return form_->y();
}

void QtFormsRuntime::showForm() {
    form_->show();
    form_->activateWindow();
    // Showing a window activates it at once: its SETFOCUS is queued before anything the
    // program does next. A window manager activates it a little later; wait for that, but
    // not for one that never does.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kActivationWaitMs);
    while (!form_->isActiveWindow() && Clock::now() < deadline) {
        wake_.start(kMessageWaitMs);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        wake_.stop();
        throwIfEnded();
    }
}

void QtFormsRuntime::setTimer(ControlRef ref, Integer on) {
    const auto timer = timers_.find(ref.index);
    if (timer == timers_.end()) {
        throw unsupported(control(ref).name, "timer");
    }
    requireTruth(on);
    if (on == kTrue) {
        timer->second->switchOn();
    } else {
        timer->second->switchOff();
        queue_.withdraw(control(ref).name + "_TIMER");
    }
}

void QtFormsRuntime::sendCommand(ControlRef device, const Cp932& command) {
    if (control(device).kind != ControlKind::SoundDevice) {
        throw unsupported(control(device).name, "sound commands");
    }
    sound_.send(device.index, command);
}

Cp932 QtFormsRuntime::answer(ControlRef device) const {
    if (control(device).kind != ControlKind::SoundDevice) {
        throw unsupported(control(device).name, "sound commands");
    }
    return sound_.answer(device.index);
}

Cp932 QtFormsRuntime::timeOfDay() const {
    return Cp932(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString());
}

void QtFormsRuntime::wait(int hundredths) {
    const auto minimumEnd = Clock::now() + std::chrono::milliseconds(10 * std::max(hundredths, 0));
    if (queue_.inHandler()) {
        // No window message is processed while a handler runs.
        std::this_thread::sleep_until(minimumEnd);
        return;
    }
    // Beyond its minimum the wait lasts until the next pass of the main loop has something
    // to do. A pass with nothing to do changes nothing, so sleeping through it is not seen.
    // A click that activates the window reaches it just after the activation: it is taken
    // before the pass goes on, so the form's SETFOCUS always comes before the click's focus.
    const auto end = std::max(minimumEnd, activatedAt_ + kClickAfterActivationMs);
    for (;;) {
        const bool work = somethingToDo();
        const auto now = Clock::now();
        if (work && now >= end) {
            break;
        }
        if (work) {
            wake_.start(
                static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(end - now).count()));
        }
        processQtEvents();
        wake_.stop();
    }
    // Only a pass that finds no event waiting polls the keys and learns where the focus is.
    if (!queue_.waiting()) {
        focusAtLastPoll_ = focusWindow();
    }
}

bool QtFormsRuntime::somethingToDo() const {
    return queue_.waiting() || keys_.anyDown() || focusWindow() != focusAtLastPoll_;
}

void QtFormsRuntime::processMessages() {
    if (queue_.inHandler()) {
        return;
    }
    wake_.start(kMessageWaitMs);
    processQtEvents();
    wake_.stop();
}

void QtFormsRuntime::processQtEvents() {
    // Qt callbacks only queue events and keep what a procedure threw; it is thrown here,
    // outside Qt's event processing.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    throwIfEnded();
    wallClock_.runIfDue();
}

void QtFormsRuntime::throwIfEnded() {
    if (pending_) {
        std::rethrow_exception(std::exchange(pending_, nullptr));
    }
    if (closed_) {
        throw ProgramEnd{0};
    }
}

bool QtFormsRuntime::eventsWaiting() const {
    return queue_.waiting();
}

void QtFormsRuntime::deliverEvent() {
    throwIfEnded();
    queue_.deliverOne();
}

void QtFormsRuntime::startWallClock(std::function<void()> routine) {
    wallClock_.start(std::move(routine));
    wallClockTimer_.start();
}

void QtFormsRuntime::endProgram() {
    ending_ = true;
    stopTimers();
    form_->close();
    QCoreApplication::processEvents();
    throw ProgramEnd{0};
}

void QtFormsRuntime::closing() {
    if (ending_ || closed_) {
        return;
    }
    closed_ = true;
    stopTimers();
    try {
        queue_.callNow(controls_.front().name + "_END");
    } catch (...) {
        pending_ = std::current_exception();
    }
}

void QtFormsRuntime::endFromOutside() {
    if (!ending_) {
        closing();
    } else if (QWidget* report = QApplication::activeModalWidget()) {
        report->close();
    }
}

void QtFormsRuntime::endWithoutDisplay() {
    // Before the form is shown, start-up may not have read the settings yet.
    const bool endNow = !ending_ && !closed_ && form_ != nullptr && form_->isVisible();
    if (endNow) {
        closing();
    }
    const char* outcome = "";
    if (pending_) {
        outcome = "; the settings could not be saved";
        try {
            std::rethrow_exception(pending_);
        } catch (const RuntimeError& error) {
            std::cerr << errorReportText(error) << '\n';
        } catch (...) {
        }
    } else if (endNow) {
        outcome = "; the settings were saved";
    }
    std::cerr << "zorabo: the connection to the X display is gone" << outcome << std::endl;
    std::_Exit(1);
}

void QtFormsRuntime::stopTimers() {
    wallClockTimer_.stop();
    for (auto& [index, timer] : timers_) {
        timer->switchOff();
    }
}

void QtFormsRuntime::showErrorReport(const RuntimeError& error) {
    ending_ = true;
    stopTimers();
    const std::string report = errorReportText(error);
    std::cerr << report << std::endl;
    const QString caption = form_ ? form_->windowTitle() : QCoreApplication::applicationName();
    QMessageBox box(QMessageBox::Critical, caption, QString::fromStdString(report), QMessageBox::Ok,
                    form_ && form_->isVisible() ? form_.get() : nullptr);
    box.exec();
}

}  // namespace zorabo
