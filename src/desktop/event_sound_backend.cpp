// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/event_sound_backend.h"

#include <QGuiApplication>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "desktop/sound_server_connection.h"
#include "platform/wave_info.h"

namespace zorabo {

namespace {

// A cue asked for this long ago and not yet sent (the server stalled, or the connection
// was being made) is dropped: it belongs to a page turn that is over.
constexpr std::int64_t kCueStaleAfterMs = 500;
// How long the end of the program waits for the sound thread before leaving it behind,
// stuck on a server that does not answer.
constexpr auto kThreadEndWait = std::chrono::milliseconds(500);

struct SoundRequest {
    enum class Kind { Cache, Forget, Play, Cancel, End };

    Kind kind = Kind::End;
    std::uint32_t id = 0;
    Sample sample{};              // Cache only
    std::int64_t deadlineMs = 0;  // Play only: not sent from then on, by the sounds' clock
};

}  // namespace

// The sound thread and what it is asked to do, oldest first. The thread is started with the
// first request and shares the queue with its owner, so that it can outlive it; it reads the
// owner's clock only while the owner is there.
class EventSoundPlayer {
  public:
    explicit EventSoundPlayer(MillisecondClock now) : queue_(std::make_shared<Queue>()) {
        queue_->now = std::move(now);
    }

    ~EventSoundPlayer() {
        if (!thread_.joinable()) {
            return;
        }
        post({.kind = SoundRequest::Kind::End});
        std::unique_lock lock(queue_->mutex);
        if (queue_->changed.wait_for(lock, kThreadEndWait, [this] { return queue_->ended; })) {
            lock.unlock();
            thread_.join();
        } else {
            queue_->now = nullptr;  // the server stalls; the process must still end
            thread_.detach();
        }
    }
    EventSoundPlayer(const EventSoundPlayer&) = delete;
    EventSoundPlayer& operator=(const EventSoundPlayer&) = delete;

    void post(SoundRequest request) {
        if (request.kind == SoundRequest::Kind::Play) {
            request.deadlineMs = queue_->now() + kCueStaleAfterMs;
        }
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
        MillisecondClock now;  // empty once the owner has left the thread behind

        // The cue is still to be sent: its deadline has not passed.
        [[nodiscard]] bool inTime(const SoundRequest& request) {
            const std::lock_guard lock(mutex);
            return now && now() < request.deadlineMs;
        }
    };

    static void serve(std::shared_ptr<Queue> queue, std::string applicationId) {
        SoundServerConnection server(std::move(applicationId));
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
                    // A play request sent to a server that has stalled is carried out when it
                    // goes on, however late, and on PulseAudio faster than a cancel can follow
                    // it. So the server is first asked whether it answers, and a cue that is
                    // late by then is not sent; one that the server took late is cut off.
                    if (queue->inTime(request) && server.answers() && queue->inTime(request)) {
                        server.play(request.id);
                        if (!queue->inTime(request)) {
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
    std::shared_ptr<Queue> queue_;
    std::thread thread_;
};

namespace {

class EventSound : public Sound {
  public:
    EventSound(std::shared_ptr<EventSoundPlayer> player, std::uint32_t id, Sample sample,
               std::int64_t lengthMs, MillisecondClock now)
        : player_(std::move(player)), id_(id), timing_(lengthMs, std::move(now)) {
        player_->post({.kind = SoundRequest::Kind::Cache, .id = id_, .sample = std::move(sample)});
    }
    ~EventSound() override {
        if (timing_.playing()) {
            player_->post({.kind = SoundRequest::Kind::Cancel, .id = id_});
        }
        player_->post({.kind = SoundRequest::Kind::Forget, .id = id_});
    }
    EventSound(const EventSound&) = delete;
    EventSound& operator=(const EventSound&) = delete;

    void playFromStart() override {
        player_->post({.kind = SoundRequest::Kind::Play, .id = id_});
        timing_.playFromStart();
    }
    [[nodiscard]] bool playing() const override { return timing_.playing(); }
    void stop() override {
        player_->post({.kind = SoundRequest::Kind::Cancel, .id = id_});
        timing_.stop();
    }

  private:
    std::shared_ptr<EventSoundPlayer> player_;
    std::uint32_t id_;
    TimedSound timing_;
};

}  // namespace

EventSoundBackend::EventSoundBackend(std::vector<std::filesystem::path> searchFolders,
                                     MillisecondClock now)
    : player_(std::make_shared<EventSoundPlayer>(now)),
      searchFolders_(std::move(searchFolders)),
      now_(std::move(now)) {}

EventSoundBackend::~EventSoundBackend() = default;

std::unique_ptr<Sound> EventSoundBackend::open(const std::string& fileName) {
    const auto file = locate(fileName);
    if (!file) {
        return nullptr;
    }
    auto wave = openWave(*file);
    if (!wave) {
        return nullptr;
    }
    return std::make_unique<EventSound>(player_, ++lastId_,
                                        sampleOf(std::move(wave->file), wave->status),
                                        wave->info.lengthMs(), now_);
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
