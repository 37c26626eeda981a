/*
 * Builds the form's fonts with sizes converted from points to whole pixels, and names IPA fonts
 * for Qt to use where two Japanese families are not installed.
 */
#include "runtime/qt/form_fonts.h"

#include <cmath>

#include "runtime/qt/qt_text.h"

namespace zorabo {

void substituteFormFonts() {
    QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
}

QFont formFont(const FontSpec& spec) {
    QFont font(utf8ToQString(spec.family));
    font.setPixelSize(static_cast<int>(std::lround(spec.points * kPixelsPerPoint)));
    font.setBold(spec.bold);
    return font;
}

}  // namespace zorabo
