// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/core/event_queue.h"

namespace zorabo {

// Queues events by the name of their procedure and runs those procedures. A name enters the queue
// only when the table has it, and deliverOne and callNow both go through run, which counts the
// nesting and puts the procedure's name on an error.
bool EventQueue::raise(std::string_view control, std::string_view event) {
    std::string name;
    name.reserve(control.size() + 1 + event.size());
    name.append(control).append("_").append(event);
    if (!procedures_.contains(name) || queue_.size() >= kCapacity) {
        return false;
    }
    queue_.push_back(std::move(name));
    return true;
}

void EventQueue::deliverOne() {
    if (queue_.empty()) {
        return;
    }
    // Taken off the queue before the procedure runs, so that events it raises or withdraws leave
    // this name alone.
    const std::string name = std::move(queue_.front());
    queue_.pop_front();
    // Dereferenced unchecked, since raise queued the name after finding it; the table must not
    // lose it while it waits.
    run(name, procedures_.find(name)->second);
}

void EventQueue::withdraw(std::string_view procedure) {
    std::erase(queue_, procedure);
}

void EventQueue::callNow(std::string_view procedure) {
    const auto found = procedures_.find(procedure);
    if (found != procedures_.end()) {
        run(found->first, found->second);
    }
}

void EventQueue::run(const std::string& name, const Procedure& procedure) {
    // The destructor lowers the depth, so inHandler is right again after a throw too.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(++d) {}
        ~Depth() { --depth; }
    } inside(depth_);
    try {
        procedure();
    } catch (RuntimeError& error) {
        if (error.position().empty()) {
            error.setPosition(name);
        }
        throw;
    }
}

}  // namespace zorabo
