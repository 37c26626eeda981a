// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/widgets/entry_field_accessible.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

#include "runtime/widgets/accessible_text_items.h"
#include "runtime/widgets/entry_field.h"

namespace zorabo {

namespace {

// Lets assistive technology read and edit an EntryField through Qt's accessibility framework. A
// factory, once installed, is asked by Qt for an object's interface and makes an
// EntryFieldAccessible for entry fields only. That interface keeps no copy of the text: its
// answers about text, caret and selection are taken from the live widget at each call, and
// accessibleText() supplies the inherited text queries. Partial edits all end in replaceText(),
// which shares the takesText() check with setText(). Announcing a new text is a separate path that
// borrows only the field's name from the interface.
class EntryFieldAccessible : public QAccessibleWidget,
                             public AccessibleTextQueries,
                             public QAccessibleEditableTextInterface {
  public:
    explicit EntryFieldAccessible(EntryField* field)
        : QAccessibleWidget(field, QAccessible::EditableText) {}

    // With several base classes, each interface lies at its own address inside the object. The
    // caller gets an untyped pointer, so each cast must select the matching base first.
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
        // Exactly one of editable and readOnly is set, so a disabled field also reports itself as
        // read-only.
        state.editable = takesText();
        state.readOnly = !takesText();
        state.selectableText = true;
        return state;
    }

    // The name, value and the like here; a run of the text comes from the queries.
    using AccessibleTextQueries::text;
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
        // A line edit has at most one selection, so index 0 is the only valid one. Otherwise both
        // offsets stay 0, where QLineEdit itself would give -1.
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
            // QLineEdit wants a length, not an end: offsets 2 and 5 become start 2, length 3, with
            // the caret at 5.
            field().setSelection(startOffset, endOffset - startOffset);
        }
    }
    [[nodiscard]] int cursorPosition() const override { return field().cursorPosition(); }
    void setCursorPosition(int position) override { field().setCursorPosition(position); }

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
        // With the caret at x = 50 after two characters, each 10 wide, offset 3 starts at 50 + 30
        // - 20 = 60 and offset 0 at 50 + 0 - 20 = 30.
        const int left = caret.center().x() + metrics.horizontalAdvance(text.left(offset)) -
                         metrics.horizontalAdvance(text.left(field().cursorPosition()));
        const QRect area(left, caret.top(), metrics.horizontalAdvance(text.mid(offset, 1)),
                         caret.height());
        return QRect(field().mapToGlobal(area.topLeft()), area.size());
    }
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = field().mapFromGlobal(point);
        // cursorPositionAt() answers with the nearest position even for a point beyond the text,
        // so points outside the widget are sorted out first.
        return field().rect().contains(local) ? field().cursorPositionAt(local) : -1;
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        // Moving the caret scrolls the field to it. The start comes last, so it is the end left in
        // view when the range is wider than the field; the caret stays there.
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
        const TextSpan span = clampedSpan(characterCount(), startOffset, endOffset);
        // insert() puts its text in place of the selection: replacing 0 to 2 of "0130" with "12"
        // gives "1230". An empty span merely places the caret, which makes this a plain insertion.
        // The digit filter on key presses is not passed, but the field's maximum length still
        // applies.
        field().setSelection(span.start, span.end - span.start);
        field().insert(text);
    }

  private:
    // The cast holds because the constructor accepts nothing but an EntryField.
    [[nodiscard]] EntryField& field() const { return *static_cast<EntryField*>(widget()); }
    [[nodiscard]] bool takesText() const { return field().isEnabled() && !field().isReadOnly(); }
    [[nodiscard]] QString accessibleText() const override { return field().text(); }
};

QAccessibleInterface* entryFieldInterface(const QString& className, QObject* object) {
    (void)className;
    // The class name cannot tell the types apart: EntryField declares no Q_OBJECT, so its
    // meta-object reports QLineEdit. For other objects the null result lets Qt go on to its other
    // factories.
    if (auto* field = dynamic_cast<EntryField*>(object)) {
        return new EntryFieldAccessible(field);
    }
    return nullptr;
}

}  // namespace

void installEntryFieldAccessibility() {
    // Qt asks the factory installed last first, which puts this one ahead of its own for widgets.
    QAccessible::installFactory(entryFieldInterface);
}

void announceNewText(QLineEdit& field) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // The name a reader knows the field by: its caption's, where the form gives it none.
    const QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&field);
    // A field called "Minutes" showing 30 is announced as "Minutes 30"; without an interface the
    // name is empty and the text follows a single space.
    const QString name = interface != nullptr ? interface->text(QAccessible::Name) : QString();
    QAccessibleAnnouncementEvent event(&field, name + QLatin1Char(' ') + field.text());
    QAccessible::updateAccessibility(&event);
#else
    (void)field;
#endif
}

}  // namespace zorabo
