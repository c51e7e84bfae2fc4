/*
 * Connects the view's Qt events to the window-free tool machine held in `view.regionTools`, in
 * both directions. Registered adapters turn mouse and arrow-key events into machine calls, then
 * have the command states refreshed. The machine answers through `ToolsBridge`, its host, which
 * turns its requests into scrolling, zooming, dialogs and picture operations on the same view.
 * Figures on top of the picture are painted from the machine's current state on each paint, so
 * changing that state and asking for a repaint is enough. `ToolsBridge::Of` creates the bridge on
 * first use, and this is also what attaches the host to the machine.
 */
#include "app/tools/view_tools.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <cmath>
#include <map>

#include "app/dialogs/dialog_common.h"
#include "app/dialogs/model/text_settings.h"
#include "app/dialogs/region_size_dialog.h"
#include "app/dialogs/text_dialog.h"
#include "app/main_window/extensions.h"
#include "app/main_window/icons.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/main_window/view_host.h"
#include "image/document.h"
#include "platform/message.h"
#include "processing/operations.h"
#include "processing/qt/text_render.h"
#include "processing/text_stamp.h"
#include "resources/commands.h"

namespace app {

namespace {

// ---------------------------------------------------------------- cursors

// Black strokes with a white rim, so a cursor reads on any picture.
template <typename F>
QCursor DrawnCursor(int hotX, int hotY, F draw) {
    // The same strokes are drawn twice, first 3.5 wide in white, then 1.5 wide in black, which
    // leaves a rim of (3.5 - 1.5) / 2 = 1 pixel on each side. `draw` must therefore leave the pen
    // alone, or the second pass would not cover the first.
    QPixmap pm(32, 32);
    // A new pixmap has undefined content, so it has to be cleared before anything is drawn.
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the cursor; a pixmap
        // should not be copied while it is still being painted on.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        draw(p);
        p.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        draw(p);
    }
    return QCursor(pm, hotX, hotY);
}

// The arms stop 2 pixels short of the centre so that the pixel being aimed at stays visible. With
// centre 15 and r = 12 the horizontal arms run from 3 to 13 and from 17 to 27; r must be larger
// than 2.
void Cross(QPainter& p, double cx, double cy, double r) {
    p.drawLine(QPointF(cx - r, cy), QPointF(cx - 2, cy));
    p.drawLine(QPointF(cx + 2, cy), QPointF(cx + r, cy));
    p.drawLine(QPointF(cx, cy - r), QPointF(cx, cy - 2));
    p.drawLine(QPointF(cx, cy + 2), QPointF(cx, cy + r));
}

// Two full-length shafts, then for each sign s the heads at both ends. With c = 15 the right tip
// is at 26 and its barbs go back to x = 22, at y = 11 and y = 19; s = -1 mirrors this to the left
// tip at 4.
void FourArrows(QPainter& p, double c) {
    const double r = 11;
    p.drawLine(QPointF(c - r, c), QPointF(c + r, c));
    p.drawLine(QPointF(c, c - r), QPointF(c, c + r));
    for (int s : {-1, 1}) {
        p.drawLine(QPointF(c + s * r, c), QPointF(c + s * (r - 4), c - 4));
        p.drawLine(QPointF(c + s * r, c), QPointF(c + s * (r - 4), c + 4));
        p.drawLine(QPointF(c, c + s * r), QPointF(c - 4, c + s * (r - 4)));
        p.drawLine(QPointF(c, c + s * r), QPointF(c + 4, c + s * (r - 4)));
    }
}

// ---------------------------------------------------------------- events

tools::MouseEvent MakeEvent(const CMirellView& v, QMouseEvent* e, PicturePoint p) {
    // Packs a Qt event for the machine. The picture point is passed on as mapped and may lie
    // outside the picture; the client point goes along separately because it describes the
    // position in the window, not in the picture.
    tools::MouseEvent m;
    m.picture = {p.x, p.y};
    const QPoint c = v.ClientPoint(e->position());
    m.clientX = c.x();
    m.clientY = c.y();
    const Qt::KeyboardModifiers mods = e->modifiers();
    m.shift = mods & Qt::ShiftModifier;
    m.ctrl = mods & Qt::ControlModifier;
    // `buttons()` is the set of buttons held, so testing for equality rejects left plus right as
    // well as no button. On a release the left button is already gone from the set, which makes
    // this false there.
    m.exactlyLeft =
        e->buttons() == Qt::LeftButton && !(mods & (Qt::ShiftModifier | Qt::ControlModifier));
    return m;
}

// One adapter per tool number; all work on the view's machine.
class RegionToolAdapter : public ViewTool {
  public:
    explicit RegionToolAdapter(int id) : id_(id) {}

    // Runs the machine's start rule for this tool number, then sets `tool` again so that view and
    // machine agree on the current tool.
    bool Activate(CMirellView& v) override {
        ToolsBridge& b = ToolsBridge::Of(v);
        tools::RegionTools& m = b.Machine();
        bool ok = true;
        switch (id_) {
            case tools::kFreehand:
            case tools::kPolygon:
            case tools::kTriangle:
            case tools::kCircle:
                m.StartOutlineTool(id_);
                break;
            case tools::kTwoPointRotation:
                m.StartTwoPointRotation();
                break;
            case tools::kWhiteBalance:
                m.StartWhiteBalance();
                break;
            case tools::kText:
                // ToggleText has to see no current tool, so the number is taken back for the call
                // and set again below.
                m.tool = tools::kNoTool;  // the view has already switched
                ok = m.ToggleText();
                break;
            // Rectangle and placement have no start rule here. Placement needs the size and mode
            // of its source, which only StartPlacement receives.
            default:
                break;
        }
        // The view has already made this the current tool; the machine's
        // start rules may have changed it on the way.
        m.tool = id_;
        b.StateChanged();
        // Can be false for the text tool only; the other cases leave `ok` at true.
        return ok;
    }
    // Leaving the text tool writes text that is still pending into the picture instead of dropping
    // it. The other tools have nothing to finish here.
    void Deactivate(CMirellView& v) override {
        if (id_ != tools::kText) return;
        ToolsBridge& b = ToolsBridge::Of(v);
        b.Machine().StampPendingText();
        b.StateChanged();
    }
    void MousePress(CMirellView& v, QMouseEvent* e, PicturePoint p) override {
        ToolsBridge& b = ToolsBridge::Of(v);
        if (e->button() == Qt::LeftButton)
            b.Machine().LeftDown(MakeEvent(v, e, p));
        else if (e->button() == Qt::RightButton)
            b.Machine().RightDown(MakeEvent(v, e, p));
        b.StateChanged();
    }
    // A move event names no button of its own, so what is held down reaches the machine through
    // `exactlyLeft`.
    void MouseMove(CMirellView& v, QMouseEvent* e, PicturePoint p) override {
        ToolsBridge& b = ToolsBridge::Of(v);
        b.Machine().MouseMove(MakeEvent(v, e, p));
        b.StateChanged();
    }
    void MouseRelease(CMirellView& v, QMouseEvent* e, PicturePoint p) override {
        // Only the left button has a release step; the right button does its whole work on the
        // press.
        if (e->button() != Qt::LeftButton) return;
        ToolsBridge& b = ToolsBridge::Of(v);
        b.Machine().LeftUp(MakeEvent(v, e, p));
        b.StateChanged();
    }
    // The machine is asked with the point under the mouse, so one tool can show different cursors
    // at different places.
    QCursor Cursor(CMirellView& v, PicturePoint p) override {
        return ToolCursor(ToolsBridge::Of(v).Machine().CursorAt({p.x, p.y}));
    }

  private:
    int id_;
};

// Under every tool: draws the figures and takes the arrow keys.
class BaseLayer : public ViewTool {
  public:
    // Returning false means the key was not taken, true means it was used up. `key` has no initial
    // value, which is fine because the default case returns before it is read.
    bool KeyPress(CMirellView& v, QKeyEvent* e) override {
        tools::ArrowKey key;
        switch (e->key()) {
            case Qt::Key_Left:
                key = tools::ArrowKey::Left;
                break;
            case Qt::Key_Right:
                key = tools::ArrowKey::Right;
                break;
            case Qt::Key_Up:
                key = tools::ArrowKey::Up;
                break;
            case Qt::Key_Down:
                key = tools::ArrowKey::Down;
                break;
            default:
                return false;
        }
        // Without a picture the arrows are still taken, but the machine is not called.
        if (!v.HasPicture()) return true;
        ToolsBridge& b = ToolsBridge::Of(v);
        b.Machine().Arrow(key, e->modifiers() & Qt::ControlModifier,
                          e->modifiers() & Qt::ShiftModifier);
        b.StateChanged();
        return true;  // the arrows never scroll the view by themselves
    }
    void PaintOverlay(CMirellView& v, QPainter& p) override { ToolsBridge::Of(v).PaintOverlays(p); }
};

}  // namespace

// The first two arguments of each DrawnCursor call are the hot spot in its 32 x 32 image, and the
// drawing has to fit it: the white-balance and freehand strokes begin exactly at theirs, the
// others are centred on 15, 15. Moving a drawing without its hot spot would make clicks land
// beside the visible tip.
QCursor ToolCursor(tools::Cursor c) {
    using tools::Cursor;
    switch (c) {
        case Cursor::Arrow:
            return QCursor(Qt::ArrowCursor);
        case Cursor::IBeam:
            return QCursor(Qt::IBeamCursor);
        case Cursor::Magnify:
            return MagnifyCursor();
        case Cursor::Rectangle:
            return DrawnCursor(15, 15, [](QPainter& p) {
                Cross(p, 15, 15, 12);
                p.drawRect(QRectF(19, 19, 8, 6));
            });
        case Cursor::Rotation:
            return DrawnCursor(15, 15, [](QPainter& p) {
                Cross(p, 15, 15, 6);
                // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. The
                // arc has centre 15, 15 and radius 11, so its start at 30 degrees lies at about
                // 24.5, 9.5, where the two arrowhead lines below begin.
                p.drawArc(QRectF(4, 4, 22, 22), 30 * 16, 240 * 16);
                p.drawLine(QPointF(24.5, 9.5), QPointF(25, 3));
                p.drawLine(QPointF(24.5, 9.5), QPointF(18.5, 8));
            });
        case Cursor::WhiteBalance:
            return DrawnCursor(3, 28, [](QPainter& p) {
                p.drawLine(QPointF(3, 28), QPointF(16, 15));
                p.drawLine(QPointF(13, 12), QPointF(19, 18));
                p.drawEllipse(QRectF(18, 5, 8, 8));
            });
        case Cursor::Freehand:
            return DrawnCursor(2, 29, [](QPainter& p) {
                QPolygonF pen({{2, 29}, {5, 21}, {23, 3}, {28, 8}, {10, 26}, {2, 29}});
                p.drawPolyline(pen);
                p.drawLine(QPointF(5, 21), QPointF(10, 26));
            });
        case Cursor::Polygon:
            return DrawnCursor(15, 15, [](QPainter& p) {
                Cross(p, 15, 15, 10);
                p.drawPolyline(QPolygonF({{20, 28}, {28, 22}, {24, 30}}));
            });
        case Cursor::PlacementMove:
            return DrawnCursor(15, 15, [](QPainter& p) { FourArrows(p, 15); });
        case Cursor::TextMove:
            return DrawnCursor(15, 15, [](QPainter& p) {
                FourArrows(p, 15);
                p.drawRect(QRectF(11, 11, 8, 8));
            });
    }
    // Reached only for a value that is none of the enumerators, since each of them has a case
    // above.
    return QCursor(Qt::ArrowCursor);
}

// ---------------------------------------------------------------- bridge

ToolsBridge::ToolsBridge(CMirellView& view) : QObject(&view), view_(view) {
    // `Of` finds the bridge by this name, so both places must use the same string; otherwise each
    // call would create another bridge.
    setObjectName(QStringLiteral("regionTools"));
    view_.regionTools.SetHost(this);
}

// Looks among the view's direct children and creates the bridge when there is none. The plain
// `new` does not leak, because the constructor makes the view the parent and Qt deletes children
// with their parent.
ToolsBridge& ToolsBridge::Of(CMirellView& view) {
    if (auto* b =
            view.findChild<ToolsBridge*>(QStringLiteral("regionTools"), Qt::FindDirectChildrenOnly))
        return *b;
    return *new ToolsBridge(view);
}

tools::RegionTools& ToolsBridge::Machine() { return view_.regionTools; }

// Called after each step that may have changed the machine, so that enabling and check marks
// follow. A view without a host skips it.
void ToolsBridge::StateChanged() {
    if (view_.Host()) view_.Host()->UpdateCommandUI();
}

// Built afresh on each call, so the machine must not keep it across a scroll or zoom. The cast
// fills the inherited mapping part in one assignment; without a picture the picture size stays 0 x
// 0, which is what HasPicture tests.
tools::ViewGeometry ToolsBridge::Geometry() const {
    const CMirellView& v = view_;
    tools::ViewGeometry g;
    static_cast<app::ViewMapping&>(g) = v.Mapping();
    g.clientWidth = v.ClientSize().width();
    g.clientHeight = v.ClientSize().height();
    if (v.HasPicture()) {
        g.pictureWidth = v.Document().image.width;
        g.pictureHeight = v.Document().image.height;
    }
    return g;
}

void ToolsBridge::Repaint() { view_.viewport()->update(); }

void ToolsBridge::SetCursor(tools::Cursor c) { view_.viewport()->setCursor(ToolCursor(c)); }

void ToolsBridge::ScrollTo(int x, int y) {
    view_.ScrollTo(x, y);
    view_.viewport()->update();
}

void ToolsBridge::ZoomIn(tools::Point p) { view_.ZoomInAt({p.x, p.y}); }
void ToolsBridge::ZoomOut(tools::Point p) { view_.ZoomOutAt({p.x, p.y}); }

void ToolsBridge::ShowRegionStatus() { view_.UpdateStatusPanes(); }

void ToolsBridge::SetUndoAvailable(bool on) { view_.undoAvailable = on; }

void ToolsBridge::ActualSize() { view_.ActualSize(); }

// Runs one operation on the view's document and returns its result; false also when there is no
// picture. An error text is shown whatever the result, and the view is repainted after a failure
// too.
bool RunOnView(CMirellView& v, const std::function<bool(processing::OpContext&)>& run) {
    if (!v.HasPicture()) return false;
    // Must come before the region is copied below, or the operation would get a region that was
    // never set.
    if (!v.regionTools.regionSet) v.SetRegionWhole();
    const processing::FrameHooks hooks = v.Hooks();
    // The operation gets a local copy, so assigning to its region does not change the one the
    // tools show.
    processing::ProcessingRegion region = v.regionTools.region;
    processing::OpContext ctx{v.Document(), region, hooks, v.undoAvailable, {}};
    const bool ok = run(ctx);
    if (!ctx.error.empty()) platform::AppMessage(ctx.error);
    v.viewport()->update();
    return ok;
}

void ToolsBridge::RunTwoPointRotation(int x1, int y1, int x2, int y2) {
    // The question comes first; when it returns false, no operation is started.
    if (!view_.PreStepAsk()) return;
    RunOperationOnView(view_, processing::ops::RotateTwoPoint(), {{x1, y1, x2, y2}});
}

void ToolsBridge::RunWhiteBalance(int x, int y) {
    if (!view_.PreStepAsk()) return;
    RunOperationOnView(view_, processing::ops::WhiteBalance(), {{x, y}});
}

// The handler runs while the source is still loaded, and only then is the source released. Without
// a region the whole picture is set first, as in RunOnView.
void ToolsBridge::ApplyMerge(const tools::PlacementState& p) {
    CMirellView& v = view_;
    if (!v.regionTools.regionSet) v.SetRegionWhole();
    MergePlacement()(v, p);
    // The masked preview is recognised by the address of the source's pixels. A later source may
    // be given the same address, so the address is forgotten here to keep an old preview from
    // being shown for it.
    maskedFor_ = nullptr;
    image::ClearImage(v.Document().merge);
    v.viewport()->update();
}

// A replaceable hook: it returns a reference to one static function object, so assigning to the
// result installs the real merge. Until then the default does nothing and ApplyMerge merely drops
// the source.
std::function<void(CMirellView&, const tools::PlacementState&)>& MergePlacement() {
    static std::function<void(CMirellView&, const tools::PlacementState&)> f =
        [](CMirellView&, const tools::PlacementState&) {};
    return f;
}

void ToolsBridge::CancelMerge() {
    maskedFor_ = nullptr;
    image::ClearImage(view_.Document().merge);
}

// On cancel `t` is left untouched. The dialog starts from the text alone; font and colour come
// back from the dialog's own settings.
bool ToolsBridge::EditText(tools::TextState& t) {
    dialogs::TextDialog dlg(t.text, &view_);
    if (dlg.exec() != QDialog::Accepted) return false;
    t.text = dlg.text();
    t.font = dlg.settings().font;
    t.colour = dlg.settings().colour;
    return true;
}

tools::Point ToolsBridge::MeasureText(const tools::TextState& t) {
    QString s = QString::fromStdString(t.text);
    // Qt breaks lines at a bare line feed. PaintOverlays makes the same replacement with the same
    // font, so measured and painted text have the same lines.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QFontMetrics fm(processing::qt::FontFromLogFont(t.font));
    const QRect r = fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop, s);
    // At least 1 x 1, so that even empty text gives a box that is not degenerate.
    return {std::max(r.width(), 1), std::max(r.height(), 1)};
}

void ToolsBridge::StampText(const tools::TextState& t) {
    CMirellDoc& doc = view_.Document();
    if (!doc.HasImage()) return;
    // The backup was taken when the text was placed: undo removes the text.
    processing::StampText(doc, t.text, t.font, t.colour, t.box.left, t.box.top, t.box.right,
                          t.box.bottom);
    // The stamp changed the picture's pixels, so the display is brought up to date before the
    // repaint that shows it.
    image::RefreshDisplay(doc.image);
    view_.undoAvailable = true;
    doc.modified = true;
    view_.viewport()->update();
}

void ToolsBridge::TakeBackup() { view_.Document().TakeBackup(); }

void ToolsBridge::PaintOverlays(QPainter& p) {
    const tools::ViewGeometry g = Geometry();
    if (!g.HasPicture()) return;
    const tools::RegionTools& shown = view_.regionTools;
    // Keeps the caller's transform, pen, font and composition mode; the restore at the end puts
    // them back. Between shapes nothing is reset, so each case has to set its own composition
    // mode.
    p.save();
    // Shapes come in content coordinates. With scrollX = 100 a point at content x 130 is painted
    // at window x 30.
    p.translate(-g.scrollX, -g.scrollY);
    // Exclusive-or with 0xC0 flips the top two bits of each channel, so a line shows on dark and
    // bright pixels alike: 0x00 becomes 0xC0, 0x80 becomes 0x40 and 0xFF becomes 0x3F.
    const QColor grey(0xC0, 0xC0, 0xC0);
    for (const tools::Shape& s : shown.Overlays(g)) {
        QPen pen(grey, s.pen == tools::Shape::Pen::Solid2 ? 2 : 1,
                 s.pen == tools::Shape::Pen::Dotted ? Qt::DotLine : Qt::SolidLine);
        // A cosmetic pen keeps its width in pixels whatever scale the painter carries.
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        switch (s.kind) {
            case tools::Shape::Kind::Polyline: {
                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                QPolygon poly;
                for (const auto& pt : s.points) poly << QPoint(pt.x, pt.y);
                // A polyline with a single point has no segment and would draw nothing, so a trace
                // that has just begun is shown as a dot.
                if (poly.size() == 1)
                    p.drawPoint(poly[0]);
                else
                    p.drawPolyline(poly);
                break;
            }
            case tools::Shape::Kind::Cross: {
                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                const QPoint c(s.points[0].x, s.points[0].y);
                p.drawLine(c + QPoint(-5, 0), c + QPoint(5, 0));
                p.drawLine(c + QPoint(0, -5), c + QPoint(0, 5));
                break;
            }
            case tools::Shape::Kind::TextBox: {
                // QRect built from two points includes both corners, hence the -1: points at x =
                // 10 and x = 20 give columns 10 to 19, a width of 10.
                const QRect box(QPoint(s.points[0].x, s.points[0].y),
                                QPoint(s.points[1].x - 1, s.points[1].y - 1));
                // The text is painted normally to show in its chosen colour; exclusive-or would
                // mix it with the picture. Pen and mode are then switched back for the frame.
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                const tools::TextState& t = shown.text;
                QString text = QString::fromStdString(t.text);
                text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                p.setFont(processing::qt::FontFromLogFont(t.font));
                p.setPen(QColor(GetR(t.colour), GetG(t.colour), GetB(t.colour)));
                p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
                p.setPen(pen);
                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                p.drawRect(box);
                break;
            }
            case tools::Shape::Kind::PastePreview: {
                const QRect area(QPoint(s.points[0].x, s.points[0].y),
                                 QPoint(s.points[1].x - 1, s.points[1].y - 1));
                const image::ImageRecord& merge = view_.Document().merge;
                const QtDisplaySurface* surface = DisplayOf(merge);
                // Without a display surface or with an empty source only the frame below is drawn.
                if (surface && merge.width > 0 && merge.height > 0) {
                    const QRect from(0, 0, merge.width, merge.height);
                    const tools::PlacementState& pl = shown.placement;
                    if (pl.transparent) {
                        // Pixels of the key colour let the picture show through;
                        // the masked copy is made once per source and key.
                        if (maskedFor_ != surface->Rows().constBits() ||
                            maskedKey_ != pl.keyColour) {
                            // Converted to ARGB32 so that each pixel can be read as one QRgb and
                            // has an alpha value to clear.
                            masked_ =
                                PictureCopy(merge, from).convertToFormat(QImage::Format_ARGB32);
                            const QRgb key =
                                qRgb(GetR(pl.keyColour), GetG(pl.keyColour), GetB(pl.keyColour));
                            for (int y = 0; y < masked_.height(); ++y) {
                                QRgb* row = reinterpret_cast<QRgb*>(masked_.scanLine(y));
                                // Only the low 24 bits are compared, because alpha is not part of
                                // the key. With a white key the pixel 0xFFFFFFFF matches and
                                // becomes 0, fully transparent.
                                for (int x = 0; x < masked_.width(); ++x)
                                    if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) row[x] = 0;
                            }
                            // Source and key are recorded together once the copy is ready; a
                            // change in either one rebuilds it at the next paint.
                            maskedFor_ = surface->Rows().constBits();
                            maskedKey_ = pl.keyColour;
                        }
                        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                        p.drawImage(area, masked_);
                    } else {
                        // Indexed by the placement mode: 0 copy, 1 or, 2 and, 3 exclusive-or. The
                        // clamp keeps an out-of-range mode inside the table, so 7 is drawn as 3.
                        // The transparent branch above does not look at the mode.
                        static const QPainter::CompositionMode modes[4] = {
                            QPainter::CompositionMode_Source,
                            QPainter::RasterOp_SourceOrDestination,
                            QPainter::RasterOp_SourceAndDestination,
                            QPainter::RasterOp_SourceXorDestination};
                        p.setCompositionMode(modes[std::clamp(pl.mode, 0, 3)]);
                        DrawRows(p, surface->Rows(), merge.bufHeight, area, from, merge.height);
                    }
                }
                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                p.drawRect(area);
                break;
            }
        }
    }
    p.restore();
}

// ---------------------------------------------------------------- registration

void RegisterRegionTools() {
    // Number 0 is also kNoTool, so this layer belongs to no command.
    RegisterTool(0, [] { return std::make_unique<BaseLayer>(); });
    // One adapter class serves all these numbers. The factory captures `id` by value because it
    // runs after the loop variable is gone.
    for (int id :
         {tools::kRectangle, tools::kFreehand, tools::kPolygon, tools::kTriangle, tools::kCircle,
          tools::kTwoPointRotation, tools::kWhiteBalance, tools::kText, tools::kPlacement})
        RegisterTool(id, [id] { return std::make_unique<RegionToolAdapter>(id); });

    RegisterCommand(cmd::kRegionByKeyboard, [](CMainFrame&, CMirellView& v) {
        ToolsBridge& b = ToolsBridge::Of(v);
        tools::RegionTools& m = b.Machine();
        // The dialog starts from the current region, so there has to be one; without it the whole
        // picture is taken.
        if (!m.regionSet) v.SetRegionWhole();
        const auto& r = m.region;
        // Region edges are inclusive, hence the + 1: left 10 and right 19 make a width of 10.
        dialogs::RegionSizeDialog dlg(r.right - r.left + 1, r.bottom - r.top + 1,
                                      v.Document().image.width, v.Document().image.height, &v);
        if (dlg.exec() != QDialog::Accepted) return;
        m.SetRegionSize(dlg.width(), dlg.height());
        b.StateChanged();
    });
    RegisterCommand(cmd::kStoreRegion, [](CMainFrame&, CMirellView& v) {
        ToolsBridge& b = ToolsBridge::Of(v);
        b.Machine().StoreRegion();
        b.StateChanged();
    });
    // Store and restore work on the copy inside this view's machine, so a region stored in one
    // view is not offered in another.
    RegisterCommand(cmd::kRestoreRegion, [](CMainFrame&, CMirellView& v) {
        ToolsBridge& b = ToolsBridge::Of(v);
        b.Machine().RestoreRegion();
        b.StateChanged();
    });
}

}  // namespace app
