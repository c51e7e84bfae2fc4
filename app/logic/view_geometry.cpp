/*
 * Converts between picture pixels and window positions, steps the zoom, and cuts the visible part
 * of the picture into tiles to copy. Scaled sizes are truncated toward zero throughout, and tiles
 * and mapping must round alike or drawn marks would drift from the pixels under them. On screen a
 * position is the scaled picture position plus the centring origin minus the scroll.
 */
#include "app/logic/view_geometry.h"

#include <algorithm>

namespace app {

namespace {
int Trunc(double v) { return int(v); }  // toward zero
}  // namespace

int Scaled(double zoom, int length) { return Trunc(zoom * length); }

// Splits the scroll into whole picture pixels and a rest in screen pixels. At zoom 2, scrollX 5
// and origin 0, bx is 2 and rx 1, so x = 4 gives 2 + trunc(5 / 2) = 4. The zoom must not be 0.
PicturePoint ClientToPicture(const ViewMapping& m, int x, int y) {
    const double z = m.zoom;
    const int bx = Trunc(m.scrollX / z);
    const int rx = m.scrollX - Trunc(bx * z);
    const int by = Trunc(m.scrollY / z);
    const int ry = m.scrollY - Trunc(by * z);
    return {bx + Trunc((x + rx) / z) - Trunc(m.originX / z),
            by + Trunc((y + ry) / z) - Trunc(m.originY / z)};
}

PicturePoint PictureToClient(const ViewMapping& m, int column, int row) {
    return {Trunc(column * m.zoom) + m.originX - m.scrollX,
            Trunc(row * m.zoom) + m.originY - m.scrollY};
}

// The far edge of pixel last: at zoom 2, last 9 gives 18 + 2 = 20 before origin and scroll. Below
// zoom 1 the added width truncates to 0.
int PictureEdgeToClient(double zoom, int last, int origin, int scroll) {
    return Trunc(last * zoom) + Trunc(zoom) + origin - scroll;
}

// Whole steps from 1 up, fractions 1/n below: 1/4 goes to 1/3, 1/2 to 1, 1 to 2. The limit is
// compared exactly, so a zoom must land on it to stop there.
double ZoomInStep(double z) {
    if (z == kMaxZoom) return z;
    if (z >= 1) return z + 1;
    return 1.0 / (Trunc(1.0 / z) - 1);
}

// The reverse ladder: at 1 the divisor is 1 + 1, giving 1/2, and 1/2 gives 1/3.
double ZoomOutStep(double z) {
    if (z == kMinZoom) return z;
    if (z > 1) return z - 1;
    return 1.0 / (1 - Trunc(-1.0 / z));
}

// Takes the first step down from the largest zoom at which both sides fit. At kMinZoom it stops,
// even if the picture is still too large.
double FitZoom(int width, int height, int clientWidth, int clientHeight) {
    double z = kMaxZoom;
    while (z > kMinZoom && (Scaled(z, width) > clientWidth || Scaled(z, height) > clientHeight))
        z = ZoomOutStep(z);
    return z;
}

// A picture at least as large as the window starts at 0; 500 in a window of 800 starts at 150.
int CentreOrigin(int client, int onScreen) {
    return onScreen < client ? (client - onScreen) / 2 : 0;
}

std::vector<Tile> VisibleTiles(const TileInput& in) {
    std::vector<Tile> out;
    if (in.imageWidth <= 0 || in.imageHeight <= 0 || in.zoom <= 0) return out;
    const double z = in.zoom;
    const int pw = Scaled(z, in.imageWidth), ph = Scaled(z, in.imageHeight);
    const int qw = std::max(in.screenWidth / 4, 1), qh = std::max(in.screenHeight / 4, 1);
    // Columns are added until one is at most a quarter of the screen wide: 4000 scaled pixels on a
    // 1600 screen give 10.
    int nx = 3;
    while (pw / nx > qw) ++nx;
    int ny = 2;
    while (ph / ny > qh) ++ny;
    // At least 1, or a picture narrower than nx would give a step of 0 and the loop would never
    // end.
    const int tw = std::max(in.imageWidth / nx, 1), th = std::max(in.imageHeight / ny, 1);
    // Each tile goes exactly where the mapping puts its first pixel and ends
    // where the next tile begins, so the copies add up to trunc(z × size) and
    // match what the tools draw. (Multiples of a truncated tile size would
    // drop the last columns whenever z × tile size is not whole.)
    for (int py = 0; py < in.imageHeight; py += th) {
        const int srcH = std::min(th, in.imageHeight - py);
        // At zoom 0.5, two tiles of 5 rows get heights 2 and 3, together the 5 of the whole.
        const int Y = Scaled(z, py), dstH = Scaled(z, py + srcH) - Y;
        if (in.scrollY >= Y + dstH) continue;
        // Tiles run downwards, so once one starts below the window the rest do too.
        if (in.scrollY + in.clientHeight < Y) break;
        for (int px = 0; px < in.imageWidth; px += tw) {
            const int srcW = std::min(tw, in.imageWidth - px);
            const int X = Scaled(z, px), dstW = Scaled(z, px + srcW) - X;
            if (in.scrollX >= X + dstW) continue;
            if (in.scrollX + in.clientWidth < X) break;
            out.push_back({px, py, srcW, srcH, X + in.originX - in.scrollX,
                           Y + in.originY - in.scrollY, dstW, dstH});
        }
    }
    return out;
}

FrameRect FrameCreationRect(int x, int y, int w, int h, int sw, int sh) {
    // The minimum size comes first, since the moves below place the frame by its final size.
    if (w < 320) w = 320;
    if (h < 240) h = 240;
    if (x > (sw / 4) * 3) x = sw - w;
    if (y > (sh / 4) * 3) y = sh - h;
    return {x, y, w, h};
}

PicturePoint CursorInfoPlacement(int sx, int sy, int screenW, int screenH, int clientRight,
                                 int clientBottom, int ww, int wh) {
    if (sx > screenW) sx = -1;
    if (sy > screenH) sy = -1;
    // One unusable coordinate discards both, and the window goes to the client area's lower right
    // corner.
    if (sx == -1 || sy == -1) return {clientRight - 1 - ww, clientBottom - 1 - wh};
    return {sx, sy};
}

}  // namespace app
