// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "platform/descriptor.h"

struct ca_context;

namespace zorabo {

// A sound as the server knows it: its file, held open while the sound is and handed to the
// server by its descriptor, and the name of its samples in the server's cache.
struct Sample {
    Descriptor file;
    std::string cacheName;
};

// The sound of an open file. Its samples' name is one for each file and version of it, as
// its status tells them apart: the server's cache is shared by all its clients, and another
// timer's cue of the same file name, or the file changed since, is never played in its place.
[[nodiscard]] Sample sampleOf(Descriptor file, const struct stat& status);

// The conversation with the sound server through the desktop's event-sound library
// (libcanberra) on the PulseAudio protocol, which PulseAudio and PipeWire's pipewire-pulse
// both speak. The connection is made when a sound is added or played, and made anew when the
// server has gone away since; each time, every sound's samples are put in the server's cache
// (a server that has come back has an empty one), so that a cue is played by its samples'
// name and carries none of them. A file that the library cannot read (it reads fewer kinds
// of wave file than the timer times) is handed to it once and never again: the library does
// not close such a file. Every call waits for the server's answer: the connection belongs on
// a thread of its own.
class SoundServerConnection {
  public:
    explicit SoundServerConnection(std::string applicationId);
    ~SoundServerConnection();
    SoundServerConnection(const SoundServerConnection&) = delete;
    SoundServerConnection& operator=(const SoundServerConnection&) = delete;

    void add(std::uint32_t id, Sample sample);
    void forget(std::uint32_t id);

    // Whether the server answers now. A connection that is there is asked for samples that
    // no client has, which plays nothing and opens no file; when the answer says the server
    // has gone, or there is no connection, it is made anew at once.
    [[nodiscard]] bool answers();
    // Plays the sound from its start, cutting it off first when it still plays.
    void play(std::uint32_t id);
    void cancel(std::uint32_t id);

  private:
    // A sound and whether the library can read its file.
    struct Held {
        Sample sample;
        bool readable = true;
    };

    [[nodiscard]] bool connect();
    void cache(Held& held);
    void drop();

    std::string applicationId_;
    std::string probeName_;
    ca_context* context_ = nullptr;
    std::map<std::uint32_t, Held> samples_;  // the sounds open, by their numbers
    std::chrono::steady_clock::time_point lastCancel_{};
};

}  // namespace zorabo
