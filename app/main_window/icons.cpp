/*
 * Turns command numbers into icons. A static table gives each command with a button an SVG name,
 * the name becomes a path among the compiled-in resources, and a QIconEngine renders that path
 * each time Qt asks for the picture. Both path-building routes pass through one function that
 * registers the resources first, so a new path has to go through it as well. The program icon uses
 * the same engine, while the magnify cursor is rendered into a fixed pixmap.
 */
#include "app/main_window/icons.h"

#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <map>
#include <memory>

#include "resources/commands.h"

// Compiled-in resources of a static library must be registered by hand.
static void InitIconResources() { Q_INIT_RESOURCE(mirell); }

namespace app {

namespace {

// The button images: SVG files in resources/icons, compiled in.
const std::map<int, const char*>& IconNames() {
    static const std::map<int, const char*> names = {
        {cmd::kTextTool, "text-tool"},
        {cmd::kSaveAs, "save-as"},
        {cmd::kActualSize, "actual-size"},
        {cmd::kImageList, "image-list"},
        {cmd::kShowImageList, "show-image-list"},
        {cmd::kMagnifyTool, "magnify-tool"},
        {cmd::kRotate180, "rotate-180"},
        {cmd::kRotate90Cw, "rotate-90-cw"},
        {cmd::kRectangleTool, "rectangle-tool"},
        {cmd::kGradation, "gradation"},
        {cmd::kMirrorVertical, "mirror-vertical"},
        {cmd::kMirrorHorizontal, "mirror-horizontal"},
        {cmd::kColourTable, "colour-table"},
        {cmd::kContrast, "contrast"},
        {cmd::kUndo, "undo"},
        {cmd::kInvert, "invert"},
        {cmd::kInvertGlass, "invert-glass"},
        {cmd::kRotate90Ccw, "rotate-90-ccw"},
        {cmd::kGlassVertical, "glass-vertical"},
        {cmd::kGlassHorizontal, "glass-horizontal"},
        {cmd::kXor, "xor"},
        {cmd::kRgbShift, "rgb-shift"},
        {cmd::kGrid1, "grid-1"},
        {cmd::kGrid8, "grid-8"},
        {cmd::kCopyToClipboard, "copy-to-clipboard"},
        {cmd::kPasteFromClipboard, "paste-from-clipboard"},
        {cmd::kGrid16, "grid-16"},
        {cmd::kLinesVertical, "lines-vertical"},
        {cmd::kLinesHorizontal, "lines-horizontal"},
        {cmd::kLookup, "lookup"},
        {cmd::kHidePicture, "hide-picture"},
        {cmd::kHls, "hls"},
        {cmd::kGrid2, "grid-2"},
        {cmd::kGrid4, "grid-4"},
        {cmd::kFreehandTool, "freehand-tool"},
        {cmd::kPolygonTool, "polygon-tool"},
        {cmd::kGrid6, "grid-6"},
        {cmd::kGrid32, "grid-32"},
        {cmd::kTriangleTool, "triangle-tool"},
        {cmd::kCircleTool, "circle-tool"},
        {cmd::kNext, "next"},
        {cmd::kPrevious, "previous"},
        {cmd::kWallpaper, "wallpaper"},
        {cmd::kFitWindow, "fit-window"},
        {cmd::kOpen, "open"},
        {cmd::kPrint, "print"},
        {cmd::kAbout, "about"},
    };
    return names;
}

// A path among the compiled-in resources, registered before the first use.
QString Resource(const QString& path) {
    // A function-local static is initialised once, so the comma expression registers the resources
    // on the first call and later calls skip it.
    static const bool registered = (InitIconResources(), true);
    (void)registered;
    return path;
}

QString IconPath(const char* name) {
    return Resource(QStringLiteral(":/mirell/icons/") + QString::fromLatin1(name) +
                    QStringLiteral(".svg"));
}

// Draws the figure at the device's own resolution (sharp at any scale
// factor); disabled buttons are the same figure greyed and faded.
class SvgEngine : public QIconEngine {
  public:
    // Members are initialised in declaration order, so path_ already holds the moved string when
    // the renderer reads it. Declaring svg_ first would hand it a path not yet constructed.
    explicit SvgEngine(QString path) : path_(std::move(path)), svg_(new QSvgRenderer(path_)) {}
    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        // The image is sized in device pixels: a 16 × 15 rectangle at a ratio of 2 gives 32 × 30.
        QImage img((rect.size() * dpr), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            // The block ends this painter before the pixels are edited directly and the image is
            // drawn.
            QPainter q(&img);
            svg_->render(&q, QRectF(QPointF(0, 0), QSizeF(img.size())));
        }
        if (mode == QIcon::Disabled) {
            for (int y = 0; y < img.height(); ++y) {
                auto* px = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x) {
                    const int a = qAlpha(px[x]);
                    const int g = qGray(px[x]);
                    // Alpha falls to two fifths and the grey is scaled with it, as premultiplied
                    // pixels need a colour no larger than their alpha. An opaque grey of 200
                    // becomes alpha 102 and grey 200 * 102 / 255 = 80. The test on a keeps clear
                    // pixels from dividing by zero.
                    const int na = a * 2 / 5;
                    const int ng = a ? (g * na) / a : 0;
                    px[x] = qRgba(ng, ng, ng, na);
                }
            }
        }
        img.setDevicePixelRatio(dpr);
        p->drawImage(QRectF(rect), img);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    // The renderer is held by a unique_ptr, so a copy loads its own from the path.
    QIconEngine* clone() const override { return new SvgEngine(path_); }

  private:
    QString path_;
    std::unique_ptr<QSvgRenderer> svg_;
};

}  // namespace

bool HasCommandIcon(int id) {
    const auto it = IconNames().find(id);
    // Stricter than CommandIcon, which looks only in the table: here the SVG must exist among the
    // resources too.
    return it != IconNames().end() && QFile::exists(IconPath(it->second));
}

QIcon CommandIcon(int id) {
    const auto it = IconNames().find(id);
    if (it == IconNames().end()) return QIcon();
    // QIcon takes ownership of the engine, so nothing here deletes it.
    return QIcon(new SvgEngine(IconPath(it->second)));
}

QIcon ProgramIcon() {
    return QIcon(new SvgEngine(Resource(QStringLiteral(":/mirell/mirell.svg"))));
}

QCursor MagnifyCursor() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        QSvgRenderer svg(IconPath("magnify-cursor"));
        svg.render(&p, QRectF(0, 0, 32, 32));
    }
    // The hot spot is pixel (10, 10) of the 32 × 32 picture; a redrawn figure must keep its centre
    // of aim there.
    return QCursor(pm, 10, 10);
}

}  // namespace app
