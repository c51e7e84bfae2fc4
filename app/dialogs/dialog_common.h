// Pieces every dialog shares: the OK/Cancel row, a trackbar with its value
// label whose preview waits while the thumb is dragged, and the conversion
// between LOGFONTA fields and Qt fonts.
#pragma once

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QSlider>
#include <functional>

#include "app/tools/region_tools.h"

class QBoxLayout;
class QDialogButtonBox;

namespace dialogs {

// Adds "OK" and "ｷｬﾝｾﾙ" wired to accept() and reject(); returns the box.
QDialogButtonBox* AddOkCancel(QDialog* dialog, QBoxLayout* layout);

// A horizontal trackbar whose every change calls `changed` (labels follow at
// once) and whose preview runs on every change except while the user drags
// the thumb; releasing the thumb runs it.
QSlider* MakeTrackbar(QWidget* parent, int min, int max, int value, int tickInterval,
                      std::function<void(int)> changed, std::function<void()> preview);

// A Japanese-capable font for a LOGFONTA: Windows face names that are not
// installed fall back to an installed Mincho or Gothic face.
QFont FontFromLogFont(const tools::LogFont& lf);
// Keeps the fields Qt does not know about from `base`.
tools::LogFont LogFontFromFont(const QFont& f, const tools::LogFont& base);

}  // namespace dialogs

#include <QImage>

#include "image/image_record.h"

namespace dialogs {
// The picture of a record (top-left w × h) as an RGB image; null when empty.
QImage RecordToImage(const image::ImageRecord& rec);
// 0x00BBGGRR of the pixel (x, y) of a record; 0 outside.
ColorRef RecordPixel(const image::ImageRecord& rec, int x, int y);
}  // namespace dialogs
