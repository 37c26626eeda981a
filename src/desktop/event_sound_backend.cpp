// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/event_sound_backend.h"

#include <canberra.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/descriptor.h"
#include "platform/wave_info.h"

namespace zorabo {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A cue asked for this long ago and not yet sent (the server stalled, or the connection
// was being made) is dropped: it belongs to a page turn that is over.
constexpr auto kCueStaleAfter = std::chrono::milliseconds(500);
// How long the end of the program waits for the sound thread before leaving it behind,
// stuck on a server that does not answer.
constexpr auto kThreadEndWait = std::chrono::milliseconds(500);
// How long the connection stays after a playing sound was cancelled. PipeWire's PulseAudio
// server (pipewire-pulse 0.3.65, Debian 12) crashes when a client leaves right after it
// cancelled a sound played from the sample cache, while the server still winds it down.
constexpr auto kCancelSettles = std::chrono::milliseconds(100);

// A descriptor closed with its owner.
class FileHandle {
  public:
    explicit FileHandle(int fd) : fd_(fd) {}
    [[nodiscard]] int fd() const { return fd_.get(); }

  private:
    Descriptor fd_;
};

// A sound as the server knows it: its file, and the name of its samples in the server's cache.
struct Sample {
    std::shared_ptr<const FileHandle> file;  // open while the sound is
    std::string eventId;
};

bool isStale(SteadyClock::time_point asked) {
    return SteadyClock::now() - asked >= kCueStaleAfter;
}

// The number of the request that asks whether the server answers; the sounds' are above it.
constexpr std::uint32_t kAnswerId = 0;

struct SoundRequest {
    enum class Kind { Cache, Forget, Play, Cancel, End };

    static SoundRequest cache(std::uint32_t id, Sample sample) {
        return {Kind::Cache, id, std::move(sample)};
    }
    static SoundRequest forget(std::uint32_t id) { return {Kind::Forget, id, {}}; }
    static SoundRequest play(std::uint32_t id) { return {Kind::Play, id, {}}; }
    static SoundRequest cancel(std::uint32_t id) { return {Kind::Cancel, id, {}}; }
    static SoundRequest end() { return {Kind::End, 0, {}}; }

    Kind kind = Kind::End;
    std::uint32_t id = 0;
    Sample sample;  // Cache only
    SteadyClock::time_point asked{};
};

// The connection to the sound server, made when a sound is opened or played and made anew
// when the server has gone away since. Each sound's samples are put in the server's cache
// on every new connection (a server that has come back has an empty cache), so that a cue is
// played by the samples' name, and carries none of them.
class ServerConnection {
  public:
    explicit ServerConnection(std::string applicationId)
        : applicationId_(std::move(applicationId)) {}
    ~ServerConnection() {
        std::this_thread::sleep_until(lastCancel_ + kCancelSettles);
        drop();
    }
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    void add(std::uint32_t id, Sample sample) {
        const auto& added = samples_.insert_or_assign(id, std::move(sample)).first->second;
        if (context_ == nullptr) {
            static_cast<void>(connect());  // which caches every sound's samples
        } else {
            cache(added);
        }
    }

    void forget(std::uint32_t id) { samples_.erase(id); }

    // Plays the sound unless the cue is stale by the time the server answers.
    void play(std::uint32_t id, SteadyClock::time_point asked) {
        const auto sample = samples_.find(id);
        if (sample == samples_.end()) {
            return;
        }
        const bool fresh = context_ == nullptr;
        // A play request sent to a server that has stalled is carried out when it goes on,
        // however late, and on PulseAudio faster than a cancel can follow it. So the server
        // is asked first for samples it does not have: its answer plays nothing, and a cue
        // that is stale by then is not sent.
        if (!fresh) {
            ca_context_play(context_, kAnswerId, CA_PROP_EVENT_ID, "zorabo-no-such-sound",
                            CA_PROP_MEDIA_FILENAME, "/dev/null", CA_PROP_CANBERRA_CACHE_CONTROL,
                            "volatile", nullptr);
            if (isStale(asked)) {
                return;
            }
        }
        int result = attempt(id, sample->second);
        if (result < 0 && !fresh) {
            // The server went away since the last request and may be back.
            drop();
            result = attempt(id, sample->second);
        }
        if (result < 0) {
            drop();
        }
    }

    void cancel(std::uint32_t id) {
        if (context_ != nullptr) {
            ca_context_cancel(context_, id);
            lastCancel_ = SteadyClock::now();
        }
    }

  private:
    int attempt(std::uint32_t id, const Sample& sample) {
        if (context_ == nullptr && !connect()) {
            return CA_ERROR_STATE;
        }
        cancel(id);  // a restart, when it still plays
        // The file too, in case the server has lost the samples since: they are put back
        // from it, and the cue still sounds.
        const std::string path = pathOf(sample);
        return ca_context_play(context_, id, CA_PROP_EVENT_ID, sample.eventId.c_str(),
                               CA_PROP_MEDIA_FILENAME, path.c_str(), CA_PROP_CANBERRA_CACHE_CONTROL,
                               "permanent", nullptr);
    }

    // Puts a sound's samples in the server's cache, under its name, for as long as the server
    // runs. A failure leaves the play request to put them there.
    void cache(const Sample& sample) {
        const std::string path = pathOf(sample);
        ca_context_cache(context_, CA_PROP_EVENT_ID, sample.eventId.c_str(), CA_PROP_MEDIA_FILENAME,
                         path.c_str(), CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr);
    }

    static std::string pathOf(const Sample& sample) {
        return "/proc/self/fd/" + std::to_string(sample.file->fd());
    }

    bool connect() {
        if (ca_context_create(&context_) != CA_SUCCESS) {
            context_ = nullptr;
            return false;
        }
        // Only the sound server's protocol: never a sound device of its own that would keep
        // the cues from a server that starts later.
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
        for (const auto& [id, sample] : samples_) {
            cache(sample);
        }
        return true;
    }

    void drop() {
        if (context_ != nullptr) {
            ca_context_destroy(context_);
            context_ = nullptr;
        }
    }

    std::string applicationId_;
    ca_context* context_ = nullptr;
    std::map<std::uint32_t, Sample> samples_;  // the sounds open, by their numbers
    SteadyClock::time_point lastCancel_{};
};

}  // namespace

// The sound thread and what it is asked to do, oldest first. The thread is started with the
// first request and shares the queue with its owner, so that it can outlive it.
class EventSoundPlayer {
  public:
    ~EventSoundPlayer() {
        if (!thread_.joinable()) {
            return;
        }
        post(SoundRequest::end());
        std::unique_lock lock(queue_->mutex);
        if (queue_->changed.wait_for(lock, kThreadEndWait, [this] { return queue_->ended; })) {
            lock.unlock();
            thread_.join();
        } else {
            thread_.detach();  // the server stalls; the process must still end
        }
    }

    void post(SoundRequest request) {
        request.asked = SteadyClock::now();
        {
            const std::lock_guard lock(queue_->mutex);
            queue_->requests.push_back(std::move(request));
        }
        queue_->changed.notify_all();
        if (!thread_.joinable() && !threadless_) {
            try {
                thread_ = std::thread(serve, queue_, applicationId_);
            } catch (const std::system_error& failure) {
                // No thread to be had: the cues are silent from now on, the timer runs on.
                threadless_ = true;
                std::fprintf(stderr, "zorabo: no thread for the sound (%s); the cues are silent\n",
                             failure.what());
            }
        }
        if (threadless_) {
            const std::lock_guard lock(queue_->mutex);
            queue_->requests.clear();
        }
    }

  private:
    struct Queue {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<SoundRequest> requests;
        bool ended = false;
    };

    static void serve(std::shared_ptr<Queue> queue, std::string applicationId) {
        ServerConnection server(std::move(applicationId));
        for (;;) {
            SoundRequest request;
            {
                std::unique_lock lock(queue->mutex);
                queue->changed.wait(lock, [&] { return !queue->requests.empty(); });
                request = std::move(queue->requests.front());
                queue->requests.pop_front();
            }
            switch (request.kind) {
                case SoundRequest::Kind::Cache:
                    server.add(request.id, std::move(request.sample));
                    break;
                case SoundRequest::Kind::Forget:
                    server.forget(request.id);
                    break;
                case SoundRequest::Kind::Play:
                    if (!isStale(request.asked)) {
                        server.play(request.id, request.asked);
                        // A server that stalled while it took the request would sound it
                        // late, when it goes on.
                        if (isStale(request.asked)) {
                            server.cancel(request.id);
                        }
                    }
                    break;
                case SoundRequest::Kind::Cancel:
                    server.cancel(request.id);
                    break;
                case SoundRequest::Kind::End: {
                    const std::lock_guard lock(queue->mutex);
                    queue->ended = true;
                    queue->changed.notify_all();
                    return;
                }
            }
        }
    }

    std::string applicationId_ = QGuiApplication::desktopFileName().toStdString();
    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
    std::thread thread_;
    bool threadless_ = false;  // the thread could not be started
};

namespace {

class EventSound : public Sound {
  public:
    EventSound(std::shared_ptr<EventSoundPlayer> player, std::uint32_t id, Sample sample,
               std::int64_t lengthMs, MillisecondClock now)
        : player_(std::move(player)), id_(id), timing_(lengthMs, std::move(now)) {
        player_->post(SoundRequest::cache(id_, std::move(sample)));
    }
    ~EventSound() override {
        if (timing_.playing()) {
            player_->post(SoundRequest::cancel(id_));
        }
        player_->post(SoundRequest::forget(id_));
    }
    EventSound(const EventSound&) = delete;
    EventSound& operator=(const EventSound&) = delete;

    void playFromStart() override {
        player_->post(SoundRequest::play(id_));
        timing_.playFromStart();
    }
    [[nodiscard]] bool playing() const override { return timing_.playing(); }
    void stop() override {
        player_->post(SoundRequest::cancel(id_));
        timing_.stop();
    }

  private:
    std::shared_ptr<EventSoundPlayer> player_;
    std::uint32_t id_;
    TimedSound timing_;
};

// The name of a file's samples in the sound server's cache, which all its clients share: one
// for each file and version of it, so that another timer's cue of the same name, or the file
// changed since, is never played in its place.
std::string cacheName(const struct stat& file) {
    const std::size_t hash = std::hash<std::string>{}(
        std::to_string(file.st_dev) + ':' + std::to_string(file.st_ino) + ':' +
        std::to_string(file.st_size) + ':' + std::to_string(file.st_mtim.tv_sec) + '.' +
        std::to_string(file.st_mtim.tv_nsec));
    char name[32];
    std::snprintf(name, sizeof name, "zorabo-%016zx", hash);
    return name;
}

}  // namespace

EventSoundBackend::EventSoundBackend(std::vector<std::filesystem::path> searchFolders,
                                     MillisecondClock now)
    : player_(std::make_shared<EventSoundPlayer>()),
      searchFolders_(std::move(searchFolders)),
      now_(std::move(now)) {}

EventSoundBackend::~EventSoundBackend() = default;

std::unique_ptr<Sound> EventSoundBackend::open(const std::string& fileName) {
    const auto file = locate(fileName);
    if (!file) {
        return nullptr;
    }
    const auto info = readWaveInfo(*file);
    if (!info) {
        return nullptr;
    }
    auto handle = std::make_shared<const FileHandle>(
        ::open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (handle->fd() < 0 || ::fstat(handle->fd(), &status) != 0) {
        return nullptr;
    }
    return std::make_unique<EventSound>(
        player_, ++lastId_, Sample{std::move(handle), cacheName(status)}, info->lengthMs(), now_);
}

std::optional<std::filesystem::path> EventSoundBackend::locate(const std::string& fileName) const {
    for (const auto& folder : searchFolders_) {
        std::error_code error;
        const auto candidate = std::filesystem::absolute(folder / fileName, error);
        if (!error && std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace zorabo
