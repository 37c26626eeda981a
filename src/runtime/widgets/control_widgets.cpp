// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/widgets/control_widgets.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "runtime/widgets/entry_field.h"
#include "runtime/widgets/entry_field_accessible.h"
#include "runtime/widgets/form_fonts.h"
#include "runtime/widgets/form_label.h"
#include "runtime/widgets/qt_text.h"

namespace zorabo {

namespace {
const QColor kDisabledText(128, 128, 128);

QColor toQColor(Rgb rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// Text and background colours set on the roles a kind of widget paints with; disabled text
// is grey on the same background.
QPalette palette(QPalette::ColorRole textRole, QPalette::ColorRole backgroundRole, Rgb text,
                 Rgb background) {
    QPalette palette;
    palette.setColor(textRole, toQColor(text));
    palette.setColor(backgroundRole, toQColor(background));
    palette.setColor(QPalette::Disabled, textRole, kDisabledText);
    return palette;
}

// A read-out is a FormLabel, which repaints only the characters that change. A caption keeps
// its text and is a QLabel, whose buddy screen readers know: Qt relates a control to the
// QLabels among its siblings that have it for their buddy, and to nothing else.
QWidget* createLabel(const ControlRow& row, QWidget& form, bool caption) {
    const QString text = utf8ToQString(row.text);
    const Qt::Alignment alignment =
        Qt::AlignTop | (row.alignment == Alignment::Centre ? Qt::AlignHCenter : Qt::AlignLeft);
    QFrame* label = nullptr;
    if (caption) {
        auto* plain = new QLabel(text, &form);
        plain->setTextFormat(Qt::PlainText);
        plain->setAlignment(alignment);
        label = plain;
    } else {
        auto* readOut = new FormLabel(text, &form);
        readOut->setAlignment(alignment);
        label = readOut;
    }
    if (row.border) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setLineWidth(1);
    }
    label->setPalette(
        palette(QPalette::WindowText, QPalette::Window, row.foreground, row.background));
    label->setAutoFillBackground(true);
    return label;
}

QWidget* createEntryField(const ControlRow& row, QWidget& form, RaiseEvent raise) {
    auto* field = new EntryField([raise] { raise("KILLFOCUS"); }, &form);
    field->setText(utf8ToQString(row.text));
    field->setPalette(palette(QPalette::Text, QPalette::Base, row.foreground, row.background));
    return field;
}

QWidget* createPushButton(const ControlRow& row, QWidget& form, RaiseEvent raise) {
    auto* button = new QPushButton(utf8ToQString(row.text), &form);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setPalette(
        palette(QPalette::ButtonText, QPalette::Button, row.foreground, row.background));
    QObject::connect(button, &QPushButton::clicked, [raise] { raise("ON"); });
    return button;
}

QWidget* createCheckBox(const ControlRow& row, QWidget& form, RaiseEvent raise) {
    auto* box = new QCheckBox(utf8ToQString(row.text), &form);
    // A check box, like every button, fills its box with the Button role.
    box->setPalette(
        palette(QPalette::ButtonText, QPalette::Button, row.foreground, row.background));
    box->setAutoFillBackground(true);
    // Every change of the mark from outside raises ON once, after the mark has changed: a
    // click, the space bar, and the toggle, press and click actions of a screen reader (the
    // toggle action clicks nothing). The program's own changes come with the box's signals
    // blocked.
    QObject::connect(box, &QCheckBox::toggled, [raise] { raise("ON"); });
    return box;
}
}  // namespace

QWidget* createControlWidget(const ControlRow& row, QWidget& form, RaiseEvent raise, bool caption) {
    QWidget* widget = nullptr;
    switch (row.kind) {
        case ControlKind::Label:
            widget = createLabel(row, form, caption);
            break;
        case ControlKind::EntryField:
            widget = createEntryField(row, form, std::move(raise));
            break;
        case ControlKind::PushButton:
            widget = createPushButton(row, form, std::move(raise));
            break;
        case ControlKind::CheckBox:
            widget = createCheckBox(row, form, std::move(raise));
            break;
        case ControlKind::Timer:
        case ControlKind::SoundDevice:
            return nullptr;
    }
    widget->setGeometry(row.left, row.top, row.width, row.height);
    widget->setFont(formFont(row.font));
    // The form takes no dropped files, and the entry fields no dropped text either.
    widget->setAcceptDrops(false);
    return widget;
}

void captionControl(QWidget& label, QWidget& control) {
    // No caption holds an "&": the buddy adds no shortcut.
    qobject_cast<QLabel*>(&label)->setBuddy(&control);
}

void showControlText(QWidget& widget, const QString& text) {
    if (widget.isWindow()) {
        widget.setWindowTitle(text);
    } else if (auto* readOut = dynamic_cast<FormLabel*>(&widget)) {
        readOut->showText(text);
    } else if (auto* caption = qobject_cast<QLabel*>(&widget)) {
        caption->setText(text);
    } else if (auto* field = qobject_cast<QLineEdit*>(&widget)) {
        const bool changed = field->text() != text;
        field->setText(text);
        if (changed && !field->hasFocus() && field->isActiveWindow()) {
            announceNewText(*field);
        }
    } else {
        qobject_cast<QAbstractButton*>(&widget)->setText(text);
    }
}

QString controlText(const QWidget& widget) {
    if (widget.isWindow()) {
        return widget.windowTitle();
    }
    if (const auto* readOut = dynamic_cast<const FormLabel*>(&widget)) {
        return readOut->text();
    }
    if (const auto* caption = qobject_cast<const QLabel*>(&widget)) {
        return caption->text();
    }
    if (const auto* field = qobject_cast<const QLineEdit*>(&widget)) {
        return field->text();
    }
    return qobject_cast<const QAbstractButton*>(&widget)->text();
}

void showCheckMark(QWidget& checkBox, Integer mark) {
    auto* box = qobject_cast<QCheckBox*>(&checkBox);
    const QSignalBlocker programsOwnChange(box);
    if (mark == 2) {
        box->setCheckState(Qt::PartiallyChecked);
    } else {
        box->setTristate(false);
        box->setChecked(mark == 1);
    }
}

Integer checkMark(const QWidget& checkBox) {
    switch (qobject_cast<const QCheckBox*>(&checkBox)->checkState()) {
        case Qt::Unchecked:
            return 0;
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
    }
    return 0;
}

QPalette formPalette(Rgb background) {
    QPalette palette;
    palette.setColor(QPalette::Window, toQColor(background));
    return palette;
}

}  // namespace zorabo
