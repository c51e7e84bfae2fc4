// The open and store dialogs, the JPEG quality dialog (dlg::kJpegQuality) and
// the GIF format dialog (dlg::kGifFormat).
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <functional>

class QSlider;
class QLineEdit;
class QCheckBox;

namespace app {

// The slider ctl::kQualitySlider with its four labels, caption and number
// field ctl::kQualityField,
// shared by the store dialog and dlg::kJpegQuality.
class QualityControls : public QWidget {
    Q_OBJECT
  public:
    QualityControls(int quality, QWidget* parent);
    int Quality() const { return quality_; }
    QSlider* Slider() const { return slider_; }
    QLineEdit* Field() const { return field_; }

  private:
    QSlider* slider_;
    QLineEdit* field_;
    int quality_;
};

// Store dialog (template dlg::kStore): a save dialog with the JPEG quality group and
// the GIF interlace box.
class CSpecialFileDialog : public QFileDialog {
    Q_OBJECT
  public:
    CSpecialFileDialog(QWidget* parent, int quality, bool interlace);
    int Quality() const;
    bool Interlace() const;
    QCheckBox* InterlaceBox() const { return interlace_; }
    QualityControls* QualityBox() const { return quality_; }

  private:
    QualityControls* quality_;
    QCheckBox* interlace_;
};

// "JPEG 画質指定" (dlg::kJpegQuality).
class JpegQualityDialog : public QDialog {
    Q_OBJECT
  public:
    JpegQualityDialog(int quality, QWidget* parent);
    int Quality() const { return controls_->Quality(); }
    QualityControls* Controls() const { return controls_; }

  private:
    QualityControls* controls_;
};
// A save dialog's default suffix follows its chosen file type.
void SuffixFollowsFilter(QFileDialog& d);
// The file chosen in a save dialog (empty when none): a name without
// extension gets the chosen file type's.
QString ChosenSavePath(const QFileDialog& d);

// Runs dlg::kJpegQuality; on OK `quality` takes the new value. True for OK.
bool RunJpegQualityDialog(QWidget* parent, int& quality);

// "GIF ﾌｫｰﾏｯﾄ指定" (dlg::kGifFormat).
class GifFormatDialog : public QDialog {
    Q_OBJECT
  public:
    GifFormatDialog(bool interlace, QWidget* parent);
    bool Interlace() const;
    QCheckBox* Box() const { return box_; }

  private:
    QCheckBox* box_;
};
bool RunGifFormatDialog(QWidget* parent, bool& interlace);

// Open dialog "画像ﾌｧｲﾙのｵｰﾌﾟﾝ" with the ImageDir/ImageExt keys; the chosen
// path, or empty on cancel.
QString RunOpenDialog(QWidget* parent);
// The filter lists of both dialogs in Qt's form.
QStringList OpenFilters();
QStringList StoreFilters();

// Test hook: replaces every file dialog's exec() (the dialog is set up,
// then handed over; the result is the dialog's result code).
void SetFileDialogDriver(std::function<int(QFileDialog&)> driver);
int ExecFileDialog(QFileDialog& dialog);

}  // namespace app
