#include "app/dialogs/model/effect_models.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/tools/region_tools.h"
#include "platform/profile.h"

namespace dialogs {

std::string ReliefModel::FactorLabel() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", Factor());
    return buf;
}

DodgeModel DodgeModel::Load() {
    DodgeModel m;
    m.gradual = platform::ProfileGetInt("WLAP", "grFlag", 1) != 0;
    m.lighten = platform::ProfileGetInt("WLAP", "DarkLight", 0) != 0;
    m.density = std::clamp(platform::ProfileGetInt("WLAP", "LastDensity", 0), 0, 255);
    m.step = std::clamp(platform::ProfileGetInt("WLAP", "DensityStep", 5), 1, 20);
    return m;
}

void DodgeModel::Save() const {
    platform::ProfileWriteInt("WLAP", "grFlag", gradual ? 1 : 0);
    platform::ProfileWriteInt("WLAP", "DarkLight", lighten ? 1 : 0);
    platform::ProfileWriteInt("WLAP", "LastDensity", density);
    platform::ProfileWriteInt("WLAP", "DensityStep", step);
}

void DodgeModel::StepStep(int delta) { step = std::clamp(step + delta, 1, 20); }
void DodgeModel::StepDensity(int delta) { density = std::clamp(density + delta, 0, 255); }

void ResizeModel::Init(int w, int h) {
    width = w;
    height = h;
    xs = ys = 1.0;
    xPos = yPos = 100;
    lock = platform::ProfileGetInt("MAGNIFY", "MagFix", 1) != 0;
}

void ResizeModel::SaveLock() const { platform::ProfileWriteInt("MAGNIFY", "MagFix", lock ? 1 : 0); }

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

void ResizeModel::SetLock(bool on) {
    lock = on;
    if (on) {
        yPos = xPos;
        ys = xs;
    }
}

namespace {
std::string Typed(const std::string& text, int size, double& factor, int& pos) {
    int a = 0;
    if (!tools::ParseSignedInt(text, a)) a = 0;
    const int most = int(std::trunc(5.0 * size));
    if (a <= 0) return "1";
    if (a > most) return std::to_string(most);
    factor = double(a) / size;
    pos = int(std::trunc(double(a) / size * 100));
    return std::string();
}
}  // namespace

std::string ResizeModel::TypedWidth(const std::string& text) {
    if (width <= 0) return std::string();
    return Typed(text, width, xs, xPos);
}

std::string ResizeModel::TypedHeight(const std::string& text) {
    if (height <= 0) return std::string();
    return Typed(text, height, ys, yPos);
}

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
