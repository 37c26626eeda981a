// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace zorabo {

// The login name of the user with the id, or the id itself where the system knows none.
[[nodiscard]] std::string userName(uid_t user);

// Whether the symbolic link `path` (relative to the open folder `folder`, or AT_FDCWD) may be
// followed on the user's behalf, by the rule the kernel applies to links in shared folders
// (fs.protected_symlinks): a link in a folder that is sticky and writable by anyone is
// followed only where the link is the user's own or belongs to the folder's owner. nullopt
// where the link may be followed (or `path` is no link at all); else the link's owner.
// A program that resolves links itself, and so is not covered by the kernel's rule, asks
// this before every link it follows.
[[nodiscard]] std::optional<uid_t> untrustedLinkOwner(int folder, const std::string& path);

// What the error report says of such a link: "a symbolic link of NAME's in a folder anyone
// may write to".
[[nodiscard]] std::string untrustedLinkText(uid_t owner);

}  // namespace zorabo
