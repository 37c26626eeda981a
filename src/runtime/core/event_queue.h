// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "forms/forms_runtime.h"

namespace zorabo {

// The form's events, oldest first, delivered one at a time to the procedure of their name.
class EventQueue {
  public:
    static constexpr std::size_t kCapacity = 64;

    void setProcedures(ProcedureTable procedures) { procedures_ = std::move(procedures); }

    // Queues CONTROL_EVENT. An event with no procedure is not queued; one raised while
    // kCapacity events wait is lost. Returns whether it was queued.
    bool raise(std::string_view control, std::string_view event);

    [[nodiscard]] bool waiting() const { return !queue_.empty(); }
    [[nodiscard]] std::size_t size() const { return queue_.size(); }

    // Runs the oldest event's procedure. A runtime error leaving it carries the procedure
    // name as its position when it had none.
    void deliverOne();

    // Runs a procedure at once, outside the queue (the form's END). Does nothing when the
    // program has no procedure of that name.
    void callNow(std::string_view procedure);

    // Drops every waiting event of that procedure (the ticks of a timer switched off).
    void withdraw(std::string_view procedure);

    // True while a procedure delivered or called by this queue runs.
    [[nodiscard]] bool inHandler() const { return depth_ > 0; }

    void clear() { queue_.clear(); }

  private:
    void run(const std::string& name, const Procedure& procedure);

    ProcedureTable procedures_;
    std::deque<std::string> queue_;
    int depth_ = 0;
};

}  // namespace zorabo
