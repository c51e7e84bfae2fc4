// What the view needs from the window that holds it. The frame implements
// it; the view never sees the frame itself, so the dependency runs one way
// (frame → view) and a view can live in a test without a frame.
#pragma once

class QString;

namespace app {

// The four status texts the view fills (panes 0–3); the frame shows them.
QString& StatusBuffer(int pane);

class ViewHost {
  public:
    virtual ~ViewHost() = default;
    // Opens a file as the document, with the view's first display.
    virtual bool OpenDocumentFile(const QString& path) = 0;
    // Runs a command as its menu item would (nothing when it is disabled).
    virtual void OnCommand(int id) = 0;
    // The enabling and check marks changed with the view's state.
    virtual void UpdateCommandUI() = 0;
    virtual void SetCaption(const QString& caption) = 0;
    // Status pane 0–3 has a new text in app::StatusBuffer.
    virtual void ShowStatusPane(int pane) = 0;
    // The narrowest width (without the window's border) at which the menu
    // bar keeps one line and the status panes their room; fitting the
    // window to a small picture never goes below it.
    virtual int NarrowestWidth() const { return 0; }
};

}  // namespace app
