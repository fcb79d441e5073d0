/*
 * Converts a seal design between its three planes and a text of one letter per pixel, and wraps
 * that text in the HTML order form. BMPTOSTR and designFromText are counterparts, so a change to
 * the letters must be made in both. designPicture turns decoded planes back into a canvas bitmap.
 */
#include "order_page.h"

#include "seal_sizes.h"

namespace koruvan {

namespace {

// Off the face the frame flag is ignored, so a frame pixel there is not carried by the text and
// decodes as no frame.
char letterFor(bool face, bool frame, bool stroke)
{
    if (!face)
        return stroke ? 'l' : 'b';
    if (frame)
        return stroke ? 'y' : 'r';
    return stroke ? 'g' : 'k';
}

} // namespace

QByteArray BMPTOSTR(const SealPlanes &planes, int width, int height)
{
    QByteArray text;
    if (width <= 0 || height <= 0)
        return text;
    // Each row takes width letters and a line break, less the break after the last row: 3 x 2
    // pixels give 2 * 4 - 1 = 7 bytes. The loop writes through a raw pointer, so it must produce
    // exactly this many.
    text.resize(static_cast<qsizetype>(height) * (width + 1) - 1);
    char *out = text.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t *strokes = planes.BMPARY1.row(y);
        const uint8_t *frame = planes.BMPARYWAKU.row(y);
        const uint8_t *face = planes.BMPARYINZAI.row(y);
        for (int x = 0; x < width; ++x)
            *out++ = letterFor(face[x], frame[x], strokes[x]);
        if (y + 1 < height)
            *out++ = '\n';
    }
    return text;
}

QByteArray orderPage(const QString &formAction, const QByteArray &fragment, int width, int height,
                     const QByteArray &designText)
{
    QByteArray page;
    page.reserve(designText.size() + fragment.size() + 1024);
    const auto line = [&page](const QByteArray &text) { page += text + '\n'; };
    line("<HTML lang=\"ja\">"); // Japanese text drawn with a Japanese text face, not whatever font comes first
    line("<head>");
    line("<meta charset=\"UTF-8\">");
    line("<title>版下データの転送</title>");
    line("</head>");
    line("<BODY>");
    line("<H2>版下データの転送</H2>");
    line("<P>作成したオリジナルの印影の印鑑を注文するためにデータを転送します。<BR>");
    line("印材を選び、料金を確認して「データ送信」を押してください。</P>");
    line("<form method=\"post\" action=\"" + formAction.toUtf8() + "\">");
    line(fragment);
    line("<input name=\"machine\" type=\"hidden\" value=\"android\">");
    line("<input type=\"hidden\" name=\"width\" value=\"" + QByteArray::number(width) + "\">");
    line("<input type=\"hidden\" name=\"height\" value=\"" + QByteArray::number(height) + "\">");
    // The design text goes into the attribute unescaped; BMPTOSTR yields only letters and line
    // breaks, none of which can end the quoted value.
    line("<input type=\"hidden\" name=\"txt\" value=\"" + designText + "\">");
    line("<input type=\"submit\" value=\"データ送信\">");
    line("</form>");
    line("</BODY>");
    line("</HTML>");
    return page;
}

QString orderFileAddress(const QString &path) { return QStringLiteral("file:///") + path; }

std::optional<DesignPlanes> designFromText(const QByteArray &text, int width, int height, QString *error)
{
    const auto fail = [error](const QString &reason) -> std::optional<DesignPlanes> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    // The bounds are checked before any pixel is stored, because the loops below index the planes
    // directly by x and y.
    if (width <= 0 || height <= 0 || width > kPlaneSide || height > kPlaneSide)
        return fail(QStringLiteral("the size %1 x %2 is not a seal size").arg(width).arg(height));
    DesignPlanes design;
    design.width = width;
    design.height = height;
    qsizetype at = 0;
    const qsizetype end = text.size();
    for (int y = 0; y < height; ++y) {
        if (y > 0) {
            if (at < end && text[at] == '\r')
                ++at;
            // Here y counts from zero and names the row about to start, which equals the one-based
            // number of the row just read. That finished row is the one reported, as it was too
            // long or the text stopped after it.
            if (at >= end || text[at] != '\n')
                return fail(QStringLiteral("row %1 does not hold %2 letters").arg(y).arg(width));
            ++at;
        }
        // Guarantees that the inner loop can read width letters. A row that is too short but
        // followed by more text passes, and its early line break is then refused as a foreign
        // letter.
        if (end - at < width)
            return fail(QStringLiteral("row %1 does not hold %2 letters").arg(y + 1).arg(width));
        for (int x = 0; x < width; ++x, ++at) {
            // The starting values are those of 'k', so each case sets only what differs from a
            // bare face pixel.
            bool face = true, frame = false, stroke = false;
            switch (text[at]) {
            case 'g':
                stroke = true;
                break;
            case 'k':
                break;
            case 'y':
                frame = stroke = true;
                break;
            case 'r':
                frame = true;
                break;
            case 'l':
                face = false;
                stroke = true;
                break;
            case 'b':
                face = false;
                break;
            default:
                return fail(QStringLiteral("row %1 holds a letter other than g, k, y, r, l, b").arg(y + 1));
            }
            design.strokes.at(x, y) = stroke;
            design.frame.at(x, y) = frame;
            design.face.at(x, y) = face;
        }
    }
    // One line break may end the text.
    if (at < end && text[at] == '\r')
        ++at;
    if (at < end && text[at] == '\n')
        ++at;
    // Anything left after the optional final break, even a second empty line, makes the text
    // invalid.
    if (at != end)
        return fail(QStringLiteral("the text holds more than %1 rows of %2 letters").arg(height).arg(width));
    return design;
}

QImage designPicture(const DesignPlanes &design)
{
    SealCanvas canvas;
    // The canvas is given a single side length, taken from the design's width. The planes are
    // filled before ARYTOIMG draws from them into BMP1.
    canvas.resizeCanvas(design.width);
    canvas.planes.BMPARY1 = design.strokes;
    canvas.planes.BMPARYWAKU = design.frame;
    canvas.planes.BMPARYINZAI = design.face;
    canvas.ARYTOIMG(canvas.BMP1);
    return canvas.BMP1;
}

} // namespace koruvan
