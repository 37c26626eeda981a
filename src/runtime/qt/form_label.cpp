#include "runtime/qt/form_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

namespace zorabo {

namespace {

// The characters of the read-outs of times and numbers, in both widths.
constexpr std::u16string_view kReadOutCharacters = u"0123456789:０１２３４５６７８９：";

bool isOneLine(const QLabel& label, const QString& text) {
    return !label.wordWrap() && label.textFormat() != Qt::RichText && !Qt::mightBeRichText(text) &&
           !text.contains(QLatin1Char('\n'));
}

// A one-line text laid out and shaped as QPainter does it for a label.
struct ShapedLine {
    ShapedLine(const QString& text, const QFont& font, const QPaintDevice* device)
        : layout(text, font, device) {
        layout.beginLayout();
        line = layout.createLine();
        layout.endLayout();
    }
    QTextLayout layout;
    QTextLine line;
};

// Qt places text in fixed point with six fractional bits, truncated.
qreal toFixedPoint(qreal value) {
    return std::trunc(value * 64) / 64;
}

}  // namespace

const QHash<char16_t, FormLabel::Glyph>& FormLabel::glyphs() {
    if (glyphs_) {
        return *glyphs_;
    }
    QHash<char16_t, Glyph>& table = glyphs_.emplace();
    QString pairs;
    std::vector<const Glyph*> expected;
    for (const char16_t character : kReadOutCharacters) {
        const ShapedLine alone(QString(QChar(character)), font(), this);
        const QList<QGlyphRun> runs = alone.layout.glyphRuns();
        if (runs.size() == 1 && runs.front().glyphIndexes().size() == 1) {
            table.insert(character,
                         Glyph{runs.front().rawFont(), runs.front().glyphIndexes().front(),
                               alone.line.horizontalAdvance()});
        }
    }
    // Every pair of them shaped as one text: where kerning, a ligature or an offset changes
    // a pair, the text is not drawn glyph by glyph.
    for (auto first = table.cbegin(); first != table.cend(); ++first) {
        for (auto second = table.cbegin(); second != table.cend(); ++second) {
            pairs += QChar(first.key());
            pairs += QChar(second.key());
            expected.push_back(&first.value());
            expected.push_back(&second.value());
        }
    }
    const ShapedLine shaped(pairs, font(), this);
    struct Placed {
        QRawFont font;
        quint32 index;
        QPointF position;
    };
    std::vector<Placed> placed;
    for (const QGlyphRun& run : shaped.layout.glyphRuns()) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            placed.push_back({run.rawFont(), indexes[i], positions[i]});
        }
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.position.x() < b.position.x();
    });
    bool oneByOne = placed.size() == expected.size();
    qreal x = 0;
    for (std::size_t i = 0; oneByOne && i < placed.size(); ++i) {
        oneByOne = placed[i].index == expected[i]->index && placed[i].font == expected[i]->font &&
                   placed[i].position.x() == x && placed[i].position.y() == placed[0].position.y();
        x += expected[i]->advance;
    }
    if (!oneByOne) {
        table.clear();
    }
    return table;
}

std::optional<std::vector<const FormLabel::Glyph*>> FormLabel::glyphsOf(const QString& text) {
    // Any other text is left to Qt without looking anything up.
    const bool readOut = std::all_of(text.begin(), text.end(), [](QChar character) {
        return kReadOutCharacters.find(character.unicode()) != std::u16string_view::npos;
    });
    if (text.isEmpty() || !readOut || !isOneLine(*this, text)) {
        return std::nullopt;
    }
    const QHash<char16_t, Glyph>& table = glyphs();
    std::vector<const Glyph*> found;
    found.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar character : text) {
        const auto glyph = table.constFind(character.unicode());
        if (glyph == table.cend()) {
            return std::nullopt;
        }
        found.push_back(&glyph.value());
    }
    return found;
}

FormLabel::Starts FormLabel::startsOf(const std::vector<const Glyph*>& glyphs) {
    Starts starts;
    starts.reserve(glyphs.size() + 1);
    qreal x = 0;
    for (const Glyph* glyph : glyphs) {
        starts.push_back(x);
        x += glyph->advance;
    }
    starts.push_back(x);
    return starts;
}

FormLabel::Starts FormLabel::startsOf(const QString& text) {
    if (const auto found = glyphsOf(text)) {
        return startsOf(*found);
    }
    Starts starts;
    starts.reserve(static_cast<std::size_t>(text.size()) + 1);
    qreal x = 0;
    // Shaping the whole text would place the characters within a pixel or two of their
    // advances each on its own (kerning), which the margin around a change covers.
    const QFontMetricsF metrics(font(), this);
    for (const QChar character : text) {
        starts.push_back(x);
        x += metrics.horizontalAdvance(character);
    }
    starts.push_back(metrics.horizontalAdvance(text));
    return starts;
}

// The area of the label where `before` and `after` differ, when everything else of the
// text is drawn where it was; `starts` are those of `after`.
std::optional<QRect> FormLabel::changedArea(const QString& before, const QString& after,
                                            const Starts& starts) {
    const qreal width = starts.back();
    if (before.size() != after.size() || measuredText_ != before || measuredWidth_ != width) {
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
    if (alignment() & Qt::AlignHCenter) {
        left += (contents.width() - width) / 2;
    } else if (alignment() & Qt::AlignRight) {
        left += contents.width() - width;
    }
    const auto at = [](qsizetype index) { return static_cast<std::size_t>(index); };
    qreal from = left + starts[at(first)];
    qreal to = left + starts[at(end)];
    const auto oldGlyphs = glyphsOf(before);
    const auto newGlyphs = glyphsOf(after);
    if (oldGlyphs && newGlyphs) {
        // Drawn from glyphs, the change reaches as far as the ink of the glyphs that go and
        // of those that come, where each starts; a pixel more on each side for the edges
        // that antialiasing shades and for the rounding of the alignment.
        const Starts oldStarts = startsOf(*oldGlyphs);
        from = std::numeric_limits<qreal>::max();
        to = std::numeric_limits<qreal>::lowest();
        for (qsizetype i = first; i < end; ++i) {
            for (const auto& [glyph, start] : {std::pair{(*oldGlyphs)[at(i)], oldStarts[at(i)]},
                                               std::pair{(*newGlyphs)[at(i)], starts[at(i)]}}) {
                const QRectF ink = glyph->font.boundingRect(glyph->index);
                from = std::min(from, left + start + ink.left());
                to = std::max(to, left + start + ink.right());
            }
        }
        from -= 2;
        to += 2;
    } else {
        // A character's ink may reach beyond its advance, and the alignment rounds: a
        // margin of a character's average width on each side covers both.
        const int margin = fontMetrics().averageCharWidth();
        from -= margin;
        to += margin;
    }
    return QRect(QPoint(static_cast<int>(std::floor(from)), contents.top()),
                 QPoint(static_cast<int>(std::ceil(to)), contents.bottom()))
        .intersected(rect());
}

void FormLabel::showText(const QString& shown) {
    const QString before = text();
    if (before == shown) {
        return;
    }
    if (!isOneLine(*this, shown) || !isOneLine(*this, before)) {
        measuredText_.clear();
        setText(shown);
        return;
    }
    const Starts starts = startsOf(shown);
    const std::optional<QRect> changed = changedArea(before, shown, starts);
    measuredText_ = shown;
    measuredWidth_ = starts.back();
    if (!changed || !updatesEnabled()) {
        setText(shown);
        return;
    }
    // The label would repaint all of itself: hold that back and repaint only what changed.
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setText(shown);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    update(*changed);
}

void FormLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        glyphs_.reset();
        measuredText_.clear();
    }
    QLabel::changeEvent(event);
}

void FormLabel::paintEvent(QPaintEvent* event) {
    if (!paintFromGlyphs(*event)) {
        QLabel::paintEvent(event);
    }
}

// Paints the label as QLabel does with its text drawn from the glyphs of its characters,
// where that gives the same pixels: a one-line text of read-out characters, at the top,
// at the left or in the middle, on a screen of unscaled pixels.
bool FormLabel::paintFromGlyphs(const QPaintEvent& event) {
    const QString shown = text();
    const Qt::Alignment align = QStyle::visualAlignment(Qt::LeftToRight, alignment());
    const bool plainPlace = (align & Qt::AlignVertical_Mask) == Qt::AlignTop &&
                            (align & (Qt::AlignRight | Qt::AlignJustify)) == 0 &&
                            (indent() == 0 || (indent() < 0 && frameWidth() == 0));
    if (!plainPlace || !isEnabled() || buddy() != nullptr || devicePixelRatioF() != 1.0) {
        return false;
    }
    const auto found = glyphsOf(shown);
    if (!found) {
        return false;
    }
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // The line's height is that of the label's font and of every font that gives a glyph.
    const QFontMetricsF metrics(font(), this);
    qreal width = 0;
    qreal ascent = metrics.ascent();
    qreal descent = metrics.descent();
    for (const Glyph* glyph : *found) {
        width += glyph->advance;
        ascent = std::max(ascent, glyph->font.ascent());
        descent = std::max(descent, glyph->font.descent());
    }
    const qreal offset = (align & Qt::AlignHCenter) ? (area.width() - width) / 2 : 0;
    const QPointF baseline(toFixedPoint(area.x() + offset), area.y() + ascent);

    QPainter painter(this);
    // A repaint inside the frame leaves the frame as it is.
    if (!area.contains(event.rect())) {
        drawFrame(&painter);
    }
    // Text reaching out of its place is cut off there.
    if (!QRectF(area).contains(QRectF(area.x() + offset, area.y(), width, ascent + descent))) {
        painter.setClipRect(QRectF(area), Qt::IntersectClip);
    }
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    QList<quint32> indexes;
    QList<QPointF> positions;
    qreal x = 0;
    for (std::size_t i = 0; i < found->size(); ++i) {
        const Glyph& glyph = *(*found)[i];
        indexes.push_back(glyph.index);
        positions.push_back(QPointF(x, 0));
        x += glyph.advance;
        if (i + 1 == found->size() || (*found)[i + 1]->font != glyph.font) {
            QGlyphRun run;
            run.setRawFont(glyph.font);
            run.setGlyphIndexes(indexes);
            run.setPositions(positions);
            painter.drawGlyphRun(baseline, run);
            indexes.clear();
            positions.clear();
        }
    }
    return true;
}

}  // namespace zorabo
