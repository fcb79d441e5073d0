#pragma once
// Drawing an SVG picture within a time budget. The toolkit's renderer cannot be stopped once
// it has begun, so it draws through a paint device of ours that forwards every drawing call to
// an image and, once the budget is spent, drops the rest: the render then runs out at once
// and the picture is refused.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace koruvan {

struct SvgRendering
{
    QImage picture; // transparent where the picture draws nothing; null on failure
    bool overBudget = false;
    QString error; // empty when drawn
};

// Draws the SVG document at its own size (at most maxPixels pixels), in at most budgetMs.
SvgRendering renderSvgWithin(const QByteArray &document, int budgetMs, qint64 maxPixels);

// Whether an image reader's format name is that of an SVG document (plain or compressed).
bool looksLikeSvg(const QByteArray &format);

} // namespace koruvan
