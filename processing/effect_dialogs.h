// The state rules of the effect, resize, merge and text dialogs, without
// their windows: a dialog forwards its controls' notifications here and
// shows the labels it is given.
#pragma once

#include <optional>
#include <string>

#include "image/document.h"
#include "processing/artistic.h"
#include "processing/composition.h"
#include "processing/text_stamp.h"

namespace processing {

// "ノイズの強度設定": trackbar 1…20 at the strength kept while the program runs.
struct NoiseDialogModel {
    int strength = NoiseStrength();
    void SetStrength(int v);
    std::string Label() const { return std::to_string(strength); }
    // OK keeps the value for the next time and for the operation.
    void Ok() const { NoiseStrength() = strength; }
};

// "覆い焼きの設定", from [WLAP].
struct DodgeDialogModel {
    DodgeSettings s = LoadDodgeSettings();
    // Up-down arrows: ±1, clamped at the range ends (no wrap).
    void StepBy(int delta);     // "なだらかに濃度を変化させる時の変化量", 1…20
    void DensityBy(int delta);  // "選択領域の内と外の濃度変化量", 0…255
    // The step's edit box and arrows work only while gradual is ticked.
    bool StepEnabled() const { return s.gradual; }
    // OK writes the four settings back; Cancel writes nothing.
    void Ok() const { SaveDodgeSettings(s); }
};

// The resize dialog's labels: "横:%d X 縦:%d" and "%.2f倍".
std::string ResizeSizeLabel(int width, int height);
std::string ResizeFactorLabel(double factor);

// "画像ﾃﾞｰﾀの拡大縮小".
class ResizeDialogModel {
  public:
    // Opens at 1.00 × 1.00 with the aspect lock from [MAGNIFY] "MagFix".
    ResizeDialogModel(int width, int height);

    // "横倍率" / "縦倍率" trackbars, 1…500 (factor = position / 100). With the
    // lock on, the other follows.
    void MoveHorizontal(int pos);
    void MoveVertical(int pos);
    // Text typed into "横ﾋﾟｸｾﾙ" / "縦ﾋﾟｸｾﾙ" (boxes enabled only without the
    // lock). Returns the text the box must show instead when the value is
    // out of range (1 or trunc(5 · size)); the rewrite is taken as a new
    // change at once.
    std::optional<std::string> TypeWidth(const std::string& text);
    std::optional<std::string> TypeHeight(const std::string& text);
    // "縦横比率固定": on copies the horizontal factor to the vertical one.
    void SetLock(bool on);
    bool Locked() const { return locked_; }
    bool EditEnabled() const { return !locked_; }

    double xs() const { return xs_; }
    double ys() const { return ys_; }
    int HorizontalPos() const { return hpos_; }
    int VerticalPos() const { return vpos_; }
    std::string CurrentSizeLabel() const;  // "横:%d X 縦:%d"
    std::string NewSizeLabel() const;
    std::string HorizontalLabel() const;  // "%.2f倍"
    std::string VerticalLabel() const;
    std::string WidthText() const { return std::to_string(NewWidth()); }
    std::string HeightText() const { return std::to_string(NewHeight()); }
    int NewWidth() const { return int(w_ * xs_); }
    int NewHeight() const { return int(h_ * ys_); }

    // OK and Cancel both keep the lock in MagFix. True when OK has a
    // resize to run (a factor other than 1).
    bool Close(bool ok) const;

  private:
    std::optional<std::string> Type(const std::string& text, int size, double& factor, int& pos);
    int w_, h_;
    double xs_ = 1.0, ys_ = 1.0;
    int hpos_ = 100, vpos_ = 100;
    bool locked_;
};

// A source of sw × sh scaled to fit a frame of fw × fh with its aspect kept,
// centred: the scale and the area it covers in frame pixels (all 0 when
// either is empty).
struct FitArea {
    double scale;
    int left, top, width, height;
};
FitArea FitIntoFrame(int fw, int fh, int sw, int sh);

// "画像合成の指定", from and to [IMAGE].
class MergeDialogModel {
  public:
    explicit MergeDialogModel(const image::ImageRecord& source);
    MergeSettings s = LoadMergeSettings();

    // "COPY", "OR", "AND", "XOR": mode 0…3, not transparent.
    void SelectMode(int mode);
    // "透過画像": transparent, the mode kept.
    void SelectTransparent() { s.transparent = true; }

    // The preview: the source scaled to fit the frame with its aspect kept,
    // centred. Area in frame pixels.
    using Area = FitArea;
    Area Preview(int frameWidth, int frameHeight) const;
    // A left click at (x, y) in the frame: with the transparent flag, the
    // source pixel under it becomes the key colour. True when it did.
    bool Click(int frameWidth, int frameHeight, int x, int y);
    std::string KeyLabel(int channel) const;  // "RED", "GREEN", "BLUE" numbers

    void Ok() const { SaveMergeSettings(s); }

  private:
    const image::ImageRecord& src_;
};

// "文字の入力", from and to STRING.INF.
struct TextDialogModel {
    TextSettings s = LoadTextSettings();
    std::string FaceLabel() const { return FaceName(s.font); }
    // "ﾌｫﾝﾄ" and "ｶﾗｰ" results.
    void SetFont(const LogFontA& f) { s.font = f; }
    void SetColour(ColorRef c) { s.colour = c & 0xFFFFFF; }
    // OK writes STRING.INF (64 bytes). False when it could not be written.
    bool Ok() const { return SaveTextSettings(s); }
    static constexpr std::size_t kMaxText = 2048;
};

}  // namespace processing
