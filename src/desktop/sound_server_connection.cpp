// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/sound_server_connection.h"

#include <canberra.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <thread>
#include <utility>

namespace zorabo {

namespace {

// How long the connection stays after a playing sound was cancelled. PipeWire's PulseAudio
// server (pipewire-pulse 0.3.65, Debian 12) crashes when a client leaves right after it
// cancelled a sound played from the sample cache, while the server still winds it down.
constexpr auto kCancelSettles = std::chrono::milliseconds(100);

// The number of the request that asks whether the server answers; the sounds' are above it.
constexpr std::uint32_t kAnswerId = 0;

std::string pathOf(const Sample& sample) {
    return "/proc/self/fd/" + std::to_string(sample.file.get());
}

}  // namespace

Sample sampleOf(Descriptor file, const struct stat& status) {
    const std::size_t hash = std::hash<std::string>{}(
        std::to_string(status.st_dev) + ':' + std::to_string(status.st_ino) + ':' +
        std::to_string(status.st_size) + ':' + std::to_string(status.st_mtim.tv_sec) + '.' +
        std::to_string(status.st_mtim.tv_nsec));
    char name[32];
    std::snprintf(name, sizeof name, "zorabo-%016zx", hash);
    return {std::move(file), name};
}

// The process id makes the name of the samples asked for one that no other client has.
SoundServerConnection::SoundServerConnection(std::string applicationId)
    : applicationId_(std::move(applicationId)),
      probeName_("zorabo-answer-" + std::to_string(::getpid())) {}

SoundServerConnection::~SoundServerConnection() {
    std::this_thread::sleep_until(lastCancel_ + kCancelSettles);
    drop();
}

void SoundServerConnection::add(std::uint32_t id, Sample sample) {
    auto& added = samples_.insert_or_assign(id, Held{std::move(sample)}).first->second;
    if (context_ == nullptr) {
        static_cast<void>(connect());  // which caches every sound's samples
    } else {
        cache(added);
    }
}

void SoundServerConnection::forget(std::uint32_t id) {
    samples_.erase(id);
}

bool SoundServerConnection::answers() {
    if (context_ == nullptr) {
        return connect();
    }
    // No file is named: the library, told by the server that it has no such samples, looks
    // for the name in the sound theme only.
    switch (ca_context_play(context_, kAnswerId, CA_PROP_EVENT_ID, probeName_.c_str(),
                            CA_PROP_CANBERRA_CACHE_CONTROL, "volatile", nullptr)) {
        case CA_ERROR_NOTFOUND:  // the server has no samples of that name
        case CA_ERROR_CORRUPT:   // nor has the theme a sound file of it that can be read
        case CA_SUCCESS:         // a sound of that name after all: it played, so it answered
            return true;
        default:  // CA_ERROR_DISCONNECTED, CA_ERROR_STATE: the server has gone
            drop();
            return connect();
    }
}

void SoundServerConnection::play(std::uint32_t id) {
    const auto held = samples_.find(id);
    if (held == samples_.end() || (context_ == nullptr && !connect()) || !held->second.readable) {
        return;
    }
    cancel(id);  // a restart, when it still plays
    // The file too, in case the server has lost the samples since: they are put back from
    // it, and the cue still sounds.
    const Sample& sample = held->second.sample;
    const std::string path = pathOf(sample);
    if (ca_context_play(context_, id, CA_PROP_EVENT_ID, sample.cacheName.c_str(),
                        CA_PROP_MEDIA_FILENAME, path.c_str(), CA_PROP_CANBERRA_CACHE_CONTROL,
                        "permanent", nullptr) < 0) {
        drop();  // the next cue connects anew
    }
}

void SoundServerConnection::cancel(std::uint32_t id) {
    if (context_ != nullptr) {
        ca_context_cancel(context_, id);
        lastCancel_ = std::chrono::steady_clock::now();
    }
}

// Puts a sound's samples in the server's cache, under their name, for as long as the server
// runs. A failure of the server leaves the play request to put them there.
void SoundServerConnection::cache(Held& held) {
    if (!held.readable) {
        return;
    }
    const std::string path = pathOf(held.sample);
    switch (ca_context_cache(context_, CA_PROP_EVENT_ID, held.sample.cacheName.c_str(),
                             CA_PROP_MEDIA_FILENAME, path.c_str(), CA_PROP_CANBERRA_CACHE_CONTROL,
                             "permanent", nullptr)) {
        case CA_ERROR_CORRUPT:  // the library's own verdicts on the file
        case CA_ERROR_NOTSUPPORTED:
        case CA_ERROR_TOOBIG:
            held.readable = false;
            break;
        default:
            break;
    }
}

bool SoundServerConnection::connect() {
    if (ca_context_create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        return false;
    }
    // Only the sound server's protocol: never a sound device of its own that would keep the
    // cues from a server that starts later.
    const bool ready =
        ca_context_set_driver(context_, "pulse") == CA_SUCCESS &&
        ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Zorabo",
                                CA_PROP_APPLICATION_ID, applicationId_.c_str(),
                                CA_PROP_APPLICATION_ICON_NAME, applicationId_.c_str(),
                                CA_PROP_MEDIA_ROLE, "event", nullptr) == CA_SUCCESS &&
        ca_context_open(context_) == CA_SUCCESS;
    if (!ready) {
        drop();
        return false;
    }
    for (auto& [id, held] : samples_) {
        cache(held);
    }
    return true;
}

void SoundServerConnection::drop() {
    if (context_ != nullptr) {
        ca_context_destroy(context_);
        context_ = nullptr;
    }
}

}  // namespace zorabo
