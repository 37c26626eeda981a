#include "runtime/qt/display_text.h"

#include <QFontMetrics>
#include <QVariant>
#include <optional>
#include <utility>

namespace zorabo {

namespace {

// Where the characters at `first` and at `end` of a one-line text start: the advances of
// the characters before them, each on its own. Shaping the whole text would place them
// within a pixel or two of that (kerning), which the margin around a change covers.
std::pair<int, int> startsOf(const QFontMetrics& metrics, const QString& text, qsizetype first,
                             qsizetype end) {
    int x = 0;
    int atFirst = 0;
    for (qsizetype i = 0; i < end; ++i) {
        if (i == first) {
            atFirst = x;
        }
        x += metrics.horizontalAdvance(text[i]);
    }
    return {atFirst, x};
}

// The width of the text a label shows, kept with the label: the next change needs it, and
// laying the text out again would cost as much as the change itself.
struct ShownWidth {
    QString text;
    QFont font;
    int width = 0;
};
constexpr const char* kShownWidth = "zoraboShownWidth";

std::optional<int> rememberedWidth(const QLabel& label, const QString& text) {
    const QVariant remembered = label.property(kShownWidth);
    if (!remembered.isValid()) {
        return std::nullopt;
    }
    const auto shown = remembered.value<ShownWidth>();
    if (shown.text != text || shown.font != label.font()) {
        return std::nullopt;
    }
    return shown.width;
}

// The area of the label where `before` and `after` differ, when everything else of the
// text is drawn where it was; `after` is `width` wide.
std::optional<QRect> changedArea(const QLabel& label, const QString& before, const QString& after,
                                 int width) {
    if (before.size() != after.size()) {
        return std::nullopt;
    }
    const QFontMetrics metrics = label.fontMetrics();
    const std::optional<int> beforeWidth = rememberedWidth(label, before);
    if ((beforeWidth ? *beforeWidth : metrics.horizontalAdvance(before)) != width) {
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
    const auto [firstStart, endStart] = startsOf(metrics, after, first, end);
    const int from = left + firstStart - margin;
    const int to = left + endStart + margin;
    return QRect(QPoint(from, contents.top()), QPoint(to, contents.bottom()))
        .intersected(label.rect());
}

bool isOneLine(const QLabel& label, const QString& text) {
    return !label.wordWrap() && label.textFormat() != Qt::RichText && !Qt::mightBeRichText(text) &&
           !text.contains(QLatin1Char('\n'));
}

}  // namespace

void setLabelText(QLabel& label, const QString& text) {
    const QString before = label.text();
    if (before == text) {
        return;
    }
    if (!isOneLine(label, text) || !isOneLine(label, before)) {
        label.setProperty(kShownWidth, QVariant());
        label.setText(text);
        return;
    }
    const int width = label.fontMetrics().horizontalAdvance(text);
    const std::optional<QRect> changed = changedArea(label, before, text, width);
    label.setProperty(kShownWidth, QVariant::fromValue(ShownWidth{text, label.font(), width}));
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
