// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zorabo {

// The virtual-key codes of FormsRuntime::keyDown: the keys the key poll tests, named once
// for the key poll, the runtimes' key state, the scenario scripts and their tests.
namespace vk {
inline constexpr int kTab = 0x09;
inline constexpr int kEnter = 0x0D;
inline constexpr int kShift = 0x10;
inline constexpr int kCtrl = 0x11;
inline constexpr int kPageUp = 0x21;
inline constexpr int kPageDown = 0x22;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kD = 'D';
inline constexpr int kQ = 'Q';
inline constexpr int kU = 'U';
}  // namespace vk

}  // namespace zorabo
