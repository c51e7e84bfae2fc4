// The state rules of the tone dialogs, without their windows: what each
// control change does to the picture, the OK test, cancel. A dialog window
// only forwards its controls' notifications here and shows the labels.
//
// Every dialog works from the backup it takes on opening (the lookup-table
// command takes it just before): each preview runs the operation over the
// processing rectangle from the backup, then mask and redisplay, so moving
// a control back to neutral gives the unchanged picture again.
#pragma once

#include <optional>
#include <string>

#include "app/dialogs/model/curves.h"
#include "image/document.h"
#include "processing/frame.h"
#include "processing/region.h"

namespace dialogs {

class ToneDialogModel {
  public:
    ToneDialogModel(CMirellDoc& doc, const processing::ProcessingRegion& region,
                    const processing::FrameHooks& hooks)
        : doc_(doc), region_(region), hooks_(hooks) {}
    virtual ~ToneDialogModel() = default;

    // Takes the backup. False (its message shown) when it could not be
    // taken: the dialog must not open, since every preview reads it.
    bool Open();
    // "ﾌﾟﾚﾋﾞｭｰ": checking it previews once; unchecking leaves the picture.
    void SetPreview(bool on);
    bool Preview() const { return preview_; }
    // OK: with the preview off and the values passing OkTest, applies once
    // more. Undo becomes available.
    void Ok(bool& undoAvailable);
    // Cancel: the rectangle comes back from the backup; undo is unchanged.
    void Cancel();

    // Whether OK with the preview off applies the values.
    virtual bool OkTest() const = 0;

  protected:
    // Runs the operation with the current values over the rectangle.
    virtual void Run(CMirellDoc& doc, int left, int top, int right, int bottom) = 0;
    // A value changed; `tracking` while the user drags a slider's thumb.
    void Changed(bool tracking);
    // Operation, mask and redisplay under the wait cursor.
    void Apply();

    CMirellDoc& doc_;
    const processing::ProcessingRegion& region_;
    const processing::FrameHooks& hooks_;
    bool preview_ = true;
};

// "階調数の変更"
class GradationDialogModel : public ToneDialogModel {
  public:
    using ToneDialogModel::ToneDialogModel;
    int count = 256;
    // Text typed into "階調数". Returns the text the box must show instead
    // when it is rewritten (2 or 256); a rewrite counts as a new change.
    std::optional<std::string> TypeText(const std::string& text);
    // Up-down arrows: ±1, wrapping 256 → 2 and 2 → 256.
    void Step(int delta);
    bool OkTest() const override { return count != 256; }

  protected:
    void Run(CMirellDoc& doc, int l, int t, int r, int b) override;
};

// "色調ﾃｰﾌﾞﾙの調整"
class ColourTableDialogModel : public ToneDialogModel {
  public:
    using ToneDialogModel::ToneDialogModel;
    int offset[3] = {0, 0, 0};  // red, green, blue, −255…255
    void SetOffset(int channel, int value, bool tracking);
    std::string Label(int channel) const;
    // Any offset away from neutral: OK applies it. (A test for "all three
    // non-zero" would drop a change of one or two channels on OK.)
    bool OkTest() const override { return offset[0] != 0 || offset[1] != 0 || offset[2] != 0; }

  protected:
    void Run(CMirellDoc& doc, int l, int t, int r, int b) override;
};

// "ｺﾝﾄﾗｽﾄ／明るさの調整"
class ContrastDialogModel : public ToneDialogModel {
  public:
    using ToneDialogModel::ToneDialogModel;
    int contrast = 0;    // −128…128
    int brightness = 0;  // −255…255
    void SetContrast(int value, bool tracking);
    void SetBrightness(int value, bool tracking);
    // Either value away from neutral (see ColourTableDialogModel::OkTest).
    bool OkTest() const override { return contrast != 0 || brightness != 0; }

  protected:
    void Run(CMirellDoc& doc, int l, int t, int r, int b) override;
};

// "ﾙｯｸｱｯﾌﾟﾃｰﾌﾞﾙ調整"
class LookupDialogModel : public ToneDialogModel {
  public:
    using ToneDialogModel::ToneDialogModel;
    CurveEditor editor;
    void ButtonDown(int channel, int input, int output) {
        editor.ButtonDown(channel, input, output);
    }
    // Drags the selected point; with the preview on, applies the changed
    // channel(s) from the backup.
    void Drag(int output);
    void ButtonUp() { editor.ButtonUp(); }
    // Preview off, OK: the tables are applied whatever they hold (identity
    // tables change nothing).
    bool OkTest() const override { return true; }
    // Label over a panel.
    static std::string Label(int input, int output);

  protected:
    // Blue, red and green tables (one pass; each reads only its own channel).
    void Run(CMirellDoc& doc, int l, int t, int r, int b) override;
};

// "色相、彩度、明度調整": sliders only set values; "変換開始" converts.
class HlsDialogModel : public ToneDialogModel {
  public:
    using ToneDialogModel::ToneDialogModel;
    double hue = 0.0;         // 0…360
    double saturation = 0.5;  // 0…1
    double lightness = 0.5;
    void SetHuePosition(int pos);         // 0…3600
    void SetSaturationPosition(int pos);  // 0…1000
    void SetLightnessPosition(int pos);
    int HuePosition() const { return int(hue * 10 + 0.5); }
    std::string HueLabel() const;         // "%.1f"
    std::string SaturationLabel() const;  // "%.3f" of setting − 0.5
    std::string LightnessLabel() const;
    void Convert() { Apply(); }

    // The colour wheels in the frame of the given size: spoke a (degrees,
    // 0 pointing down) ends at (cx + sin a · rx · scale, cy + cos a · ry · scale);
    // the outer wheel shows hue a, the inner wheel (scale 0.5) hue
    // InnerHue(a), what a turns into.
    struct Wheel {
        double cx, cy, rx, ry;
        void Point(double degrees, double scale, double& x, double& y) const;
    };
    static Wheel WheelFor(int width, int height) {
        return {width / 2.0, height / 2.0, width / 2.0, height / 2.0};
    }
    double InnerHue(double a) const {
        double h = a + hue;
        return h > 360 ? h - 360 : h;
    }
    bool OkTest() const override { return false; }  // OK keeps what "変換開始" left

  protected:
    void Run(CMirellDoc& doc, int l, int t, int r, int b) override;
};

// "ﾚﾘｰﾌﾌｨﾙﾀｰの調整": opening runs relief with the defaults at once.
class ReliefDialogModel : public ToneDialogModel {
  public:
    using ToneDialogModel::ToneDialogModel;
    int shift = 1;       // "ずらし度" 1…5
    int brightness = 5;  // "明るさ" 1…10, factor = brightness / 10
    int direction = 1;   // "上"
    bool OpenAndRun();
    void Execute() { Apply(); }  // "ﾌｨﾙﾀｰ実行"
    double Factor() const { return brightness / 10.0; }
    std::string FactorLabel() const;  // "%.1f"
    bool OkTest() const override { return false; }

  protected:
    void Run(CMirellDoc& doc, int l, int t, int r, int b) override;
};

}  // namespace dialogs
