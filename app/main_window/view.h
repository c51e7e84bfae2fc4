// CMirellView: the scrolling view that shows the document's picture. Owns
// the zoom, the hidden-picture flag, the processing region, the tool state,
// the undo-available flag and the cursor-information window.
#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "app/logic/view_geometry.h"
#include "app/main_window/extensions.h"
#include "app/main_window/reduced_surface.h"
#include "app/tools/region_tools.h"
#include "formats/background_read.h"
#include "processing/frame.h"
#include "processing/region.h"

class CMirellDoc;
class CursorInfoWindow;

namespace app {
class ViewHost;
}

class CMirellView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    // `host` may be null (a view on its own: no caption, status or commands).
    CMirellView(CMirellDoc& doc, app::ViewHost* host, QWidget* parent = nullptr);
    ~CMirellView() override;

    CMirellDoc& Document() { return doc_; }
    const CMirellDoc& Document() const { return doc_; }
    app::ViewHost* Host() const { return host_; }
    bool HasPicture() const;

    // --- state (read by the command table and the tools)
    double zoom = 1.0;
    bool pictureHidden = false;
    // The region (whole picture while !regionSet), the current tool, the
    // one-shot flag and the pending text: the one copy, which the tools, the
    // commands and the dialogs change directly.
    tools::RegionTools regionTools;
    bool undoAvailable = false;
    int noiseStrength = 5;

    // --- side windows
    QPointer<QWidget> imageListWindow;
    bool imageListShown = false;
    bool CursorInfoShown() const { return cursorInfoShown_; }
    void ToggleCursorInfo();
    CursorInfoWindow* CursorInfo() const { return cursorInfo_; }
    // Shows the position and colour under the mouse (clamped into the picture).
    void UpdateCursorInfo(app::PicturePoint p);

    // --- mapping and zoom. The view counts in device pixels (client
    // points, scroll positions, the zoom): at 1.00倍 one picture pixel is one
    // pixel of the screen at any scale factor. Qt's logical pixels only
    // where the window meets Qt (events, the frame's size).
    double DeviceScale() const;  // device pixels per logical pixel
    QSize DeviceSize(QSize logical) const;
    QSize ClientSize() const;                   // the viewport in device pixels
    QPoint ClientPoint(QPointF logical) const;  // an event position in device pixels
    app::ViewMapping Mapping() const;
    app::PicturePoint ClientToPicture(QPoint client) const;
    QPoint PictureToClient(int column, int row) const;
    bool InsidePicture(app::PicturePoint p) const;
    void ZoomInAt(app::PicturePoint p);
    void ZoomOutAt(app::PicturePoint p);
    // One step of the same 25 (Ctrl+wheel, + and −), keeping the picture
    // point under `client` where it is on the screen.
    void ZoomStepAround(bool in, QPoint client);
    void ActualSize();
    // "ウィンドウに合わせる": the largest zoom step that shows the whole
    // picture in the view as it is now.
    void FitToWindow();
    // Scrollable size in screen pixels; 0 × 0 removes the scroll bars.
    void SetScrollSize(int width, int height);
    QSize ScrollSize() const { return scrollSize_; }
    void ScrollTo(int x, int y);
    QPoint ScrollPosition() const;
    void FitWindowToPicture(int width, int height);

    // --- document events
    // The picture was just loaded or replaced: zoom, region and undo reset,
    // display built, window fitted, caption set.
    void FirstDisplay();
    // Every document open: cursor window (once), image list from DropFiles.
    void InitialUpdate();
    // The picture changed size (rotation by 90 degrees, resize, undo of a
    // resize): display rebuilt, window fitted, region whole, scroll size.
    void PictureSizeChanged();
    void SetRegionWhole();
    // The frame hooks for operations run from this view.
    processing::FrameHooks Hooks();

    // --- tools
    // Makes `id` the current tool (0: none). False when the tool refused.
    bool SetTool(int id);
    app::ViewTool* CurrentTool();
    app::ViewTool* BaseTool();

    // --- pre-steps of the commands: commit pending text of the text tool.
    // Ask: question first (No → false). Stamp: without question.
    bool PreStepAsk();
    void PreStepStamp();

    // --- status texts: panes 1–3 from the current state, pane 0 free text.
    void UpdateStatusPanes();
    void SetStatusText(int pane, const QString& text);

    // Hide picture (command 32833).
    void ToggleHidePicture();
    // "なめらか表示": below actual size the screen shows area averages of
    // the picture instead of single pixels. Kept in Mirell.INI.
    bool SmoothDisplay() const { return smooth_; }
    void ToggleSmoothDisplay();
    // The transform every picture image passes before it is shown: the
    // reduced surface once per build, the converted part around the window
    // from actual size up once per build, otherwise the window's samples
    // once per sampling. Null: the pixels as stored.
    void SetDisplayTransform(app::DisplayTransform transform);
    const app::DisplayTransform& DisplayTransformInUse() const { return transform_; }
    // The conversion of the document's picture to the monitor of the screen
    // the window is on, as the colour settings say; again whenever the
    // picture, the screen or a colour setting changes.
    void RefreshColour();
    // Messages of the image list window: kListOpenChosen opens `path` as the
    // document; kListCommand runs command 32777 or 32776 (others: nothing).
    void ListWindowMessage(int message, int command, const QString& path = QString());
    // The view that list-window messages go to (the one last set up).
    static CMirellView* ListTarget();
    // Sees every right-button press first; true swallows it (the list
    // window stops its automatic display this way).
    std::function<bool(QMouseEvent*)> rightButtonFilter;

    // Opens (or creates) the image list window and asks it to load its list.
    void ShowImageList();
    void ToggleImageList();

    // Test hook: paint into an image as the screen would show it.
    QImage Render();

    // --- a picture being read in the background (the document still holds
    // the previous one): the view shows the rows that have arrived, at
    // actual size in a window fitted to the new picture, and takes no tool
    // input. `rows` gives the rows ready now (read on this thread only).
    void BeginArrival(const formats::ArrivingPicture& picture, std::function<int()> rows,
                      const std::string& path);
    // Repaints the band that arrived since the last call.
    void RowsArrived();
    // `opened`: the picture became the document's (first display follows);
    // otherwise the window, scroll bars and caption are as before it began.
    void EndArrival(bool opened);
    bool Arriving() const { return arrival_ != nullptr; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void wheelEvent(QWheelEvent*) override;

  private:
    void PaintPicture(QPainter& p);
    void PaintArrival(QPainter& p);
    // Copies the picture's visible part, sampled at the zoom into a
    // window-sized image that is made anew only when what it shows changed.
    void PaintSampled(QPainter& p, const std::uint8_t* pixels, int width, int height, int bufWidth,
                      int bufHeight, unsigned generation, int rowsReady, int originX, int originY);
    // The same below actual size from area averages; false when the zoom is
    // not 1/n or the reduction could not be made (then it is sampled).
    bool PaintReduced(QPainter& p, const app::StoredRows& rows, int originX, int originY);
    void UpdateScrollBars();
    void WriteCaption();

    CMirellDoc& doc_;
    app::ViewHost* host_;
    QSize scrollSize_{100, 100};
    int wheelZoom_ = 0;  // Ctrl+wheel turns not yet a whole step
    std::map<int, std::unique_ptr<app::ViewTool>> tools_;
    CursorInfoWindow* cursorInfo_ = nullptr;
    bool cursorInfoShown_ = false;
    bool initialised_ = false;
    bool firstDisplayQueued_ = false;
    const void* displayFailedFor_ = nullptr;  // pixel block whose display could not be built

    struct SampleKey {
        const std::uint8_t* pixels = nullptr;
        unsigned generation = 0;
        int rowsReady = 0;
        double zoom = 0;
        QPoint scroll, origin;
        QRect area;
        int bufWidth = 0, bufHeight = 0;
        QSize screen;
        unsigned transform = 0;
        bool operator==(const SampleKey&) const = default;
    };
    QImage sampled_;  // the visible part at the zoom, never the whole picture
    SampleKey sampledKey_;
    bool smooth_ = true;
    app::ReducedSurface reduced_;
    app::ConvertedPart converted_;
    app::DisplayTransform transform_;
    unsigned transformGeneration_ = 0;
    bool screenWatched_ = false;

    struct Arrival {
        formats::ArrivingPicture picture;
        std::function<int()> rows;
        int shown = 0;  // rows already asked to be painted
        int originX = 0, originY = 0;
    };
    std::unique_ptr<Arrival> arrival_;
    struct {
        QSize scrollSize, frameSize;
        QPoint scroll;
    } before_;
};

// The image list window (app/lists), made on demand by this factory so the
// view needs no list code; the widget must offer an invokable LoadList().
using ImageListFactory = std::function<QWidget*(CMirellView&)>;
void SetImageListFactory(ImageListFactory f);
