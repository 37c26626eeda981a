// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>

#include "app/positions.h"
#include "app/shell.h"
#include "forms/virtual_keys.h"
#include "text/integer.h"
#include "timer/procedures.h"

namespace zorabo {

namespace {

using namespace key_command;

// Judged by FOCUSNO: OnButtons takes the positions after kLastField, OnStop just kStop.
enum class Where { Anywhere, OnButtons, OnStop };

// One row of the key poll: while the focus is where the row wants it and its key (with
// its companion key, if any) is held, the command is this row's.
struct KeyRow {
    Where where;
    int key;
    int withKey;  // 0: none
    Float command;
};

// The order matters. keyPoll goes through the rows once, and a later row that still holds replaces
// the command of an earlier one. Rows with a condition or companion key therefore stand before the
// plain row for the same key: Up on STOP is used up as kIntervalUp before the general Up row could
// make it kPrevious.
constexpr std::array<KeyRow, 16> kKeyRows{{
    {Where::Anywhere, vk::kEnter, 0, kNext},
    {Where::OnButtons, vk::kLeft, 0, kPrevious},
    {Where::OnStop, vk::kUp, 0, kIntervalUp},
    {Where::Anywhere, vk::kUp, vk::kShift, kIntervalUp},
    {Where::Anywhere, vk::kPageUp, 0, kIntervalUp},
    {Where::Anywhere, vk::kU, 0, kIntervalUp},
    {Where::Anywhere, vk::kUp, 0, kPrevious},
    {Where::OnButtons, vk::kRight, 0, kNext},
    {Where::OnStop, vk::kDown, 0, kIntervalDown},
    {Where::Anywhere, vk::kDown, vk::kShift, kIntervalDown},
    {Where::Anywhere, vk::kPageDown, 0, kIntervalDown},
    {Where::Anywhere, vk::kD, 0, kIntervalDown},
    {Where::Anywhere, vk::kDown, 0, kNext},
    {Where::Anywhere, vk::kTab, vk::kShift, kPrevious},
    {Where::Anywhere, vk::kTab, 0, kNext},
    {Where::Anywhere, vk::kQ, vk::kCtrl, kQuit},
}};

bool holds(const Program& p, const KeyRow& row) {
    switch (row.where) {
        case Where::OnButtons:
            if (p.FOCUSNO <= position::kLastField) {
                return false;
            }
            break;
        case Where::OnStop:
            if (p.FOCUSNO != position::kStop) {
                return false;
            }
            break;
        case Where::Anywhere:
            break;
    }
    const FormsRuntime& rt = p.runtime;
    // A row without a companion does not ask for Shift or Ctrl to be up, so Shift+Tab satisfies
    // the plain Tab row too.
    return rt.keyDown(row.key) && (row.withKey == 0 || rt.keyDown(row.withKey));
}

bool isEnabled(const Program& p, Integer position) {
    return p.runtime.enabled(p.CTRL[position]) == kTrue;
}

// Moves FOCUSNO one place at a time (+1 forward, -1 back), wrapping around between the
// last and the first position, until it stands on an enabled control.
void moveFocus(Program& p, int direction) {
    // Steps before it tests, so a sole enabled control is reached again after a full round. At
    // least one control must be enabled, or the loop never ends. With CTRLCNT 8, +1 from 8 gives
    // 9, which wraps to 1.
    do {
        p.FOCUSNO = toInteger(p.FOCUSNO + direction);
        if (p.FOCUSNO > p.CTRLCNT) {
            p.FOCUSNO = 1;
        } else if (p.FOCUSNO < 1) {
            p.FOCUSNO = p.CTRLCNT;
        }
    } while (!isEnabled(p, p.FOCUSNO));
}

void carryOut(Program& p) {
    if (p.KEYCMD == kNext) {
        moveFocus(p, +1);
    } else if (p.KEYCMD == kPrevious) {
        moveFocus(p, -1);
    } else if (p.KEYCMD == kIntervalUp) {
        atPosition("INTTMUP", [&p] { INTTMUP(p); });
    } else if (p.KEYCMD == kIntervalDown) {
        atPosition("INTTMDW", [&p] { INTTMDW(p); });
    }
    // Reached for kQuit away from START as well, which matches no branch above and leaves FOCUSNO
    // alone.
    p.runtime.setFocus(p.CTRL[p.FOCUSNO]);
}

}  // namespace

void keyPoll(Program& p) {
    FormsRuntime& rt = p.runtime;
    p.KEYCMD = kNone;
    p.FOCUSHWND = rt.focusWindow();
    p.FOUNDNO = 0;
    for (Integer i = 1; i <= p.CTRLCNT; ++i) {
        if (p.CTRLHWND[i] == p.FOCUSHWND) {
            p.FOUNDNO = i;
            break;
        }
    }
    if (p.FOUNDNO == 0) {
        // The focus is on none of the controls: KEYCMD stays kNone and FOCUSNO keeps its last
        // position.
        return;
    }
    p.FOCUSNO = toInteger(p.FOUNDNO);
    for (const KeyRow& row : kKeyRows) {
        // Stays here until the key is released, so a long press yields one command, carried out
        // after the release.
        while (holds(p, row)) {
            p.KEYCMD = row.command;
            rt.processMessages();
        }
    }
}

void mainLoop(Program& p) {
    FormsRuntime& rt = p.runtime;
    for (;;) {
        rt.wait(3);
        if (rt.eventsWaiting()) {
            rt.deliverEvent();
            // Keys are polled only once no event is waiting.
            continue;
        }
        keyPoll(p);
        if (p.KEYCMD == kQuit && p.FOCUSNO == position::kStart) {
            atPosition("MAINFORM_END", [&p] { MAINFORM_END(p); });
            rt.endProgram();
        }
        if (p.KEYCMD != kNone) {
            carryOut(p);
        }
    }
}

void MAINFORM_SETFOCUS(Program& p) {
    // Positions start at 1, so 0 names no control to focus.
    if (p.FOCUSNO > 0) {
        p.runtime.setFocus(p.CTRL[p.FOCUSNO]);
    }
}

}  // namespace zorabo
