/*
 * Holds the values behind a dodge dialog and a resize dialog and keeps them within their limits.
 * DodgeModel is a round trip through the processing settings, with steps clamped in between.
 * ResizeModel keeps a scale factor and a matching trackbar position for each axis, set either from
 * the trackbar or from a typed pixel count. Init must run first, because typed counts are measured
 * against the current size.
 */
#include "app/dialogs/model/effect_models.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/dialogs/model/typed_number.h"
#include "processing/artistic.h"
#include "processing/geometry.h"

namespace dialogs {

// Stored values are clamped on the way in, so a setting outside the range cannot reach the dialog:
// a step of 0 becomes 1. Save writes the fields as they stand.
DodgeModel DodgeModel::Load() {
    const processing::DodgeSettings d = processing::LoadDodgeSettings();
    DodgeModel m;
    m.gradual = d.gradual;
    m.lighten = d.lighten;
    m.density = std::clamp(d.density, 0, 255);
    m.step = std::clamp(d.step, 1, 20);
    return m;
}

void DodgeModel::Save() const {
    processing::DodgeSettings d;
    d.gradual = gradual;
    d.lighten = lighten;
    d.density = density;
    d.step = step;
    processing::SaveDodgeSettings(d);
}

void DodgeModel::StepStep(int delta) { step = std::clamp(step + delta, 1, 20); }
void DodgeModel::StepDensity(int delta) { density = std::clamp(density + delta, 0, 255); }

// Position 100 and factor 1.0 mean the same thing, and Changes() compares with exactly 1.0, so
// both are reset together.
void ResizeModel::Init(int w, int h) {
    width = w;
    height = h;
    xs = ys = 1.0;
    xPos = yPos = 100;
    lock = processing::LoadMagFix();
}

void ResizeModel::SaveLock() const { processing::SaveMagFix(lock); }

// The position is the factor times 100: 150 gives 1.5. With the lock on, the other axis takes the
// same values directly, without calling its setter.
void ResizeModel::SetXPosition(int pos) {
    xPos = pos;
    xs = pos / 100.0;
    if (lock) {
        yPos = pos;
        ys = xs;
    }
}

void ResizeModel::SetYPosition(int pos) {
    yPos = pos;
    ys = pos / 100.0;
    if (lock) {
        xPos = pos;
        xs = ys;
    }
}

// Turning the lock on makes the height follow the width; turning it off leaves both factors alone.
void ResizeModel::SetLock(bool on) {
    lock = on;
    if (on) {
        yPos = xPos;
        ys = xs;
    }
}

namespace {
// Returns replacement text for a value out of range and then leaves factor and pos untouched. For
// a size of 300 the limit is 1500: "2000" returns "1500", "0" or unreadable text returns "1", and
// "450" sets factor 1.5 and position 150.
std::string Typed(const std::string& text, int size, double& factor, int& pos) {
    int a = 0;
    if (!ParseSignedInt(text, a)) a = 0;
    const int most = int(std::trunc(5.0 * size));
    if (a <= 0) return "1";
    if (a > most) return std::to_string(most);
    factor = double(a) / size;
    // The position is cut to a whole number while the factor keeps its fraction: 500 of 300 gives
    // 1.666… and 166.
    pos = int(std::trunc(double(a) / size * 100));
    return std::string();
}
}  // namespace

// A size of 0 or less returns early, as Typed divides by it. The call changes the width factor
// alone and does not look at the lock.
std::string ResizeModel::TypedWidth(const std::string& text) {
    if (width <= 0) return std::string();
    return Typed(text, width, xs, xPos);
}

std::string ResizeModel::TypedHeight(const std::string& text) {
    if (height <= 0) return std::string();
    return Typed(text, height, ys, yPos);
}

// Fractions are cut, not rounded: 333 pixels at 1.5 give 499.
int ResizeModel::NewWidth() const { return int(std::trunc(width * xs)); }
int ResizeModel::NewHeight() const { return int(std::trunc(height * ys)); }

std::string ResizeModel::SizeLabel(int w, int h) const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "横:%d X 縦:%d", w, h);
    return buf;
}

std::string ResizeModel::FactorLabel(double f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f倍", f);
    return buf;
}

}  // namespace dialogs
