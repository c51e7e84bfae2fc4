// Geometry: 180-degree turn and mirrors inside the rectangle, quarter turns
// of the whole picture, the two-point rotation of the rectangle, and the
// resize with its own separable forward interpolation.
#pragma once

#include "formats/metadata/turn.h"
#include "image/document.h"
#include "image/image_record.h"
#include "processing/frame.h"
#include "processing/op_id.h"
#include "processing/region.h"

namespace processing {

// (left + k, top + j) ← backup (right − k, bottom − j).
void Rotate180(CMirellDoc& doc, int left, int top, int right, int bottom);
// "鏡面像(水平方向)": (left + k, y) ← backup (right − k, y).
void MirrorLeftRight(CMirellDoc& doc, int left, int top, int right, int bottom);
// "鏡面像(垂直方向)": (x, top + j) ← backup (x, bottom − j).
void MirrorTopBottom(CMirellDoc& doc, int left, int top, int right, int bottom);

// Writes the picture turned by 90 degrees from the backup into the pixel
// buffer and exchanges buffer and picture width and height (the buffer size
// stays). Touches neither display nor undo state. False when the buffer
// cannot be turned (no picture, or a buffer height that is not a multiple
// of 4 and so could not become a row length).
bool TurnPicture(CMirellDoc& doc, bool clockwise);

// The whole-picture turn or mirror that operation `op` over `region` of a
// width × height picture makes, or None. A JPEG that since it was read was
// only turned so can be stored by turning its coefficients (the window's
// commands and mirell-cli's apply ask the same).
formats::Turn WholePictureTurn(OpId op, const ProcessingRegion& region, int width, int height);

// The quarter-turn command: text commit, backup, turn, display rebuilt,
// region the whole new picture, backup taken again and undo withdrawn, since
// the old picture no longer fits the buffer.
bool RunRotate90(CMirellDoc& doc, ProcessingRegion& region, const FrameHooks& hooks, bool clockwise,
                 bool& undoAvailable);

// Angle in degrees (0…180) between U = (a − c, b − d) and V = (e − c, f − d),
// computed the way the two-point rotation has always computed it.
double AngleBetween(double a, double b, double c, double d, double e, double f);

// Turns the rectangle so that the line (x1, y1)–(x2, y2) becomes level. The
// rectangle is whitened first; corners no source pixel reaches stay white.
void RotateTwoPoint(CMirellDoc& doc, int x1, int y1, int x2, int y2, int left, int top, int right,
                    int bottom);

// How a resize makes its pixels: the command's own interpolation (exact by
// design: kept pixels, interpolated gaps, sharper), or the area average
// (each new pixel the mean of the old ones it covers: cleaner, no false
// patterns when reducing).
enum class ResizeMethod { Interpolate = 0, Area = 1 };

// Resamples the whole picture by xs × ys from the backup (just taken by the
// caller) into a new pixel buffer, after saving the old geometry in the
// document. 1 on success; 0 after a message, the picture then put back at
// its old size from the backup.
int Resize(CMirellDoc& doc, double xs, double ys, ResizeMethod method = ResizeMethod::Interpolate);

// The resize command after its dialog: nothing when both factors are 1;
// otherwise text commit, region whole, backup, resize, display rebuilt,
// region the whole new picture, undo available and, on success, the
// size-changed flag that makes undo bring the old size back.
bool RunResize(CMirellDoc& doc, ProcessingRegion& region, const FrameHooks& hooks, double xs,
               double ys, bool& undoAvailable, ResizeMethod method = ResizeMethod::Interpolate);

// The same interpolation from a record's pixel buffer into an empty record
// (buffer height not rounded, no backup); nothing of the document changes.
int ResampleInto(double xs, double ys, const image::ImageRecord& source, image::ImageRecord& target,
                 ResizeMethod method = ResizeMethod::Interpolate);

// [MAGNIFY] "MagFix": the resize dialog's aspect lock (default on).
bool LoadMagFix();
void SaveMagFix(bool locked);

}  // namespace processing
