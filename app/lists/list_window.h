// The image list window ("画像ﾘｽﾄ"): the current list as a numbered list box
// and, once built, a catalogue of thumbnails four to a row. It opens, moves,
// copies and deletes listed files and shows the list one file after another;
// the thumbnails are kept in ListImage.BMP of the work directory so that the
// same list opens again without rebuilding them.
#pragma once

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <functional>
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

// The list's hand-overs to the batch dialogs, list printing and the slide
// show, registered by those pieces; a button whose runner is absent stays
// disabled. The runner gets the window, the entry count and DispSecond, and
// returns true when its dialog ended with OK. Conversion and renaming find
// the entries that exist in CFLIST.INF while they run.
enum class ListAction { Convert, Rename, Print, SlideShow };
using ListActionRunner = std::function<bool(QWidget* parent, int n, int dispSecond)>;
void RegisterListAction(ListAction action, ListActionRunner run);
void ClearListActions();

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
    // Worker threads reading the catalogue's files; 0: every core.
    int catalogueThreads = 0;

    void PaintArea(QPainter& p, const QSize& size);
    void ClickArea(QPoint at, bool open);

  protected:
    void contextMenuEvent(QContextMenuEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

  private:
    void ShowContextMenu(QPoint global);
    void MarkMissing(int k);
    lists::RgbView View();
    void OpenNextAuto();
    void ScrollTo(int row);
    void CatalogueChanged();
    void RunAction(ListAction action);
    void FollowRenamedFiles();

    CMirellView& view_;
    std::vector<std::string> entries_;
    std::vector<bool> missing_;
    QImage catalogue_;
    // The catalogue's rows in sight in the monitor's colours, and what
    // they were made from.
    struct ShownKey {
        qint64 catalogue = 0;
        QRect part;
        const void* transform = nullptr;
        bool operator==(const ShownKey&) const = default;
    };
    QImage shown_;
    ShownKey shownKey_;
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
    QPushButton* actionButtons_[4] = {};
};

// Installs the list window factory and the command "画像ﾘｽﾄの作成と表示".
void RegisterImageList();

}  // namespace app
