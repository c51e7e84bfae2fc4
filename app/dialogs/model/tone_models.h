// Values and rules of the tone dialogs (gradation count, colour table,
// contrast and brightness, hue/saturation/lightness): neutral values, how
// typed text and arrow steps are read, label texts and the OK test.
#pragma once

#include <optional>
#include <string>

#include "image/document.h"

namespace dialogs {

// "%d" with a sign for non-zero values is not wanted: labels show the plain
// signed integer.
std::string SignedLabel(int v);

struct GradationModel {
    static constexpr int kNeutral = 256;
    int count = kNeutral;
    bool preview = true;

    // The edit box changed to `text`. Returns the text the box must be
    // rewritten with (a new change follows), or nothing when the value was
    // taken (then `count` holds it).
    std::optional<std::string> TextChanged(const std::string& text);
    // Up-down arrow: +1 or −1, wrapping 256 → 2 and 2 → 256.
    void Step(int delta);
    // OK with the preview off applies once more when this holds.
    bool OkApplies() const { return count != kNeutral; }
};

struct ColourTableModel {
    int red = 0, green = 0, blue = 0;  // −255 … 255
    bool preview = true;
    // Any offset away from neutral is a change worth applying: a single
    // channel (blue +50) counts.
    bool OkApplies() const { return red != 0 || green != 0 || blue != 0; }
};

struct ContrastModel {
    int contrast = 0;    // −128 … 128
    int brightness = 0;  // −255 … 255
    bool preview = true;
    bool OkApplies() const { return contrast != 0 || brightness != 0; }
};

struct HlsModel {
    double hueShift = 0.0;    // degrees, trackbar 0 … 3600 = shift · 10
    double saturation = 0.5;  // trackbar 0 … 1000 = setting · 1000
    double lightness = 0.5;

    void SetHuePosition(int pos) { hueShift = pos / 10.0; }
    void SetSaturationPosition(int pos) { saturation = Snap(pos / 1000.0); }
    void SetLightnessPosition(int pos) { lightness = Snap(pos / 1000.0); }
    std::string HueLabel() const;         // "%.1f"
    std::string SaturationLabel() const;  // "%.3f" of setting − 0.5
    std::string LightnessLabel() const;
    static double Snap(double s) { return s >= 0.498 && s <= 0.502 ? 0.5 : s; }
};

// The pure hue a (degrees) at lightness 0.5 and saturation 1, as the colour
// wheel paints it.
ColorRef PureHue(double a);

}  // namespace dialogs
