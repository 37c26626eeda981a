// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

namespace zorabo {

// The roles a screen reader finds on the form, by their numbers on the accessibility bus
// (AT-SPI's). The numbers are the bus's own and the same in every release; the names its
// library gives them are not (since 2.56 a push button is named "button").
enum class BusRole : int { CheckBox = 7, Label = 29, PushButton = 43, Text = 61 };

// What a screen reader finds of each visible control of the form, in the order of the form:
// its role, its name, and the controls it is labelled by and is the label for. A read-out's
// name is what it shows (null here).
struct AccessibleControl {
    const char* control;
    BusRole role;
    const char* name;
    const char* labelledBy;
    const char* labelFor;
};

// clang-format off
inline constexpr std::array<AccessibleControl, 23> kAccessibleControls{{
    {"TEXT1",   BusRole::Label,      nullptr,          "TEXT3",  ""},
    {"TEXT2",   BusRole::Label,      nullptr,          "TEXT4",  ""},
    {"EDIT1",   BusRole::Text,       "開始ページ",      "TEXT5",  ""},
    {"EDIT2",   BusRole::Text,       "終了ページ",      "TEXT8",  ""},
    {"EDIT3",   BusRole::Text,       "interval [sec]", "TEXT6",  ""},
    {"TEXT3",   BusRole::Label,      "経過時間",        "",       "TEXT1"},
    {"TEXT4",   BusRole::Label,      "読了ページ",      "",       "TEXT2"},
    {"TEXT5",   BusRole::Label,      "開始ページ",      "",       "EDIT1"},
    {"TEXT6",   BusRole::Label,      "interval [sec]", "",       "EDIT3"},
    {"CHECK1",  BusRole::CheckBox,   "chime",          "TEXT7",  ""},
    {"BUTTON1", BusRole::PushButton, "START",          "",       ""},
    {"BUTTON2", BusRole::PushButton, "STOP",           "",       ""},
    {"TEXT7",   BusRole::Label,      "chime",          "",       "CHECK1"},
    {"TEXT8",   BusRole::Label,      "終了ページ",      "",       "EDIT2"},
    {"BUTTON3", BusRole::PushButton, "reset",          "",       ""},
    {"TEXT9",   BusRole::Label,      "所要時間",        "",       "TEXT10"},
    {"TEXT10",  BusRole::Label,      nullptr,          "TEXT9",  ""},
    {"TEXT11",  BusRole::Label,      "現在時刻",        "",       "TEXT14"},
    {"TEXT12",  BusRole::Label,      "開始時刻",        "",       "TEXT15"},
    {"TEXT13",  BusRole::Label,      "経過時間",        "",       "TEXT16"},
    {"TEXT14",  BusRole::Label,      nullptr,          "TEXT11", ""},
    {"TEXT15",  BusRole::Label,      nullptr,          "TEXT12", ""},
    {"TEXT16",  BusRole::Label,      nullptr,          "TEXT13", ""},
}};
// clang-format on

}  // namespace zorabo
