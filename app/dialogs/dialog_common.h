// Pieces every dialog shares: the OK/Cancel row, a trackbar with its value
// label whose preview waits while the thumb is dragged, and the conversion
// between LOGFONTA fields and Qt fonts.
#pragma once

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QSlider>
#include <functional>

#include "image/document.h"
#include "image/log_font.h"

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

// The font record of a QFont (the face name as far as Shift-JIS holds it);
// keeps the fields Qt does not know about from `base`. The way back is the
// stamp's own processing::qt::FontFromLogFont.
image::LOGFONTA LogFontFromFont(const QFont& f, const image::LOGFONTA& base);

}  // namespace dialogs

#include <QImage>

#include "image/image_record.h"

namespace dialogs {
// The picture of a record (top-left w × h) as an RGB image; null when empty.
QImage RecordToImage(const image::ImageRecord& rec);
// 0x00BBGGRR of the pixel (x, y) of a record; 0 outside.
ColorRef RecordPixel(const image::ImageRecord& rec, int x, int y);
}  // namespace dialogs
