// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/qt_forms_runtime.h"

#include <QApplication>
#include <QTime>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "desktop/bring_to_front.h"
#include "runtime/core/error_report.h"
#include "runtime/qt/application_setup.h"
#include "runtime/qt/screen_units.h"
#include "runtime/widgets/below_one_scale.h"
#include "runtime/widgets/control_widgets.h"
#include "runtime/widgets/qt_text.h"

namespace zorabo {

namespace {
// The frame of the window the form was laid out for (3 px at each side, a 19 px caption and
// 3 px above it): the client area is what the outer size leaves inside it.
constexpr int kFrameWidth = 6;
constexpr int kFrameHeight = 25;
// How long processMessages waits for the next window message.
constexpr int kMessageWaitMs = 4;
// How long a pass waits after the window was activated for the click that activated it.
constexpr auto kClickAfterActivationMs = std::chrono::milliseconds(100);
// How long showing the form waits for the window system to activate it.
constexpr int kActivationWaitMs = 2000;
}  // namespace

QtFormsRuntime::QtFormsRuntime(SoundBackend& sound, const Clock& clock)
    : RuntimeCore(sound),
      clock_(clock),
      keys_(clock),
      minutes_(clock, [this] { tickWallClock(); }) {
    QCoreApplication::instance()->installEventFilter(&keys_);
    // Only wakes the event processing of wait() and processMessages().
    wake_.setTimerType(Qt::PreciseTimer);
    wake_.setSingleShot(true);
}

QtFormsRuntime::~QtFormsRuntime() {
    markEnding();
    form_.reset();
}

void QtFormsRuntime::useDesktop(DesktopServices services) {
    if (services.notice) {
        desktop_.notice = std::move(services.notice);
    }
    if (services.awake) {
        desktop_.awake = std::move(services.awake);
        if (ticking()) {
            desktop_.awake->hold(portalWindow());
        }
    }
    if (services.jumps) {
        desktop_.jumps = std::move(services.jumps);
        desktop_.jumps->watch([this] { minutes_.timeJumped(); });
        minutes_.timeJumped();
    }
}

void QtFormsRuntime::notificationTaken(const QString& activationToken) {
    if (!closed()) {
        bringToFront(activationToken);
    }
}

void QtFormsRuntime::load(const FormDescription& form, ProcedureTable procedures) {
    const std::string formName(form.name);
    FormWindow::Hooks hooks{
        // Coming back to the window, the form itself takes the focus, not the last control.
        .activated =
            [this] {
                activatedAt_ = clock_.now();
                form_->setFocus(Qt::ActiveWindowFocusReason);
            },
        .deactivated = [this] { keys_.releaseAll(); },
        .focusIn = [this, formName] { raise(formName, "SETFOCUS"); },
        .closing = [this] { userClosed(); },
    };
    form_ = std::make_unique<FormWindow>(
        std::move(hooks), QSize(form.outerWidth - kFrameWidth, form.outerHeight - kFrameHeight));
    form_->setWindowTitle(utf8ToQString(form.caption));
    form_->setPalette(formPalette(form.background));
    form_->move(form.left, form.top);
    placement_.emplace(*form_, QSize(form.outerWidth, form.outerHeight));
    loadControls(form, std::move(procedures));

    widgets_.assign(1, form_.get());
    for (const ControlRow& row : form.controls) {
        const int index = static_cast<int>(widgets_.size());
        const std::string name(row.name);
        widgets_.push_back(createControlWidget(
            row, *form_, [this, name](std::string_view event) { raise(name, event); },
            isCaption(form, row.name)));
        if (row.kind == ControlKind::Timer) {
            timers_[index] = std::make_unique<FormTimer>(
                [this, name] {
                    raise(name, "TIMER");
                    minutes_.timerTicked();
                },
                clock_);
        }
    }
    for (const Caption& caption : form.captions) {
        captionControl(*widget(find(caption.label)), *widget(find(caption.control)));
    }
    drawControlsAtAnyScale(*form_);
}

QWidget* QtFormsRuntime::widget(ControlRef ref) const {
    (void)control(ref);
    return widgets_[static_cast<std::size_t>(ref.index)];
}

// Only for indexes the core has checked to have a window.
QWidget& QtFormsRuntime::widgetAt(int index) const {
    return *widgets_[static_cast<std::size_t>(index)];
}

void QtFormsRuntime::showText(int index, const Cp932& text) {
    showControlText(widgetAt(index), toQString(text));
}

Cp932 QtFormsRuntime::shownText(int index) const {
    return fromQString(controlText(widgetAt(index)));
}

void QtFormsRuntime::showEnabled(int index, bool enabled) {
    widgetAt(index).setEnabled(enabled);
}

bool QtFormsRuntime::shownEnabled(int index) const {
    return widgetAt(index).isEnabled();
}

void QtFormsRuntime::showValue(int index, Integer value) {
    showCheckMark(widgetAt(index), value);
}

Integer QtFormsRuntime::shownValue(int index) const {
    return checkMark(widgetAt(index));
}

void QtFormsRuntime::focusOn(int index) {
    // The program moves the focus for the keyboard: let the style show where it went.
    form_->setAttribute(Qt::WA_KeyboardFocusChange);
    widgetAt(index).setFocus(Qt::OtherFocusReason);
}

bool QtFormsRuntime::active() const {
    return form_ != nullptr && form_->isActiveWindow();
}

WindowHandle QtFormsRuntime::focusWindow() const {
    if (!active()) {
        return {};
    }
    const QWidget* focused = QApplication::focusWidget();
    const auto found = std::find(widgets_.begin(), widgets_.end(), focused);
    if (focused == nullptr || found == widgets_.end()) {
        return {};
    }
    return handle(ControlRef{static_cast<int>(found - widgets_.begin())});
}

bool QtFormsRuntime::keyDown(int virtualKey) const {
    return keys_.down(virtualKey);
}

void QtFormsRuntime::moveForm(int left, int top) {
    placement_->moveTo(QPoint(left, top));
}

int QtFormsRuntime::formLeft() const {
    return placement_->position().x();
}

int QtFormsRuntime::formTop() const {
    return placement_->position().y();
}

void QtFormsRuntime::showForm() {
    form_->show();
    form_->activateWindow();
    // Showing a window activates it at once: its SETFOCUS is queued before anything the
    // program does next. A window manager activates it a little later; wait for that, but
    // not for one that never does.
    const auto deadline = clock_.now() + std::chrono::milliseconds(kActivationWaitMs);
    while (!form_->isActiveWindow() && clock_.now() < deadline) {
        wake_.start(kMessageWaitMs);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        wake_.stop();
        throwIfEnding();
    }
    placement_->placeFrameAgain();
}

void QtFormsRuntime::notify(const Cp932& body) {
    if (desktop_.notice) {
        desktop_.notice->show(form_->windowTitle(), toQString(body));
    }
}

void QtFormsRuntime::withdrawNotification() {
    if (desktop_.notice) {
        desktop_.notice->withdraw();
    }
}

void QtFormsRuntime::switchTimer(int index, bool on) {
    FormTimer& timer = *timers_.at(index);
    if (on) {
        timer.switchOn();
    } else {
        timer.switchOff();
    }
    minutes_.setTimersTicking(ticking());
    if (!desktop_.awake) {
        return;
    }
    if (ticking()) {
        desktop_.awake->hold(portalWindow());
    } else {
        desktop_.awake->release();
    }
}

bool QtFormsRuntime::ticking() const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [](const auto& entry) { return entry.second->on(); });
}

QString QtFormsRuntime::portalWindow() const {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return {};
    }
    return QStringLiteral("x11:%1").arg(form_->winId(), 0, 16);
}

Cp932 QtFormsRuntime::timeOfDay() const {
    const QTime time =
        QTime::fromMSecsSinceStartOfDay(static_cast<int>(clock_.timeOfDay().count()));
    return Cp932(time.toString(QStringLiteral("HH:mm:ss")).toStdString());
}

void QtFormsRuntime::wait(int hundredths) {
    const auto minimumEnd = clock_.now() + std::chrono::milliseconds(10 * std::max(hundredths, 0));
    if (inHandler()) {
        // No window message is processed while a handler runs.
        std::this_thread::sleep_for(minimumEnd - clock_.now());
        return;
    }
    // Beyond its minimum the wait lasts until the next pass of the main loop has something
    // to do. A pass with nothing to do changes nothing, so sleeping through it is not seen.
    // A click that activates the window reaches it just after the activation: it is taken
    // before the pass goes on, so the form's SETFOCUS always comes before the click's focus.
    const auto end = std::max(minimumEnd, activatedAt_ + kClickAfterActivationMs);
    for (;;) {
        const bool work = somethingToDo();
        const auto now = clock_.now();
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
    if (!eventsWaiting()) {
        focusAtLastPoll_ = focusWindow();
        keys_.pollLooks();
    }
}

bool QtFormsRuntime::somethingToDo() const {
    return eventsWaiting() || keys_.anyDown() || focusWindow() != focusAtLastPoll_;
}

void QtFormsRuntime::processMessages() {
    if (inHandler()) {
        return;
    }
    // The key poll has read the keys up to here.
    keys_.pollLooks();
    wake_.start(kMessageWaitMs);
    processQtEvents();
    wake_.stop();
}

void QtFormsRuntime::processQtEvents() {
    // Qt callbacks only queue events and keep what a procedure threw; it is thrown here,
    // outside Qt's event processing.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    throwIfEnding();
    runWallClockIfDue();
}

void QtFormsRuntime::startWallClockTrigger() {
    minutes_.start();
}

void QtFormsRuntime::closeWithoutEnd() {
    form_->close();
    QCoreApplication::processEvents();
}

void QtFormsRuntime::endFromOutside() {
    if (!ending()) {
        userClosed();
    } else if (QWidget* report = QApplication::activeModalWidget()) {
        report->close();
    }
}

void QtFormsRuntime::bringToFront(const QString& activationToken,
                                  std::function<void(Raised)> done) {
    QWidget* shown = QApplication::activeModalWidget();
    if (shown == nullptr) {
        shown = form_.get();
    }
    if (shown != nullptr) {
        zorabo::bringToFront(*shown, activationToken, std::move(done));
    } else if (done) {
        done(Raised::Hidden);
    }
}

void QtFormsRuntime::endWithoutDisplay() {
    // Before the form is shown, start-up may not have read the settings yet.
    const bool endNow = !ending() && !closed() && form_ != nullptr && form_->isVisible();
    if (endNow) {
        userClosed();
    }
    const char* outcome = "";
    if (parked()) {
        outcome = "; the settings could not be saved";
        try {
            std::rethrow_exception(parked());
        } catch (const RuntimeError& error) {
            std::fprintf(stderr, "%s\n", errorReportText(error).c_str());
        } catch (...) {
        }
    } else if (endNow) {
        outcome = "; the settings were saved";
    }
    std::fprintf(stderr, "zorabo: the connection to the X display is gone%s\n", outcome);
    std::_Exit(1);
}

void QtFormsRuntime::stopTimers() {
    minutes_.stop();
    for (auto& [index, timer] : timers_) {
        timer->switchOff();
    }
    minutes_.setTimersTicking(false);
    if (desktop_.awake) {
        desktop_.awake->release();
    }
}

void QtFormsRuntime::presentErrorReport(const std::string& report) {
    showErrorReportDialog(form_ ? form_->windowTitle() : QCoreApplication::applicationName(),
                          report, form_ && form_->isVisible() ? form_.get() : nullptr);
}

}  // namespace zorabo
