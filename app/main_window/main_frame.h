// CMainFrame: the top-level window with the menu, the three tool bars, the
// six-pane status bar and the view; it owns the command table's actions,
// takes dropped files and folders, and keeps its place between runs.
#pragma once

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window/view_host.h"

class CMirellDoc;
class CMirellView;
class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;

namespace formats {
class BackgroundRead;
}

namespace app {
// The printer's page size in printer pixels; 0 × 0 while no printer is known,
// which disables every print command. Taken from the print frame unless a
// provider is installed (tests).
struct PageSize {
    int width = 0;
    int height = 0;
};
void SetPrinterPageSizeProvider(std::function<PageSize()> provider);
PageSize PrinterPageSize();
void SetPrinterPageSizeRefresher(std::function<void()> refresh);
void RefreshPrinterPageSize();

// Whether the clipboard offers a picture (a device-independent bitmap).
bool ClipboardHasPicture();
}  // namespace app

class CMainFrame : public QMainWindow, public app::ViewHost {
    Q_OBJECT
  public:
    explicit CMainFrame(CMirellDoc& doc, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CMirellDoc& Document() { return doc_; }
    CMirellView* View() const { return view_; }

    // --- command table
    QAction* Action(int id) const;
    // Evaluates the command's enabling rule (and its check mark into
    // `checked`, false when it has none).
    bool CommandEnabled(int id, bool* checked = nullptr) const;
    // Enabling and marks of every action; run at idle time and when menus open.
    void UpdateCommandUI() override;
    // Runs a command as a menu item, button or accelerator would: nothing
    // when it is disabled.
    void OnCommand(int id) override;
    // All command numbers that have an action, menu order first.
    std::vector<int> CommandIds() const;

    // --- opening
    // The document's open with the view's updates (initial update, first
    // display). The result is the load's result. A large JPEG is decoded
    // in the background: after its header was read the result is true, the
    // view shows the rows as they arrive, the commands that work on the
    // picture stay disabled, and the open ends (as a successful or a failed
    // open) when the last row is there; another open or closing the window
    // gives it up as a failed open.
    bool OpenDocumentFile(const QString& path) override;
    bool OpenPending() const { return pending_ != nullptr; }
    // Rows of the arriving picture complete so far (0 when none arrives).
    int OpenRowsReady() const;
    // Waits for a background open to end; its result (false when none ran).
    bool WaitForOpen();
    // Pictures of at least `fromPixels` pixels are decoded in the
    // background; `hold` runs on the worker before each band (tests).
    void SetBackgroundOpen(long long fromPixels, std::function<void(int)> hold = {});
    // The open command's dialog; the store command (dialog and write).
    void OnFileOpen();
    bool OnSaveAs();
    // Before unsaved changes are given up: asks "画像は変更されています。
    // 保存しますか？" (保存 / 保存しない / キャンセル) unless [IMAGEPARA]
    // AskUnsaved is 0. False when the picture must stay (キャンセル, or a
    // store that wrote nothing).
    bool SaveModified();

    // --- bars and panes
    QToolBar* ToolBar(int resource) const;   // res::kMainBar, kMaskBar, kRegionBar
    QLabel* StatusPane(int index) const;     // 0–5
    void ShowStatusPane(int pane) override;  // command cmd::kStatusPane0 + pane
    void UpdateDateAndClock();
    void SetCaption(const QString& caption) override;
    int NarrowestWidth() const override;

    // --- drop
    void DropPaths(const std::vector<std::string>& paths);

    // Applies the WINDOW keys to the frame's rectangle (before showing).
    void ApplySavedPlacement();
    void SavePlacement();

  protected:
    void closeEvent(QCloseEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dropEvent(QDropEvent*) override;

  private:
    void BuildActions();
    void BuildMenus();
    void BuildToolBars();
    void BuildStatusBar();
    void RunCommand(int id);
    // The store dialog and write; `written` tells whether a file was written.
    bool StorePicture(bool& written);
    bool AfterOpen();
    bool CompletePendingOpen();
    void CancelPendingOpen();

    CMirellDoc& doc_;
    CMirellView* view_ = nullptr;
    std::map<int, QAction*> actions_;
    std::vector<int> order_;
    std::map<int, QToolBar*> bars_;
    QLabel* panes_[6] = {};
    bool placementSaved_ = false;
    std::unique_ptr<formats::BackgroundRead> pending_;
    std::string pendingPath_;
    QTimer* pendingTimer_ = nullptr;
    long long backgroundPixels_ = 2'000'000;
    std::function<void(int)> backgroundHold_;
    QString lastKeys_;
};
