#include "app/main_window/icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

#include "resources/commands.h"

namespace app {

namespace {

using Draw = std::function<void(QPainter&)>;

const QColor kInk(40, 40, 48);
const QColor kPaper(252, 252, 248);
const QColor kBlue(40, 100, 200);
const QColor kRed(210, 50, 40);
const QColor kGreen(40, 150, 60);
const QColor kYellow(240, 190, 40);
const QColor kSky(150, 200, 240);

QPen InkPen(qreal w = 1.0) {
    QPen p(kInk, w);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

void Sheet(QPainter& p, QRectF r) {
    p.setPen(InkPen());
    p.setBrush(kPaper);
    p.drawRect(r);
}

void Photo(QPainter& p, QRectF r) {
    Sheet(p, r);
    p.setPen(Qt::NoPen);
    p.setBrush(kSky);
    p.drawRect(r.adjusted(1, 1, -1, -1));
    QPainterPath hill;
    hill.moveTo(r.left() + 1, r.bottom() - 1);
    hill.lineTo(r.left() + r.width() * 0.45, r.top() + r.height() * 0.45);
    hill.lineTo(r.right() - 1, r.bottom() - 1);
    hill.closeSubpath();
    p.setBrush(kGreen);
    p.drawPath(hill);
    p.setBrush(kYellow);
    p.drawEllipse(QPointF(r.right() - r.width() * 0.28, r.top() + r.height() * 0.3),
                  r.width() * 0.12, r.width() * 0.12);
}

void Arrow(QPainter& p, QPointF from, QPointF to, QColor c, qreal w = 1.4) {
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    QLineF l(to, from);
    QLineF a = l, b = l;
    a.setLength(3.2);
    b.setLength(3.2);
    a.setAngle(l.angle() + 35);
    b.setAngle(l.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

void ArcArrow(QPainter& p, QRectF box, int startDeg, int spanDeg, QColor c) {
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(box, startDeg * 16, spanDeg * 16);
    QPainterPath path;
    path.arcMoveTo(box, startDeg + spanDeg);
    const QPointF end = path.currentPosition();
    QPainterPath before;
    before.arcMoveTo(box, startDeg + spanDeg - (spanDeg > 0 ? 20 : -20));
    const QPointF prev = before.currentPosition();
    QLineF dir(prev, end);
    QLineF a(end, end - (dir.p2() - dir.p1()));
    a.setLength(3.4);
    QLineF b = a;
    a.setAngle(a.angle() + 35);
    b.setAngle(b.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

void Label(QPainter& p, QRectF r, const QString& t, qreal px, QColor c = kInk, bool bold = true) {
    QFont f;
    f.setPixelSize(int(px));
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, t);
}

void Grid(QPainter& p, QRectF r, int n) {
    Sheet(p, r);
    p.setPen(QPen(QColor(120, 120, 140), 0.6));
    for (int i = 1; i < n; ++i) {
        const qreal x = r.left() + r.width() * i / n, y = r.top() + r.height() * i / n;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
}

void Thumbs(QPainter& p) {
    for (int i = 0; i < 4; ++i) Photo(p, QRectF(1.5 + (i % 2) * 7, 1.5 + (i / 2) * 6.5, 6, 5));
}

Draw GridIcon(int n, const char* text) {
    return [n, text](QPainter& p) {
        Grid(p, QRectF(1.5, 1.5, 13, 12), n >= 8 ? 6 : n >= 4 ? 4 : 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawRect(QRectF(3, 4, 10, 7));
        Label(p, QRectF(1, 1.5, 14, 12), QString::fromLatin1(text), 8, kBlue);
    };
}

// Mask bar figures on 32 × 30.
void Glass(QPainter& p, bool vertical, bool invert) {
    const QRectF r(3, 3, 26, 24);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        QColor c = QColor::fromHsv((i * 40 + (invert ? 180 : 0)) % 360, 120, 230);
        if (vertical)
            p.fillRect(
                QRectF(r.left() + i * r.width() / 6, r.top(), r.width() / 6 + 0.5, r.height()), c);
        else
            p.fillRect(
                QRectF(r.left(), r.top() + i * r.height() / 6, r.width(), r.height() / 6 + 0.5), c);
    }
    p.setPen(QPen(QColor(255, 255, 255, 190), 1.2));
    for (int i = 1; i < 6; ++i) {
        if (vertical)
            p.drawLine(QPointF(r.left() + i * r.width() / 6, r.top()),
                       QPointF(r.left() + i * r.width() / 6, r.bottom()));
        else
            p.drawLine(QPointF(r.left(), r.top() + i * r.height() / 6),
                       QPointF(r.right(), r.top() + i * r.height() / 6));
    }
    if (invert) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawRect(QRectF(r.center().x(), r.top(), r.width() / 2, r.height()));
    }
    p.setPen(InkPen(1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void Lines(QPainter& p, bool vertical) {
    const QRectF r(3, 3, 26, 24);
    Photo(p, r);
    p.setPen(QPen(kInk, 1.0, Qt::DashLine));
    for (int i = 1; i < 4; ++i) {
        if (vertical)
            p.drawLine(QPointF(r.left() + i * r.width() / 4, r.top()),
                       QPointF(r.left() + i * r.width() / 4, r.bottom()));
        else
            p.drawLine(QPointF(r.left(), r.top() + i * r.height() / 4),
                       QPointF(r.right(), r.top() + i * r.height() / 4));
    }
    if (vertical)
        Arrow(p, QPointF(9, 15), QPointF(23, 15), kRed, 2);
    else
        Arrow(p, QPointF(16, 8), QPointF(16, 22), kRed, 2);
}

Draw DrawingFor(int id, bool* large) {
    using namespace cmd;
    *large = false;
    switch (id) {
        case kOpen:
            return [](QPainter& p) {
                p.setPen(InkPen());
                p.setBrush(kYellow.darker(110));
                p.drawRect(QRectF(1.5, 3.5, 12, 9.5));
                p.setBrush(kYellow);
                QPolygonF front(
                    {QPointF(3.5, 6.5), QPointF(15, 6.5), QPointF(13, 13), QPointF(1.5, 13)});
                p.drawPolygon(front);
            };
        case kSaveAs:
            return [](QPainter& p) {
                p.setPen(InkPen());
                p.setBrush(kBlue);
                p.drawRoundedRect(QRectF(1.5, 1.5, 13, 12), 1, 1);
                p.setBrush(kPaper);
                p.drawRect(QRectF(4, 1.5, 8, 5));
                p.setBrush(QColor(200, 200, 210));
                p.drawRect(QRectF(4, 9, 8, 4.5));
            };
        case kImageList:
            return [](QPainter& p) {
                Thumbs(p);
                p.setPen(QPen(kRed, 2));
                p.drawLine(QPointF(12, 9), QPointF(12, 14));
                p.drawLine(QPointF(9.5, 11.5), QPointF(14.5, 11.5));
            };
        case kShowImageList:
            return [](QPainter& p) { Thumbs(p); };
        case kUndo:
            return [](QPainter& p) { ArcArrow(p, QRectF(3, 3, 10, 10), -60, 240, kBlue); };
        case kCopyToClipboard:
        case kPasteFromClipboard:
            return [id](QPainter& p) {
                p.setPen(InkPen());
                p.setBrush(QColor(190, 140, 80));
                p.drawRoundedRect(QRectF(2.5, 2, 11, 12.5), 1, 1);
                p.setBrush(kPaper);
                p.drawRect(QRectF(4, 4, 8, 9));
                p.setBrush(QColor(150, 150, 160));
                p.drawRect(QRectF(5.5, 1, 5, 2.5));
                if (id == kCopyToClipboard)
                    Arrow(p, QPointF(8, 6), QPointF(8, 12), kBlue);
                else
                    Arrow(p, QPointF(8, 12), QPointF(8, 6), kGreen);
            };
        case kInvert:
            return [](QPainter& p) {
                p.setPen(InkPen());
                p.setBrush(kPaper);
                p.drawEllipse(QRectF(1.5, 1, 13, 13));
                p.setBrush(kInk);
                p.drawPie(QRectF(1.5, 1, 13, 13), 90 * 16, 180 * 16);
            };
        case kGradation:
            return [](QPainter& p) {
                for (int i = 0; i < 4; ++i) {
                    const int g = 40 + i * 65;
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor(g, g, g));
                    p.drawRect(QRectF(1.5 + i * 3.3, 13.5 - (i + 1) * 3, 3.3, (i + 1) * 3));
                }
                p.setPen(InkPen());
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRectF(1.5, 1.5, 13.2, 12));
            };
        case kRotate180:
            return [](QPainter& p) {
                ArcArrow(p, QRectF(1.5, 1.5, 13, 12), 90, -180, kBlue);
                Label(p, QRectF(0, 3, 16, 9), QStringLiteral("180"), 6);
            };
        case kRotate90Cw:
        case kRotate90Ccw:
            return [id](QPainter& p) {
                Photo(p, QRectF(4.5, 5.5, 7, 6));
                if (id == kRotate90Cw)
                    ArcArrow(p, QRectF(1.5, 1, 13, 13), 150, -120, kRed);
                else
                    ArcArrow(p, QRectF(1.5, 1, 13, 13), 30, 120, kRed);
            };
        case kMirrorVertical:
        case kMirrorHorizontal:
            return [id](QPainter& p) {
                p.setPen(InkPen());
                const bool v = id == kMirrorVertical;
                QPolygonF a, b;
                if (v) {
                    a << QPointF(3, 6) << QPointF(13, 6) << QPointF(8, 1.5);
                    b << QPointF(3, 9) << QPointF(13, 9) << QPointF(8, 13.5);
                } else {
                    a << QPointF(6.5, 2) << QPointF(6.5, 13) << QPointF(1.5, 7.5);
                    b << QPointF(9.5, 2) << QPointF(9.5, 13) << QPointF(14.5, 7.5);
                }
                p.setBrush(kBlue);
                p.drawPolygon(a);
                p.setBrush(kSky);
                p.drawPolygon(b);
                p.setPen(QPen(kRed, 1, Qt::DotLine));
                if (v)
                    p.drawLine(QPointF(1, 7.5), QPointF(15, 7.5));
                else
                    p.drawLine(QPointF(8, 1), QPointF(8, 14));
            };
        case kColourTable:
            return [](QPainter& p) {
                const QColor c[3] = {kRed, kGreen, kBlue};
                const qreal h[3] = {9, 6, 11};
                p.setPen(Qt::NoPen);
                for (int i = 0; i < 3; ++i) {
                    p.setBrush(c[i]);
                    p.drawRect(QRectF(2 + i * 4.3, 13.5 - h[i], 3.4, h[i]));
                }
                p.setPen(InkPen());
                p.drawLine(QPointF(1, 13.5), QPointF(15, 13.5));
            };
        case kContrast:
            return [](QPainter& p) {
                p.setPen(InkPen());
                p.setBrush(kPaper);
                p.drawEllipse(QRectF(3, 2.5, 10, 10));
                p.setBrush(kInk);
                p.drawPie(QRectF(3, 2.5, 10, 10), -90 * 16, 180 * 16);
                p.setPen(QPen(kYellow.darker(120), 1.2));
                for (int i = 0; i < 8; ++i) {
                    QLineF l(QPointF(8, 7.5), QPointF(8, 0));
                    l.setAngle(i * 45);
                    QLineF ray(l.pointAt(0.8), l.pointAt(1.0));
                    p.drawLine(ray);
                }
            };
        case kLookup:
            return [](QPainter& p) {
                p.setPen(InkPen());
                p.setBrush(kPaper);
                p.drawRect(QRectF(1.5, 1.5, 13, 12));
                QPainterPath c;
                c.moveTo(2, 13);
                c.cubicTo(6, 12, 6, 3, 14, 2);
                p.setPen(QPen(kRed, 1.4));
                p.setBrush(Qt::NoBrush);
                p.drawPath(c);
            };
        case kHls:
            return [](QPainter& p) {
                QConicalGradient g(QPointF(8, 7.5), 0);
                for (int i = 0; i <= 6; ++i)
                    g.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 230, 240));
                p.setPen(InkPen());
                p.setBrush(g);
                p.drawEllipse(QRectF(1.5, 1, 13, 13));
                p.setBrush(Qt::white);
                p.drawEllipse(QRectF(6, 5.5, 4, 4));
            };
        case kTextTool:
            return
                [](QPainter& p) { Label(p, QRectF(0, 0, 16, 15), QStringLiteral("A"), 14, kInk); };
        case kMagnifyTool:
            return [](QPainter& p) {
                p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(9.5, 9.5), QPointF(14, 13.5));
                p.setPen(InkPen(1.3));
                p.setBrush(QColor(200, 230, 255));
                p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
            };
        case kActualSize:
            return [](QPainter& p) {
                Sheet(p, QRectF(1.5, 1.5, 13, 12));
                Label(p, QRectF(1, 1, 14, 13), QStringLiteral("1:1"), 7, kBlue);
            };
        case kFitWindow:
            return [](QPainter& p) {
                Sheet(p, QRectF(1.5, 1.5, 13, 12));
                Photo(p, QRectF(4.5, 4.5, 7, 6));
                const QPointF corners[4][2] = {{{2.5, 2.5}, {5, 5}},
                                               {{13.5, 2.5}, {11, 5}},
                                               {{2.5, 12.5}, {5, 10}},
                                               {{13.5, 12.5}, {11, 10}}};
                p.setPen(QPen(kBlue, 1.2, Qt::SolidLine, Qt::RoundCap));
                for (const auto& c : corners) p.drawLine(c[0], c[1]);
            };
        case kWallpaper:
            return [](QPainter& p) {
                p.setPen(InkPen());
                p.setBrush(QColor(70, 70, 80));
                p.drawRoundedRect(QRectF(1.5, 1.5, 13, 9.5), 1, 1);
                Photo(p, QRectF(3, 3, 10, 6.5));
                p.setPen(InkPen());
                p.setBrush(QColor(150, 150, 160));
                p.drawRect(QRectF(5.5, 11, 5, 1.5));
                p.drawRect(QRectF(3.5, 12.5, 9, 1.5));
            };
        case kPrint:
            return [](QPainter& p) {
                p.setPen(InkPen());
                p.setBrush(kPaper);
                p.drawRect(QRectF(4, 1.5, 8, 5));
                p.setBrush(QColor(170, 170, 180));
                p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1, 1);
                p.setBrush(kPaper);
                p.drawRect(QRectF(4, 9.5, 8, 4.5));
                p.setPen(kGreen);
                p.drawPoint(QPointF(12.5, 7.5));
            };
        case kAbout:
            return [](QPainter& p) {
                p.setPen(InkPen());
                p.setBrush(kBlue);
                p.drawEllipse(QRectF(1.5, 1, 13, 13));
                Label(p, QRectF(1.5, 1, 13, 13), QStringLiteral("?"), 11, Qt::white);
            };
        case kNext:
        case kPrevious:
            return [id](QPainter& p) {
                Photo(p, QRectF(id == kNext ? 1.5 : 5.5, 2.5, 9, 8));
                if (id == kNext)
                    Arrow(p, QPointF(7, 12.5), QPointF(15, 12.5), kRed, 1.8);
                else
                    Arrow(p, QPointF(9, 12.5), QPointF(1, 12.5), kRed, 1.8);
            };
        case kRectangleTool:
            return [](QPainter& p) {
                p.setPen(QPen(kInk, 1, Qt::DashLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRectF(2.5, 2.5, 11, 10));
            };
        case kFreehandTool:
            return [](QPainter& p) {
                QPainterPath s;
                s.moveTo(2, 10);
                s.cubicTo(1, 2, 9, 0, 12, 4);
                s.cubicTo(15, 8, 11, 14, 7, 12);
                s.cubicTo(4, 11, 5, 8, 8, 9);
                p.setPen(QPen(kBlue, 1.4));
                p.setBrush(Qt::NoBrush);
                p.drawPath(s);
            };
        case kPolygonTool:
            return [](QPainter& p) {
                QPolygonF g({QPointF(2, 4), QPointF(9, 1.5), QPointF(14, 7), QPointF(10, 13.5),
                             QPointF(3, 11)});
                p.setPen(QPen(kBlue, 1.2));
                p.setBrush(Qt::NoBrush);
                p.drawPolygon(g);
                p.setPen(QPen(kRed, 1));
                for (const QPointF& q : g) {
                    p.drawLine(q - QPointF(1.5, 0), q + QPointF(1.5, 0));
                    p.drawLine(q - QPointF(0, 1.5), q + QPointF(0, 1.5));
                }
            };
        case kTriangleTool:
            return [](QPainter& p) {
                p.setPen(QPen(kBlue, 1.3));
                p.setBrush(QColor(150, 200, 240, 120));
                p.drawPolygon(
                    QPolygonF({QPointF(8, 1.5), QPointF(14.5, 13.5), QPointF(1.5, 13.5)}));
            };
        case kCircleTool:
            return [](QPainter& p) {
                p.setPen(QPen(kBlue, 1.3));
                p.setBrush(QColor(150, 200, 240, 120));
                p.drawEllipse(QRectF(1.5, 1, 13, 13));
            };
        case kGrid1:
            return GridIcon(1, "1");
        case kGrid2:
            return GridIcon(2, "2");
        case kGrid4:
            return GridIcon(4, "4");
        case kGrid6:
            return GridIcon(6, "6");
        case kGrid8:
            return GridIcon(8, "8");
        case kGrid16:
            return GridIcon(16, "16");
        case kGrid32:
            return GridIcon(32, "32");
        default:
            break;
    }
    *large = true;
    switch (id) {
        case kInvertGlass:
            return [](QPainter& p) { Glass(p, true, true); };
        case kGlassVertical:
            return [](QPainter& p) { Glass(p, true, false); };
        case kGlassHorizontal:
            return [](QPainter& p) { Glass(p, false, false); };
        case kLinesVertical:
            return [](QPainter& p) { Lines(p, true); };
        case kLinesHorizontal:
            return [](QPainter& p) { Lines(p, false); };
        case kXor:
            return [](QPainter& p) {
                p.setPen(InkPen(1.2));
                p.setBrush(kSky);
                p.drawEllipse(QRectF(3, 5, 16, 16));
                p.setBrush(kYellow);
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                p.drawEllipse(QRectF(13, 9, 16, 16));
                Label(p, QRectF(0, 0, 32, 30), QStringLiteral("XOR"), 9);
            };
        case kRgbShift:
            return [](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(220, 40, 40, 170));
                p.drawRect(QRectF(3, 4, 16, 16));
                p.setBrush(QColor(40, 190, 60, 170));
                p.drawRect(QRectF(8, 7, 16, 16));
                p.setBrush(QColor(40, 80, 220, 170));
                p.drawRect(QRectF(13, 10, 16, 16));
            };
        case kHidePicture:
            return [](QPainter& p) {
                QPainterPath eye;
                eye.moveTo(3, 15);
                eye.quadTo(16, 3, 29, 15);
                eye.quadTo(16, 27, 3, 15);
                p.setPen(InkPen(1.4));
                p.setBrush(kPaper);
                p.drawPath(eye);
                p.setBrush(kBlue);
                p.drawEllipse(QPointF(16, 15), 4.5, 4.5);
                p.setPen(QPen(kRed, 2.6, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(6, 25), QPointF(26, 5));
            };
        default:
            break;
    }
    *large = false;
    return [id](QPainter& p) {
        Sheet(p, QRectF(1.5, 1.5, 13, 12));
        Label(p, QRectF(1, 1, 14, 13), QString::number(id % 100), 6);
    };
}

class FigureEngine : public QIconEngine {
  public:
    FigureEngine(Draw d, QSizeF logical) : draw_(std::move(d)), logical_(logical) {}
    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        QImage img((rect.size() * dpr), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter q(&img);
            q.setRenderHint(QPainter::Antialiasing);
            q.setRenderHint(QPainter::TextAntialiasing);
            q.scale(img.width() / logical_.width(), img.height() / logical_.height());
            draw_(q);
        }
        if (mode == QIcon::Disabled) {
            for (int y = 0; y < img.height(); ++y) {
                auto* px = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x) {
                    const int a = qAlpha(px[x]);
                    const int g = qGray(px[x]);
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
    QIconEngine* clone() const override { return new FigureEngine(draw_, logical_); }

  private:
    Draw draw_;
    QSizeF logical_;
};

}  // namespace

QIcon CommandIcon(int id) {
    bool large = false;
    Draw d = DrawingFor(id, &large);
    return QIcon(new FigureEngine(std::move(d), large ? QSizeF(32, 30) : QSizeF(16, 15)));
}

QIcon ProgramIcon() {
    return QIcon(new FigureEngine(
        [](QPainter& p) {
            p.setPen(QPen(kInk, 0.8));
            p.setBrush(QColor(60, 60, 70));
            p.drawRoundedRect(QRectF(0.5, 2, 15, 12), 2, 2);
            Photo(p, QRectF(2, 3.5, 12, 9));
        },
        QSizeF(16, 16)));
}

QCursor MagnifyCursor() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(17, 17), QPointF(27, 27));
        p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(17, 17), QPointF(27, 27));
        p.setPen(QPen(Qt::white, 4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 17, 17));
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawEllipse(QRectF(2, 2, 17, 17));
        p.drawLine(QPointF(7, 10.5), QPointF(14, 10.5));
        p.drawLine(QPointF(10.5, 7), QPointF(10.5, 14));
    }
    return QCursor(pm, 10, 10);
}

}  // namespace app
