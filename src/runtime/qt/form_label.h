#pragma once

#include <QGlyphRun>
#include <QHash>
#include <QLabel>
#include <QRawFont>
#include <QString>
#include <optional>
#include <vector>

namespace zorabo {

// A label of the form. Its read-outs change every second, so both the change and the
// painting are kept small:
// - a new text repaints only the part that changed where the rest stays in place (when a
//   one-line text keeps its width, as the read-outs do from second to second): a repaint
//   sends its pixels to the window system, so one digit costs less than the whole box;
// - a one-line text of digits and colons is drawn from the glyphs of its characters,
//   looked up once for the label's font, instead of laying out and shaping the text
//   at every repaint. The pixels are those Qt's own label painting draws; any other text,
//   and wherever the glyphs would not be placed as Qt places them, is painted by QLabel.
class FormLabel : public QLabel {
  public:
    using QLabel::QLabel;

    void showText(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct Glyph {
        QRawFont font;
        quint32 index = 0;
        qreal advance = 0;
    };
    // Where each character of a one-line text starts, and where the text ends.
    using Starts = std::vector<qreal>;

    [[nodiscard]] const QHash<char16_t, Glyph>& glyphs();
    [[nodiscard]] std::optional<std::vector<const Glyph*>> glyphsOf(const QString& text);
    [[nodiscard]] static Starts startsOf(const std::vector<const Glyph*>& glyphs);
    [[nodiscard]] Starts startsOf(const QString& text);
    [[nodiscard]] std::optional<QRect> changedArea(const QString& before, const QString& after,
                                                   const Starts& starts);
    [[nodiscard]] bool paintFromGlyphs(const QPaintEvent& event);

    // The glyphs of the read-out characters in the label's font, once looked up; empty
    // where they are not placed one after the other when shaped together.
    std::optional<QHash<char16_t, Glyph>> glyphs_;
    // The shown text's width, kept for its next change.
    QString measuredText_;
    qreal measuredWidth_ = 0;
};

}  // namespace zorabo
