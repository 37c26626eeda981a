// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

namespace zorabo {

// What a screen reader finds of each visible control of the form, in the order of the form:
// its role (as the accessibility bus names it), its name, and the controls it is labelled
// by and is the label for. A read-out's name is what it shows (null here).
struct AccessibleControl {
    const char* control;
    const char* role;
    const char* name;
    const char* labelledBy;
    const char* labelFor;
};

// clang-format off
inline constexpr std::array<AccessibleControl, 23> kAccessibleControls{{
    {"TEXT1",   "label",       nullptr,          "TEXT3",  ""},
    {"TEXT2",   "label",       nullptr,          "TEXT4",  ""},
    {"EDIT1",   "text",        "開始ページ",      "TEXT5",  ""},
    {"EDIT2",   "text",        "終了ページ",      "TEXT8",  ""},
    {"EDIT3",   "text",        "interval [sec]", "TEXT6",  ""},
    {"TEXT3",   "label",       "経過時間",        "",       "TEXT1"},
    {"TEXT4",   "label",       "読了ページ",      "",       "TEXT2"},
    {"TEXT5",   "label",       "開始ページ",      "",       "EDIT1"},
    {"TEXT6",   "label",       "interval [sec]", "",       "EDIT3"},
    {"CHECK1",  "check box",   "chime",          "TEXT7",  ""},
    {"BUTTON1", "push button", "START",          "",       ""},
    {"BUTTON2", "push button", "STOP",           "",       ""},
    {"TEXT7",   "label",       "chime",          "",       "CHECK1"},
    {"TEXT8",   "label",       "終了ページ",      "",       "EDIT2"},
    {"BUTTON3", "push button", "reset",          "",       ""},
    {"TEXT9",   "label",       "所要時間",        "",       "TEXT10"},
    {"TEXT10",  "label",       nullptr,          "TEXT9",  ""},
    {"TEXT11",  "label",       "現在時刻",        "",       "TEXT14"},
    {"TEXT12",  "label",       "開始時刻",        "",       "TEXT15"},
    {"TEXT13",  "label",       "経過時間",        "",       "TEXT16"},
    {"TEXT14",  "label",       nullptr,          "TEXT11", ""},
    {"TEXT15",  "label",       nullptr,          "TEXT12", ""},
    {"TEXT16",  "label",       nullptr,          "TEXT13", ""},
}};
// clang-format on

}  // namespace zorabo
