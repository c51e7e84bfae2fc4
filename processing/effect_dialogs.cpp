/*
 * Keeps the dialogs' values in range and consistent with each other, and turns them into label
 * text. In the resize model each axis has a factor and a trackbar position that are set together,
 * and the lock makes one axis follow the other. The merge model finds the source pixel under a
 * click by undoing the scaling and centring that FitIntoFrame produced for the preview.
 */
#include "processing/effect_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "processing/geometry.h"

namespace processing {

void NoiseDialogModel::SetStrength(int v) { strength = std::clamp(v, 1, 20); }

void DodgeDialogModel::StepBy(int delta) {
    if (s.gradual) s.step = std::clamp(s.step + delta, 1, 20);
}

void DodgeDialogModel::DensityBy(int delta) { s.density = std::clamp(s.density + delta, 0, 255); }

ResizeDialogModel::ResizeDialogModel(int width, int height)
    : w_(width), h_(height), locked_(LoadMagFix()) {}

void ResizeDialogModel::MoveHorizontal(int pos) {
    hpos_ = std::clamp(pos, 1, 500);
    xs_ = hpos_ / 100.0;
    if (locked_) {
        vpos_ = hpos_;
        ys_ = xs_;
    }
}

void ResizeDialogModel::MoveVertical(int pos) {
    vpos_ = std::clamp(pos, 1, 500);
    ys_ = vpos_ / 100.0;
    if (locked_) {
        hpos_ = vpos_;
        xs_ = ys_;
    }
}

std::optional<std::string> ResizeDialogModel::Type(const std::string& text, int size,
                                                   double& factor, int& pos) {
    // The size test also guards the divisions below.
    if (locked_ || size <= 0) return std::nullopt;
    const long a = std::strtol(text.c_str(), nullptr, 10);
    // For a size of 200, typing 900 gives factor 4.5 and position 450, while 1200 is rewritten to
    // 1000. Empty or non-numeric text parses as 0 and so becomes 1.
    const long most = long(5.0 * size);
    std::optional<std::string> rewrite;
    long v = a;
    if (a <= 0) {
        v = 1;
        rewrite = "1";
    } else if (a > most) {
        v = most;
        rewrite = std::to_string(most);
    }
    // The rewritten box is a change of its own, taken at once.
    factor = double(v) / size;
    // The factor stays exact while the position drops to whole percent: 1 of 3 pixels gives 33.
    pos = int(double(v) / size * 100);
    return rewrite;
}

std::optional<std::string> ResizeDialogModel::TypeWidth(const std::string& text) {
    return Type(text, w_, xs_, hpos_);
}

std::optional<std::string> ResizeDialogModel::TypeHeight(const std::string& text) {
    return Type(text, h_, ys_, vpos_);
}

void ResizeDialogModel::SetLock(bool on) {
    locked_ = on;
    if (on) {
        vpos_ = hpos_;
        ys_ = xs_;
    }
}

std::string ResizeSizeLabel(int w, int h) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "横:%d X 縦:%d", w, h);
    return buf;
}

std::string ResizeFactorLabel(double f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f倍", f);
    return buf;
}

std::string ResizeDialogModel::CurrentSizeLabel() const { return ResizeSizeLabel(w_, h_); }
std::string ResizeDialogModel::NewSizeLabel() const {
    return ResizeSizeLabel(NewWidth(), NewHeight());
}
std::string ResizeDialogModel::HorizontalLabel() const { return ResizeFactorLabel(xs_); }
std::string ResizeDialogModel::VerticalLabel() const { return ResizeFactorLabel(ys_); }

bool ResizeDialogModel::Close(bool ok) const {
    SaveMagFix(locked_);
    // Comparing exactly with 1.0 works because position 100 and a typed value equal to the size
    // both divide to exactly 1.0.
    return ok && (xs_ != 1.0 || ys_ != 1.0);
}

// Only a reference is kept, so the source record must outlive the model.
MergeDialogModel::MergeDialogModel(const image::ImageRecord& source) : src_(source) {}

void MergeDialogModel::SelectMode(int mode) {
    s.mode = std::clamp(mode, 0, 3);
    s.transparent = false;
}

FitArea FitIntoFrame(int fw, int fh, int sw, int sh) {
    FitArea a{0, 0, 0, 0, 0};
    if (sw <= 0 || sh <= 0 || fw <= 0 || fh <= 0) return a;
    // The tighter direction decides: a 400 × 400 source in a 200 × 100 frame gets scale 0.25 and
    // covers 100 × 100 at left 50, top 0.
    a.scale = std::min(double(fw) / sw, double(fh) / sh);
    a.width = int(sw * a.scale);
    a.height = int(sh * a.scale);
    a.left = (fw - a.width) / 2;
    a.top = (fh - a.height) / 2;
    return a;
}

MergeDialogModel::Area MergeDialogModel::Preview(int fw, int fh) const {
    return FitIntoFrame(fw, fh, src_.width, src_.height);
}

bool MergeDialogModel::Click(int fw, int fh, int x, int y) {
    if (!s.transparent || !src_.pixels) return false;
    const Area a = Preview(fw, fh);
    if (a.scale <= 0 || x < a.left || y < a.top || x >= a.left + a.width || y >= a.top + a.height)
        return false;
    // At scale 0.25, a click 10 pixels right of the area's left edge picks column 40. The cap
    // keeps rounding from reaching past the last column.
    const int sx = std::min(int((x - a.left) / a.scale), src_.width - 1);
    const int sy = std::min(int((y - a.top) / a.scale), src_.height - 1);
    platform::MemLockGuard<> p(src_.pixels);
    const std::uint8_t* q = p.get() + image::PixelOffset(src_, sx, sy);
    // Pixels are stored blue, green, red, hence the reversed order.
    s.key = MakeRgb(q[2], q[1], q[0]);
    return true;
}

std::string MergeDialogModel::KeyLabel(int channel) const {
    return std::to_string(channel == 0 ? GetR(s.key) : channel == 1 ? GetG(s.key) : GetB(s.key));
}

}  // namespace processing
