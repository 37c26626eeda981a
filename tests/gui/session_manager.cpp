// SPDX-License-Identifier: GPL-3.0-or-later
#include "session_manager.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>

#include <cstdlib>
#include <stdexcept>

#include "child_process.h"

// Part of the library's interface, though its header does not declare it: keeps a
// transport from listening (ksmserver uses it to stay off the network).
extern "C" int _IceTransNoListen(const char* protocol);

namespace zorabo::support {

namespace {
// The one client and the listening sockets; touched only on the manager's thread after
// the constructor.
SmsConn client = nullptr;
// Filled by IceListenForConnections in the constructor and freed in the destructor; between the
// two, run() polls these sockets.
int listenCount = 0;
IceListenObj* listeners = nullptr;
// Accepted ICE connections, including those whose client has not registered yet. run() drops the
// ones that fail, and the destructor closes the rest.
std::vector<IceConn> connections;
// Non-null while a manager lives. The variables above are shared by the whole process, so a second
// manager would overwrite the first one's.
SessionManager* manager = nullptr;

Bool acceptAnyHost(char* /*host*/) {
    return True;
}

// The callback owns previousId and frees it; null is fine. Each registration gets a fresh ID, and
// the latest one to register becomes the client that requests go to.
Status registerClient(SmsConn connection, SmPointer /*data*/, char* previousId) {
    std::free(previousId);
    client = connection;
    return SmsRegisterClientReply(connection, SmsGenerateClientID(connection));
}

// Granted at once: with a single client there is no other whose dialog must finish first.
void interactRequest(SmsConn connection, SmPointer /*data*/, int /*dialogType*/) {
    SmsInteract(connection);
}

void ignoreInteractDone(SmsConn /*connection*/, SmPointer /*data*/, Bool /*cancel*/) {}

void ignoreSaveRequest(SmsConn /*connection*/, SmPointer /*data*/, int /*saveType*/,
                       Bool /*shutdown*/, int /*interactStyle*/, Bool /*fast*/, Bool /*global*/) {}

// Also granted at once, since phase 2 only waits for other clients to finish their saves.
void phase2Request(SmsConn connection, SmPointer /*data*/) {
    SmsSaveYourselfPhase2(connection);
}

// SmsCleanUp frees the SmsConn, so afterwards only the pointer's value is compared. Clearing
// `client` makes requests still queued do nothing. The ICE connection beneath stays in
// `connections` until run() closes it.
void closeConnection(SmsConn connection, SmPointer /*data*/, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    SmsCleanUp(connection);
    if (client == connection) {
        client = nullptr;
    }
}

// The array and each property in it belong to the callback, so both are freed; nothing is stored,
// which is why getProperties answers with none.
void setProperties(SmsConn /*connection*/, SmPointer /*data*/, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i) {
        SmFreeProperty(properties[i]);
    }
    std::free(properties);
}

void deleteProperties(SmsConn /*connection*/, SmPointer /*data*/, int count, char** names) {
    for (int i = 0; i < count; ++i) {
        std::free(names[i]);
    }
    std::free(names);
}

void getProperties(SmsConn connection, SmPointer /*data*/) {
    SmsReturnProperties(connection, 0, nullptr);
}
}  // namespace

// Callbacks that report to the manager object.
struct SessionManagerCallbacks {
    // Releases the client from its save, then raises the count that saveYourself() waits on. A
    // save reported as failed counts too.
    static void saveDone(SmsConn connection, SmPointer data, Bool /*success*/) {
        SmsSaveComplete(connection);
        static_cast<SessionManager*>(data)->savesDone_++;
    }

    static Status newClient(SmsConn /*connection*/, SmPointer data, unsigned long* mask,
                            SmsCallbacks* callbacks, char** /*failure*/) {
        auto* self = static_cast<SessionManager*>(data);
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
                SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
                SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask |
                SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
        // registered_ is set after `client` is stored, so once waitForClient() returns true, a
        // queued request finds the client. It stays true after the client leaves.
        callbacks->register_client = {[](SmsConn c, SmPointer d, char* previous) -> Status {
                                          const Status status = registerClient(c, d, previous);
                                          static_cast<SessionManager*>(d)->registered_ = true;
                                          return status;
                                      },
                                      self};
        callbacks->interact_request = {interactRequest, self};
        callbacks->interact_done = {ignoreInteractDone, self};
        callbacks->save_yourself_request = {ignoreSaveRequest, self};
        callbacks->save_yourself_phase2_request = {phase2Request, self};
        callbacks->save_yourself_done = {saveDone, self};
        callbacks->close_connection = {closeConnection, self};
        callbacks->set_properties = {setProperties, self};
        callbacks->delete_properties = {deleteProperties, self};
        callbacks->get_properties = {getProperties, self};
        return 1;
    }
};

SessionManager::SessionManager() {
    if (manager != nullptr) {
        throw std::logic_error("one session manager at a time");
    }
    // A client that goes away is an error of its connection, not the end of this process.
    IceSetIOErrorHandler([](IceConn /*connection*/) {});
    char error[256] = {};
    if (!SmsInitialize("zorabo-test", "1", SessionManagerCallbacks::newClient, this, acceptAnyHost,
                       sizeof error, error)) {
        throw std::runtime_error(std::string("no session management: ") + error);
    }
    // Must come before IceListenForConnections, which opens the transports that are not barred by
    // then.
    _IceTransNoListen("tcp");
    if (!IceListenForConnections(&listenCount, &listeners, sizeof error, error)) {
        throw std::runtime_error(std::string("the session manager cannot listen: ") + error);
    }
    for (int i = 0; i < listenCount; ++i) {
        IceSetHostBasedAuthProc(listeners[i], acceptAnyHost);
    }
    char* ids = IceComposeNetworkIdList(listenCount, listeners);
    address_ = ids;
    std::free(ids);
    manager = this;
    // Started last, because run() reads the listeners at once.
    thread_ = std::thread([this] { run(); });
}

SessionManager::~SessionManager() {
    // The loop sees this after its current pass, whose poll waits 20 ms at most. Only after the
    // join may the connections be touched from here.
    stop_ = true;
    thread_.join();
    for (IceConn connection : connections) {
        IceCloseConnection(connection);
    }
    connections.clear();
    client = nullptr;
    IceFreeListenObjs(listenCount, listeners);
    listenCount = 0;
    manager = nullptr;
}

void SessionManager::run() {
    while (!stop_) {
        std::vector<std::function<void()>> due;
        {
            const std::lock_guard lock(mutex_);
            // Swapped out under the lock and run after it is released, so a caller of request()
            // never waits for an action to finish.
            due.swap(requests_);
        }
        for (const auto& action : due) {
            action();
        }
        std::vector<pollfd> fds;
        // Listeners come first, then connections in their own order: with 2 listeners,
        // connections[0] is at fds[2]. The loops below rely on this.
        for (int i = 0; i < listenCount; ++i) {
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        }
        for (IceConn connection : connections) {
            fds.push_back({IceConnectionNumber(connection), POLLIN, 0});
        }
        // The timeout bounds how long a new request waits on an idle manager.
        if (poll(fds.data(), fds.size(), 20) <= 0) {
            continue;
        }
        std::vector<IceConn> open;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            // A hang-up or error also sets revents, so a dead connection reaches
            // IceProcessMessages, fails there and is closed.
            const pollfd& fd = fds[static_cast<std::size_t>(listenCount) + i];
            if (fd.revents == 0 ||
                IceProcessMessages(connections[i], nullptr, nullptr) == IceProcessMessagesSuccess) {
                open.push_back(connections[i]);
            } else {
                IceCloseConnection(connections[i]);
            }
        }
        for (int i = 0; i < listenCount; ++i) {
            if (fds[static_cast<std::size_t>(i)].revents != 0) {
                IceAcceptStatus status;
                if (IceConn accepted = IceAcceptConnection(listeners[i], &status)) {
                    // Joins the list only now, as it has no entry in this pass's fds; its first
                    // messages are handled in the next pass.
                    open.push_back(accepted);
                }
            }
        }
        connections.swap(open);
    }
}

void SessionManager::request(std::function<void()> action) {
    const std::lock_guard lock(mutex_);
    requests_.push_back(std::move(action));
}

bool SessionManager::waitForClient(milliseconds bound) const {
    return eventually([this] { return registered_.load(); }, bound);
}

bool SessionManager::saveYourself(bool shutdown, milliseconds bound) {
    // Read before the request is queued, so that a quick answer is not missed: with 2 saves done
    // before, the wait ends at 3.
    const int before = savesDone_;
    // `shutdown` is captured by value because the action may run after this call has timed out.
    // Without a client nothing is sent, and the wait ends in false.
    request([shutdown] {
        if (client != nullptr) {
            SmsSaveYourself(client, SmSaveBoth, shutdown ? True : False, SmInteractStyleAny, False);
        }
    });
    return eventually([&] { return savesDone_ > before; }, bound);
}

// Returns once the request is queued, without waiting for the message to be sent or the client to
// end.
void SessionManager::die() {
    request([] {
        if (client != nullptr) {
            SmsDie(client);
        }
    });
}

}  // namespace zorabo::support
