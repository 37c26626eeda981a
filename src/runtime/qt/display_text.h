#pragma once

#include <QLabel>
#include <QString>

namespace zorabo {

// Sets a label's text and repaints only the part that changed where the rest stays in
// place: when a one-line text keeps its width, as the form's read-outs do from second to
// second. A repaint sends its pixels to the window system, so one digit costs less than
// the whole box.
void setLabelText(QLabel& label, const QString& text);

}  // namespace zorabo
