// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the timer's two wave files into the folder given (the project's assets/).
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "cue_synthesis.h"
#include "wave_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_cues FOLDER\n";
        return 2;
    }
    try {
        for (const zorabo::Cue& cue : zorabo::cues()) {
            zorabo::writeWave(std::filesystem::path(argv[1]) / cue.fileName, cue.samples,
                              zorabo::kCueSampleRate);
        }
    } catch (const std::runtime_error& e) {
        std::cerr << "make_cues: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
