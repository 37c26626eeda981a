// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

#include "forms/form_description.h"

namespace zorabo {

// The form's Japanese font families are drawn with Debian's IPA Gothic faces, and the
// form's Gothic is the application's font.
void useFormFonts();

// Character height in pixels per point. The boxes of the form were laid out for narrow
// faces: at 96 dpi (1.33 px/pt) "００:００:００" at 36 points is wider than its 280-pixel
// read-out, and from 1.1 px/pt on the 16-point captions hang below their 16-pixel labels.
// One pixel per point keeps every text inside its box with a pixel to spare.
inline constexpr double kPixelsPerPoint = 1.0;

// The font of a control: its family, its size turned into a pixel size, bold or not,
// without hinting.
[[nodiscard]] QFont formFont(const FontSpec& spec);

}  // namespace zorabo
