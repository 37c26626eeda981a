// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/widgets/check_box_accessible.h"

#include <QAccessibleWidget>
#include <QCheckBox>

namespace zorabo {

namespace {

// The action of a click, by the name screen readers look for.
QString clickAction() {
    return QStringLiteral("Click");
}

class CheckBoxAccessible : public QAccessibleWidget {
  public:
    explicit CheckBoxAccessible(QCheckBox* box) : QAccessibleWidget(box, QAccessible::CheckBox) {}

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = box().checkState() == Qt::Checked;
        // A partly checked box reads as mixed and not as checked: the two flags are never both
        // set.
        state.checkStateMixed = box().checkState() == Qt::PartiallyChecked;
        return state;
    }

    [[nodiscard]] QStringList actionNames() const override {
        QStringList names;
        if (box().isEnabled()) {
            names << toggleAction() << pressAction() << clickAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override {
        // A reader may still hold action names listed before the box was disabled. click() ignores
        // a disabled box, but toggle() would change its mark.
        if (!box().isEnabled()) {
            return;
        }
        // toggle() emits toggled without clicked and click() emits both; either way the mark
        // changes once.
        if (actionName == toggleAction()) {
            box().toggle();
        } else if (actionName == pressAction() || actionName == clickAction()) {
            box().click();
        } else {
            QAccessibleWidget::doAction(actionName);
        }
    }

  private:
    // The cast holds because checkBoxInterface hands the constructor nothing but a QCheckBox.
    [[nodiscard]] QCheckBox& box() const { return *static_cast<QCheckBox*>(widget()); }
};

QAccessibleInterface* checkBoxInterface(const QString& className, QObject* object) {
    (void)className;
    if (auto* box = qobject_cast<QCheckBox*>(object)) {
        return new CheckBoxAccessible(box);
    }
    // Null tells Qt that this factory has no interface for the object, and Qt asks the next one.
    return nullptr;
}

}  // namespace

void installCheckBoxAccessibility() {
    QAccessible::installFactory(checkBoxInterface);
}

}  // namespace zorabo
