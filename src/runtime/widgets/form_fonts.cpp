// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/widgets/form_fonts.h"

#include <QGuiApplication>
#include <cmath>

#include "runtime/widgets/qt_text.h"

namespace zorabo {

void useFormFonts() {
    const QString gothic = QStringLiteral("ＭＳ ゴシック");
    QFont::insertSubstitution(gothic, QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    // A control is laid out once with the application's font before it is given its own:
    // with the form's face as the application's, no other face is opened for that.
    QFont font = QGuiApplication::font();
    font.setFamilies({gothic});
    QGuiApplication::setFont(font);
}

QFont formFont(const FontSpec& spec) {
    QFont font(utf8ToQString(spec.family));
    font.setPixelSize(static_cast<int>(std::lround(spec.points * kPixelsPerPoint)));
    font.setBold(spec.bold);
    // Drawn from the outlines as they are. Hinting IPA Gothic, which has no hints of its
    // own, runs FreeType's automatic hinter, whose measuring of Han characters reads about
    // 150 reference glyphs spread over the whole file: a megabyte more of it kept mapped,
    // for a difference at these sizes of a fraction of a pixel.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

}  // namespace zorabo
