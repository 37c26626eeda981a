#include "runtime/qt/display_text.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QVariant>
#include <optional>

namespace zorabo {

namespace {

// A one-line text laid out in a font: its width, and where each character starts.
class LineLayout {
  public:
    LineLayout(const QString& text, const QFont& font) : layout_(text, font) {
        QTextOption option;
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout_.setTextOption(option);
        layout_.beginLayout();
        line_ = layout_.createLine();
        layout_.endLayout();
    }

    [[nodiscard]] int width() const { return qRound(line_.naturalTextWidth()); }
    [[nodiscard]] int startOf(qsizetype position) const {
        return qRound(line_.cursorToX(static_cast<int>(position)));
    }

  private:
    QTextLayout layout_;
    QTextLine line_;
};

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
// text is drawn where it was; `after` is laid out in `layout`.
std::optional<QRect> changedArea(const QLabel& label, const QString& before, const QString& after,
                                 const LineLayout& layout) {
    const int width = layout.width();
    if (before.size() != after.size()) {
        return std::nullopt;
    }
    const std::optional<int> beforeWidth = rememberedWidth(label, before);
    if ((beforeWidth ? *beforeWidth : LineLayout(before, label.font()).width()) != width) {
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
    const int margin = label.fontMetrics().averageCharWidth();
    const int from = left + layout.startOf(first) - margin;
    const int to = left + layout.startOf(end) + margin;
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
    const LineLayout layout(text, label.font());
    const std::optional<QRect> changed = changedArea(label, before, text, layout);
    label.setProperty(kShownWidth,
                      QVariant::fromValue(ShownWidth{text, label.font(), layout.width()}));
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
