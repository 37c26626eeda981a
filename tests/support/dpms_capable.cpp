// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a program that asks the X server whether its display can be put to sleep
// (DPMS), to say that it can where the test's X server (Xvfb) cannot, as every monitor of a
// desktop can. Only the question is answered: whatever the program then asks of the display
// fails as it does on a server without the extension.
extern "C" int DPMSCapable(void* display);

extern "C" int DPMSCapable(void* /*display*/) {
    return 1;
}
