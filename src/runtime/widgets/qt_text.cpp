// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/widgets/qt_text.h"

#include <QList>

#include "text/unicode.h"

namespace zorabo {

// Both directions go through UTF-8, the form shared by the code page conversions and QString.
QString toQString(const Cp932& text) {
    return QString::fromStdString(toUtf8(text));
}

QString utf8ToQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

Cp932 fromQString(const QString& text) {
    if (auto whole = toCp932(text.toStdString())) {
        return *std::move(whole);
    }
    // Reached when the whole text does not convert. Going by code point makes a surrogate pair one
    // "?", not two.
    Cp932 converted;
    for (const char32_t codePoint : text.toUcs4()) {
        const auto one = toCp932(QString::fromUcs4(&codePoint, 1).toStdString());
        converted += one ? *one : Cp932("?");
    }
    return converted;
}

}  // namespace zorabo
