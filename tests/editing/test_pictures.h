#pragma once
// Two-valued pictures that stress region labelling, drawn into a seal plane over a side x side
// canvas (true = set pixel). Shared by the tests and the benchmark.

#include "canvas/seal_planes.h"

#include <random>
#include <string>

namespace koruvan::pictures {

enum class Kind { SparseNoise, DenseNoise, Comb, Spiral, Diagonals, EdgeRings, StaircaseComb };

inline std::string kindName(Kind kind)
{
    switch (kind) {
    case Kind::SparseNoise:
        return "SparseNoise";
    case Kind::DenseNoise:
        return "DenseNoise";
    case Kind::Comb:
        return "Comb";
    case Kind::Spiral:
        return "Spiral";
    case Kind::Diagonals:
        return "Diagonals";
    case Kind::EdgeRings:
        return "EdgeRings";
    case Kind::StaircaseComb:
        return "StaircaseComb";
    }
    return {};
}

// Set pixels in vertical one-pixel teeth on every other column, hanging from row 0 and open one
// row above the bottom: the gaps all meet only in the last row.
inline void comb(SealPlane &plane, int side)
{
    for (int x = 1; x < side; x += 2)
        for (int y = 0; y + 1 < side; ++y)
            plane[x][y] = 1;
}

// One-pixel teeth running down and to the left (x + y = 8, 16, 24, ...) from the top and right
// edges, each stopping one pixel short of the left column and the bottom row, where the gaps
// meet: one region. Scanned row by row, the cell just right of a tooth starts a new label on
// every row and its right neighbour joins it to the region above, so the row-rewriting
// labelling merges once per tooth on every row.
inline void staircaseComb(SealPlane &plane, int side)
{
    constexpr int kToothSpacing = 8;
    for (int c = kToothSpacing; c < 2 * side; c += kToothSpacing)
        for (int y = 0; y + 1 < side; ++y) {
            const int x = c - y;
            if (x >= 1 && x < side)
                plane[x][y] = 1;
        }
}

// A square spiral wall with a one-pixel corridor between its turns.
inline void spiral(SealPlane &plane, int side)
{
    int x = 0, y = 0;
    const int dx[] = {1, 0, -1, 0};
    const int dy[] = {0, 1, 0, -1};
    int length = side - 1;
    plane[0][0] = 1;
    for (int segment = 0; length > 0; ++segment) {
        const int d = segment % 4;
        for (int i = 0; i < length; ++i) {
            x += dx[d];
            y += dy[d];
            plane[x][y] = 1;
        }
        if (segment >= 2 && segment % 2 == 0)
            length -= 2;
    }
}

inline void draw(SealPlane &plane, int side, Kind kind, unsigned variant)
{
    std::mt19937 random(variant);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            plane[x][y] = 0;
    auto noise = [&](double density) {
        std::bernoulli_distribution set(density);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                plane[x][y] = set(random);
    };
    switch (kind) {
    case Kind::SparseNoise:
        noise(0.12);
        break;
    case Kind::DenseNoise:
        noise(0.55);
        break; // near the percolation threshold: many regions
    case Kind::Comb:
        comb(plane, side);
        break;
    case Kind::Spiral:
        spiral(plane, side);
        break;
    case Kind::StaircaseComb:
        staircaseComb(plane, side);
        break;
    case Kind::Diagonals: { // lines both ways, a few gaps, so diagonal contact is everywhere
        const int step = 3 + static_cast<int>(variant % 4);
        std::bernoulli_distribution gap(0.03);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                plane[x][y] = ((x + y) % step == 0 || (x - y + side * step) % (step + 2) == 0) && !gap(random);
        break;
    }
    case Kind::EdgeRings: // rings touching the canvas edge on some sides, noise between
        noise(0.2);
        for (int i = 0; i < side; ++i) {
            plane[i][0] = plane[0][i] = 1;
            if (side > 2) {
                plane[i][side - 2] = 1;
                plane[side - 1][i] = 0;
            }
        }
        break;
    }
}

} // namespace koruvan::pictures
