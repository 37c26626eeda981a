// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/form_label.h"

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

namespace zorabo {

namespace {

// What a screen reader sees of a label of the form: as of a QLabel, static text whose name
// is the text shown (unless it was given a name of its own).
class AccessibleFormLabel : public QAccessibleWidget {
  public:
    explicit AccessibleFormLabel(FormLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return static_cast<const FormLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(kind);
    }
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
    qreal left = contents.left();
    const Qt::Alignment align = QStyle::visualAlignment(
        after.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment_);
    if (align & Qt::AlignHCenter) {
        left += (contents.width() - width) / 2;
    } else if (align & Qt::AlignRight) {
        left += contents.width() - width;
    }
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
    if (accessibleName().isEmpty()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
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
