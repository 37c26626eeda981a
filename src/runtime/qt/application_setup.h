// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

class QWidget;

namespace zorabo {

// The character type Qt works in, chosen before the QApplication exists. From Qt 6.5 on, Qt
// works in a UTF-8 character type only: where the environment names no locale at all (no
// LC_ALL, LC_CTYPE or LANG: the "C" locale, in ASCII), Qt switches the character type to
// C.UTF-8 itself and says so on standard error, four lines at every start. The same choice
// made here through the environment leaves the program in the same locale, quietly. A
// locale the user named stays as named (and Qt says what it makes of it); below Qt 6.5,
// which keeps the "C" locale as it is, nothing changes.
void prepareLocale();

// What the application needs before the form is built: one widget style everywhere (the
// form's boxes are sized for it), the font substitutions, the icon, the desktop entry
// the window belongs to and the accessible interfaces of the entry fields and the check box.
// Needs a QApplication.
void prepareApplication();

// The error report as the window shows it: a dialog over `parent` (none: on its own) that
// the user closes.
void showErrorReportDialog(const QString& caption, const std::string& report, QWidget* parent);

// The launcher could not start the timer where it works (`failure` says why): the error
// report, on the standard error and in its dialog titled `caption`, and the exit code that
// ends the program.
[[nodiscard]] int reportStartFailure(const QString& caption, const QString& failure);

}  // namespace zorabo
