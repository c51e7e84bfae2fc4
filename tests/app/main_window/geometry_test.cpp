// The view's arithmetic: mapping, zoom steps, centring, tiling, placement.
#include <QtTest>

#include "app/logic/view_geometry.h"

using namespace app;

// Checks the pure functions of view_geometry.h against values worked out by hand, without a
// window, so each case passes in the picture, scroll, client and screen sizes it needs. Two tests
// are table driven: Qt Test runs the _data method first, then calls the method of the same name
// once for each row. The others hold their cases inline, and several check properties instead of
// fixed numbers, such as a round trip or tiles that join without gaps. No state is shared, so the
// order of the tests doesn't matter.
class GeometryTest : public QObject {
    Q_OBJECT
  private slots:
    void clientToPicture_data();
    void clientToPicture();
    void pictureToClient();
    void zoomSequenceLimits();
    void zoomStepsVisitEveryValueOnce();
    void fitPicksTheLargestStepThatShowsTheWhole();
    void centring();
    void tilesCoverSmallPictureExactly();
    void tilesOfLargePictureAreLimitedAndVisibleOnly();
    void onePixelPictureHasOneTile();
    void tilesAddUpToTheScaledPicture();
    void frameCreationRect_data();
    void frameCreationRect();
    void cursorInfoPlacement();
};

// Columns are zoom, scroll (sx, sy), origin (ox, oy), client point (x, y) and the picture pixel
// expected (col, row).
void GeometryTest::clientToPicture_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("sx");
    QTest::addColumn<int>("sy");
    QTest::addColumn<int>("ox");
    QTest::addColumn<int>("oy");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    // Centred picture at zoom 1: the origin is the picture's corner.
    QTest::newRow("z1 centred tl") << 1.0 << 0 << 0 << 150 << 110 << 150 << 110 << 0 << 0;
    QTest::newRow("z1 centred br") << 1.0 << 0 << 0 << 150 << 110 << 249 << 189 << 99 << 79;
    QTest::newRow("z1 scrolled") << 1.0 << 40 << 25 << 0 << 0 << 3 << 4 << 43 << 29;
    // Zoom 2 scrolled by an odd amount: the remainder of the scroll counts.
    QTest::newRow("z2 scroll even x") << 2.0 << 10 << 7 << 0 << 0 << 3 << 0 << 6 << 3;
    // The scroll is added before the division: (1 + 7) / 2 = 4. Dividing each part by itself would
    // give 0 + 3 = 3.
    QTest::newRow("z2 scroll odd y") << 2.0 << 10 << 7 << 0 << 0 << 0 << 1 << 5 << 4;
    QTest::newRow("z3 remainder") << 3.0 << 10 << 0 << 0 << 0 << 0 << 0 << 3 << 0;
    // Client columns 0 and 1 still show picture column 3, since 10 / 3 and 11 / 3 truncate to 3;
    // at column 2, 12 / 3 reaches 4.
    QTest::newRow("z3 next pixel") << 3.0 << 10 << 0 << 0 << 0 << 2 << 0 << 4 << 0;
    QTest::newRow("z1/2 scrolled") << 0.5 << 30 << 0 << 0 << 0 << 5 << 0 << 70 << 0;
    QTest::newRow("z1/2 centred") << 0.5 << 0 << 0 << 100 << 50 << 101 << 51 << 2 << 2;
    // Below zoom 1 a client pixel steps over several picture pixels: row 1 lands on 1 / (1/3) = 3.
    QTest::newRow("z1/3 centred") << 1.0 / 3 << 0 << 0 << 100 << 0 << 100 << 1 << 0 << 3;
    QTest::newRow("z10 origin") << 10.0 << 0 << 0 << 20 << 30 << 39 << 59 << 1 << 2;
}

void GeometryTest::clientToPicture() {
    QFETCH(double, zoom);
    QFETCH(int, sx);
    QFETCH(int, sy);
    QFETCH(int, ox);
    QFETCH(int, oy);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, col);
    QFETCH(int, row);
    // The mapping takes scroll, zoom, origin in that order. The expected result is (client +
    // scroll − origin) / zoom with the fraction dropped.
    const PicturePoint p = ClientToPicture({sx, sy, zoom, ox, oy}, x, y);
    QCOMPARE(p.x, col);
    QCOMPARE(p.y, row);
}

void GeometryTest::pictureToClient() {
    const ViewMapping m{10, 7, 2.0, 0, 0};
    // The top-left corner of the pixel: 6 × 2 − 10 = 2 and 3 × 2 − 7 = −1. A pixel scrolled partly
    // out of sight gets a negative coordinate, which is not clamped.
    QCOMPARE(PictureToClient(m, 6, 3), (PicturePoint{2, -1}));
    // Round trip at zoom ≥ 1: every picture pixel maps back to itself.
    for (double z : {1.0, 2.0, 3.0, 7.0}) {
        const ViewMapping mm{9, 13, z, 0, 0};
        // At zoom 1 the first columns lie left of the client area (5 − 9 = −4), so the way back is
        // tried with negative client points too.
        for (int c = 5; c < 40; ++c) {
            const PicturePoint cl = PictureToClient(mm, c, c);
            const PicturePoint back = ClientToPicture(mm, cl.x, cl.y);
            QCOMPARE(back.x, c);
        }
    }
    // An outline encloses its last column: right edge after the pixel.
    QCOMPARE(PictureEdgeToClient(3.0, 10, 5, 0), 38);
}

void GeometryTest::zoomSequenceLimits() {
    double z = 1.0;
    // Above 1 the steps are whole numbers, so eight of them lead from 1 to 9; the ninth gives 10,
    // where the zoom stays.
    for (int i = 0; i < 8; ++i) z = ZoomInStep(z);
    QCOMPARE(z, 9.0);
    z = ZoomInStep(z);
    QCOMPARE(z, 10.0);
    QCOMPARE(ZoomInStep(z), 10.0);
    z = 1.0;
    // Below 1 the steps are 1/2, 1/3 and so on, so fifteen of them end at 1/16, the lower limit.
    for (int i = 0; i < 15; ++i) z = ZoomOutStep(z);
    QCOMPARE(z, 1.0 / 16);
    QCOMPARE(ZoomOutStep(z), 1.0 / 16);
    QCOMPARE(ZoomOutStep(2.0), 1.0);
    QCOMPARE(ZoomOutStep(1.0), 0.5);
}

void GeometryTest::zoomStepsVisitEveryValueOnce() {
    // The walk ends when a step returns its argument unchanged. That comparison is exact, so at
    // either limit the functions must give back the very same double, or the loop would not end
    // there.
    std::vector<double> up{1.0 / 16};
    while (ZoomInStep(up.back()) != up.back()) up.push_back(ZoomInStep(up.back()));
    QCOMPARE(int(up.size()), 25);
    // Fifteen fractions come first, from 1/16 at index 0 to 1/2 at index 14; then the whole
    // numbers from 1 at index 15 to 10 at index 24.
    for (int i = 0; i < 15; ++i) QCOMPARE(up[std::size_t(i)], 1.0 / (16 - i));
    for (int i = 15; i < 25; ++i) QCOMPARE(up[std::size_t(i)], double(i - 14));
    std::vector<double> down{10.0};
    while (ZoomOutStep(down.back()) != down.back()) down.push_back(ZoomOutStep(down.back()));
    QCOMPARE(int(down.size()), 25);
    // Zooming out must pass the same values in reverse, so that a step in and a step out cancel
    // between the limits.
    for (std::size_t i = 0; i < 25; ++i) QCOMPARE(down[i], up[24 - i]);
}

void GeometryTest::fitPicksTheLargestStepThatShowsTheWhole() {
    const struct {
        // Picture width and height, then the width and height of the area it has to fit.
        int w, h, cw, ch;
        double want;
    } cases[] = {
        {2400, 1500, 1600, 1000, 0.5},     // 1200 × 750
        {6000, 4000, 1016, 700, 1.0 / 6},  // 1000 × 666; 1/5 is 1200 wide
        {1600, 1000, 1600, 1000, 1.0},     // exactly the area
        {1601, 1000, 1600, 1000, 0.5},
        {100, 50, 1000, 1000, 10.0},         // small pictures are enlarged
        {300, 200, 650, 1000, 2.0},          // 3× is 900 wide
        {100000, 10, 1000, 1000, 1.0 / 16},  // nothing fits: the smallest step
        {3000, 3000, 1000, 1000, 1.0 / 3},   // Scaled(1/3, 3000) is 999 in doubles
    };
    for (const auto& c : cases) QCOMPARE(FitZoom(c.w, c.h, c.cw, c.ch), c.want);
}

void GeometryTest::centring() {
    QCOMPARE(CentreOrigin(400, 100), 150);
    QCOMPARE(CentreOrigin(300, 80), 110);
    QCOMPARE(CentreOrigin(300, 300), 0);
    QCOMPARE(CentreOrigin(300, 301), 0);
    // An odd remainder is rounded down: (301 − 100) / 2 = 100.5 becomes 100.
    QCOMPARE(CentreOrigin(301, 100), 100);
}

void GeometryTest::tilesCoverSmallPictureExactly() {
    // The origin (150, 110) is the centred one for a 100 × 80 picture in a 400 × 300 client area.
    // The fields run: picture size, zoom, screen size, scroll, client size, origin.
    const auto tiles = VisibleTiles({100, 80, 1.0, 1024, 768, 0, 0, 400, 300, 150, 110});
    QCOMPARE(int(tiles.size()), 8);  // 33-wide columns and one of 1, two 40-high rows
    long area = 0;
    for (const auto& t : tiles) {
        area += long(t.srcW) * t.srcH;
        QCOMPARE(t.dstX, t.srcX + 150);
        QCOMPARE(t.dstY, t.srcY + 110);
        QCOMPARE(t.dstW, t.srcW);
        QVERIFY(t.srcX + t.srcW <= 100 && t.srcY + t.srcH <= 80);
    }
    // 100 × 80 pixels. With every tile inside the picture, a lone gap would make the sum smaller
    // and a lone overlap larger.
    QCOMPARE(area, 8000L);
}

void GeometryTest::tilesOfLargePictureAreLimitedAndVisibleOnly() {
    auto tiles = VisibleTiles({6000, 4000, 1.0, 1024, 768, 0, 0, 800, 600, 0, 0});
    // Copies are at most 256 × 192, a quarter of the screen each way, so 800 × 600 needs 4 columns
    // and 4 rows.
    QCOMPARE(int(tiles.size()), 16);
    for (const auto& t : tiles) {
        QVERIFY(t.dstW <= 256 && t.dstH <= 192);
        QVERIFY(t.dstX <= 800 && t.dstY <= 600);
    }
    // Scrolled to the far corner: only the tiles there.
    tiles = VisibleTiles({6000, 4000, 1.0, 1024, 768, 5200, 3400, 800, 600, 0, 0});
    // Without this an empty list would pass the loop below unnoticed.
    QVERIFY(!tiles.empty());
    for (const auto& t : tiles) {
        // A tile may start left of or above the client area, but part of it must reach inside.
        QVERIFY(t.dstX + t.dstW > 0 && t.dstY + t.dstH > 0);
        QVERIFY(t.srcX + t.srcW > 5200 - 1);
    }
    // Zoom 1/4: a 1500 × 1000 image on screen, each stretched copy small.
    tiles = VisibleTiles({6000, 4000, 0.25, 1024, 768, 0, 0, 800, 600, 0, 0});
    // The limit holds for the copy on screen, not for its source: at 1/4, a copy 256 wide takes in
    // about 1024 picture columns.
    for (const auto& t : tiles) QVERIFY(t.dstW <= 256 && t.dstH <= 192);
}

void GeometryTest::onePixelPictureHasOneTile() {
    // The origin is (400 − 1) / 2 and (300 − 1) / 2, both rounded down.
    const auto tiles = VisibleTiles({1, 1, 1.0, 1024, 768, 0, 0, 400, 300, 199, 149});
    QCOMPARE(int(tiles.size()), 1);
    QCOMPARE(tiles[0].dstX, 199);
    QCOMPARE(tiles[0].dstW, 1);
}

void GeometryTest::tilesAddUpToTheScaledPicture() {
    // Widths whose tiles do not scale to whole pixels: the copies must still
    // be contiguous and end at trunc(z × width), where the border is.
    for (double z : {0.5, 1.0 / 3, 0.25, 2.0, 3.0}) {
        for (int w : {160, 101, 7}) {
            const auto tiles = VisibleTiles({w, 50, z, 1024, 768, 0, 0, 4000, 4000, 0, 0});
            int x = 0;
            for (const auto& t : tiles) {
                // The top row alone is enough to add up the widths; the tiles in it must come from
                // left to right for the running x to match.
                if (t.srcY != 0) continue;
                QCOMPARE(t.dstX, x);
                // Each copy starts at its scaled source edge, so rounding doesn't build up. At
                // zoom 1/2, source edges 0, 33 and 66 go to 0, 16 and 33, giving copies 16 and 17
                // wide.
                QCOMPARE(t.dstX, Scaled(z, t.srcX));
                x += t.dstW;
            }
            QCOMPARE(x, Scaled(z, w));
        }
    }
}

void GeometryTest::frameCreationRect_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("ex");
    QTest::addColumn<int>("ey");
    QTest::addColumn<int>("ew");
    QTest::addColumn<int>("eh");
    QTest::newRow("defaults") << 0 << 0 << 640 << 480 << 0 << 0 << 640 << 480;
    QTest::newRow("narrow") << 0 << 0 << 100 << 100 << 0 << 0 << 320 << 240;
    // Past 3/4 of the screen width (768 of 1024) the frame is moved to end at the screen's right
    // edge: 1024 − 640 = 384. Likewise below, past 576 of 768, 768 − 480 = 288.
    QTest::newRow("far right") << 1000 << 0 << 640 << 480 << 384 << 0 << 640 << 480;
    QTest::newRow("far down") << 0 << 700 << 640 << 480 << 0 << 288 << 640 << 480;
    // Exactly 3/4 is still accepted, although the frame then reaches beyond the screen.
    QTest::newRow("at 3/4 stays") << 768 << 576 << 640 << 480 << 768 << 576 << 640 << 480;
    QTest::newRow("negative stays") << -50 << -20 << 640 << 480 << -50 << -20 << 640 << 480;
}

void GeometryTest::frameCreationRect() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, ex);
    QFETCH(int, ey);
    QFETCH(int, ew);
    QFETCH(int, eh);
    QCOMPARE(FrameCreationRect(x, y, w, h, 1024, 768), (FrameRect{ex, ey, ew, eh}));
}

// The arguments are the saved position, screen size, client size and box size. The default place
// is 600 − 150 − 1 = 449 and 400 − 60 − 1 = 339; one coordinate off the screen is enough to drop
// both saved ones.
void GeometryTest::cursorInfoPlacement() {
    // Unsaved: bottom right inside the client area, one pixel in.
    QCOMPARE(CursorInfoPlacement(-1, -1, 1024, 768, 600, 400, 150, 60), (PicturePoint{449, 339}));
    QCOMPARE(CursorInfoPlacement(30, 40, 1024, 768, 600, 400, 150, 60), (PicturePoint{30, 40}));
    // A position past the screen counts as unsaved.
    QCOMPARE(CursorInfoPlacement(2000, 40, 1024, 768, 600, 400, 150, 60), (PicturePoint{449, 339}));
}

// The functions under test need no application object, so none is created.
QTEST_APPLESS_MAIN(GeometryTest)
#include "geometry_test.moc"
