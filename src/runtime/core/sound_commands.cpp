// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/core/sound_commands.h"

#include <exception>
#include <string_view>

namespace zorabo {

namespace {

// Carries out textual sound commands on the backend. send splits the command into words, carryOut
// recognises it by word count and keywords, and a reply is stored under the device until its next
// command. The opened sounds are shared by all devices, so one device can play what another
// opened.
[[nodiscard]] bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

[[nodiscard]] std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> result;
    std::size_t i = 0;
    while (i < text.size()) {
        // Testing single bytes is enough, as no second byte of a CP932 character is a space or a
        // tab.
        while (i < text.size() && isBlank(text[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i])) {
            ++i;
        }
        // Blanks at the end of the text leave i equal to start, and no empty word is added.
        if (i > start) {
            result.push_back(text.substr(start, i - start));
        }
    }
    return result;
}

// Upper-case ASCII letters to lower case; the second byte of a double-byte character is
// left alone, since it may fall in the ASCII letter range.
[[nodiscard]] std::string caseFolded(std::string text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (isLeadByte(b)) {
            // Steps over the second byte: 0x83 0x41 is one katakana character, and folding its
            // 0x41 to 0x61 would make it another.
            ++i;
        } else if (b >= 'A' && b <= 'Z') {
            text[i] = static_cast<char>(b - 'A' + 'a');
        }
    }
    return text;
}

// Folds the word but not the keyword, which must therefore be given in lower case.
[[nodiscard]] bool isKeyword(const std::string& word, std::string_view keyword) {
    return caseFolded(word) == keyword;
}

}  // namespace

void SoundCommands::send(int device, const Cp932& command) {
    // Dropped first, so that a command without a reply, or one that throws, leaves an empty
    // answer.
    answers_.erase(device);
    try {
        std::string reply = carryOut(words(command.bytes()));
        if (!reply.empty()) {
            answers_[device] = Cp932(std::move(reply));
        }
    } catch (const std::exception&) {
        // A backend that fails by throwing fails as silently as any other.
    }
}

Cp932 SoundCommands::answer(int device) const {
    const auto it = answers_.find(device);
    return it == answers_.end() ? Cp932() : it->second;
}

std::string SoundCommands::carryOut(const std::vector<std::string>& w) {
    if (w.size() == 4 && isKeyword(w[0], "open") && isKeyword(w[2], "alias")) {
        std::string alias = caseFolded(w[3]);
        // An alias in use keeps its sound, and the file is not opened again.
        if (!aliases_.contains(alias)) {
            // When the backend gives no sound the alias stays unknown, and later commands on it do
            // nothing.
            if (auto sound = backend_.open(w[1])) {
                aliases_.emplace(std::move(alias), std::move(sound));
            }
        }
    } else if (w.size() == 4 && isKeyword(w[0], "play") && isKeyword(w[2], "from") && w[3] == "0") {
        if (Sound* sound = find(w[1])) {
            sound->playFromStart();
        }
    } else if (w.size() == 3 && isKeyword(w[0], "status") && isKeyword(w[2], "mode")) {
        if (const Sound* sound = find(w[1])) {
            return sound->playing() ? "playing" : "stopped";
        }
    } else if (w.size() == 2 && isKeyword(w[0], "stop")) {
        if (Sound* sound = find(w[1])) {
            sound->stop();
        }
    } else if (w.size() == 2 && isKeyword(w[0], "close") && isKeyword(w[1], "all")) {
        // The map owns the sounds: clearing it destroys them and frees their aliases for a new
        // open.
        aliases_.clear();
    }
    return {};
}

Sound* SoundCommands::find(const std::string& alias) const {
    const auto it = aliases_.find(caseFolded(alias));
    return it == aliases_.end() ? nullptr : it->second.get();
}

}  // namespace zorabo
