// SPDX-License-Identifier: GPL-3.0-or-later
// The sound backends' tests, on the sound server the first argument names.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <iostream>
#include <memory>
#include <string>

#include "server_of_the_run.h"

namespace zorabo::support {
namespace {
std::unique_ptr<SoundServer> server;
}  // namespace

SoundServer* serverOfTheRun() {
    return server.get();
}

}  // namespace zorabo::support

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    using zorabo::support::SoundServer;
    auto& server = zorabo::support::server;
    const std::string choice = argc > 1 ? argv[1] : "";
    const SoundServer::Kind kind = choice == "--null-sink"  ? SoundServer::Kind::NullSink
                                   : choice == "--pipewire" ? SoundServer::Kind::PipeWire
                                                            : SoundServer::Kind::None;
    if (SoundServer::available(kind)) {
        server = std::make_unique<SoundServer>(kind);
        server->applyHere();
    }
    int status = 0;
    {
        QCoreApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    // The server outlived every client of the tests: none of them made it fall over.
    if (server && server->sink() && !server->answers()) {
        std::cerr << "the sound server died under the tests\n";
        status = 1;
    }
    server.reset();
    return status;
}
