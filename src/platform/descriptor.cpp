// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace zorabo {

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
    return ::close(std::exchange(fd_, -1)) == 0;
}

}  // namespace zorabo
