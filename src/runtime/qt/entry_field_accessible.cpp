// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/entry_field_accessible.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <optional>
#include <vector>

#include "runtime/qt/entry_field.h"

namespace zorabo {

namespace {

struct Span {
    int start = 0;
    int end = 0;
};

// Where the items of a kind start in a text, with the text's end last: 0 and the end
// always, and between them every position where a character (grapheme), word or sentence
// begins. A field shows one row, so a line or a paragraph is the whole text.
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
Span itemNear(const QString& text, int offset, QAccessible::TextBoundaryType type, int step) {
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

class EntryFieldAccessible : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface {
  public:
    explicit EntryFieldAccessible(EntryField* field)
        : QAccessibleWidget(field, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = takesText();
        state.readOnly = !takesText();
        state.selectableText = true;
        return state;
    }

    [[nodiscard]] QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Value) {
            return field().text();
        }
        return QAccessibleWidget::text(type);
    }

    void setText(QAccessible::Text type, const QString& text) override {
        if (type == QAccessible::Value && takesText()) {
            field().setText(text);
        }
    }

    // Selection and caret.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && field().hasSelectedText()) {
            *startOffset = field().selectionStart();
            *endOffset = field().selectionEnd();
        }
    }
    [[nodiscard]] int selectionCount() const override { return field().hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) {
            field().deselect();
        }
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) {
            field().setSelection(startOffset, endOffset - startOffset);
        }
    }
    [[nodiscard]] int cursorPosition() const override { return field().cursorPosition(); }
    void setCursorPosition(int position) override { field().setCursorPosition(position); }

    // The text and its items.
    [[nodiscard]] QString text(int startOffset, int endOffset) const override {
        const Span span = clamped(startOffset, endOffset);
        return field().text().mid(span.start, span.end - span.start);
    }
    [[nodiscard]] int characterCount() const override {
        return static_cast<int>(field().text().size());
    }
    [[nodiscard]] QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type,
                                           int* startOffset, int* endOffset) const override {
        return item(offset, type, -1, startOffset, endOffset);
    }
    [[nodiscard]] QString textAtOffset(int offset, QAccessible::TextBoundaryType type,
                                       int* startOffset, int* endOffset) const override {
        return item(offset, type, 0, startOffset, endOffset);
    }
    [[nodiscard]] QString textAfterOffset(int offset, QAccessible::TextBoundaryType type,
                                          int* startOffset, int* endOffset) const override {
        return item(offset, type, 1, startOffset, endOffset);
    }
    [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override {
        // One run of text without attributes of its own.
        (void)offset;
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Where the characters are on the screen. The field's text moves as a whole (centred,
    // scrolled sideways): a character lies as far from the caret as the text between them
    // is wide.
    [[nodiscard]] QRect characterRect(int offset) const override {
        const QString text = field().text();
        if (offset < 0 || offset >= text.size()) {
            return {};
        }
        const QFontMetrics metrics(field().font());
        const QRect caret = field().cursorRect();
        const int left = caret.center().x() + metrics.horizontalAdvance(text.left(offset)) -
                         metrics.horizontalAdvance(text.left(field().cursorPosition()));
        const QRect area(left, caret.top(), metrics.horizontalAdvance(text.mid(offset, 1)),
                         caret.height());
        return QRect(field().mapToGlobal(area.topLeft()), area.size());
    }
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = field().mapFromGlobal(point);
        return field().rect().contains(local) ? field().cursorPositionAt(local) : -1;
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        field().setCursorPosition(endIndex);
        field().setCursorPosition(startIndex);
    }

    // Editing in part: as a paste of the new text over the old.
    void deleteText(int startOffset, int endOffset) override {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        if (!takesText()) {
            return;
        }
        const Span span = clamped(startOffset, endOffset);
        field().setSelection(span.start, span.end - span.start);
        field().insert(text);
    }

  private:
    [[nodiscard]] EntryField& field() const { return *static_cast<EntryField*>(widget()); }
    [[nodiscard]] bool takesText() const { return field().isEnabled() && !field().isReadOnly(); }

    // Offsets within the text, the end -1 meaning the text's end.
    [[nodiscard]] Span clamped(int startOffset, int endOffset) const {
        const int count = characterCount();
        const int end = endOffset < 0 ? count : std::clamp(endOffset, 0, count);
        return {std::clamp(startOffset, 0, end), end};
    }

    [[nodiscard]] QString item(int offset, QAccessible::TextBoundaryType type, int step,
                               int* startOffset, int* endOffset) const {
        const QString text = field().text();
        const Span span = itemNear(text, offset, type, step);
        *startOffset = span.start;
        *endOffset = span.end;
        return span.start < 0 ? QString() : text.mid(span.start, span.end - span.start);
    }
};

QAccessibleInterface* entryFieldInterface(const QString& className, QObject* object) {
    (void)className;
    if (auto* field = dynamic_cast<EntryField*>(object)) {
        return new EntryFieldAccessible(field);
    }
    return nullptr;
}

}  // namespace

void installEntryFieldAccessibility() {
    QAccessible::installFactory(entryFieldInterface);
}

}  // namespace zorabo
