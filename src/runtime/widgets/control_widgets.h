// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <functional>
#include <string_view>

#include "forms/form_description.h"
#include "text/integer.h"

namespace zorabo {

// Called with the name of an event a control raises because of the user ("ON", "KILLFOCUS").
using RaiseEvent = std::function<void(std::string_view event)>;

// The widget of one visible control, a child of the form at its place, with its text, font,
// colours and style; nullptr for the kinds that take no room (timer, sound device).
// User actions raise events; nothing the program does to the widget raises one. A label
// that captions another control (`caption`) is made so that it can name it.
[[nodiscard]] QWidget* createControlWidget(const ControlRow& row, QWidget& form, RaiseEvent raise,
                                           bool caption);

// A label captions a control: a screen reader names an entry field or the check box by it,
// and relates each to the other (labelled by, label for).
void captionControl(QWidget& label, QWidget& control);

// What the program shows in a control's widget, and reads back from it: the text of a label,
// an entry field or a button, or the caption of the form's own window; the mark of the check
// box (0 clear, 1 checked, 2 grey). Showing raises no event. A field's new text shown while
// another control has the focus is announced to a screen reader.
void showControlText(QWidget& widget, const QString& text);
[[nodiscard]] QString controlText(const QWidget& widget);
void showCheckMark(QWidget& checkBox, Integer mark);
[[nodiscard]] Integer checkMark(const QWidget& checkBox);

// The form's own colours: the background behind every control.
[[nodiscard]] QPalette formPalette(Rgb background);

}  // namespace zorabo
