#include "formats/metadata/turn.h"

namespace formats {

namespace {

// Each turn as the matrix that maps centred picture coordinates (y down).
struct M {
    int a, b, c, d;
};

constexpr M kMatrix[8] = {
    {1, 0, 0, 1},    // None
    {0, -1, 1, 0},   // Rotate90: (x, y) → (−y, x)
    {-1, 0, 0, -1},  // Rotate180
    {0, 1, -1, 0},   // Rotate270: (x, y) → (y, −x)
    {-1, 0, 0, 1},   // MirrorH
    {1, 0, 0, -1},   // MirrorV
    {0, 1, 1, 0},    // Transpose
    {0, -1, -1, 0},  // Transverse
};

}  // namespace

Turn Compose(Turn first, Turn then) {
    const M& f = kMatrix[int(first)];
    const M& t = kMatrix[int(then)];
    const M p{t.a * f.a + t.b * f.c, t.a * f.b + t.b * f.d, t.c * f.a + t.d * f.c,
              t.c * f.b + t.d * f.d};
    for (int i = 0; i < 8; ++i)
        if (kMatrix[i].a == p.a && kMatrix[i].b == p.b && kMatrix[i].c == p.c &&
            kMatrix[i].d == p.d)
            return Turn(i);
    return Turn::None;
}

Turn TurnOfOrientation(int orientation) {
    switch (orientation) {
        case 2:
            return Turn::MirrorH;
        case 3:
            return Turn::Rotate180;
        case 4:
            return Turn::MirrorV;
        case 5:
            return Turn::Transpose;
        case 6:
            return Turn::Rotate90;
        case 7:
            return Turn::Transverse;
        case 8:
            return Turn::Rotate270;
        default:
            return Turn::None;
    }
}

bool KeepsSize(Turn t) {
    return t == Turn::None || t == Turn::Rotate180 || t == Turn::MirrorH || t == Turn::MirrorV;
}

}  // namespace formats
