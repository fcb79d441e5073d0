#include "editing/duplicate.h"

#include "editing/selection_transforms.h"

#include <cstring>
#include <vector>

namespace koruvan {

void FUKUSEI(SealCanvas &canvas, bool HANTEN)
{
    const int w = canvas.width();
    const int h = canvas.height();
    if (canvas.BMP3.size() != canvas.BMP1.size())
        canvas.BMP3 = makeCanvasImage(w, h);
    SealPlanes &planes = canvas.planes;
    const PlaneBox box = boundingBox(planes.BMPARY3, w, h);
    if (box.empty())
        return;
    // The duplicate keeps clear of the right edge: it moves only as far as the edge allows.
    const int shift = box.xMax < w - 11 ? 10 : w - box.xMax - 1;

    // The floating selection becomes exactly the copy: whatever a transform had placed
    // elsewhere would otherwise stay floating (and be stamped on confirm) next to it.
    for (int y = 0; y < h; ++y)
        std::memset(planes.BMPARY4.row(y), 0, static_cast<size_t>(w));

    std::vector<uint8_t> rowCopy(kPlaneSide, 0);
    for (int y = box.yMin; y <= box.yMax; ++y) {
        for (int x = box.xMin; x <= box.xMax; ++x) {
            rowCopy[x] = planes.BMPARY3[x][y];
            planes.BMPARY3[x][y] = 0;
        }
        for (int x = box.xMin; x <= box.xMax; ++x) {
            if (!rowCopy[x])
                continue;
            const int target = HANTEN ? box.xMax + box.xMin - x : x + shift;
            planes.BMPARY3[target][y] = 1;
            planes.BMPARY4[target][y] = 1;
            planes.BMPARY1[x][y] = 1;
        }
    }
}

} // namespace koruvan
