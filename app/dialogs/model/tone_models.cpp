/*
 * Carries the tone dialogs' value changes through to the picture. In the dialogs with a live
 * preview, a setter stores a bounded value and calls Changed, which may call Apply; Apply hands
 * the subclass's Run to the band runner. Since Run starts from the backup, successive previews do
 * not add up, but Open must have succeeded first. The hue and relief settings bypass Changed and
 * wait for Convert or Execute.
 */
#include "app/dialogs/model/tone_models.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "processing/bands.h"
#include "processing/filters.h"
#include "processing/tone.h"

namespace dialogs {

using namespace processing;

namespace {
std::string Format(const char* fmt, double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}
}  // namespace

bool ToneDialogModel::Open() {
    if (!doc_.HasImage()) return false;
    preview_ = true;
    // A failed backup is passed on as false, and the caller must then make no preview.
    return doc_.TakeBackup();
}

void ToneDialogModel::Apply() {
    if (hooks_.waitCursor) hooks_.waitCursor(true);
    // Every dialog's operation reads the backup and writes its own rows, as
    // the menu commands' frame runs them: in bands on every core.
    processing::Banded([this](CMirellDoc& d, int l, int t, int r, int b) { Run(d, l, t, r, b); })(
        doc_, region_.left, region_.top, region_.right, region_.bottom);
    MaskAndRedisplay(doc_, region_, hooks_);
    if (hooks_.waitCursor) hooks_.waitCursor(false);
}

void ToneDialogModel::Changed(bool tracking) {
    // Drag steps are skipped to spare a full run for each; the slider's release must therefore
    // send its value again with tracking false.
    if (preview_ && !tracking) Apply();
}

void ToneDialogModel::SetPreview(bool on) {
    preview_ = on;
    if (on) Apply();
}

void ToneDialogModel::Ok(bool& undoAvailable) {
    // With the preview on, the picture already shows the last applied values, so a second run
    // would be wasted.
    if (!preview_ && OkTest()) Apply();
    // Both flags are set even when nothing was applied.
    undoAvailable = true;
    doc_.modified = true;
}

void ToneDialogModel::Cancel() {
    if (hooks_.waitCursor) hooks_.waitCursor(true);
    doc_.Restore(region_.left, region_.top, region_.right, region_.bottom);
    MaskAndRedisplay(doc_, region_, hooks_);
    if (hooks_.waitCursor) hooks_.waitCursor(false);
}

// --- gradation count

std::optional<std::string> GradationDialogModel::TypeText(const std::string& text) {
    // Read as a signed whole number; anything else is "not a number".
    const char* s = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old error would make a good
    // number look bad.
    errno = 0;
    long v = std::strtol(s, &end, 10);
    // The end test refuses trailing characters: "12a" stops at 'a' and is not a number, and
    // neither is "12 " with its blank.
    bool number = !text.empty() && end && *end == '\0' && errno == 0;
    std::optional<std::string> rewrite;
    if (number && v >= 2 && v <= 256) {
        count = int(v);
    } else if (!number || v == 0 || v == 1) {
        count = 2;
        rewrite = "2";
    } else {
        // Reached by numbers above 256 and by negatives: both "300" and "-5" give 256.
        count = 256;
        rewrite = "256";
    }
    Changed(false);
    return rewrite;
}

void GradationDialogModel::Step(int delta) {
    int n = count + delta;
    // A step past an end lands on the other end with no remainder carried: 256 + 1 gives 2, and so
    // does 250 + 10.
    if (n > 256) n = 2;
    if (n < 2) n = 256;
    count = n;
    Changed(false);
}

void GradationDialogModel::Run(CMirellDoc& doc, int l, int t, int r, int b) {
    GradationCount(doc, l, t, r, b, count);
}

// --- colour table

void ColourTableDialogModel::SetOffset(int channel, int value, bool tracking) {
    // A wrong channel is ignored here, while Label clamps it to 0…2 instead.
    if (channel < 0 || channel > 2) return;
    offset[channel] = std::clamp(value, -255, 255);
    Changed(tracking);
}

std::string ColourTableDialogModel::Label(int channel) const {
    return std::to_string(offset[std::clamp(channel, 0, 2)]);
}

void ColourTableDialogModel::Run(CMirellDoc& doc, int l, int t, int r, int b) {
    ColourTable(doc, l, t, r, b, offset[0], offset[1], offset[2]);
}

// --- contrast and brightness

void ContrastDialogModel::SetContrast(int value, bool tracking) {
    contrast = std::clamp(value, -128, 128);
    Changed(tracking);
}

void ContrastDialogModel::SetBrightness(int value, bool tracking) {
    brightness = std::clamp(value, -255, 255);
    Changed(tracking);
}

void ContrastDialogModel::Run(CMirellDoc& doc, int l, int t, int r, int b) {
    ContrastBrightness(doc, l, t, r, b, contrast, brightness);
}

// --- lookup table

void LookupDialogModel::Drag(int output) {
    // The editor must take the drag before the preview test, so the curve still changes while the
    // preview is off; OK then applies it through Run.
    if (!editor.Drag(output) || !preview_) return;
    if (hooks_.waitCursor) hooks_.waitCursor(true);
    // Rewrites the changed channels alone, where Run does all three. LookupTable numbers channels
    // from 1 and the editor from 0, hence c + 1.
    for (int c : editor.ChangedChannels())
        LookupTable(doc_, region_.left, region_.top, region_.right, region_.bottom, c + 1,
                    editor.Table(c));
    MaskAndRedisplay(doc_, region_, hooks_);
    if (hooks_.waitCursor) hooks_.waitCursor(false);
}

std::string LookupDialogModel::Label(int input, int output) {
    return "入力:" + std::to_string(input) + " 出力:" + std::to_string(output);
}

void LookupDialogModel::Run(CMirellDoc& doc, int l, int t, int r, int b) {
    LookupTables(doc, l, t, r, b, editor.Table(0), editor.Table(1), editor.Table(2));
}

// --- hue, saturation, lightness

namespace {
// Pulls values close to the centre onto exactly 0.5, so neutral is easy to hit: slider position
// 502 gives 0.5 and the label 0.000, while 503 stays 0.503.
double Snap(double v) { return (v >= 0.498 && v <= 0.502) ? 0.5 : v; }
}  // namespace

void HlsDialogModel::SetHuePosition(int pos) { hue = std::clamp(pos, 0, 3600) / 10.0; }
void HlsDialogModel::SetSaturationPosition(int pos) {
    saturation = Snap(std::clamp(pos, 0, 1000) / 1000.0);
}
void HlsDialogModel::SetLightnessPosition(int pos) {
    lightness = Snap(std::clamp(pos, 0, 1000) / 1000.0);
}
std::string HlsDialogModel::HueLabel() const { return Format("%.1f", hue); }
std::string HlsDialogModel::SaturationLabel() const { return Format("%.3f", saturation - 0.5); }
std::string HlsDialogModel::LightnessLabel() const { return Format("%.3f", lightness - 0.5); }

void HlsDialogModel::Wheel::Point(double degrees, double scale, double& x, double& y) const {
    // sin and cos take radians. In a 200×100 frame, 90 degrees at scale 0.5 gives x = 100 + 1 ·
    // 100 · 0.5 = 150 and y = 50, right of the centre.
    double a = degrees * 3.14159265358979323846 / 180;
    x = cx + std::sin(a) * rx * scale;
    y = cy + std::cos(a) * ry * scale;
}

void HlsDialogModel::Run(CMirellDoc& doc, int l, int t, int r, int b) {
    Hls(doc, l, t, r, b, hue, saturation, lightness);
}

// --- relief

bool ReliefDialogModel::OpenAndRun() {
    // The values are reset before Apply because Run reads them; a reused model would otherwise
    // start with its last settings.
    shift = 1;
    brightness = 5;
    direction = 1;
    if (!Open()) return false;
    Apply();
    return true;
}

std::string ReliefDialogModel::FactorLabel() const { return Format("%.1f", Factor()); }

void ReliefDialogModel::Run(CMirellDoc& doc, int l, int t, int r, int b) {
    Relief(doc, l, t, r, b, shift, direction, Factor());
}

}  // namespace dialogs
