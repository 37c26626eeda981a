// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/log_categories.h"

// Defines the category under which refused sleep inhibits are reported.
Q_LOGGING_CATEGORY(zoraboDesktop, "zorabo.desktop")
