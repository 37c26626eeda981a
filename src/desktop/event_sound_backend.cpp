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
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "runtime/wave_info.h"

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
    ~FileHandle() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    [[nodiscard]] int fd() const { return fd_; }

  private:
    int fd_;
};

struct SoundRequest {
    enum class Kind { Play, Cancel, End };

    static SoundRequest play(std::uint32_t id, std::shared_ptr<const FileHandle> file,
                             std::string eventId) {
        return {Kind::Play, id, std::move(file), std::move(eventId)};
    }
    static SoundRequest cancel(std::uint32_t id) { return {Kind::Cancel, id, nullptr, {}}; }
    static SoundRequest end() { return {Kind::End, 0, nullptr, {}}; }

    Kind kind = Kind::End;
    std::uint32_t id = 0;
    std::shared_ptr<const FileHandle> file;  // open until the request is done
    std::string eventId;                     // the name of its samples in the server's cache
    SteadyClock::time_point asked{};
};

// The connection to the sound server, made when a sound is to be played and made anew when
// the server has gone away since.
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

    void play(const SoundRequest& request) {
        const bool fresh = context_ == nullptr;
        int result = attempt(request);
        if (result < 0 && !fresh) {
            // The server went away since the last sound and may be back.
            drop();
            result = attempt(request);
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
    int attempt(const SoundRequest& request) {
        if (context_ == nullptr && !connect()) {
            return CA_ERROR_STATE;
        }
        cancel(request.id);  // a restart, when it still plays
        const std::string path = "/proc/self/fd/" + std::to_string(request.file->fd());
        // Kept in the server's sample cache: every later cue is a single request.
        return ca_context_play(context_, request.id, CA_PROP_EVENT_ID, request.eventId.c_str(),
                               CA_PROP_MEDIA_FILENAME, path.c_str(), CA_PROP_CANBERRA_CACHE_CONTROL,
                               "permanent", nullptr);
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
        }
        return ready;
    }

    void drop() {
        if (context_ != nullptr) {
            ca_context_destroy(context_);
            context_ = nullptr;
        }
    }

    std::string applicationId_;
    ca_context* context_ = nullptr;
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
        if (!thread_.joinable()) {
            thread_ = std::thread(serve, queue_, applicationId_);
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
                case SoundRequest::Kind::Play:
                    if (SteadyClock::now() - request.asked < kCueStaleAfter) {
                        server.play(request);
                        // A server that stalled while it took the request would sound it
                        // late, when it goes on.
                        if (SteadyClock::now() - request.asked >= kCueStaleAfter) {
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
};

namespace {

class EventSound : public Sound {
  public:
    EventSound(std::shared_ptr<EventSoundPlayer> player, std::uint32_t id,
               std::shared_ptr<const FileHandle> file, std::string eventId, std::int64_t lengthMs,
               MillisecondClock now)
        : player_(std::move(player)),
          id_(id),
          file_(std::move(file)),
          eventId_(std::move(eventId)),
          timing_(lengthMs, std::move(now)) {}
    ~EventSound() override {
        if (timing_.playing()) {
            player_->post(SoundRequest::cancel(id_));
        }
    }
    EventSound(const EventSound&) = delete;
    EventSound& operator=(const EventSound&) = delete;

    void playFromStart() override {
        player_->post(SoundRequest::play(id_, file_, eventId_));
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
    std::shared_ptr<const FileHandle> file_;
    std::string eventId_;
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
    return std::make_unique<EventSound>(player_, ++lastId_, std::move(handle), cacheName(status),
                                        info->lengthMs(), now_);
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
