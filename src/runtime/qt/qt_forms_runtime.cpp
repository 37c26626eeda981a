// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/qt_forms_runtime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegion>
#include <QScreen>
#include <QSignalBlocker>
#include <QTime>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "desktop/bring_to_front.h"
#include "runtime/core/error_report.h"
#include "runtime/core/screen_fit.h"
#include "runtime/qt/application_setup.h"
#include "runtime/qt/screen_units.h"
#include "runtime/widgets/below_one_scale.h"
#include "runtime/widgets/control_widgets.h"
#include "runtime/widgets/entry_field_accessible.h"
#include "runtime/widgets/form_label.h"
#include "runtime/widgets/qt_text.h"
#include "runtime/widgets/stopwatch_icon.h"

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
// What the desktop may show for the inhibit of idle sleep that a running timer holds.
constexpr const char* kRunningReason = "読書の経過時間を計っています";
// The notification's default action, which brings the window back.
constexpr const char* kShowWindowLabel = "ウィンドウを表示";
// The size the notification services draw an application's icon at.
constexpr int kNotificationIconSize = 48;

}  // namespace

QtFormsRuntime::QtFormsRuntime(SoundBackend& sound, const Clock& clock,
                               std::unique_ptr<TimeJumps> jumps,
                               std::optional<QDBusConnection> desktopBus)
    : RuntimeCore(sound),
      clock_(clock),
      keys_(clock),
      jumps_(jumps ? std::move(jumps) : std::make_unique<SystemTimeJumps>()),
      minutes_(clock, [this] { tickWallClock(); }),
      notice_(desktopBus ? *desktopBus : QDBusConnection::sessionBus(),
              {QString::fromLatin1(kIconName), stopwatchImage(kNotificationIconSize),
               QString::fromUtf8(kShowWindowLabel)},
              [this](const QString& activationToken) {
                  if (!closed()) {
                      bringToFront(activationToken);
                  }
              }),
      awake_(desktopBus ? *desktopBus : QDBusConnection::sessionBus(),
             QString::fromUtf8(kRunningReason)) {
    QCoreApplication::instance()->installEventFilter(&keys_);
    jumps_->watch([this] { minutes_.timeJumped(); });
    // Only wakes the event processing of wait() and processMessages().
    wake_.setTimerType(Qt::PreciseTimer);
    wake_.setSingleShot(true);
}

QtFormsRuntime::~QtFormsRuntime() {
    markEnding();
    form_.reset();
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
    outerSize_ = QSize(form.outerWidth, form.outerHeight);
    form_ = std::make_unique<FormWindow>(
        std::move(hooks), QSize(form.outerWidth - kFrameWidth, form.outerHeight - kFrameHeight));
    form_->setWindowTitle(utf8ToQString(form.caption));
    form_->setPalette(formPalette(form.background));
    form_->move(form.left, form.top);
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
    const QString shown = toQString(text);
    QWidget& target = widgetAt(index);
    if (index == kFormIndex) {
        target.setWindowTitle(shown);
    } else if (auto* label = dynamic_cast<FormLabel*>(&target)) {
        label->showText(shown);
    } else if (auto* caption = qobject_cast<QLabel*>(&target)) {
        caption->setText(shown);
    } else if (auto* field = qobject_cast<QLineEdit*>(&target)) {
        const bool changed = field->text() != shown;
        field->setText(shown);
        if (changed && !field->hasFocus() && field->isActiveWindow()) {
            announceNewText(*field);
        }
    } else {
        qobject_cast<QAbstractButton*>(&target)->setText(shown);
    }
}

Cp932 QtFormsRuntime::shownText(int index) const {
    QWidget& source = widgetAt(index);
    if (index == kFormIndex) {
        return fromQString(source.windowTitle());
    }
    if (auto* label = dynamic_cast<FormLabel*>(&source)) {
        return fromQString(label->text());
    }
    if (auto* caption = qobject_cast<QLabel*>(&source)) {
        return fromQString(caption->text());
    }
    if (auto* field = qobject_cast<QLineEdit*>(&source)) {
        return fromQString(field->text());
    }
    return fromQString(qobject_cast<QAbstractButton*>(&source)->text());
}

void QtFormsRuntime::showEnabled(int index, bool enabled) {
    widgetAt(index).setEnabled(enabled);
}

bool QtFormsRuntime::shownEnabled(int index) const {
    return widgetAt(index).isEnabled();
}

void QtFormsRuntime::showValue(int index, Integer value) {
    auto* box = qobject_cast<QCheckBox*>(&widgetAt(index));
    const QSignalBlocker programsOwnChange(box);
    if (value == 2) {
        box->setCheckState(Qt::PartiallyChecked);
    } else {
        box->setTristate(false);
        box->setChecked(value == 1);
    }
}

Integer QtFormsRuntime::shownValue(int index) const {
    switch (qobject_cast<QCheckBox*>(&widgetAt(index))->checkState()) {
        case Qt::Unchecked:
            return 0;
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
    }
    return 0;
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
    const std::vector<ScreenArea> screens = screenAreas();
    const QPoint asked(left, top);
    const QPoint wanted = toLogicalPixels(asked, screens);
    const QPoint placed = fittedOnTheScreens(wanted);
    form_->move(placed);
    placement_ =
        Placement{asked, placed == wanted ? asked : toScreenPixels(placed, screens), placed};
}

QPoint QtFormsRuntime::fittedOnTheScreens(QPoint wanted) const {
    const bool framed = form_->frameGeometry() != form_->geometry();
    const QSize outer = framed ? form_->frameGeometry().size() : outerSize_;
    QRegion desktop;
    for (const QScreen* screen : QGuiApplication::screens()) {
        desktop += screen->availableGeometry();
    }
    if (QRegion(QRect(wanted, outer)).subtracted(desktop).isEmpty()) {
        return wanted;
    }
    // Not all of it on the screens: the nearest place where one screen shows all of it.
    std::optional<Position> nearest;
    long long nearestDistance = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const Position fitted = fitOnScreen({wanted.x(), wanted.y()}, outer.width(), outer.height(),
                                            {area.x(), area.y(), area.width(), area.height()});
        const long long dx = fitted.left - wanted.x();
        const long long dy = fitted.top - wanted.y();
        const long long distance = dx * dx + dy * dy;
        if (!nearest || distance < nearestDistance) {
            nearest = fitted;
            nearestDistance = distance;
        }
    }
    return QPoint(nearest->left, nearest->top);
}

QPoint QtFormsRuntime::formPosition() const {
    // Under Wayland a program can neither place its window nor learn where it is: the
    // position it was given is the only one it knows.
    if (placement_ && QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
        return placement_->asked;
    }
    // Where the window still is where it was put, the position it was given in screen
    // pixels, which a scaled screen cannot always hit exactly.
    if (placement_ && form_->pos() == placement_->logical) {
        return placement_->screenPixels;
    }
    return frameInScreenPixels(*form_, screenAreas());
}

int QtFormsRuntime::formLeft() const {
    return formPosition().x();
}

int QtFormsRuntime::formTop() const {
    return formPosition().y();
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
    // Qt on X (6.4, and still 6.8) puts the client area, not the frame, where the form was
    // asked to be when the scale factor is below 1: once framed, the form is placed there
    // once more.
    if (placement_) {
        placeFrame(*form_, placement_->screenPixels, placement_->logical, screenAreas());
    }
}

void QtFormsRuntime::notify(const Cp932& body) {
    notice_.show(form_->windowTitle(), toQString(body));
}

void QtFormsRuntime::withdrawNotification() {
    notice_.withdraw();
}

void QtFormsRuntime::switchTimer(int index, bool on) {
    FormTimer& timer = *timers_.at(index);
    if (on) {
        timer.switchOn();
    } else {
        timer.switchOff();
    }
    const bool ticking = std::any_of(timers_.begin(), timers_.end(),
                                     [](const auto& entry) { return entry.second->on(); });
    minutes_.setTimersTicking(ticking);
    if (ticking) {
        awake_.hold(portalWindow());
    } else {
        awake_.release();
    }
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
    awake_.release();
}

void QtFormsRuntime::presentErrorReport(const std::string& report) {
    showErrorReportDialog(form_ ? form_->windowTitle() : QCoreApplication::applicationName(),
                          report, form_ && form_->isVisible() ? form_.get() : nullptr);
}

}  // namespace zorabo
