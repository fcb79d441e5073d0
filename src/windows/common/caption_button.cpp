/*
 * Breaks a push button's caption into lines that fit its present size and paints them over the
 * style's empty button. updateLines measures and stores the result in lines_ and elided_; the
 * constructor, a resize and a font change run it, and paintEvent draws what was stored.
 */
#include "windows/common/caption_button.h"

#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>

namespace koruvan {

namespace {
constexpr int kSideMargin = 6; // inside the bevel on either side
}

CaptionButton::CaptionButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent) { updateLines(); }

QStringList CaptionButton::paintedLines() const { return lines_; }

void CaptionButton::updateLines()
{
    const QFontMetrics metrics(font());
    const int width = std::max(1, this->width() - 2 * kSideMargin);
    // A height of 40 with a line spacing of 15 gives 36 / 15 = 2 lines. The minimum of 1 keeps the
    // index room - 1 below valid on a very low button.
    const int room = std::max(1, (height() - 4) / metrics.lineSpacing());

    // Japanese breaks between any two characters; the layout knows where a break is allowed.
    QTextLayout layout(text(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList wrapped;
    QList<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts << line.textStart();
        wrapped << text().mid(line.textStart(), line.textLength());
    }
    layout.endLayout();

    elided_ = wrapped.size() > room;
    if (elided_) {
        wrapped = wrapped.mid(0, room);
        // The last line that fits takes all the text from its own start on, not just its wrapped
        // part, so the ellipsis stands for the whole rest.
        wrapped.last() = metrics.elidedText(text().mid(starts[room - 1]), Qt::ElideRight, width);
    }
    lines_ = wrapped;
    setToolTip(elided_ ? text() : QString());
    update();
}

void CaptionButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Without this the style would draw the caption a second time, unwrapped.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QFontMetrics metrics(font());
    const int lineHeight = metrics.lineSpacing();
    int y = (height() - lineHeight * static_cast<int>(lines_.size())) / 2;
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    for (const QString &line : lines_) {
        // A space left at a line break would push the centred line sideways, hence the trimming.
        painter.drawText(QRect(kSideMargin, y, width() - 2 * kSideMargin, lineHeight), Qt::AlignCenter, line.trimmed());
        y += lineHeight;
    }
}

void CaptionButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    updateLines();
}

void CaptionButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateLines();
}

} // namespace koruvan
