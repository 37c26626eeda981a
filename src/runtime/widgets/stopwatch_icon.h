// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>

namespace zorabo {

// The program's icon INTERVAL, drawn at any size: a stopwatch with a grey case, a cyan dial
// with black hour marks and a red hand, in colours of the 16-colour palette.
[[nodiscard]] QImage stopwatchImage(int size);

// The icon at the sizes a desktop asks for, 16 to 256 pixels.
[[nodiscard]] QIcon stopwatchIcon();

inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// Its name in the icon theme, as the desktop entry gives it.
inline constexpr char kIconName[] = "zorabo";

}  // namespace zorabo
