// Values and rules of the dodge and resize dialogs; the settings keys go
// through the engine's own readers and writers.
#pragma once

#include <string>

namespace dialogs {

// The dodge settings of [WLAP]: read when the dialog opens, written on OK.
struct DodgeModel {
    bool gradual = true;   // grFlag
    bool lighten = false;  // DarkLight: 0 darken, 1 lighten
    int density = 0;       // LastDensity 0 … 255
    int step = 5;          // DensityStep 1 … 20

    static DodgeModel Load();
    void Save() const;
    // Up-down arrows: ±1, clamped at the range ends (no wrap).
    void StepStep(int delta);
    void StepDensity(int delta);
};

// The resize dialog: scale factors from trackbars (1 … 500 = factor · 100)
// or typed pixel counts, and the aspect lock saved as [MAGNIFY] MagFix.
struct ResizeModel {
    int width = 0, height = 0;  // current picture
    double xs = 1.0, ys = 1.0;
    int xPos = 100, yPos = 100;
    bool lock = true;
    // processing::ResizeMethod: the interpolation unless the user picks the
    // area average (never kept: every resize starts from the same method).
    int method = 0;

    void Init(int w, int h);  // lock from MagFix
    void SaveLock() const;
    void SetXPosition(int pos);
    void SetYPosition(int pos);
    void SetLock(bool on);
    // Typed pixel counts (lock off). Returns the text the box must be
    // rewritten with, or empty when the value was taken.
    std::string TypedWidth(const std::string& text);
    std::string TypedHeight(const std::string& text);

    int NewWidth() const;  // trunc(w · xs)
    int NewHeight() const;
    std::string SizeLabel(int w, int h) const;  // "横:%d X 縦:%d"
    static std::string FactorLabel(double f);   // "%.2f倍"
    bool Changes() const { return xs != 1.0 || ys != 1.0; }
};

}  // namespace dialogs
