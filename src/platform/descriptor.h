// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>

namespace zorabo {

// The one owner of an open file descriptor: whatever the program opens, a file, a folder, a
// socket or a pipe's end, is closed with the last move of it. Only it calls close().
class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.fd_, -1));
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    [[nodiscard]] int get() const noexcept { return fd_; }
    [[nodiscard]] bool valid() const noexcept { return fd_ >= 0; }

    // Closes the one held, if any, and holds `fd` instead.
    void reset(int fd = -1) noexcept;
    // Closes now, so that the error of the close itself can be told: false when it failed
    // (or nothing was open); errno says why.
    [[nodiscard]] bool close() noexcept;

  private:
    int fd_ = -1;
};

// Whether `count` more descriptors can be opened now: the process's table has room for them.
[[nodiscard]] bool descriptorsFree(int count);

}  // namespace zorabo
