// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/widgets/accessible_text_items.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <optional>
#include <vector>

namespace zorabo {

namespace {

// Where the items of a kind start in a text, with the text's end last: 0 and the end
// always, and between them every position where a character (grapheme), word or sentence
// begins. The text is one row, so a line or a paragraph is the whole text.
std::vector<int> itemStarts(const QString& text, QAccessible::TextBoundaryType type) {
    std::vector<int> starts{0};
    const auto finderType = [type] {
        switch (type) {
            case QAccessible::CharBoundary:
                return std::optional(QTextBoundaryFinder::Grapheme);
            case QAccessible::WordBoundary:
                return std::optional(QTextBoundaryFinder::Word);
            case QAccessible::SentenceBoundary:
                return std::optional(QTextBoundaryFinder::Sentence);
            case QAccessible::ParagraphBoundary:
            case QAccessible::LineBoundary:
            case QAccessible::NoBoundary:
                break;
        }
        return std::optional<QTextBoundaryFinder::BoundaryType>();
    }();
    if (finderType) {
        QTextBoundaryFinder finder(*finderType, text);
        // Each step moves forward or ends (-1): the search ends at the text's end.
        for (int at = finder.toNextBoundary(); at > starts.back() && at < text.size();
             at = finder.toNextBoundary()) {
            // Every boundary starts a character or a sentence; a word starts where the
            // finder says so (the space after it belongs to it).
            if (*finderType != QTextBoundaryFinder::Word ||
                finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem)) {
                starts.push_back(at);
            }
        }
    }
    if (text.size() > starts.back()) {
        starts.push_back(static_cast<int>(text.size()));
    }
    return starts;
}

// The item before (-1), at (0) or after (+1) the one that holds the character at
// `offset`; at the end of the text the last item is the one at it. Empty, at -1, for an
// offset outside the text; empty at the text's edge where there is no such item.
TextSpan itemNear(const QString& text, int offset, QAccessible::TextBoundaryType type, int step) {
    if (offset < 0 || offset > text.size()) {
        return {-1, -1};
    }
    const std::vector<int> starts = itemStarts(text, type);
    if (starts.size() < 2) {
        return {0, 0};
    }
    // The item [starts[i], starts[i + 1]) that holds the offset.
    const auto after = std::upper_bound(starts.begin(), starts.end() - 1, offset);
    const auto at = static_cast<long>(after - starts.begin()) - 1;
    const long item = at + step;
    if (item < 0) {
        return {0, 0};
    }
    const auto last = static_cast<long>(starts.size()) - 2;
    if (item > last) {
        return {starts.back(), starts.back()};
    }
    return {starts[static_cast<std::size_t>(item)], starts[static_cast<std::size_t>(item) + 1]};
}

}  // namespace

TextSpan clampedSpan(int characterCount, int startOffset, int endOffset) {
    const int end = endOffset < 0 ? characterCount : std::clamp(endOffset, 0, characterCount);
    return {std::clamp(startOffset, 0, end), end};
}

QString accessibleTextItem(const QString& text, int offset, QAccessible::TextBoundaryType type,
                           int step, int* startOffset, int* endOffset) {
    const TextSpan span = itemNear(text, offset, type, step);
    *startOffset = span.start;
    *endOffset = span.end;
    return span.start < 0 ? QString() : text.mid(span.start, span.end - span.start);
}

QString AccessibleTextQueries::text(int startOffset, int endOffset) const {
    const TextSpan span = clampedSpan(characterCount(), startOffset, endOffset);
    return accessibleText().mid(span.start, span.end - span.start);
}

int AccessibleTextQueries::characterCount() const {
    return static_cast<int>(accessibleText().size());
}

QString AccessibleTextQueries::textBeforeOffset(int offset, QAccessible::TextBoundaryType type,
                                                int* startOffset, int* endOffset) const {
    return accessibleTextItem(accessibleText(), offset, type, -1, startOffset, endOffset);
}

QString AccessibleTextQueries::textAtOffset(int offset, QAccessible::TextBoundaryType type,
                                            int* startOffset, int* endOffset) const {
    return accessibleTextItem(accessibleText(), offset, type, 0, startOffset, endOffset);
}

QString AccessibleTextQueries::textAfterOffset(int offset, QAccessible::TextBoundaryType type,
                                               int* startOffset, int* endOffset) const {
    return accessibleTextItem(accessibleText(), offset, type, 1, startOffset, endOffset);
}

QString AccessibleTextQueries::attributes(int /*offset*/, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

}  // namespace zorabo
