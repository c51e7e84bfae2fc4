// A QApplication for the test program and a fixture with a small picture,
// a processing region and stand-in operations that follow the engine's
// arithmetic closely enough to see previews, cancels and OK.
#pragma once

#include <QApplication>
#include <QTest>

#include "app/dialogs/model/operations.h"
#include "app/dialogs/model/preview_session.h"
#include "tests/support/test_env.h"

namespace qtfix {

// The first call builds the one application and later calls return it. QApplication keeps
// referring to argc and argv for its whole life, so both are static.
inline QApplication& App() {
    static int argc = 1;
    static char name[] = "mirell-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // The platform plugin is chosen while QApplication is constructed, so the variable must be
        // set first; a value already in the environment wins.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
        return new QApplication(argc, argv);
    }();
    return *app;
}

inline int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Per-pixel stand-ins reading the backup and writing the pixel buffer.
template <typename F>
void ForEach(CMirellDoc& d, int l, int t, int r, int b, F f) {
    // Both ends are inclusive: l = 4 and r = 15 cover twelve columns.
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x) {
            // Reading the backup, not the last result, keeps repeated previews from adding up: +10
            // followed by +20 ends at +20.
            ColorRef c = d.ReadBackupPixel(x, y);
            int R = GetR(c), G = GetG(c), B = GetB(c);
            f(R, G, B);
            d.WritePixel(x, y, Clamp(R), Clamp(G), Clamp(B));
        }
}

// The lambdas hold the pointer, not a copy of the count, so the int must outlive the returned
// operations.
inline dialogs::ToneOperations StandInOps(int* calls) {
    dialogs::ToneOperations ops;
    ops.gradation = [calls](CMirellDoc& d, int l, int t, int r, int b, int n) {
        ++*calls;
        // With n = 4 the step is 64 and a channel of 200 becomes 3 * 64 = 192; an n of 0 or above
        // 256 would divide by zero.
        int step = 256 / n;
        ForEach(d, l, t, r, b, [step](int& R, int& G, int& B) {
            R = R / step * step, G = G / step * step, B = B / step * step;
        });
    };
    ops.colourTable = [calls](CMirellDoc& d, int l, int t, int r, int b, int dr, int dg, int db) {
        ++*calls;
        ForEach(d, l, t, r, b, [=](int& R, int& G, int& B) { R += dr, G += dg, B += db; });
    };
    ops.contrast = [calls](CMirellDoc& d, int l, int t, int r, int b, int k, int br) {
        ++*calls;
        // k goes to blue alone, so its effect can be told from that of br.
        ForEach(d, l, t, r, b, [=](int& R, int& G, int& B) { R += br, G += br, B += br + k; });
    };
    ops.lookup = [calls](CMirellDoc& d, int l, int t, int r, int b, int ch,
                         const dialogs::CurveTable& table) {
        ++*calls;
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) {
                // The table is indexed by the backup, but the other two channels keep their
                // current values, so calls for channels 1, 2 and 3 build on each other.
                ColorRef c = d.ReadBackupPixel(x, y), cur = d.ReadPixel(x, y);
                int R = GetR(cur), G = GetG(cur), B = GetB(cur);
                if (ch == 1) R = table[GetR(c)];
                if (ch == 2) G = table[GetG(c)];
                if (ch == 3) B = table[GetB(c)];
                d.WritePixel(x, y, R, G, B);
            }
    };
    ops.hls = [calls](CMirellDoc& d, int l, int t, int r, int b, double h, double s, double li) {
        ++*calls;
        // li = 0.5 is neutral and li = 1 adds 127; h and s have no effect here.
        int dl = int((li - 0.5) * 255);
        ForEach(d, l, t, r, b, [=](int& R, int& G, int& B) { R += dl, G += dl, B += dl; });
    };
    ops.relief = [calls](CMirellDoc& d, int l, int t, int r, int b, int shift, int dir, double f) {
        ++*calls;
        ForEach(d, l, t, r, b, [=](int& R, int& G, int& B) { R = G = B = int(255 * f) - shift; });
    };
    return ops;
}

class DialogTest : public testenv::MirellTest {
protected:
    void SetUp() override {
        MirellTest::SetUp();
        App();
        testenv::MakeImage(doc.image, 24, 16,
                           [](int x, int y) { return MakeRgb(x * 10, y * 15, 100); });
        // Taken after the picture is filled, since Unchanged compares against it.
        before = testenv::Pixels(doc.image);
        target.doc = &doc;
        target.region.SetWhole(24, 16);
        target.region.left = 4;
        target.region.top = 2;
        target.region.right = 15;
        target.region.bottom = 11;
        target.hooks.invalidate = [this](int, int, int, int, bool) { ++repaints; };
        ops = StandInOps(&calls);
    }
    ColorRef At(int x, int y) const { return testenv::PixelAt(doc.image, x, y); }
    // The snapshot is row-major with the 24 columns of SetUp's picture: x = 2, y = 1 is element
    // 26.
    ColorRef Before(int x, int y) const { return before[std::size_t(y) * 24 + x]; }
    bool Unchanged() const { return testenv::Pixels(doc.image) == before; }

    CMirellDoc doc;
    std::vector<ColorRef> before;
    dialogs::PreviewTarget target;
    dialogs::ToneOperations ops;
    int calls = 0;
    int repaints = 0;
};

// A missing child fails the test but does not stop it, so the caller may still get null.
template <typename T>
T* Find(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

}  // namespace qtfix
