// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sound_cues.h"

namespace zorabo {

namespace {
// Drives two sound devices with MCI command strings; the aliases given when the cues are opened
// are the names that the later play, status and stop commands rely on.
void send(Program& p, ControlRef device, const char* command) {
    p.runtime.sendCommand(device, Cp932(command));
}

void stopAndClose(Program& p, ControlRef device, const char* status, const char* stop) {
    send(p, device, status);
    // The answer belongs to the status command just sent, so no other command may come between
    // them.
    if (p.runtime.answer(device) == Cp932("playing")) {
        send(p, device, stop);
    }
    send(p, device, "close all");
}
}  // namespace

void openCues(Program& p) {
    send(p, p.DINGOBJ, "open DING.WAV alias wave1");
    send(p, p.CHIMEOBJ, "open chime.WAV alias wave2");
}

void playPageCue(Program& p) {
    send(p, p.DINGOBJ, "play wave1 from 0");
}

void playEndCue(Program& p) {
    send(p, p.CHIMEOBJ, "play wave2 from 0");
}

void closeCues(Program& p) {
    stopAndClose(p, p.DINGOBJ, "status wave1 mode", "stop wave1");
    stopAndClose(p, p.CHIMEOBJ, "status wave2 mode", "stop wave2");
}

}  // namespace zorabo
