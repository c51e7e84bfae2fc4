// Artistic effects: painting patterns made of random brush and disc stamps,
// bubbles, noise, mosaic, the white vignette frame and the dodge.
//
// Each runs inside the operation frame over the rectangle (inclusive bounds),
// reads the picture before the command from the backup buffer and writes the
// pixel buffer (noise works in place). Random numbers come from the one
// process-wide generator in the visiting order, so a fixed seed reproduces an
// effect to the byte.
#pragma once

#include <vector>

#include "image/document.h"
#include "processing/frame.h"
#include "processing/region.h"

namespace processing {

// Brush strokes seeded from the clock, then sharpened.
void PaintingPattern1(CMirellDoc& doc, int left, int top, int right, int bottom);
// Centred discs of mean colour into a work image, then sharpened.
void PaintingPattern2(CMirellDoc& doc, int left, int top, int right, int bottom);
// Discs of mean colour anchored at their top-left corner.
void PaintingPattern3(CMirellDoc& doc, int left, int top, int right, int bottom);
// Median, sharpen strong, median, sharpen weak, each on the last result.
// Uses the backup as scratch and puts it back before returning.
void PaintingPattern4(CMirellDoc& doc, int left, int top, int right, int bottom);
// Dark discs (half the mean colour) over the unchanged picture.
void Bubbles(CMirellDoc& doc, int left, int top, int right, int bottom);
// Adds one draw per pixel to all three channels; strength 1…20. The
// generator is not seeded: the sequence goes on where it is.
void Noise(CMirellDoc& doc, int left, int top, int right, int bottom, int strength);
// g × g blocks of their mean colour; incomplete blocks untouched.
void Mosaic(CMirellDoc& doc, int left, int top, int right, int bottom, int grid);

// White frame: rings of growing brightness around the ellipse inscribed in
// the rectangle (mask false) or around the outline (mask true), over the
// whole picture.
void WhiteFrame(CMirellDoc& doc, int left, int top, int right, int bottom, bool mask,
                const std::vector<Point>& outline);

// Dodge settings, [WLAP] in Mirell.INI.
struct DodgeSettings {
    bool gradual = true;   // "grFlag"
    bool lighten = false;  // "DarkLight": 0 darken, 1 lighten
    int density = 0;       // "LastDensity", 0…255
    int step = 5;          // "DensityStep", 1…20
};
DodgeSettings LoadDodgeSettings();
void SaveDodgeSettings(const DodgeSettings& s);

// Lightens or darkens everything outside the ellipse inscribed in the
// rectangle (mask false) or the outline (mask true).
void Dodge(CMirellDoc& doc, int left, int top, int right, int bottom, bool mask,
           const std::vector<Point>& outline, const DodgeSettings& s);

// The frame as white frame and dodge run it: the text commit first, then the
// region's rectangle, mask flag and outline go to the effect while the region
// itself becomes the whole picture without mask, so the frame's mask step has
// nothing to do.
bool RunWhiteFrame(CMirellDoc& doc, ProcessingRegion& region, const FrameHooks& hooks,
                   bool& undoAvailable);
bool RunDodge(CMirellDoc& doc, ProcessingRegion& region, const FrameHooks& hooks,
              const DodgeSettings& s, bool& undoAvailable);

// The noise strength the view keeps while the program runs (default 5).
int& NoiseStrength();

}  // namespace processing
