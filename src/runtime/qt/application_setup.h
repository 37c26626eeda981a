// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

class QWidget;

namespace zorabo {

// What the application needs before the form is built: one widget style everywhere (the
// form's boxes are sized for it), the font substitutions, the icon, the desktop entry
// the window belongs to and the entry fields' accessible interface. Needs a QApplication.
void prepareApplication();

// The error report as the window shows it: a dialog over `parent` (none: on its own) that
// the user closes.
void showErrorReportDialog(const QString& caption, const std::string& report, QWidget* parent);

// The launcher could not start the timer where it works (`failure` says why): the error
// report, on the standard error and in its dialog titled `caption`, and the exit code that
// ends the program.
[[nodiscard]] int reportStartFailure(const QString& caption, const QString& failure);

}  // namespace zorabo
