// The two store settings shared by the store dialog, batch conversion, the
// continuous operations and the list window: the JPEG quality and the GIF
// interlace choice, kept in Mirell.INI under IMAGEPARA. The dialogs that
// edit them (dlg::kJpegQuality, dlg::kGifFormat) keep their
// logic here so that the widgets only show it.
#pragma once

#include <string>

namespace formats {

inline constexpr int kJpegQualityMin = 5;
inline constexpr int kJpegQualityMax = 95;
inline constexpr int kJpegQualityTick = 5;  // slider tick spacing

// Quality as the writer uses it: below 5 is 5, above 95 is 95.
int ClampJpegQuality(int quality);

// IMAGEPARA/JPEG as stored (default 95); not clamped, the writer does that.
int LoadJpegQuality();
void StoreJpegQuality(int quality);  // written with "%d"
// IMAGEPARA/GIF (default 0); 1 means interlaced.
bool LoadGifInterlace();
void StoreGifInterlace(bool interlace);  // 1 or 0

// JPEG quality dialog dlg::kJpegQuality ("JPEG 画質指定") and the quality group of the
// store dialog: a slider over 5–95 with a tick every 5 and a number field.
class JpegQualityDialogModel {
  public:
    explicit JpegQualityDialogModel(int quality) : quality_(quality) {}
    static constexpr int SliderMin() { return kJpegQualityMin; }
    static constexpr int SliderMax() { return kJpegQualityMax; }
    static constexpr int SliderTick() { return kJpegQualityTick; }
    // Where the slider stands: the quality kept inside the slider's range.
    int SliderPosition() const { return ClampJpegQuality(quality_); }
    // The number field shows the quality itself.
    std::string FieldText() const { return std::to_string(quality_); }
    // Every slider movement makes the slider position the quality.
    void OnSliderMoved(int position) { quality_ = ClampJpegQuality(position); }
    int quality() const { return quality_; }

  private:
    int quality_;
};

// GIF format dialog dlg::kGifFormat ("GIF ﾌｫｰﾏｯﾄ指定"): the check box
// "ｲﾝﾀｰﾚｰｽﾌｫｰﾏｯﾄにする" shows the choice; OK takes the box's state,
// Cancel leaves the choice as it was.
class GifFormatDialogModel {
  public:
    explicit GifFormatDialogModel(bool interlace) : interlace_(interlace), checked_(interlace) {}
    bool Checked() const { return checked_; }
    void OnCheckClicked(bool checked) { checked_ = checked; }
    // The choice after the dialog closed with OK (true) or Cancel (false).
    bool Result(bool ok) const { return ok ? checked_ : interlace_; }

  private:
    bool interlace_;
    bool checked_;
};

}  // namespace formats
