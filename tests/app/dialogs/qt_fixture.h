// A QApplication for the test program and a fixture with a small picture
// and a processing region; the dialogs run the engine's own operations.
#pragma once

#include <QApplication>
#include <QTest>

#include "app/dialogs/preview_dialog.h"
#include "tests/support/qt_app.h"
#include "tests/support/test_env.h"

namespace qtfix {

inline QApplication& App() { return testenv::QtApp(); }

inline int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// A 24 by 16 picture is filled before each test with red 10·x, green 15·y and blue 100. The
// largest values are 230 and 225, so no channel wraps.
class DialogTest : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        App();
        testenv::MakeImage(doc.image, 24, 16,
                           [](int x, int y) { return MakeRgb(x * 10, y * 15, 100); });
        before = testenv::Pixels(doc.image);
        target.doc = &doc;
        target.region.SetWhole(24, 16);
        // The rectangle leaves a border outside it: (0, 0) must stay untouched by an operation,
        // while (5, 5) and (6, 6) lie inside.
        target.region.left = 4;
        target.region.top = 2;
        target.region.right = 15;
        target.region.bottom = 11;
        target.hooks.invalidate = [this](int, int, int, int, bool) { ++repaints; };
    }
    ColorRef At(int x, int y) const { return testenv::PixelAt(doc.image, x, y); }
    // Pixels are stored row by row, 24 to a row: (5, 5) is entry 125 and holds red 50, green 75,
    // blue 100.
    ColorRef Before(int x, int y) const { return before[std::size_t(y) * 24 + x]; }
    bool Unchanged() const { return testenv::Pixels(doc.image) == before; }

    CMirellDoc doc;
    std::vector<ColorRef> before;
    dialogs::PreviewTarget target;
    int repaints = 0;
};

template <typename T>
T* Find(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    // A missing child is reported by its object name.
    EXPECT_NE(c, nullptr) << name;
    return c;
}

}  // namespace qtfix
