// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_form.h"

#include <array>

namespace zorabo {

namespace {

// Holds the layout of the main form as compile-time tables and hands it out through one accessor.
// One table gives each control its name, kind, text, place, font and colours, a second pairs
// caption labels with the controls they describe, and the form description joins both with the
// window's size, position and background. The pairs refer to controls by name, so renaming a row
// means changing its pair too. The row texts are also read at run time: the end notification looks
// up TEXT4 and TEXT3 here and shows their words.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kCyan{0, 255, 255};

// The full-width letters are part of the font names and must be kept exactly. The second name
// differs by one letter and means the proportional face, which only CHECK1 uses.
constexpr std::string_view kGothic = "ＭＳ ゴシック";
constexpr std::string_view kPGothic = "ＭＳ Ｐゴシック";

using K = ControlKind;
constexpr auto L = Alignment::Left;
constexpr auto C = Alignment::Centre;

// clang-format off
constexpr std::array<ControlRow, 26> kControls{{
    // name       kind          text              left top  w    h    font               colours           align border
    {"TEXT1",   K::Label,       "００:００:００",     8,  32, 280, 40, {kGothic, 36, true}, kBlack, kYellow, C, true},
    {"TEXT2",   K::Label,       "９９９",            8, 104, 280, 36, {kGothic, 36, true}, kBlack, kYellow, C, true},
    {"EDIT1",   K::EntryField,  "12",            192, 208,  88, 32, {kGothic, 28, true}, kBlack, kWhite,  C, true},
    {"EDIT2",   K::EntryField,  "240",           192, 248,  88, 32, {kGothic, 28, true}, kBlack, kWhite,  C, true},
    {"EDIT3",   K::EntryField,  "10",            192, 288,  88, 32, {kGothic, 28, true}, kBlack, kWhite,  C, true},
    {"TEXT3",   K::Label,       "経過時間",           8,   8,  72, 16, {kGothic, 16, true}, kBlack, kCyan,   L, false},
    {"TEXT4",   K::Label,       "読了ページ",         8,  80,  96, 16, {kGothic, 16, true}, kBlack, kCyan,   L, false},
    {"TEXT5",   K::Label,       "開始ページ",        88, 216,  96, 16, {kGothic, 16, true}, kBlack, kCyan,   L, false},
    {"TEXT6",   K::Label,       "interval [sec]", 56, 296, 128, 16, {kGothic, 16, true}, kBlack, kCyan,   L, false},
    {"CHECK1",  K::CheckBox,    "",               24, 232,  24, 24, {kPGothic, 10, false}, kBlack, kCyan,  L, false},
    {"BUTTON1", K::PushButton,  "START",           8, 160,  80, 32, {kGothic, 22, true}, kBlack, kWhite,  C, true},
    {"BUTTON2", K::PushButton,  "STOP",          104, 160,  80, 32, {kGothic, 22, true}, kBlack, kWhite,  C, true},
    {"TEXT7",   K::Label,       "chime",           8, 216,  48, 16, {kGothic, 16, true}, kBlack, kCyan,   L, false},
    {"TIMER1",  K::Timer,       "",                0,   0,   0,  0, {},                  kBlack, kCyan,   L, false},
    {"MCI1",    K::SoundDevice, "",                0,   0,   0,  0, {},                  kBlack, kCyan,   L, false},
    {"TEXT8",   K::Label,       "終了ページ",        88, 256,  96, 16, {kGothic, 16, true}, kBlack, kCyan,   L, false},
    {"BUTTON3", K::PushButton,  "reset",         200, 160,  80, 32, {kGothic, 20, true}, kBlack, kWhite,  C, true},
    {"MCI2",    K::SoundDevice, "",                0,   0,   0,  0, {},                  kBlack, kCyan,   L, false},
    {"TEXT9",   K::Label,       "所要時間",         104, 336,  72, 16, {kGothic, 16, true}, kBlack, kCyan,   L, false},
    {"TEXT10",  K::Label,       "00:00",         208, 328,  72, 24, {kGothic, 26, true}, kBlack, kCyan,   L, false},
    {"TEXT11",  K::Label,       "現在時刻",           8, 368,  80, 24, {kGothic, 18, true}, kBlack, kCyan,   C, false},
    {"TEXT12",  K::Label,       "開始時刻",         104, 368,  80, 24, {kGothic, 18, true}, kBlack, kCyan,   C, false},
    {"TEXT13",  K::Label,       "経過時間",         200, 368,  88, 24, {kGothic, 18, true}, kBlack, kCyan,   C, false},
    {"TEXT14",  K::Label,       "--:--",           0, 392,  88, 24, {kGothic, 16, true}, kBlack, kCyan,   C, false},
    {"TEXT15",  K::Label,       "--:--",          96, 392,  88, 24, {kGothic, 16, true}, kBlack, kCyan,   C, false},
    {"TEXT16",  K::Label,       "00:00",         200, 392,  88, 24, {kGothic, 16, true}, kBlack, kCyan,   C, false},
}};
// clang-format on

constexpr std::array<Caption, 10> kCaptions{{
    {"TEXT3", "TEXT1"},
    {"TEXT4", "TEXT2"},
    {"TEXT5", "EDIT1"},
    {"TEXT6", "EDIT3"},
    {"TEXT7", "CHECK1"},
    {"TEXT8", "EDIT2"},
    {"TEXT9", "TEXT10"},
    {"TEXT11", "TEXT14"},
    {"TEXT12", "TEXT15"},
    {"TEXT13", "TEXT16"},
}};

// Designated initialisers must keep the order in which the description declares its fields. The
// outer size has to leave room for the controls: the rightmost edge is 200 + 88 = 288 of 303 and
// the lowest is 392 + 24 = 416 of 450, with the rest left for frame and margin. The background is
// the same cyan as the caption labels, so these blend into the form while the yellow read-outs
// stand out.
constexpr FormDescription kMainForm{
    .name = "MAINFORM",
    .caption = "Zorabo",
    .icon = "INTERVAL",
    .outerWidth = 303,
    .outerHeight = 450,
    .left = 377,
    .top = 221,
    .background = kCyan,
    .controls = kControls,
    .captions = kCaptions,
};

}  // namespace

// The description is a constant with static storage, so the reference stays valid for the whole
// run and a caller may keep it.
const FormDescription& mainForm() {
    return kMainForm;
}

}  // namespace zorabo
