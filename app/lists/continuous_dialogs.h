// Folder-wide resizing ("連続画像倍率変換") and correction ("連続　「ｺﾝﾄﾗｽﾄ，明るさ」
// 「色調，彩度，明度」補正処理") of the current picture's folder, their two
// correction sub-dialogs with live preview, and the folder tree
// "ディレクトリー選択" where the results go. The work itself is lists/continuous.
#pragma once

#include <QDialog>
#include <QImage>
#include <string>
#include <vector>

#include "image/image_record.h"
#include "lists/continuous.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace app {

// A tree of the file system under "/", the home folder and the mounted
// volumes; folders are read when they are opened, so the dialog opens at
// once on any disk. The given folder is selected and shown.
class FolderTreeDialog : public QDialog {
  public:
    FolderTreeDialog(const std::string& folder, QWidget* parent);
    std::string Folder() const { return chosen_; }
    QTreeWidget* Tree() const { return tree_; }
    // Opens the tree down to `folder` and selects it; false when it is not
    // under any root.
    bool Select(const std::string& folder);

  private:
    void Fill(QTreeWidgetItem* item);
    QTreeWidget* tree_ = nullptr;
    QLabel* path_ = nullptr;
    std::string chosen_;
};

// The part both dialogs share ("変換後のﾌｧｲﾙ設定"): where the results go,
// their base name, digits and type, and the list of old → new names.
class OutputPart : public QWidget {
  public:
    OutputPart(const std::vector<std::string>& files, int digits, QWidget* parent);
    std::string Folder() const { return folder_; }
    void SetFolder(const std::string& folder);
    std::string Base() const;
    int Digits() const;
    std::string Type() const;
    void Rebuild();
    QLineEdit* BaseEdit() const { return base_; }
    QSpinBox* DigitsBox() const { return digits_; }
    QComboBox* TypeBox() const { return type_; }
    QListWidget* List() const { return list_; }
    QLabel* Range() const { return range_; }
    QPushButton* ChangeFolder() const { return change_; }

  private:
    const std::vector<std::string>& files_;
    std::string folder_;
    QLabel* folderLabel_ = nullptr;
    QPushButton* change_ = nullptr;
    QLineEdit* base_ = nullptr;
    QSpinBox* digits_ = nullptr;
    QComboBox* type_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* range_ = nullptr;
};

class ContinuousResizeDialog : public QDialog {
  public:
    ContinuousResizeDialog(std::vector<std::string> files, QWidget* parent = nullptr);
    OutputPart* Output() const { return output_; }
    QLineEdit* WidthEdit() const { return width_; }
    QLineEdit* HeightEdit() const { return height_; }
    QRadioButton* StretchButton() const { return stretch_; }
    QRadioButton* AreaButton() const { return area_; }
    QPushButton* StartButton() const { return start_; }
    int Written() const { return written_; }
    void reject() override;

  private:
    void Start();
    void Store();
    std::vector<std::string> files_;
    lists::StreemSettings settings_;
    OutputPart* output_ = nullptr;
    QLineEdit* width_ = nullptr;
    QLineEdit* height_ = nullptr;
    QRadioButton* keep_ = nullptr;
    QRadioButton* stretch_ = nullptr;
    QRadioButton* interpolate_ = nullptr;
    QRadioButton* area_ = nullptr;
    QPushButton* start_ = nullptr;
    int written_ = 0;
};

class ContinuousCorrectionDialog : public QDialog {
  public:
    ContinuousCorrectionDialog(std::vector<std::string> files, QWidget* parent = nullptr);
    ~ContinuousCorrectionDialog() override;
    OutputPart* Output() const { return output_; }
    const lists::StreemSettings& Settings() const { return settings_; }
    void SetCorrection(const lists::StreemSettings& s);  // and rerun the preview
    const QImage& PreviewImage() const { return shown_; }
    QLabel* ValueLabel(int i) const { return values_[i]; }  // cont, bright, H, S, L
    QPushButton* ContrastButton() const { return contrast_; }
    QPushButton* HlsButton() const { return hls_; }
    QPushButton* StartButton() const { return start_; }
    int Written() const { return written_; }
    // Shows file `index` of the list in the preview.
    void Preview(int index);
    void reject() override;

  private:
    friend class PreviewFrame;
    void RunPreview();
    void ShowValues();
    void Start();
    void Store();
    std::vector<std::string> files_;
    lists::StreemSettings settings_;
    image::ImageRecord scaled_;  // the selected file at the frame's size
    QImage shown_;               // it corrected, for painting
    OutputPart* output_ = nullptr;
    QWidget* frame_ = nullptr;
    QLabel* values_[5] = {};
    QPushButton* contrast_ = nullptr;
    QPushButton* hls_ = nullptr;
    QPushButton* start_ = nullptr;
    int written_ = 0;
};

// "連続画像，ｺﾝﾄﾗｽﾄ，明るさ調整" and "連続画像，色相，彩度，明度調整": every
// released slider runs the owner's preview; Cancel brings back the values
// from before.
class ContrastSubDialog : public QDialog {
  public:
    ContrastSubDialog(ContinuousCorrectionDialog& owner);
    QSlider* Contrast() const { return contrast_; }
    QSlider* Brightness() const { return brightness_; }
    void reject() override;

  private:
    ContinuousCorrectionDialog& owner_;
    lists::StreemSettings before_;
    QSlider* contrast_ = nullptr;
    QSlider* brightness_ = nullptr;
};

class HlsSubDialog : public QDialog {
  public:
    HlsSubDialog(ContinuousCorrectionDialog& owner);
    QSlider* Hue() const { return hue_; }
    QSlider* Saturation() const { return saturation_; }
    QSlider* Lightness() const { return lightness_; }
    void reject() override;

  private:
    ContinuousCorrectionDialog& owner_;
    lists::StreemSettings before_;
    QSlider* hue_ = nullptr;
    QSlider* saturation_ = nullptr;
    QSlider* lightness_ = nullptr;
};

// A trackbar setting 0…1000 as the dialog keeps it: /1000, and 0.5 when
// within 0.002 of it.
double SnappedSetting(int position);

// Commands 32879 (correction), 32880 (resizing) and 32877 (wallpaper).
void RegisterContinuousCommands();

}  // namespace app
