// lettering-sheet: seal impressions of names in the six typefaces, as the preview shows them.
//   lettering-sheet OUT.png                       the README sheet
//   lettering-sheet [--size I] [--direction D] [--typefaces t,i,..] [--zoom N] [--raw]
//                   [--font CODE=FILE]...
//                   OUT.png SURNAME [GIVEN]
//                                                 one row of six seals (I: size list index)
#include "lettering/glyph_outlines.h"
#include "canvas/preview.h"
#include "canvas/seal_layout.h"
#include "lettering/seal_lettering.h"
#include "canvas/seal_sizes.h"

#include <QCoreApplication>
#include <QPainter>
#include <QStringList>

#include <cstdio>

using namespace koruvan;
using namespace koruvan::lettering;

namespace {

// Set by --raw in main and read in impression(), which then returns before any canvas is laid out.
// It therefore overrides a row's design flag too.
bool showRaw = false; // the engine's picture instead of the preview

const QString kLabelFont = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");

// The impression of the name on a seal of the size list item, red on white; with design set,
// the design itself (what is carved: lettering and frame), black on white.
QImage impression(LetteringRequest request, int sizeIndex, bool design = false)
{
    // The request was taken by value, so fixing the size here does not change the caller's copy.
    request.setSizeIndex(sizeIndex);
    const LetteringResult lettering = renderSealLettering(request);
    // On failure the reason goes to stderr and a null image is returned. sheet() draws that as
    // nothing and carries on with the next typeface.
    if (!lettering.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(lettering.error));
        return {};
    }
    if (showRaw)
        return lettering.image;
    SealCanvas canvas;
    layOutSeal(canvas, sizeIndex);
    canvas.BMP1 = lettering.image;
    // Turns the picture into the canvas's dot planes, which the design branch below reads, and
    // then writes the picture back from them.
    canvas.IMGTOARY(canvas.BMP1);
    canvas.ARYTOIMG(canvas.BMP1);
    if (design) {
        const int side = canvas.width();
        QImage picture(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const SealPlanes &p = canvas.planes;
                // Lettering counts only where the seal's own plane is set, while the frame counts
                // everywhere. The planes are indexed column first, [x][y].
                const bool carved = (p.BMPARY1[x][y] && p.BMPARYINZAI[x][y]) || p.BMPARYWAKU[x][y];
                picture.setPixel(x, y, carved ? qRgb(30, 30, 30) : qRgb(255, 255, 255));
            }
        return picture;
    }
    PREVIEW(canvas, canvas.BMP5);
    return canvas.BMP5;
}

// Fills each glyph's outline at a moving pen position. Drawing through QFont would need a
// QGuiApplication, and main creates only a QCoreApplication.
void drawLabel(QPainter &painter, const QString &text, double x, double y, double em)
{
    double pen = x;
    // Goes by code points and not by UTF-16 units, so a rare kanji stored as a surrogate pair
    // stays one glyph.
    for (char32_t c : text.toUcs4()) {
        QPainterPath glyph = glyphOutline(kLabelFont, c);
        QTransform t;
        // Qt applies the later call first: the glyph is scaled to em and then moved to the pen. In
        // the other order the pen position would be scaled as well.
        t.translate(pen, y);
        t.scale(em, em);
        painter.fillPath(t.map(glyph), Qt::black);
        // A rough advance without font metrics: characters below U+2E80 take 0.55 em and CJK ones
        // a full em. At em 28 that is 15.4 and 28 pixels.
        pen += (c < 0x2e80 ? 0.55 : 1.0) * em;
    }
}

// One line of the sheet, drawn once in each shown typeface. The typeface in the request is
// overwritten by sheet().
struct Row
{
    QString caption;
    LetteringRequest request;
    int sizeIndex;
    bool design = false; // the design instead of its impression
};

// The columns of the sheet from left to right. --typefaces replaces the list, and the sheet's
// width follows its length.
QList<Typeface> shownTypefaces = {Typeface::Tensho, Typeface::Inso,   Typeface::Koin,
                                  Typeface::Reisho, Typeface::Kaisho, Typeface::Gyosho};

// Works in two passes, first measuring and then drawing. The sums must agree: a spacing changed in
// one pass has to be changed in the other, or rows are cut off or leave gaps.
QImage sheet(const QList<Row> &rows)
{
    constexpr int pad = 30, labelHeight = 44;
    int width = pad, height = pad;
    for (const Row &row : rows) {
        const int side = canvasSideForMm(sealSize(row.sizeIndex).mm);
        // With six typefaces and a side of 240 a row needs 30 + 6 * (240 + 30) = 1650 pixels
        // across; the widest row decides. The same row adds 44 + 40 + 240 + 30 = 354 to the
        // height.
        width = std::max(width, pad + int(shownTypefaces.size()) * (side + pad));
        height += labelHeight + 40 + side + pad;
    }
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    int y = pad;
    for (const Row &row : rows) {
        drawLabel(painter, row.caption, pad, y + 28, 28);
        y += labelHeight;
        const int side = canvasSideForMm(sealSize(row.sizeIndex).mm);
        for (int t = 0; t < shownTypefaces.size(); ++t) {
            LetteringRequest request = row.request;
            request.typeface = shownTypefaces[t];
            const int x = pad + t * (side + pad);
            drawLabel(painter, typefaceItem(request.typeface) + QStringLiteral(" ") + typefaceCode(request.typeface),
                      x + side / 2 - 40, y + 28, 26);
            painter.drawImage(x, y + 40, impression(request, row.sizeIndex, row.design));
        }
        y += 40 + side + pad;
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    LetteringRequest request;
    // Used only when a surname is given. The sample sheet names a size index for each of its rows.
    int sizeIndex = 4;
    int zoom = 1;
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString option = args.takeFirst();
        // Takes the next argument as the value before knowing whether the option has one. --raw
        // has none and puts it back.
        const QString value = args.isEmpty() ? QString() : args.takeFirst();
        QString error;
        if (option == QStringLiteral("--size"))
            sizeIndex = value.toInt();
        else if (option == QStringLiteral("--raw")) {
            showRaw = true;
            args.prepend(value);
        } else if (option == QStringLiteral("--zoom"))
            zoom = std::max(1, value.toInt());
        else if (option == QStringLiteral("--direction") && parseDirection(value))
            request.direction = *parseDirection(value);
        else if (option == QStringLiteral("--typefaces")) {
            // The given list replaces the default and keeps its own order. Codes parseTypeface
            // does not know are skipped.
            shownTypefaces.clear();
            for (const QString &code : value.split(QLatin1Char(',')))
                if (const auto typeface = parseTypeface(code))
                    shownTypefaces.append(*typeface);
        } else if (option == QStringLiteral("--font") && parseFontOverride(value, request.fontFiles, &error))
            continue;
        else {
            // Reached by unknown options and by a --direction or --font whose value was not
            // accepted, because those branches test the value in their condition. Exit code 2
            // stands for wrong usage, 1 for a picture that could not be written.
            std::fprintf(stderr, "bad option %s %s %s\n", qPrintable(option), qPrintable(value), qPrintable(error));
            return 2;
        }
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: lettering-sheet [options] OUT.png [SURNAME [GIVEN]]\n");
        return 2;
    }
    const QString out = args.takeFirst();
    QList<Row> rows;
    if (args.isEmpty()) {
        // A copy of the request built from the options, so --font and --direction take effect in
        // the sample sheet too.
        LetteringRequest name = request;
        name.surname = QStringLiteral("山田");
        name.givenName = QStringLiteral("太郎");
        rows.append({QStringLiteral("丸 15mm 縦 山田 太郎: 図案"), name, 4, true});
        rows.append({QStringLiteral("丸 15mm 縦 山田 太郎: 印影"), name, 4});
        LetteringRequest square = request;
        square.surname = QStringLiteral("髙橋");
        square.givenName = QStringLiteral("一郎");
        rows.append({QStringLiteral("角 15mm 縦 髙橋 一郎: 図案"), square, 11, true});
        rows.append({QStringLiteral("角 15mm 縦 髙橋 一郎: 印影"), square, 11});
        LetteringRequest company = request;
        company.surname = QStringLiteral("株式会社山田商店之印");
        rows.append({QStringLiteral("角 21mm 縦 株式会社山田商店之印: 印影"), company, 13});
    } else {
        request.surname = args.value(0);
        // value() gives an empty string when the argument is absent, which makes the given name
        // optional.
        request.givenName = args.value(1);
        rows.append({sizeLabel(sizeIndex) + QStringLiteral("mm ") + directionCode(request.direction) +
                         QStringLiteral(" ") + request.surname + QStringLiteral(" ") + request.givenName,
                     request, sizeIndex});
    }
    QImage picture = sheet(rows);
    // Plain scaling without smoothing: at zoom 3 each pixel becomes a 3 by 3 block, so single dots
    // can be counted.
    if (zoom > 1)
        picture = picture.scaled(picture.size() * zoom);
    if (!picture.save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
