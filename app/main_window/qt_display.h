// The display bitmap on Qt: no pixels of its own. The surface wraps the
// record's bottom-up 24-bit rows as they are (blue, green, red in memory is
// Qt's BGR888), so a picture on the screen costs no second full-size copy.
// The view samples what its window shows at its zoom into a window-sized
// image, anew only when the scroll position, the zoom, the window or the
// pixels changed; a plain repaint copies that image and converts nothing.
#pragma once

#include <QImage>
#include <vector>

#include "app/logic/view_geometry.h"
#include "image/display.h"

class QPainter;

namespace image {
struct ImageRecord;
}

namespace app {

class QtDisplaySurface : public image::DisplaySurface {
  public:
    QtDisplaySurface(int bufferWidth, int bufferHeight);
    // Takes the rows' address and layout; copies nothing.
    void Refresh(const std::uint8_t* pixels, const image::BitmapInfoHeader& header) override;
    // Buffer width × buffer height, bottom-up (row 0 is the buffer's last
    // picture row); null before the first refresh.
    const QImage& Rows() const { return rows_; }
    int BufferWidth() const { return bufWidth_; }
    int BufferHeight() const { return bufHeight_; }
    // Grows at every refresh: what was sampled before may be out of date.
    unsigned Generation() const { return generation_; }

  private:
    int bufWidth_, bufHeight_;
    unsigned generation_ = 0;
    QImage rows_;
};

class QtDisplayFactory : public image::DisplayFactory {
  public:
    image::DisplaySurface* Create(int bufferWidth, int bufferHeight) override;
};

// The wrapped rows of a record's surface, checked against the record's
// current pixel block (a block replaced without a refresh is wrapped anew,
// never read through a stale address); null when the record has no surface
// or no pixels.
const QtDisplaySurface* DisplayOf(const image::ImageRecord& rec);

// Fills `out`, whose top-left is the client point `at`, with the tiles'
// pixels as a stretched copy places them (nearest pixel, each tile on its
// own), reading bottom-up rows of `bufWidth` × `bufHeight` pixels at
// `pixels`. Picture rows from `rowsReady` on are not read (left as they are
// in `out`). Straight row pointers; no per-pixel calls.
void SampleTiles(QImage& out, QPoint at, const std::uint8_t* pixels, int bufWidth, int bufHeight,
                 const std::vector<Tile>& tiles, int rowsReady);

// Draws `src` (picture pixels, counted from the top) into `dst`, straight
// from bottom-up rows of `bufferHeight` rows. Only rows [0, rowsReady) of
// the picture are read; nothing is drawn for the rest of `src`.
void DrawRows(QPainter& p, const QImage& rows, int bufferHeight, const QRect& dst, const QRect& src,
              int rowsReady);
// The same from a record's surface; false when there is none.
bool DrawPicture(QPainter& p, const image::ImageRecord& rec, const QRect& dst, const QRect& src);
// A top-down RGB32 copy of `src` (for masks and tests; never for painting).
QImage PictureCopy(const image::ImageRecord& rec, const QRect& src);

}  // namespace app
