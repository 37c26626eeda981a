// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QString>

namespace zorabo {

// A run of a text's characters, from `start` up to (not including) `end`.
struct TextSpan {
    int start = 0;
    int end = 0;
};

// The run from `startOffset` to `endOffset` that lies within a text of `characterCount`
// characters, an end of -1 meaning the text's end.
[[nodiscard]] TextSpan clampedSpan(int characterCount, int startOffset, int endOffset);

// A screen reader's query for the character (grapheme), word, sentence, line or paragraph
// before (step -1), at (0) or after (+1) the one that holds the character at `offset` of a
// text of one row: the item's text, with its start and end in `startOffset` and `endOffset`.
// At the end of the text the last item is the one at it; at the text's edge where there is
// no such item the answer is empty there; an offset outside the text gives empty at -1.
//
// Qt's own answer to these queries (the text interface's defaults) spins for ever at the
// end of the text (Qt 6.4, and still 6.8); this one comes from a search of our own.
[[nodiscard]] QString accessibleTextItem(const QString& text, int offset,
                                         QAccessible::TextBoundaryType type, int step,
                                         int* startOffset, int* endOffset);

// The queries of a text interface that only read: the text, its length, its items and one run
// of attributes, all over the text that `accessibleText` gives.
class AccessibleTextQueries : public QAccessibleTextInterface {
  public:
    [[nodiscard]] QString text(int startOffset, int endOffset) const override;
    [[nodiscard]] int characterCount() const override;
    [[nodiscard]] QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type,
                                           int* startOffset, int* endOffset) const override;
    [[nodiscard]] QString textAtOffset(int offset, QAccessible::TextBoundaryType type,
                                       int* startOffset, int* endOffset) const override;
    [[nodiscard]] QString textAfterOffset(int offset, QAccessible::TextBoundaryType type,
                                          int* startOffset, int* endOffset) const override;
    // One run of text without attributes of its own.
    [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override;

  protected:
    [[nodiscard]] virtual QString accessibleText() const = 0;
};

}  // namespace zorabo
