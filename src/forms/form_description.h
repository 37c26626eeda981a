// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

namespace zorabo {

// The main form as data: what a runtime builds before the program's own code runs.
// Texts and font families are UTF-8; positions and sizes are pixels, font sizes points.

enum class ControlKind { Label, EntryField, PushButton, CheckBox, Timer, SoundDevice };
enum class Alignment { Left, Centre };

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct FontSpec {
    std::string_view family;  // empty for controls that draw nothing
    int points = 0;
    bool bold = false;
};

struct ControlRow {
    std::string_view name;
    ControlKind kind;
    std::string_view text;
    int left = 0, top = 0, width = 0, height = 0;
    FontSpec font;
    Rgb foreground, background;
    Alignment alignment = Alignment::Left;
    bool border = false;
};

// A label that captions another control: a screen reader names the control, or relates it,
// by the label.
struct Caption {
    std::string_view label;
    std::string_view control;
};

struct FormDescription {
    std::string_view name;     // "MAINFORM"
    std::string_view caption;  // window title
    std::string_view icon;     // icon resource name
    int outerWidth = 0, outerHeight = 0;
    int left = 0, top = 0;  // default position
    Rgb background;
    std::span<const ControlRow> controls;  // in creation order
    std::span<const Caption> captions;
};

// Whether the label of that name captions another control of the form.
[[nodiscard]] inline bool isCaption(const FormDescription& form, std::string_view label) {
    return std::any_of(form.captions.begin(), form.captions.end(),
                       [&](const Caption& c) { return c.label == label; });
}

}  // namespace zorabo
