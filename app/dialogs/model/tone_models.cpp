#include "app/dialogs/model/tone_models.h"

#include <cmath>
#include <cstdio>

#include "app/tools/region_tools.h"

namespace dialogs {

std::string SignedLabel(int v) { return std::to_string(v); }

std::optional<std::string> GradationModel::TextChanged(const std::string& text) {
    int v = 0;
    if (!tools::ParseSignedInt(text, v) || v == 0 || v == 1) return std::string("2");
    if (v > 256 || v < 0) return std::string("256");
    count = v;
    return std::nullopt;
}

void GradationModel::Step(int delta) {
    count += delta;
    if (count > 256) count = 2;
    if (count < 2) count = 256;
}

namespace {
std::string Format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

double HueValue(double m1, double m2, double h) {
    if (h > 360) h -= 360;
    if (h < 0) h += 360;
    if (h < 60) return m1 + (m2 - m1) * h / 60;
    if (h < 180) return m2;
    if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
    return m1;
}

int ToByte(double v) {
    int i = int(std::trunc(v * 255));
    return i < 0 ? 0 : (i > 255 ? 255 : i);
}
}  // namespace

std::string HlsModel::HueLabel() const { return Format("%.1f", hueShift); }
std::string HlsModel::SaturationLabel() const { return Format("%.3f", saturation - 0.5); }
std::string HlsModel::LightnessLabel() const { return Format("%.3f", lightness - 0.5); }

ColorRef PureHue(double a) {
    const double m2 = 1.0, m1 = 0.0;  // L = 0.5, S = 1
    return MakeRgb(ToByte(HueValue(m1, m2, a + 120)), ToByte(HueValue(m1, m2, a)),
                   ToByte(HueValue(m1, m2, a - 120)));
}

}  // namespace dialogs
