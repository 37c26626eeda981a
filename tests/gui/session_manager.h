// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zorabo::support {

using std::chrono::milliseconds;

// A desktop session manager of the test's own, speaking the X session management protocol
// to the one client that connects through SESSION_MANAGER: it can ask the client to save
// (a checkpoint, or before the session shuts down) and tell it to die. It runs on a thread
// of its own; the calls below hand it their request.
class SessionManager {
  public:
    SessionManager();  // throws std::runtime_error when it cannot listen
    ~SessionManager();
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    // The value of SESSION_MANAGER for a client of this manager.
    [[nodiscard]] const std::string& address() const { return address_; }

    // Whether a client has registered with it within `bound`.
    [[nodiscard]] bool waitForClient(milliseconds bound) const;
    // Asks the client to save its state; `shutdown` says the session ends afterwards.
    // Returns whether the client said it was done within `bound`.
    [[nodiscard]] bool saveYourself(bool shutdown, milliseconds bound);
    // Tells the client that the session ends now.
    void die();

  private:
    friend struct SessionManagerCallbacks;

    void run();
    void request(std::function<void()> action);

    std::string address_;
    std::atomic<bool> registered_ = false;
    std::atomic<int> savesDone_ = 0;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;  // guards requests_
    std::vector<std::function<void()>> requests_;
    std::thread thread_;
};

}  // namespace zorabo::support
