// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "forms/form_description.h"

namespace zorabo {

// The main form: the window and its 26 controls, in creation order.
[[nodiscard]] const FormDescription& mainForm();

}  // namespace zorabo
