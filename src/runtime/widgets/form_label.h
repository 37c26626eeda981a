// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QString>
#include <optional>
#include <vector>

namespace zorabo {

// A label of the form: plain text in its box, painted as a QLabel paints plain text (the
// style's item text). Its read-outs change every second, so a new text repaints only the
// part that changed where the rest stays in place (when a one-line text keeps its width,
// as the read-outs do from second to second): a repaint sends its pixels to the window
// system, so one digit costs less than the whole box. That is why it keeps its text itself:
// a QLabel repaints all of itself at every new text.
//
// Screen readers see it as a QLabel: static text named by its text, and that text through a
// text interface too, with its compatibility characters in their plain forms (full-width
// digits as ASCII digits, as NFKC gives them): no speech engine has a sound for "３０".
class FormLabel : public QFrame {
  public:
    explicit FormLabel(const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return text_; }
    // Shows `text`, repainting only what changed where that is all that changes.
    void showText(const QString& text);

    [[nodiscard]] Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);

    // Where the character at `index` of a one-line text is drawn, in the label's own pixels.
    [[nodiscard]] QRect characterRect(qsizetype index) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    [[nodiscard]] std::vector<qreal> startsOf(const QString& text) const;
    // Where a one-line text of that width starts, as it is aligned in the label.
    [[nodiscard]] qreal leftOf(const QString& text, qreal width) const;
    // Also keeps the width of `after` for the next change.
    [[nodiscard]] std::optional<QRect> changedArea(const QString& before, const QString& after);

    QString text_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    // The shown text's width in the label's font, once measured for a change.
    std::optional<qreal> measuredWidth_;
};

}  // namespace zorabo
