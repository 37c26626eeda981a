// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/qt_messages.h"

#include <QByteArrayView>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace zorabo {

namespace {
constexpr QByteArrayView kOwnCategories = "zorabo.";

struct Registered {
    std::mutex lock;
    std::vector<QtMessageTest> drops;
    std::vector<QtMessageSeen> watches;
    QtMessageHandler qts = nullptr;  // the handler Qt had
};

// Never destroyed: a message may come from another thread while the process exits.
Registered& registered() {
    static auto* instance = new Registered;
    return *instance;
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    Registered& all = registered();
    std::vector<QtMessageTest> drops;
    std::vector<QtMessageSeen> watches;
    QtMessageHandler qts = nullptr;
    {
        // Copied, so that what runs for a message may itself say something or register.
        const std::lock_guard<std::mutex> held(all.lock);
        drops = all.drops;
        watches = all.watches;
        qts = all.qts;
    }
    const bool dropped = std::any_of(drops.begin(), drops.end(),
                                     [&](QtMessageTest drop) { return drop(type, message); });
    if (!dropped) {
        if (context.category != nullptr &&
            QByteArrayView(context.category).startsWith(kOwnCategories)) {
            std::fprintf(stderr, "zorabo: %s\n", qPrintable(message));
        } else {
            qts(type, context, message);
        }
    }
    for (const QtMessageSeen seen : watches) {
        seen(type, message);
    }
}

// Called with the lock held, which a message on another thread waits for meanwhile.
void takeQtsHandler(Registered& all) {
    if (all.qts == nullptr) {
        all.qts = qInstallMessageHandler(onMessage);
    }
}
}  // namespace

void dropQtMessages(QtMessageTest unwanted) {
    Registered& all = registered();
    const std::lock_guard<std::mutex> held(all.lock);
    if (std::find(all.drops.begin(), all.drops.end(), unwanted) == all.drops.end()) {
        all.drops.push_back(unwanted);
    }
    takeQtsHandler(all);
}

QtMessageWatch::QtMessageWatch(QtMessageSeen seen) : seen_(seen) {
    Registered& all = registered();
    const std::lock_guard<std::mutex> held(all.lock);
    all.watches.push_back(seen_);
    takeQtsHandler(all);
}

QtMessageWatch::~QtMessageWatch() {
    Registered& all = registered();
    const std::lock_guard<std::mutex> held(all.lock);
    all.watches.erase(std::find(all.watches.begin(), all.watches.end(), seen_));
}

}  // namespace zorabo
