// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/descriptor.h"

#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <vector>

namespace zorabo {

// Closes descriptors for their owner and probes how many more can be opened.
void Descriptor::reset(int fd) noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

bool Descriptor::close() noexcept {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    // The member is cleared before the call, so the destructor won't close the same number again,
    // even after a failure.
    return ::close(std::exchange(fd_, -1)) == 0;
}

bool descriptorsFree(int count) {
    // Holds the probe's descriptors open together; they close on either return.
    std::vector<Descriptor> taken;
    taken.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        taken.emplace_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (!taken.back().valid()) {
            return false;
        }
    }
    return true;
}

}  // namespace zorabo
