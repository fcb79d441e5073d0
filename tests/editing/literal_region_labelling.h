#pragma once
// The region labelling as the program first did it, kept word for word as the reference that
// the fast region fill is checked against (tests) and measured against (bench). One raster pass; each
// merge immediately rewrites every row scanned so far, and the left label wins.

#include "canvas/seal_planes.h"

namespace koruvan::reference {

// `labels` holds 1 (barrier) and 0 (to be labelled) over width x height; afterwards every 0 is
// the label (>= 3) of its 4-connected region.
inline void literalRegionLabelling(LabelGrid &labels, int width, int height)
{
    int32_t next = 2;
    if (labels[0][0] == 0) {
        next = 3;
        labels[0][0] = 3;
    }
    for (int x = 1; x < width; ++x)
        if (labels[x][0] == 0) {
            if (labels[x - 1][0] > 1)
                labels[x][0] = labels[x - 1][0];
            else
                labels[x][0] = ++next;
        }
    for (int y = 1; y < height; ++y) {
        if (labels[0][y] == 0) {
            if (labels[0][y - 1] > 1)
                labels[0][y] = labels[0][y - 1];
            else
                labels[0][y] = ++next;
        }
        for (int x = 1; x < width; ++x) {
            if (labels[x][y] != 0)
                continue;
            const int32_t left = labels[x - 1][y];
            const int32_t up = labels[x][y - 1];
            if (left > 1) {
                labels[x][y] = left;
                if (up > 1 && up != left) {
                    const int32_t merged = up;
                    for (int j = 0; j <= y; ++j) {
                        int32_t *row = labels.row(j);
                        for (int i = 0; i < width; ++i)
                            if (row[i] == merged)
                                row[i] = left;
                    }
                }
            } else if (up > 1) {
                labels[x][y] = up;
            } else {
                labels[x][y] = ++next;
            }
        }
    }
}

// The fill and the click selection done the first way, on the literal labelling: the yardstick
// for MYFLOODFILL (and MYFLOODFILL2, the same on another plane) and MYFLOODSENTAKU.
inline void literalFlood(SealPlane &plane, LabelGrid &labels, int width, int height, int x0, int y0, bool clear)
{
    const bool border = !plane[x0][y0];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            labels[x][y] = (plane[x][y] != 0) == border ? 1 : 0;
    literalRegionLabelling(labels, width, height);
    const int32_t startLabel = labels[x0][y0];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (clear)
                plane[x][y] = 0;
            if (labels[x][y] == startLabel)
                plane[x][y] = border;
        }
}

inline void literalClickSelection(SealPlane &strokes, SealPlane &mask, SealPlane &floating, LabelGrid &labels,
                                  int width, int height, int x0, int y0)
{
    const bool border = !strokes[x0][y0];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            labels[x][y] = (strokes[x][y] != 0) == border ? 1 : 0;
            if (mask[x][y])
                labels[x][y] = 1;
        }
    literalRegionLabelling(labels, width, height);
    const int32_t startLabel = labels[x0][y0];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (labels[x][y] == startLabel && strokes[x][y]) {
                mask[x][y] = floating[x][y] = 1;
                strokes[x][y] = 0;
            } else {
                mask[x][y] = floating[x][y] = 0;
            }
        }
}

} // namespace koruvan::reference
