// Real mouse and key events sent to the main window's view at several
// zooms, checking the region, its outline and mask, the figures on the
// screen and the commands that the tools enable and disable.
#include "app/tools/view_tools.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "app/dialogs/dialog_runners.h"
#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/tools/builtin_tools.h"
#include "image/document.h"
#include "processing/frame.h"
#include "resources/commands.h"
#include "tests/support/qt_app.h"
#include "tests/support/test_env.h"

namespace {

QApplication& App() { return testenv::QtApp(); }

// Builds a complete main window over a 120 × 90 picture for each test. Events go to the view's
// viewport and commands through the frame, so the checks cover the route from the Qt event to the
// region and the pixels.
class ViewToolsTest : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        // Qt needs its application object before the first widget is created.
        App();
        // Hands out the address of a member of this fixture, which is why TearDown has to set the
        // factory back to null.
        image::SetDisplayFactory(&factory);
        app::ClearExtensions();
        app::RegisterBuiltinTools();
        app::RegisterRegionTools();
        app::RegisterDialogRunners();
        // Red and green change with every step and wrap at 256, so neighbouring pixels differ and
        // a shifted result shows. Blue is 60 throughout, which gives simple sums in the tests that
        // change it.
        testenv::MakeImage(doc.image, 120, 90, [](int x, int y) {
            return MakeRgb((x * 7) & 0xFF, (y * 5) & 0xFF, 60);
        });
        // The untouched pixels, row by row: the pixel (x, y) is at y * 120 + x.
        before = testenv::Pixels(doc.image);
        frame = std::make_unique<CMainFrame>(doc);
        frame->show();
        view = frame->View();
        view->FirstDisplay();
        QApplication::processEvents();
        viewport = view->viewport();
    }
    void TearDown() override {
        // The window goes first, because it works on the document whose images are cleared next.
        // The factory is withdrawn before the fixture that owns it ends.
        frame.reset();
        image::ClearImage(doc.image);
        image::ClearImage(doc.merge);
        image::SetDisplayFactory(nullptr);
        app::ClearExtensions();
        MirellTest::TearDown();
    }
    // Goes step by step through the view's own zoom levels, so z has to be one of them. A value
    // between two levels would be passed on the way up and end at the level below.
    void SetZoom(double z) {
        while (view->zoom < z) view->ZoomInAt({60, 45});
        while (view->zoom > z) view->ZoomOutAt({60, 45});
        view->Render();  // places the picture (display origin)
    }
    // The client point that shows picture point (x, y).
    QPoint Client(int x, int y) const {
        // Scroll and origin are read at each call, so a point has to be computed after the last
        // zoom or scroll. The cast drops fractions: at zoom 0.5 column 13 lands on client offset
        // 6, the same as column 12.
        const QPoint s = view->ScrollPosition();
        return {int(x * view->zoom) + doc.image.originX - s.x(),
                int(y * view->zoom) + doc.image.originY - s.y()};
    }
    // Sent by hand: QTest takes the point (0, 0) for the widget's centre.
    void Send(QEvent::Type type, QPoint c, Qt::MouseButton b, Qt::MouseButtons held,
              Qt::KeyboardModifiers m = {}) {
        QMouseEvent e(type, QPointF(c), viewport->mapToGlobal(QPointF(c)), b, held, m);
        // sendEvent delivers the event before it returns and does not take ownership, so the event
        // can live on the stack and a test can check the result on its next line.
        QApplication::sendEvent(viewport, &e);
    }
    // Qt counts the pressed button among the held ones in a press event, hence b twice.
    void Press(QPoint c, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
        Send(QEvent::MouseButtonPress, c, b, b, m);
    }
    // A move has no button that caused it; the held left button is what makes it a drag.
    void MoveHeld(QPoint c) { Send(QEvent::MouseMove, c, Qt::NoButton, Qt::LeftButton); }
    // On release the button is the cause but no longer among the held ones.
    void Release(QPoint c) { Send(QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::NoButton); }
    void Drag(QPoint a, QPoint b) {
        Press(a);
        MoveHeld(b);
        Release(b);
    }
    void ExpectRegion(int l, int t, int r, int b) {
        EXPECT_EQ(view->regionTools.region.left, l);
        EXPECT_EQ(view->regionTools.region.top, t);
        EXPECT_EQ(view->regionTools.region.right, r);
        EXPECT_EQ(view->regionTools.region.bottom, b);
    }

    // Declared before the document and the window, so it is destroyed after them.
    app::QtDisplayFactory factory;
    CMirellDoc doc;
    std::vector<ColorRef> before;
    std::unique_ptr<CMainFrame> frame;
    // This pointer and the viewport belong to the window and are invalid once the frame is reset.
    CMirellView* view = nullptr;
    QWidget* viewport = nullptr;
};

TEST_F(ViewToolsTest, RectangleDragAtEveryZoom) {
    // The same picture points must give the same region whatever the zoom. The ends of the first
    // drag are even, so they survive halving exactly. In the grid drag 13 becomes 12 at zoom 0.5,
    // but both snap to 8.
    for (double z : {1.0, 0.5, 3.0}) {
        SCOPED_TRACE(z);
        SetZoom(z);
        frame->OnCommand(cmd::kRectangleTool);
        ASSERT_EQ(view->regionTools.tool, cmd::kRectangleTool);
        Drag(Client(10, 8), Client(50, 40));
        EXPECT_TRUE(view->regionTools.regionSet);
        EXPECT_FALSE(view->regionTools.region.mask);
        ExpectRegion(10, 8, 50, 40);
        // Grid 8 snaps both ends; the end steps back one pixel.
        frame->OnCommand(cmd::kGrid8);
        Drag(Client(13, 5), Client(30, 20));
        ExpectRegion(8, 0, 23, 15);
        frame->OnCommand(cmd::kGrid1);
        // A click without a drag: the whole picture, no region.
        Drag(Client(20, 20), Client(20, 20));
        EXPECT_FALSE(view->regionTools.regionSet);
        ExpectRegion(0, 0, 119, 89);
        // The command is a toggle: switching the tool off here lets the next round's command
        // switch it on.
        frame->OnCommand(cmd::kRectangleTool);
        EXPECT_EQ(view->regionTools.tool, 0);
    }
}

TEST_F(ViewToolsTest, OverlaysNeverTouchThePicture) {
    frame->OnCommand(cmd::kRectangleTool);
    // Taken with the tool already chosen but no region set, so the outline is what differs in the
    // second image.
    const QImage plain = view->Render();
    Drag(Client(10, 10), Client(60, 50));
    const QImage outlined = view->Render();
    EXPECT_NE(plain, outlined);                     // the dotted outline is on the screen
    EXPECT_EQ(testenv::Pixels(doc.image), before);  // and nowhere else
    // Drawn in exclusive-or: where it lies the screen differs from the picture.
    const QPoint corner = Client(10, 10);
    EXPECT_NE(outlined.pixel(corner), plain.pixel(corner));
    // A point inside the rectangle looks the same as before: the outline is drawn, not a filled
    // area.
    EXPECT_EQ(outlined.pixel(Client(30, 30)), plain.pixel(Client(30, 30)));
}

TEST_F(ViewToolsTest, CircleRegionAndItsMask) {
    frame->OnCommand(cmd::kCircleTool);
    EXPECT_FALSE(view->regionTools.free);
    // While the tool waits for its shape, operations and undo are disabled, so the picture cannot
    // change under it. They come back once the circle is finished.
    EXPECT_FALSE(frame->CommandEnabled(cmd::kInvert));  // a one-shot tool waits
    EXPECT_FALSE(frame->CommandEnabled(cmd::kUndo));
    Drag(Client(60, 45), Client(60, 65));  // r = 20
    EXPECT_TRUE(view->regionTools.free);
    EXPECT_EQ(view->regionTools.tool, 0);
    EXPECT_TRUE(view->regionTools.regionSet);
    EXPECT_TRUE(view->regionTools.region.mask);
    EXPECT_EQ(view->regionTools.region.outline.size(), 359u);
    // Centre (60,45) and radius 20 give 60 ± 20 and 45 ± 20.
    ExpectRegion(40, 25, 80, 65);
    const auto mask = processing::BuildMask(view->regionTools.region.outline, 120, 90);
    EXPECT_EQ(mask[45 * 120 + 60], 255);  // centre
    // (41,26) is 19 away from the centre on both axes, about 27 in all and so beyond the radius of
    // 20, although it lies inside the bounding box.
    EXPECT_EQ(mask[26 * 120 + 41], 0);    // corner of the box, outside the circle
    EXPECT_TRUE(frame->CommandEnabled(cmd::kInvert));
}

// Plays three runs in one window: a sketch with too few points, one cancelled by the right button,
// and one that succeeds. The rectangle tool is chosen first so that the cancel has a tool to
// return to.
TEST_F(ViewToolsTest, FreehandNeedsFourPointsAndRightClickCancels) {
    frame->OnCommand(cmd::kRectangleTool);
    frame->OnCommand(cmd::kFreehandTool);
    EXPECT_EQ(view->regionTools.tool, cmd::kFreehandTool);
    Press(Client(10, 10));
    MoveHeld(Client(30, 10));
    MoveHeld(Client(30, 30));
    Release(Client(30, 30));
    EXPECT_FALSE(view->regionTools.regionSet);
    EXPECT_TRUE(view->regionTools.free);

    // The refused sketch left no tool active, so this command switches the rectangle on again and
    // not off.
    frame->OnCommand(cmd::kRectangleTool);
    frame->OnCommand(cmd::kFreehandTool);
    Press(Client(10, 10));
    MoveHeld(Client(30, 10));
    Press(Client(30, 10), Qt::RightButton);
    EXPECT_TRUE(view->regionTools.free);
    EXPECT_EQ(view->regionTools.tool, cmd::kRectangleTool);  // the previous tool
    EXPECT_FALSE(view->regionTools.regionSet);

    frame->OnCommand(cmd::kFreehandTool);
    Press(Client(10, 10));
    for (QPoint c : {Client(40, 12), Client(45, 50), Client(8, 40)}) MoveHeld(c);
    Release(Client(8, 40));
    EXPECT_TRUE(view->regionTools.region.mask);
    // The bounding box of (10,10), (40,12), (45,50) and (8,40).
    ExpectRegion(8, 10, 45, 50);
}

// All coordinates are even, so at zoom 0.5 they map to client points and back without loss. Where
// the Shift press lands does not matter: it takes away the last point and adds none.
TEST_F(ViewToolsTest, PolygonPointsAndFinishAtHalfZoom) {
    SetZoom(0.5);
    frame->OnCommand(cmd::kPolygonTool);
    for (QPoint c :
         {Client(10, 10), Client(80, 10), Client(80, 70), Client(10, 70), Client(50, 50)})
        Press(c);
    Press(Client(0, 0), Qt::LeftButton, Qt::ShiftModifier);  // drops (50, 50)
    Press(Client(40, 40), Qt::RightButton);
    EXPECT_TRUE(view->regionTools.free);
    ASSERT_TRUE(view->regionTools.region.mask);
    EXPECT_EQ(view->regionTools.region.outline.size(), 4u);
    ExpectRegion(10, 10, 80, 70);
}

// The grid is 1, so each key moves by one pixel. The plain key shifts the rectangle, Ctrl+Left
// takes the left edge from 11 to 10, and Shift+Down pulls the top edge from 10 to 11.
TEST_F(ViewToolsTest, ArrowKeysAndTheirRefusals) {
    frame->OnCommand(cmd::kRectangleTool);
    Drag(Client(10, 10), Client(20, 20));
    QTest::keyClick(view, Qt::Key_Right);
    ExpectRegion(11, 10, 21, 20);
    QTest::keyClick(view, Qt::Key_Left, Qt::ControlModifier);
    ExpectRegion(10, 10, 21, 20);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    ExpectRegion(10, 11, 21, 20);
    // Starts at column 0, so that one more step to the left has to be refused.
    Drag(Client(0, 0), Client(30, 30));
    ExpectRegion(0, 0, 30, 30);
    QTest::keyClick(view, Qt::Key_Left);
    ExpectRegion(0, 0, 30, 30);  // would leave the picture
}

TEST_F(ViewToolsTest, WhiteBalanceClickRunsTheOperationOnce) {
    frame->OnCommand(cmd::kWhiteBalance);
    ASSERT_EQ(view->regionTools.tool, cmd::kWhiteBalance);
    EXPECT_FALSE(view->regionTools.free);
    Press(Client(30, 20));
    EXPECT_TRUE(view->regionTools.free);
    EXPECT_EQ(view->regionTools.tool, 0);
    // The click changed pixels and therefore has to offer undo.
    EXPECT_TRUE(view->undoAvailable);
    // The clicked colour became neutral.
    const ColorRef c = testenv::PixelAt(doc.image, 30, 20);
    // The pixel was (210, 100, 60) before, from 30 * 7 and 20 * 5, so equal channels can only come
    // from the operation.
    EXPECT_EQ(GetR(c), GetG(c));
    EXPECT_EQ(GetG(c), GetB(c));
    frame->OnCommand(cmd::kUndo);
    EXPECT_EQ(testenv::Pixels(doc.image), before);
}

TEST_F(ViewToolsTest, KeyboardSizeStoreAndRestore) {
    // OnCommand blocks while the modal dialog is open. The zero timer fires in the dialog's own
    // event loop, so it has to be set before the command runs.
    QTimer::singleShot(0, [] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        dlg->findChild<QLineEdit*>(QStringLiteral("1000"))->setText("30");
        dlg->findChild<QLineEdit*>(QStringLiteral("1019"))->setText("2");
        static_cast<QDialog*>(dlg)->accept();
    });
    frame->OnCommand(cmd::kRegionByKeyboard);
    EXPECT_TRUE(view->regionTools.regionSet);
    // A width of 30 gives right = 29. The 2 typed into the other field comes out as four rows, 0
    // to 3, and not two.
    ExpectRegion(0, 0, 29, 3);
    EXPECT_FALSE(frame->CommandEnabled(cmd::kRestoreRegion));
    frame->OnCommand(cmd::kStoreRegion);
    EXPECT_TRUE(frame->CommandEnabled(cmd::kRestoreRegion));
    frame->OnCommand(cmd::kRectangleTool);
    // Replaces the region with a different one, so that the restored values cannot be left over
    // from before.
    Drag(Client(50, 50), Client(60, 60));
    frame->OnCommand(cmd::kRestoreRegion);
    ExpectRegion(0, 0, 29, 3);
}

TEST_F(ViewToolsTest, ColourTableDialogFromTheMenuPreviewsAndOkMakesUndoAvailable) {
    frame->OnCommand(cmd::kRectangleTool);
    Drag(Client(10, 10), Client(40, 30));
    ASSERT_TRUE(frame->CommandEnabled(cmd::kColourTable));
    QTimer::singleShot(0, [] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        dlg->findChild<QSlider*>(QStringLiteral("blue"))->setValue(50);
        dlg->findChild<QPushButton*>(QStringLiteral("ok"))->click();
    });
    // Returns after the timer has moved the slider and pressed OK.
    frame->OnCommand(cmd::kColourTable);
    EXPECT_TRUE(view->undoAvailable);
    const ColorRef inside = testenv::PixelAt(doc.image, 20, 20);
    // Blue was 60 and the slider adds 50, which gives 110. The next check takes (50,50), outside
    // the rectangle, where nothing may change.
    EXPECT_EQ(GetB(inside), std::min(255, GetB(before[20 * 120 + 20]) + 50));
    EXPECT_EQ(testenv::PixelAt(doc.image, 50, 50), before[50 * 120 + 50]);

    // Cancel puts the rectangle back byte for byte and leaves undo as it was.
    view->undoAvailable = false;
    // Includes the result of the first dialog, so the cancel has to return to this state and not
    // to the untouched picture.
    const auto changed = testenv::Pixels(doc.image);
    QTimer::singleShot(0, [] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        dlg->findChild<QSlider*>(QStringLiteral("red"))->setValue(-100);
        dlg->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    });
    frame->OnCommand(cmd::kColourTable);
    EXPECT_FALSE(view->undoAvailable);
    EXPECT_EQ(testenv::Pixels(doc.image), changed);
}

TEST_F(ViewToolsTest, SpaceHidesThePictureButNotTheOutline) {
    frame->OnCommand(cmd::kRectangleTool);
    Drag(Client(10, 10), Client(60, 50));
    frame->OnCommand(cmd::kHidePicture);
    EXPECT_TRUE(view->pictureHidden);
    const QImage hidden = view->Render();
    // Taken inside the rectangle but off its outline, where nothing but the empty background is
    // left once the picture is hidden.
    const QRgb background = hidden.pixel(Client(30, 30));
    EXPECT_NE(hidden.pixel(Client(10, 10)), background);  // the outline is still drawn
    frame->OnCommand(cmd::kHidePicture);
    EXPECT_FALSE(view->pictureHidden);
}

TEST_F(ViewToolsTest, ToolCursors) {
    frame->OnCommand(cmd::kRectangleTool);
    QTest::mouseMove(viewport, Client(30, 30));
    // Qt reports this shape for a cursor made from a picture, as opposed to one of its standard
    // shapes.
    EXPECT_EQ(viewport->cursor().shape(), Qt::BitmapCursor);
    QTest::mouseMove(viewport,
                     QPoint(viewport->width() - 1, viewport->height() - 1) + QPoint(0, 0));
}

}  // namespace

namespace {

// With MIRELL_SCREENSHOT_DIR set: the main window with a rectangle and with
// a circle region over a picture.
TEST_F(ViewToolsTest, Screenshots) {
    const QByteArray env = qgetenv("MIRELL_SCREENSHOT_DIR");
    if (env.isEmpty()) GTEST_SKIP() << "MIRELL_SCREENSHOT_DIR not set";
    const QString dir = QString::fromLocal8Bit(env);
    // Swaps the small picture for one of 480 × 320. The saved pixels no longer match it, so this
    // test does not compare with them.
    image::ClearImage(doc.image);
    testenv::MakeImage(doc.image, 480, 320, [](int x, int y) {
        return MakeRgb(x * 255 / 480, y * 255 / 320, ((x / 40 + y / 40) % 2) * 160);
    });
    view->FirstDisplay();
    QApplication::processEvents();
    view->Render();
    frame->OnCommand(cmd::kRectangleTool);
    Drag(Client(60, 40), Client(300, 200));
    QApplication::processEvents();
    // Gives the window time to paint before it is grabbed.
    QTest::qWait(100);
    EXPECT_TRUE(frame->grab().save(dir + "/view-rectangle.png"));
    frame->OnCommand(cmd::kCircleTool);
    // The radius is 270 - 160 = 110, so the circle runs from row 50 to row 270 and fits inside the
    // picture.
    Drag(Client(240, 160), Client(240, 270));
    QApplication::processEvents();
    QTest::qWait(100);
    EXPECT_TRUE(frame->grab().save(dir + "/view-circle.png"));
    view->ZoomInAt({240, 160});
    view->ZoomInAt({240, 160});
    QApplication::processEvents();
    QTest::qWait(100);
    EXPECT_TRUE(frame->grab().save(dir + "/view-circle-zoom3.png"));
}

}  // namespace

#include "app/main_window/file_dialogs.h"
#include "formats/dispatch.h"
#include "processing/filters.h"

namespace {

// Open a JPEG, drag a rectangle, "ｼｬｰﾌﾟ　強", undo, again, store as BMP:
// the stored file holds exactly what the engine makes of the same rectangle.
TEST_F(ViewToolsTest, RoadOfOneRetouchingRequest) {
    // The picture comes from an external program; without it the test is skipped and does not
    // fail.
    if (!testenv::HaveTool("convert")) GTEST_SKIP() << "ImageMagick convert is not installed";
    const std::string jpeg = TempPath("photo.jpg");
    ASSERT_EQ(testenv::Run("convert -size 96x64 gradient:'#208040'-'#e0c020' -swirl 90 " + jpeg),
              0);
    ASSERT_TRUE(frame->OpenDocumentFile(QString::fromStdString(jpeg)));
    QApplication::processEvents();
    view->Render();
    // JPEG loses detail, so the pixels as loaded are the reference, not the image that was
    // generated.
    const auto loaded = testenv::Pixels(doc.image);

    frame->OnCommand(cmd::kRectangleTool);
    Drag(Client(10, 8), Client(40, 30));
    ExpectRegion(10, 8, 40, 30);
    ASSERT_TRUE(frame->CommandEnabled(cmd::kSharpenStrong));
    frame->OnCommand(cmd::kSharpenStrong);
    EXPECT_TRUE(view->undoAvailable);
    const auto sharpened = testenv::Pixels(doc.image);
    EXPECT_NE(sharpened, loaded);
    frame->OnCommand(cmd::kUndo);
    // One undo uses up the stored step.
    EXPECT_FALSE(view->undoAvailable);
    EXPECT_EQ(testenv::Pixels(doc.image), loaded);
    frame->OnCommand(cmd::kSharpenStrong);
    // The second run starts from the restored pixels, so it must give the first result again. A
    // difference would mean that undo left something behind.
    EXPECT_EQ(testenv::Pixels(doc.image), sharpened);

    const std::string bmp = TempPath("stored.bmp");
    // Answers the file dialog in place of a user. The function holds bmp by reference and is taken
    // out again right after the command, so no later dialog can reach it.
    app::SetFileDialogDriver([&](QFileDialog& d) {
        d.selectFile(QString::fromStdString(bmp));
        return int(QDialog::Accepted);
    });
    frame->OnCommand(cmd::kSaveAs);
    app::SetFileDialogDriver({});

    // The engine on its own, from the same file and rectangle.
    CMirellDoc engine;
    ASSERT_TRUE(formats::OpenDocument(engine, jpeg));
    processing::ProcessingRegion r;
    // Sets up the region for the whole picture first; the next line then narrows its edges to the
    // rectangle that was dragged.
    r.SetWhole(engine.image.width, engine.image.height);
    r.left = 10, r.top = 8, r.right = 40, r.bottom = 30;
    bool undo = false;
    ASSERT_TRUE(processing::RunOperation(engine, r, {}, processing::SharpenStrong, undo));
    image::ImageRecord stored;
    ASSERT_TRUE(formats::LoadImage(bmp, stored, false));
    // An exact comparison is possible because this BMP keeps every pixel value, unlike a JPEG.
    EXPECT_EQ(testenv::Pixels(stored), testenv::Pixels(engine.image));
    EXPECT_EQ(testenv::Pixels(stored), sharpened);
    image::ClearImage(stored);
    image::ClearImage(engine.image);
}

}  // namespace

#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// Runs act on the next modal dialog. Call it just before the step that opens the dialog: that step
// blocks until the dialog closes, so act has to accept or click it shut. If events are processed
// in between, the timer fires too early and finds no dialog.
void WhenDialogOpens(std::function<void(QDialog*)> act) {
    // Captured by copy, because the timer fires after this function has returned.
    QTimer::singleShot(0, [act] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        act(dlg);
    });
}

TEST_F(ViewToolsTest, TextPlacedMovedStampedAndUndone) {
    ASSERT_TRUE(frame->CommandEnabled(cmd::kTextTool));
    frame->OnCommand(cmd::kTextTool);
    ASSERT_EQ(view->regionTools.tool, cmd::kTextTool);
    WhenDialogOpens([](QDialog* d) {
        d->findChild<QPlainTextEdit*>(QStringLiteral("text"))->setPlainText(QStringLiteral("写真"));
        d->accept();
    });
    // Opens the text dialog and returns once the queued action has accepted it.
    Press(Client(10, 10));
    ASSERT_TRUE(view->regionTools.text.pending);
    EXPECT_EQ(testenv::Pixels(doc.image), before);  // only on the screen so far
    // Drag the box by (+20, +15).
    Press(Client(11, 11));
    MoveHeld(Client(31, 26));
    Release(Client(31, 26));
    // A click outside the box stamps it.
    Press(Client(100, 80));
    EXPECT_FALSE(view->regionTools.text.pending);
    EXPECT_TRUE(view->undoAvailable);
    const auto stamped = testenv::Pixels(doc.image);
    // The box was dragged from x = 10 to x = 30, so a changed pixel left of 30 would mean that the
    // text was stamped at its old place.
    int changed = 0, changedLeftOfBox = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            if (stamped[y * 120 + x] != before[y * 120 + x]) {
                ++changed;
                changedLeftOfBox += x < 30;
                EXPECT_EQ(stamped[y * 120 + x], 0u) << x << "," << y;  // the text colour, black
            }
    // A low limit instead of an exact count, since the number of pixels depends on the font.
    EXPECT_GT(changed, 10);
    EXPECT_EQ(changedLeftOfBox, 0);  // the box was moved right
    frame->OnCommand(cmd::kUndo);
    EXPECT_EQ(testenv::Pixels(doc.image), before);
}

TEST_F(ViewToolsTest, MergePlacedDraggedAndCommitted) {
    const std::string src = TempPath("source.bmp");
    {
        image::ImageRecord s;
        // No pixel of the main picture has this colour, as its blue is 60 everywhere, so any match
        // must come from the merge.
        testenv::MakeImage(
            s, 20, 10, [](int, int) { return MakeRgb(1, 2, 3); }, false);
        ASSERT_TRUE(formats::SaveImage(src, s, false, 95));
        image::ClearImage(s);
    }
    app::SetFileDialogDriver([&](QFileDialog& d) {
        d.selectFile(QString::fromStdString(src));
        return int(QDialog::Accepted);
    });
    // The driver answers the file dialog directly, so the dialog that the timer meets is the one
    // with the merge options.
    WhenDialogOpens([](QDialog* d) {
        d->findChild<QRadioButton*>(QStringLiteral("copy"))->click();
        d->accept();
    });
    ASSERT_TRUE(frame->CommandEnabled(cmd::kMergeFile));
    frame->OnCommand(cmd::kMergeFile);
    app::SetFileDialogDriver({});
    ASSERT_EQ(view->regionTools.tool, cmd::kMergeClipboard);  // the placement tool
    EXPECT_FALSE(view->regionTools.free);
    EXPECT_EQ(testenv::Pixels(doc.image), before);  // a preview only
    // The preview starts at (0,0), so (3,3) shows the source's colour on the screen while the
    // document is still unchanged.
    const QRgb shown = view->Render().pixel(Client(3, 3));
    EXPECT_EQ(qRed(shown), 1);
    EXPECT_EQ(qGreen(shown), 2);
    EXPECT_EQ(qBlue(shown), 3);
    Press(Client(5, 5));
    MoveHeld(Client(35, 45));
    Release(Client(35, 45));
    Press(Client(110, 85));  // outside the preview: commit at (30, 40)
    EXPECT_TRUE(view->regionTools.free);
    EXPECT_TRUE(view->undoAvailable);
    // The source picture is released as soon as it has been merged.
    EXPECT_TRUE(doc.merge.Empty());
    // The drag moved the preview by (30,40), so the 20 × 10 source covers columns 30-49 and rows
    // 40-49. The four checks take its first and last pixel and a neighbour just outside on the
    // right and on the left.
    EXPECT_EQ(testenv::PixelAt(doc.image, 30, 40), MakeRgb(1, 2, 3));
    EXPECT_EQ(testenv::PixelAt(doc.image, 49, 49), MakeRgb(1, 2, 3));
    EXPECT_EQ(testenv::PixelAt(doc.image, 50, 49), before[49 * 120 + 50]);
    EXPECT_EQ(testenv::PixelAt(doc.image, 29, 40), before[40 * 120 + 29]);
    frame->OnCommand(cmd::kUndo);
    EXPECT_EQ(testenv::Pixels(doc.image), before);
}

TEST_F(ViewToolsTest, MergePlacementCancelledByTheRightButton) {
    const std::string src = TempPath("source.bmp");
    {
        image::ImageRecord s;
        testenv::MakeImage(
            s, 8, 8, [](int, int) { return 0u; }, false);
        ASSERT_TRUE(formats::SaveImage(src, s, false, 95));
        image::ClearImage(s);
    }
    app::SetFileDialogDriver([&](QFileDialog& d) {
        d.selectFile(QString::fromStdString(src));
        return int(QDialog::Accepted);
    });
    WhenDialogOpens([](QDialog* d) { d->accept(); });
    frame->OnCommand(cmd::kMergeFile);
    app::SetFileDialogDriver({});
    ASSERT_FALSE(view->regionTools.free);
    // A cancel has to end the placement, free the source picture and leave the document as it was.
    Press(Client(60, 60), Qt::RightButton);
    EXPECT_TRUE(view->regionTools.free);
    EXPECT_TRUE(doc.merge.Empty());
    EXPECT_EQ(testenv::Pixels(doc.image), before);
}

TEST_F(ViewToolsTest, TwoPointRotationByTheLine) {
    frame->OnCommand(cmd::kTwoPointRotation);
    ASSERT_EQ(view->regionTools.tool, cmd::kTwoPointRotation);
    Press(Client(10, 10), Qt::RightButton);  // does nothing for this tool
    EXPECT_FALSE(view->regionTools.free);
    // The line falls 30 over a width of 90, about 18 degrees, so turning it level clearly moves
    // the picture.
    Drag(Client(10, 10), Client(100, 40));
    EXPECT_TRUE(view->regionTools.free);
    EXPECT_TRUE(view->undoAvailable);
    EXPECT_NE(testenv::Pixels(doc.image), before);
    // This pixel was (0, 0, 60), so white shows that the area uncovered by the turn is filled.
    EXPECT_EQ(testenv::PixelAt(doc.image, 0, 0), MakeRgb(255, 255, 255));  // a white corner
}

TEST_F(ViewToolsTest, NextPreviousAndReloadThroughTheMenu) {
    std::vector<std::string> files;
    for (auto [name, level] : {std::pair{"a.bmp", 10}, {"b.bmp", 20}, {"c.bmp", 30}}) {
        image::ImageRecord s;
        // A plain copy for the lambda: before C++20 a structured binding cannot be captured.
        const int r = level;
        testenv::MakeImage(
            s, 4, 4, [r](int, int) { return MakeRgb(r, 0, 0); }, false);
        files.push_back(TempPath(name));
        ASSERT_TRUE(formats::SaveImage(files.back(), s, false, 95));
        image::ClearImage(s);
    }
    // Opens the middle file. Next leads to c.bmp (30), another next wraps round to a.bmp (10), and
    // previous wraps back to c.bmp. The red level tells which file is loaded.
    ASSERT_TRUE(frame->OpenDocumentFile(QString::fromStdString(files[1])));
    QApplication::processEvents();
    ASSERT_TRUE(frame->CommandEnabled(cmd::kNext));
    frame->OnCommand(cmd::kNext);
    EXPECT_EQ(GetR(testenv::PixelAt(doc.image, 0, 0)), 30);
    frame->OnCommand(cmd::kNext);
    EXPECT_EQ(GetR(testenv::PixelAt(doc.image, 0, 0)), 10);
    frame->OnCommand(cmd::kPrevious);
    EXPECT_EQ(GetR(testenv::PixelAt(doc.image, 0, 0)), 30);
    // Changes the picture in memory only, so a red of 30 after the reload shows that the file was
    // read again.
    doc.WritePixel(0, 0, 99, 99, 99);
    QApplication::processEvents();
    frame->OnCommand(cmd::kReload);
    EXPECT_EQ(GetR(testenv::PixelAt(doc.image, 0, 0)), 30);
    QApplication::processEvents();  // the first display
    EXPECT_EQ(view->zoom, 1.0);
    EXPECT_FALSE(view->regionTools.regionSet);
    EXPECT_FALSE(view->undoAvailable);
    // A folder with one picture disables next and previous; reload stays.
    std::remove(files[0].c_str());
    std::remove(files[1].c_str());
    ASSERT_TRUE(frame->OpenDocumentFile(QString::fromStdString(files[2])));
    EXPECT_FALSE(frame->CommandEnabled(cmd::kNext));
    EXPECT_FALSE(frame->CommandEnabled(cmd::kPrevious));
    EXPECT_TRUE(frame->CommandEnabled(cmd::kReload));
}

}  // namespace

#include <QToolButton>

namespace {

TEST_F(ViewToolsTest, ResizeFromTheMenuAndItsUndo) {
    WhenDialogOpens([](QDialog* d) {
        // Half of 120 × 90 is 60 × 45; the height is not set here, it follows through the lock.
        d->findChild<QSlider*>(QStringLiteral("xFactor"))->setValue(50);  // the lock follows
        d->accept();
    });
    frame->OnCommand(cmd::kResize);
    EXPECT_EQ(doc.image.width, 60);
    EXPECT_EQ(doc.image.height, 45);
    EXPECT_TRUE(view->undoAvailable);
    EXPECT_FALSE(view->regionTools.regionSet);
    // The old edges would lie outside the smaller picture, so the region becomes the whole of the
    // new one.
    ExpectRegion(0, 0, 59, 44);
    frame->OnCommand(cmd::kUndo);
    EXPECT_EQ(doc.image.width, 120);
    EXPECT_EQ(testenv::Pixels(doc.image), before);
    // OK at 1.00 × 1.00 changes nothing.
    WhenDialogOpens([](QDialog* d) { d->accept(); });
    frame->OnCommand(cmd::kResize);
    EXPECT_EQ(doc.image.width, 120);
    // The earlier undo cleared the flag, and a resize to the same size must not set it again.
    EXPECT_FALSE(view->undoAvailable);
}

TEST_F(ViewToolsTest, NoiseKeepsItsStrengthAndDodgeTakesTheRegion) {
    WhenDialogOpens([](QDialog* d) {
        d->findChild<QSlider*>(QStringLiteral("strength"))->setValue(20);
        d->accept();
    });
    frame->OnCommand(cmd::kNoise);
    // The view keeps the strength chosen in the dialog after the dialog has closed.
    EXPECT_EQ(view->noiseStrength, 20);
    EXPECT_TRUE(view->undoAvailable);
    EXPECT_NE(testenv::Pixels(doc.image), before);
    // Returns to the untouched pixels, which the dodge checks below compare with.
    frame->OnCommand(cmd::kUndo);

    frame->OnCommand(cmd::kRectangleTool);
    Drag(Client(30, 20), Client(90, 70));
    WhenDialogOpens([](QDialog* d) {
        d->findChild<QCheckBox*>(QStringLiteral("gradual"))->setChecked(false);
        d->findChild<QRadioButton*>(QStringLiteral("lighten"))->click();
        // Each click raises the density by one, so forty clicks appear as + 40 in the pixels. With
        // the gradual option off the change is the same wherever it applies.
        for (int i = 0; i < 40; ++i)
            d->findChild<QToolButton*>(QStringLiteral("densityUp"))->click();
        d->accept();
    });
    frame->OnCommand(cmd::kDodge);
    EXPECT_FALSE(view->regionTools.regionSet);  // the dodge took the region
    ExpectRegion(0, 0, 119, 89);
    EXPECT_TRUE(view->undoAvailable);
    // Outside the ellipse of the rectangle: lighter by 40; the centre unchanged.
    EXPECT_EQ(GetR(testenv::PixelAt(doc.image, 2, 2)),
              std::min(255, GetR(before[2 * 120 + 2]) + 40));
    EXPECT_EQ(testenv::PixelAt(doc.image, 60, 45), before[45 * 120 + 60]);
    // Inside the whole picture's ellipse, outside the rectangle's: lighter.
    EXPECT_EQ(GetR(testenv::PixelAt(doc.image, 60, 12)),
              std::min(255, GetR(before[12 * 120 + 60]) + 40));
}

TEST_F(ViewToolsTest, DodgeWorksAroundACircleRegion) {
    frame->OnCommand(cmd::kCircleTool);
    Drag(Client(60, 45), Client(60, 65));  // r = 20
    ASSERT_TRUE(view->regionTools.region.mask);
    WhenDialogOpens([](QDialog* d) {
        d->findChild<QCheckBox*>(QStringLiteral("gradual"))->setChecked(false);
        d->findChild<QRadioButton*>(QStringLiteral("darken"))->click();
        for (int i = 0; i < 30; ++i)
            d->findChild<QToolButton*>(QStringLiteral("densityUp"))->click();
        d->accept();
    });
    frame->OnCommand(cmd::kDodge);
    EXPECT_FALSE(view->regionTools.regionSet);
    // Points that the circle and the picture's own ellipse tell apart.
    struct Case {
        int x, y;
        bool changed;
    };
    // The circle has a radius of 20. (74,45) and (60,62) are 14 and 17 from the centre and stay as
    // they are, while (60,20) and (30,45) are 25 and 30 away and darken. The picture's own
    // ellipse, 60 by 45, would have spared those two as well.
    for (const Case c :
         {Case{60, 45, false}, Case{74, 45, false}, Case{60, 62, false}, Case{60, 20, true},
          Case{60, 70, true}, Case{30, 45, true}, Case{90, 45, true}, Case{2, 2, true}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const ColorRef was = before[std::size_t(c.y) * 120 + c.x];
        const ColorRef now = testenv::PixelAt(doc.image, c.x, c.y);
        if (c.changed)
            EXPECT_EQ(GetB(now), std::max(0, GetB(was) - 30));
        else
            EXPECT_EQ(now, was);
    }
    frame->OnCommand(cmd::kUndo);
    EXPECT_EQ(testenv::Pixels(doc.image), before);
}

}  // namespace

namespace {

TEST_F(ViewToolsTest, MosaicAndInvertGlassTakeTheGridStep) {
    frame->OnCommand(cmd::kGrid4);
    frame->OnCommand(cmd::kMosaic);
    // With grid 4 the pixels (0,0) and (3,3) share a block and so one colour, while (4,0) starts
    // the next block.
    EXPECT_EQ(doc.ReadPixel(0, 0), doc.ReadPixel(3, 3));
    EXPECT_NE(doc.ReadPixel(0, 0), doc.ReadPixel(4, 0));
    frame->OnCommand(cmd::kUndo);
    ASSERT_EQ(testenv::Pixels(doc.image), before);

    frame->OnCommand(cmd::kInvertGlass);
    const auto grid4 = testenv::Pixels(doc.image);
    // Both runs have to start from the same pixels, so that the difference comes from the grid
    // step alone.
    frame->OnCommand(cmd::kUndo);
    frame->OnCommand(cmd::kGrid8);
    frame->OnCommand(cmd::kInvertGlass);
    EXPECT_NE(testenv::Pixels(doc.image), grid4);
    EXPECT_NE(testenv::Pixels(doc.image), before);
}

}  // namespace
