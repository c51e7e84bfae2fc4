// Zooming with Ctrl+wheel and with the + and − keys: the magnify tool's 25
// steps, and the picture point under the pointer stays where it is.
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>
#include <memory>

#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/tools/builtin_tools.h"
#include "tests/app/main_window/app_test_env.h"

// Sends wheel and key events to a view showing a 640 × 400 picture and measures where the picture
// lies before and after. Under() turns a client point into a picture point with its fraction, so a
// drift smaller than a pixel can be seen. Wheel() renders after each event, because scroll and
// origin are settled only when the picture is painted at the new zoom. A test starts at zoom 1,
// with the origin at 0 and the focus on the view.
class WheelZoomTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { image::SetDisplayFactory(&factory_); }
    void init();
    void cleanup();
    void ctrlWheelKeepsThePointUnderThePointer_data();
    void ctrlWheelKeepsThePointUnderThePointer();
    void wheelGoesThroughTheTwentyFiveStepsAndStops();
    void plainWheelScrollsAndHalfNotchesAddUp();
    void plusAndMinusKeys();

  private:
    CMirellView* View() { return frame_->View(); }
    // One notch of a wheel is a delta of 120, and a positive value turns away from the user. The
    // event goes to the viewport, with the same point given in screen coordinates as well.
    void Wheel(QPoint at, int delta, Qt::KeyboardModifiers m = Qt::ControlModifier) {
        QWidget* vp = View()->viewport();
        QWheelEvent e(QPointF(at), QPointF(vp->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, m, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(vp, &e);
        View()->Render();  // paint places the picture at the new zoom
    }
    // The picture point shown at a client point, with its fraction.
    QPointF Under(QPoint c) {
        const QPoint s = View()->ScrollPosition();
        // With scroll 30, origin 0 and zoom 2, client column 40 shows picture column (40 + 30) / 2
        // = 35.
        return {(c.x() + s.x() - doc_->image.originX) / View()->zoom,
                (c.y() + s.y() - doc_->image.originY) / View()->zoom};
    }
    std::unique_ptr<TestFolder> folder_;
    std::unique_ptr<CMirellDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
    app::QtDisplayFactory factory_;
};

void WheelZoomTest::init() {
    folder_ = std::make_unique<TestFolder>();
    app::ClearExtensions();
    app::RegisterBuiltinTools();
    doc_ = std::make_unique<CMirellDoc>();
    frame_ = std::make_unique<CMainFrame>(*doc_);
    frame_->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    frame_->activateWindow();
    LoadTestPicture(*doc_, 640, 400);  // wider than the narrowest window
    View()->InitialUpdate();
    View()->FirstDisplay();
    // Pending resize and layout events are handled before the first render, so that the tests
    // start from a settled view.
    QApplication::processEvents();
    View()->Render();
    // The key test sends its presses to the view, which needs the focus for them.
    View()->setFocus();
}

void WheelZoomTest::cleanup() {
    frame_.reset();
    doc_.reset();
    folder_.reset();
}

void WheelZoomTest::ctrlWheelKeepsThePointUnderThePointer_data() {
    QTest::addColumn<QPoint>("at");  // client point
    QTest::addColumn<QList<int>>("notches");
    QTest::addColumn<double>("zoom");
    QTest::newRow("in twice near the top left") << QPoint(40, 30) << QList<int>{120, 120} << 3.0;
    QTest::newRow("in at the lower right") << QPoint(600, 370) << QList<int>{120} << 2.0;
    // The zoom goes 2, 3, 4, 5 and back to 4, so the point is also held when the direction
    // changes.
    QTest::newRow("in four, out one, in the middle")
        << QPoint(320, 200) << QList<int>{120, 120, 120, 120, -120} << 4.0;
}

void WheelZoomTest::ctrlWheelKeepsThePointUnderThePointer() {
    QFETCH(QPoint, at);
    QFETCH(QList<int>, notches);
    QFETCH(double, zoom);
    // With the origin at 0 the picture is not centred, and only scroll and zoom decide what lies
    // under the pointer.
    QCOMPARE(QPoint(doc_->image.originX, doc_->image.originY), QPoint(0, 0));
    // Taken once, before the first notch. Each step is compared with the start, so small errors
    // that add up would show.
    const QPointF before = Under(at);
    for (int n : notches) {
        Wheel(at, n);
        // Within the part of one screen pixel that the whole-pixel scroll can miss.
        const QPointF now = Under(at);
        // The distance in picture pixels times the zoom is the distance on the screen. At zoom 3 a
        // third of a picture pixel is exactly the one screen pixel allowed.
        QVERIFY2(std::abs(now.x() - before.x()) * View()->zoom <= 1.0 &&
                     std::abs(now.y() - before.y()) * View()->zoom <= 1.0,
                 qPrintable(QStringLiteral("%1,%2 became %3,%4 at %5")
                                .arg(before.x())
                                .arg(before.y())
                                .arg(now.x())
                                .arg(now.y())
                                .arg(View()->zoom)));
    }
    QCOMPARE(View()->zoom, zoom);
    // At zoom 3 the scrolled area is 1920 × 1200.
    QCOMPARE(View()->ScrollSize(), QSize(int(640 * zoom), int(400 * zoom)));
    QCOMPARE(frame_->Document().image.width, 640);  // the picture itself is untouched
}

void WheelZoomTest::wheelGoesThroughTheTwentyFiveStepsAndStops() {
    const QPoint at(100, 100);
    QList<double> seen{View()->zoom};
    // Nine notches lead from 1 to 10 and the other three change nothing. Only new values are
    // noted, so ten remain.
    for (int i = 0; i < 12; ++i) {
        Wheel(at, 120);
        if (View()->zoom != seen.back()) seen << View()->zoom;
    }
    QCOMPARE(seen.back(), 10.0);
    QCOMPARE(seen.size(), 10);  // 1, 2, …, 10
    // 24 notches lead from 10 down to 1/16, and the remaining six find the limit already reached.
    for (int i = 0; i < 30; ++i) Wheel(at, -120);
    QCOMPARE(View()->zoom, 1.0 / 16);
    // One notch back must act at once. Notches turned beyond the limit are not saved up.
    Wheel(at, 120);
    QCOMPARE(View()->zoom, 1.0 / 15);
}

void WheelZoomTest::plainWheelScrollsAndHalfNotchesAddUp() {
    // At zoom 3 the picture is much larger than the view, which leaves room to scroll.
    Wheel({100, 100}, 120);
    Wheel({100, 100}, 120);
    QCOMPARE(View()->zoom, 3.0);
    const int y = View()->verticalScrollBar()->value();
    // A negative delta moves down the picture, so the scroll bar value grows while the zoom stays.
    Wheel({100, 100}, -120, Qt::NoModifier);  // without Ctrl: scrolls
    QCOMPARE(View()->zoom, 3.0);
    QVERIFY(View()->verticalScrollBar()->value() > y);
    // Half a notch changes nothing yet. The second half completes 120 and gives one step, as on
    // wheels that report finer movements.
    Wheel({100, 100}, 60);
    QCOMPARE(View()->zoom, 3.0);
    Wheel({100, 100}, 60);
    QCOMPARE(View()->zoom, 4.0);
}

void WheelZoomTest::plusAndMinusKeys() {
    // The pointer away from the view: around the middle of the view.
    QCursor::setPos(frame_->mapToGlobal(QPoint(-50, -50)));
    // The keys zoom around the pointer only when it is over the view, so the point to be kept is
    // the middle.
    const QPoint middle = View()->viewport()->rect().center();
    const QPointF before = Under(middle);
    QTest::keyClick(View(), Qt::Key_Plus);
    View()->Render();
    QCOMPARE(View()->zoom, 2.0);
    // The factor 2 is the zoom just reached, so the limit is again one screen pixel.
    QVERIFY(std::abs(Under(middle).x() - before.x()) * 2 <= 1.0);
    QVERIFY(std::abs(Under(middle).y() - before.y()) * 2 <= 1.0);
    QTest::keyClick(View(), Qt::Key_Plus, Qt::ShiftModifier);  // + is shifted on most keyboards
    QCOMPARE(View()->zoom, 3.0);
    // Three presses pass 2 and 1 and end at 1/2.
    QTest::keyClick(View(), Qt::Key_Minus);
    QTest::keyClick(View(), Qt::Key_Minus);
    QTest::keyClick(View(), Qt::Key_Minus);
    QCOMPARE(View()->zoom, 0.5);
    View()->Render();
    // The status pane shows the zoom with two decimals.
    QCOMPARE(frame_->StatusPane(1)->text(), QStringLiteral("0.50倍"));
}

QTEST_MAIN(WheelZoomTest)
#include "wheel_zoom_test.moc"
