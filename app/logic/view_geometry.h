// The arithmetic of the view without any window: window-to-picture mapping,
// the zoom steps, centring, tiling and the frame's creation rectangle. Every
// mouse tool converts through these, so they are public and tested.
#pragma once

#include <vector>

namespace app {

struct PicturePoint {
    int x = 0;
    int y = 0;
    bool operator==(const PicturePoint&) const = default;
};

// What a conversion needs: scroll position, zoom and display origin.
struct ViewMapping {
    int scrollX = 0, scrollY = 0;
    double zoom = 1.0;
    int originX = 0, originY = 0;
};

// Window client pixel → picture column and row (truncating toward zero, as
// every tool has always rounded, so regions snap the same way).
PicturePoint ClientToPicture(const ViewMapping& m, int x, int y);
// Picture column/row → window client pixel (the top-left of the pixel).
PicturePoint PictureToClient(const ViewMapping& m, int column, int row);
// Right (or bottom) edge of an inclusive pixel span ending at `last`, in
// client pixels, so an outline encloses its last column.
int PictureEdgeToClient(double zoom, int last, int origin, int scroll);

inline constexpr double kMaxZoom = 10.0;
inline constexpr double kMinZoom = 0.0625;
// Next zoom step up / down: 1/16 … 1/2, 1, 2 … 10. At the limit the zoom
// comes back unchanged.
double ZoomInStep(double zoom);
double ZoomOutStep(double zoom);

// The largest zoom step at which a picture of width × height fits a client
// area of clientWidth × clientHeight; the smallest step when none does.
double FitZoom(int width, int height, int clientWidth, int clientHeight);

// trunc(zoom × length): size on screen of a picture length.
int Scaled(double zoom, int length);

// Left (top) margin that centres a picture of `onScreen` pixels in a client
// area of `client` pixels; 0 when it does not fit.
int CentreOrigin(int client, int onScreen);

// One stretched copy from the display surface to the window.
struct Tile {
    int srcX, srcY, srcW, srcH;  // picture pixels
    int dstX, dstY, dstW, dstH;  // client pixels (scroll already subtracted)
};
struct TileInput {
    int imageWidth, imageHeight;
    double zoom;
    int screenWidth, screenHeight;
    int scrollX, scrollY;
    int clientWidth, clientHeight;
    int originX, originY;
};
// The tiles that intersect the window; each copy is limited to about a
// quarter of the screen in each direction.
std::vector<Tile> VisibleTiles(const TileInput& in);

struct FrameRect {
    int x, y, width, height;
    bool operator==(const FrameRect&) const = default;
};
// The frame's rectangle from the WINDOW keys: at least 320 × 240, pulled
// back onto the screen when it starts in the last quarter.
FrameRect FrameCreationRect(int posX, int posY, int width, int height, int screenWidth,
                            int screenHeight);

// Where the cursor-information window goes: the saved position, or (when a
// coordinate is −1 or past the screen) the bottom-right corner inside the
// view's client area, given in screen coordinates.
PicturePoint CursorInfoPlacement(int savedX, int savedY, int screenWidth, int screenHeight,
                                 int clientRight, int clientBottom, int windowWidth,
                                 int windowHeight);

}  // namespace app
