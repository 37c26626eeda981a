#include "runtime/qt/display_text.h"

#include <QFontMetrics>
#include <optional>

namespace zorabo {

namespace {

// The area of the label where `before` and `after` differ, when everything else of the
// text is drawn where it was.
std::optional<QRect> changedArea(const QLabel& label, const QString& before, const QString& after) {
    if (label.wordWrap() || label.textFormat() == Qt::RichText || Qt::mightBeRichText(after) ||
        before.contains(QLatin1Char('\n')) || after.contains(QLatin1Char('\n'))) {
        return std::nullopt;
    }
    const QFontMetrics metrics = label.fontMetrics();
    const int width = metrics.horizontalAdvance(after);
    if (before.size() != after.size() || metrics.horizontalAdvance(before) != width) {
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
    const QRect contents = label.contentsRect();
    int left = contents.left();
    if (label.alignment() & Qt::AlignHCenter) {
        left += (contents.width() - width) / 2;
    } else if (label.alignment() & Qt::AlignRight) {
        left += contents.width() - width;
    }
    // A character's ink may reach beyond its advance, and the alignment rounds: a margin
    // of a character's average width on each side covers both.
    const int margin = metrics.averageCharWidth();
    const int from = left + metrics.horizontalAdvance(after.left(first)) - margin;
    const int to = left + metrics.horizontalAdvance(after.left(end)) + margin;
    return QRect(QPoint(from, contents.top()), QPoint(to, contents.bottom()))
        .intersected(label.rect());
}

}  // namespace

void setLabelText(QLabel& label, const QString& text) {
    const QString before = label.text();
    if (before == text) {
        return;
    }
    const std::optional<QRect> changed = changedArea(label, before, text);
    if (!changed || !label.updatesEnabled()) {
        label.setText(text);
        return;
    }
    // The label would repaint all of itself: hold that back and repaint only what changed.
    label.setAttribute(Qt::WA_UpdatesDisabled, true);
    label.setText(text);
    label.setAttribute(Qt::WA_UpdatesDisabled, false);
    label.update(*changed);
}

}  // namespace zorabo
