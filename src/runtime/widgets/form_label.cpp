// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/widgets/form_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <cmath>
#include <utility>
#include <vector>

#include "runtime/widgets/accessible_text_items.h"

namespace zorabo {

namespace {

// The text with its compatibility characters in their plain forms ("０８：０５" is "08:05").
QString spokenText(const QString& shown) {
    return shown.normalized(QString::NormalizationForm_KC);
}

// What a screen reader sees of a label of the form: as of a QLabel, static text whose name
// is the text shown (unless it was given a name of its own), and that text through a text
// interface that only reads. Both read the text in the plain forms of its characters: the
// read-outs show full-width digits and colons, which speech engines pass over in silence,
// and a screen reader sends the text as it gets it.
class AccessibleFormLabel : public QAccessibleWidget, public AccessibleTextQueries {
  public:
    explicit AccessibleFormLabel(FormLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // The name, value and the like here; a run of the text comes from the queries.
    using AccessibleTextQueries::text;
    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return spokenText(label().text());
        }
        return QAccessibleWidget::text(kind);
    }

    // Nothing to select and no caret.
    void selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    [[nodiscard]] int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}

    // A character read is where its character is shown, where each shown character reads
    // as one; otherwise the whole text is where each one is.
    [[nodiscard]] QRect characterRect(int offset) const override {
        if (offset < 0 || offset >= characterCount()) {
            return {};
        }
        const QRect area = accessibleText().size() == label().text().size()
                               ? label().characterRect(offset)
                               : label().contentsRect();
        return QRect(label().mapToGlobal(area.topLeft()), area.size());
    }
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override {
        for (int offset = 0; offset < characterCount(); ++offset) {
            if (characterRect(offset).contains(point)) {
                return offset;
            }
        }
        return -1;
    }

  private:
    [[nodiscard]] const FormLabel& label() const {
        return *static_cast<const FormLabel*>(widget());
    }
    [[nodiscard]] QString accessibleText() const override { return spokenText(label().text()); }
};

QAccessibleInterface* accessibleFormLabel(const QString& /*className*/, QObject* object) {
    auto* label = dynamic_cast<FormLabel*>(object);
    return label != nullptr ? new AccessibleFormLabel(label) : nullptr;
}

}  // namespace

FormLabel::FormLabel(const QString& text, QWidget* parent) : QFrame(parent), text_(text) {
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleFormLabel);
        return true;
    }();
    static_cast<void>(accessible);
}

void FormLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update(contentsRect());
}

// Where each character of a one-line text starts, and where the text ends, from the
// characters' advances (which need no shaping of the text).
std::vector<qreal> FormLabel::startsOf(const QString& text) const {
    const QFontMetricsF metrics(font(), this);
    std::vector<qreal> starts;
    starts.reserve(static_cast<std::size_t>(text.size()) + 1);
    qreal x = 0;
    for (const QChar character : text) {
        starts.push_back(x);
        x += metrics.horizontalAdvance(character);
    }
    starts.push_back(x);
    return starts;
}

qreal FormLabel::leftOf(const QString& text, qreal width) const {
    const QRect contents = contentsRect();
    const Qt::Alignment align = QStyle::visualAlignment(
        text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment_);
    if (align & Qt::AlignHCenter) {
        return contents.left() + (contents.width() - width) / 2;
    }
    if (align & Qt::AlignRight) {
        return contents.left() + contents.width() - width;
    }
    return contents.left();
}

QRect FormLabel::characterRect(qsizetype index) const {
    const std::vector<qreal> starts = startsOf(text_);
    const qreal left = leftOf(text_, starts.back());
    const auto at = static_cast<std::size_t>(index);
    const QRect contents = contentsRect();
    return QRect(QPoint(static_cast<int>(std::floor(left + starts[at])), contents.top()),
                 QPoint(static_cast<int>(std::ceil(left + starts[at + 1])) - 1, contents.bottom()));
}

// The area of the label where `before` and `after` differ, when everything else of the
// text is drawn where it was: one line of the same length and width.
std::optional<QRect> FormLabel::changedArea(const QString& before, const QString& after) {
    const std::vector<qreal> starts = startsOf(after);
    const qreal width = starts.back();
    const qreal widthBefore = std::exchange(measuredWidth_, width).value_or(-1);
    if (before.size() != after.size() || widthBefore != width) {
        return std::nullopt;
    }
    qsizetype first = 0;
    while (before[first] == after[first]) {
        ++first;
    }
    qsizetype end = after.size();
    while (before[end - 1] == after[end - 1]) {
        --end;
    }
    const QRect contents = contentsRect();
    const qreal left = leftOf(after, width);
    // Shaping the whole text places the characters within a pixel or two of their advances
    // (kerning), a character's ink may reach beyond its advance, and the alignment rounds:
    // a margin of a character's average width on each side covers all three.
    const qreal margin = QFontMetricsF(font(), this).averageCharWidth();
    const qreal from = left + starts[static_cast<std::size_t>(first)] - margin;
    const qreal to = left + starts[static_cast<std::size_t>(end)] + margin;
    return QRect(QPoint(static_cast<int>(std::floor(from)), contents.top()),
                 QPoint(static_cast<int>(std::ceil(to)), contents.bottom()))
        .intersected(contents);
}

void FormLabel::showText(const QString& shown) {
    if (shown == text_) {
        return;
    }
    const QString before = std::exchange(text_, shown);
    const bool oneLine = !before.contains(QLatin1Char('\n')) && !shown.contains(QLatin1Char('\n'));
    if (!oneLine) {
        measuredWidth_.reset();
    }
    const std::optional<QRect> changed =
        oneLine ? changedArea(before, shown) : std::optional<QRect>();
    update(changed ? *changed : contentsRect());
    if (QAccessible::isActive()) {
        if (accessibleName().isEmpty()) {
            QAccessibleEvent event(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
        QAccessibleTextUpdateEvent event(this, 0, spokenText(before), spokenText(shown));
        QAccessible::updateAccessibility(&event);
    }
}

void FormLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        measuredWidth_.reset();
    }
    QFrame::changeEvent(event);
}

void FormLabel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // A repaint inside the frame leaves the frame as it is, but where the screen's scale is
    // no whole number a pixel beside the frame shares a screen pixel with it.
    const qreal scale = devicePixelRatioF();
    if (!contentsRect().contains(event->rect()) || scale != std::round(scale)) {
        drawFrame(&painter);
    }
    const Qt::LayoutDirection direction = text_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags =
        static_cast<int>(QStyle::visualAlignment(direction, alignment_)) |
        (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), text_,
                          foregroundRole());
}

}  // namespace zorabo
