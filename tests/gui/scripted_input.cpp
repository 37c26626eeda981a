// SPDX-License-Identifier: GPL-3.0-or-later
// An input device for tests on window systems that have none to offer (a headless Wayland
// compositor): loaded into the real program as a Qt generic plugin, it plays a script of
// steps through Qt's window-system input path, the way a mouse or the compositor would.
//
//   QT_QPA_GENERIC_PLUGINS=zoraboscript:click=START/until-enabled=STOP/until-greyed=STOP/close
//
// click=TEXT        a click on the enabled button showing TEXT
// until-enabled=TEXT, until-greyed=TEXT   waits until that button is so
// close             the window system asks the window to close
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGenericPlugin>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <iostream>

namespace {

class ScriptedInput : public QObject {
  public:
    explicit ScriptedInput(const QString& script) : steps_(script.split(u'/')) {
        connect(&timer_, &QTimer::timeout, this, &ScriptedInput::advance);
        timer_.start(20);
    }

  private:
    static QAbstractButton* button(const QString& text) {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* found = qobject_cast<QAbstractButton*>(widget);
            if (found != nullptr && found->text() == text && found->isVisible()) {
                return found;
            }
        }
        return nullptr;
    }

    // Carries out the next step if it can be; true when it was.
    bool step(const QString& name, const QString& argument) {
        QAbstractButton* target = argument.isEmpty() ? nullptr : button(argument);
        if (name == u"click") {
            QWindow* window = target != nullptr ? target->window()->windowHandle() : nullptr;
            if (window == nullptr || !window->isExposed() || !target->isEnabled()) {
                return false;
            }
            QTest::mouseClick(window, Qt::LeftButton, {},
                              target->mapTo(target->window(), target->rect().center()));
            return true;
        }
        if (name == u"until-enabled" || name == u"until-greyed") {
            return target != nullptr && target->isEnabled() == (name == u"until-enabled");
        }
        if (name == u"close") {
            for (QWindow* window : QGuiApplication::topLevelWindows()) {
                if (window->isVisible()) {
                    QCloseEvent close;
                    QCoreApplication::sendEvent(window, &close);
                    return true;
                }
            }
            return false;
        }
        std::cerr << "scripted input: no step " << name.toStdString() << std::endl;
        return true;
    }

    void advance() {
        if (next_ >= steps_.size()) {
            timer_.stop();
            return;
        }
        const QString& current = steps_[next_];
        const qsizetype equals = current.indexOf(u'=');
        if (step(current.left(equals), equals < 0 ? QString() : current.mid(equals + 1))) {
            std::cerr << "scripted input: " << current.toStdString() << std::endl;
            ++next_;
        }
    }

    QStringList steps_;
    qsizetype next_ = 0;
    QTimer timer_;
};

}  // namespace

class ScriptedInputPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "scripted_input.json")

  public:
    QObject* create(const QString& key, const QString& script) override {
        return key == u"zoraboscript" ? new ScriptedInput(script) : nullptr;
    }
};

#include "scripted_input.moc"
