// The image list window ("画像ﾘｽﾄ"): the current list as a numbered list box
// and, once built, a catalogue of thumbnails four to a row. It opens, moves,
// copies and deletes listed files and shows the list one file after another;
// the thumbnails are kept in ListImage.BMP of the work directory so that the
// same list opens again without rebuilding them.
#pragma once

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <string>
#include <vector>

#include "lists/catalogue.h"

class CMirellView;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;
class QSpinBox;

namespace app {

class ListPictureArea;

class CListWindow : public QDialog {
    Q_OBJECT
public:
    explicit CListWindow(CMirellView& view);
    ~CListWindow() override;

    Q_INVOKABLE void LoadList();
    // "参照ｲﾒｰｼﾞを作成". False when cancelled or failed.
    bool BuildCatalogue();
    void SelectEntry(int k);
    void OpenEntry(int k);
    void MoveEntry(int k);
    void CopyEntry(int k);
    void DeleteEntry(int k);
    void ToggleAutoDisplay();
    void StopAutoDisplay();
    void AutoDisplayTick();
    // "画像ﾘｽﾄの格納": the catalogue as an image file of the user's choice.
    bool StoreCatalogue();

    // State for tests and painting.
    int Count() const { return int(entries_.size()); }
    int Current() const;
    bool Missing(int k) const { return k >= 0 && k < int(missing_.size()) && missing_[k]; }
    bool HasCatalogue() const { return !catalogue_.isNull(); }
    const QImage& Catalogue() const { return catalogue_; }
    const lists::CatalogueLayout& Layout() const { return layout_; }
    int ScrollRow() const;
    bool AutoRunning() const { return timer_.isActive(); }
    QString LabelText() const;
    QListWidget* ListBox() const { return list_; }
    QWidget* PictureArea() const;
    // Folder choice for move and copy; tests replace it.
    std::function<QString(const QString& prompt)> chooseFolder;

    void PaintArea(QPainter& p, const QSize& size);
    void ClickArea(QPoint at, bool open);

protected:
    void contextMenuEvent(QContextMenuEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void ShowContextMenu(QPoint global);
    void MarkMissing(int k);
    lists::RgbView View();
    void DrawLabels(int k, const QString& name, int W, int H);
    void OpenNextAuto();
    void ScrollTo(int row);
    void CatalogueChanged();

    CMirellView& view_;
    std::vector<std::string> entries_;
    std::vector<bool> missing_;
    QImage catalogue_;
    lists::CatalogueLayout layout_;
    int outlined_ = -1;
    int autoNext_ = 0;
    QTimer timer_;

    QListWidget* list_ = nullptr;
    ListPictureArea* area_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    QLabel* label_ = nullptr;
    QCheckBox* hide_ = nullptr;
    QSpinBox* seconds_ = nullptr;
    QPushButton* autoButton_ = nullptr;
    QPushButton* storeButton_ = nullptr;
};

// Installs the list window factory and the command "画像ﾘｽﾄの作成と表示".
void RegisterImageList();

}  // namespace app
