/*
 * Lets the user place and size the picture on the printer's page, and registers the print commands
 * with the main window. Each control or finished drag changes settings_, and Recompute() then
 * derives layout_ from the settings, the picture and the page, refills the size boxes and repaints
 * the preview. The preview widget draws that layout and passes mouse positions back to the dialog.
 * Settings are loaded in the constructor, before the signals are connected, and stored in
 * reject().
 */
#include "app/printing/print_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/printing/sheet_dialogs.h"
#include "image/document.h"
#include "platform/settings.h"
#include "printing/print_frame.h"
#include "resources/commands.h"
#include "resources/menu.h"

namespace app {

namespace {

constexpr int kPreviewWidth = 370;
constexpr int kPreviewHeight = 460;

// Passes sizes rather than corners, because QRect's own right() is one less than left plus width.
// Left 10 and right 110 give a width of 100.
QRect ToQt(const printing::Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
// Right and bottom lie outside: with left 10 and right 110, x = 109 is in and 110 is not. An empty
// rectangle holds no point.
bool Inside(const printing::Rect& r, QPoint p) {
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}
// A GDI outline covers left..right−1; a one-pixel Qt pen on drawRect(w−1, h−1) does the same.
void Outline(QPainter& p, const printing::Rect& r, const QColor& c) {
    // An empty rectangle would otherwise reach drawRect with a negative size.
    if (r.Width() <= 0 || r.Height() <= 0) return;
    p.setPen(QPen(c, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.left, r.top, r.Width() - 1, r.Height() - 1);
}

}  // namespace

// Works in its own widget pixels, the same ones layout_ is computed in, so mouse positions need no
// conversion.
class PlacedPreview : public QWidget {
  public:
    explicit PlacedPreview(PlacedPrintDialog& dlg) : QWidget(&dlg), dlg_(dlg) {
        setFixedSize(kPreviewWidth, kPreviewHeight);
        // Without tracking, move events come only with a button down, and the cursor would not
        // change on hovering over the picture.
        setMouseTracking(true);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const printing::Rect box{0, 0, width(), height()};
        p.fillRect(rect(), QColor(192, 192, 192));
        Outline(p, box, Qt::black);
        const printing::Rect& page = dlg_.layout_.fit.page;
        p.fillRect(ToQt(page), Qt::white);
        Outline(p, page, Qt::black);
        p.setClipRect(rect());
        const image::ImageRecord& rec = dlg_.doc_.image;
        const printing::Rect& img = dlg_.layout_.image;
        // Without a picture the page and the outline are still drawn.
        if (!rec.Empty()) DrawPicture(p, rec, ToQt(img), QRect(0, 0, rec.width, rec.height));
        Outline(p, img, QColor(200, 195, 0));
        // The outline that follows the mouse while dragging.
        if (dlg_.dragging_) Outline(p, dlg_.dragRect_, QColor(200, 195, 0));
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) dlg_.PressAt(e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint at = e->position().toPoint();
        setCursor(Inside(dlg_.DragRect(), at) ? Qt::SizeAllCursor : Qt::ArrowCursor);
        // Passed on for every move; MoveTo() ignores it when no drag is going on.
        dlg_.MoveTo(at);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) dlg_.ReleaseAt(e->position().toPoint());
    }

  private:
    PlacedPrintDialog& dlg_;
};

PlacedPrintDialog::PlacedPrintDialog(CMirellDoc& doc, QWidget* parent)
    : QDialog(parent), doc_(doc) {
    setWindowTitle(QStringLiteral("画像の大きさと位置を指定しての印刷"));
    printerLine_ = new QLabel(this);
    preview_ = new PlacedPreview(*this);
    slider_ = new QSlider(Qt::Vertical, this);
    // A vertical slider has its smallest value at the bottom; this puts it at the top.
    slider_->setInvertedAppearance(true);
    centreX_ = new QPushButton(QStringLiteral("横ｾﾝﾀﾘﾝｸﾞ"), this);
    centreY_ = new QPushButton(QStringLiteral("縦ｾﾝﾀﾘﾝｸﾞ"), this);
    auto* properties = new QPushButton(QStringLiteral("ﾌﾟﾘﾝﾀｰのﾌﾟﾛﾊﾟﾃｨｰ"), this);
    print_ = new QPushButton(QStringLiteral("印刷"), this);
    auto* close = new QPushButton(QStringLiteral("終了"), this);
    print_->setDefault(true);
    exact_ = new QCheckBox(QStringLiteral("寸法で指定"), this);
    widthBox_ = new QDoubleSpinBox(this);
    heightBox_ = new QDoubleSpinBox(this);
    unit_ = new QComboBox(this);
    unit_->addItem(QStringLiteral("mm"));
    unit_->addItem(QStringLiteral("ｲﾝﾁ"));
    ppi_ = new QLabel(this);
    auto* sizes = new QGridLayout;
    sizes->addWidget(new QLabel(QStringLiteral("幅"), this), 0, 0);
    sizes->addWidget(widthBox_, 0, 1);
    sizes->addWidget(new QLabel(QStringLiteral("高さ"), this), 1, 0);
    sizes->addWidget(heightBox_, 1, 1);
    sizes->addWidget(unit_, 2, 1);

    QVBoxLayout* side = LayOutPrintDialog(this, printerLine_, preview_);
    side->addWidget(new QLabel(QStringLiteral("画像の大きさ"), this));
    side->addWidget(slider_, 1, Qt::AlignHCenter);
    side->addWidget(exact_);
    side->addLayout(sizes);
    side->addWidget(ppi_);
    side->addWidget(centreX_);
    side->addWidget(centreY_);
    side->addWidget(properties);
    side->addSpacing(12);
    side->addWidget(print_);
    side->addWidget(close);

    // The page size is refreshed before the first Recompute() reads it.
    printing::RefreshPrinterPageSize();
    printerLine_->setText(QString::fromStdString(printing::FormatPrinterLine()));
    printing::LoadPlacedPrintSettings(settings_);
    printing::LoadPlacedPrintSize(settings_);
    unit_->setCurrentIndex(platform::ReadSetting(platform::setting::kPlacedInches) ? 1 : 0);
    // Ticked before its signal is connected: the handler clears the exact size and would replace
    // the stored one with a size worked out from the percentage. The slider and the unit are
    // likewise set before their connections.
    exact_->setChecked(settings_.exact.Set());
    Recompute();
    // The slider counts in percent and settings_.size is a fraction: 0.5 shows as 50.
    slider_->setRange(10, 100);
    slider_->setValue(int(settings_.size * 100));

    connect(exact_, &QCheckBox::toggled, this, [this](bool on) {
        // Switched on, the size starts from what the percentage prints.
        settings_.exact = {};
        if (on) {
            const printing::PageSize page = printing::PrinterPageSize();
            const double scale = printing::PlacedScale(page.width, page.height, 0, doc_.image.width,
                                                       doc_.image.height, settings_);
            // Example: 3000 pixels at scale 0.5 make 1500 dots; at 300 dpi that is 5 inches, so
            // 127 mm.
            if (page.dpi > 0)
                settings_.exact.widthMm =
                    scale * doc_.image.width / page.dpi * printing::kMmPerInch;
            // Covers a page without a resolution and an empty picture. Written as a negated test,
            // it also catches a result that is not a number. The width must end up positive here
            // for the exact size to count as set.
            if (!(settings_.exact.widthMm > 0)) settings_.exact.widthMm = 100;
        }
        Recompute();
    });
    connect(widthBox_, &QDoubleSpinBox::valueChanged, this, [this] { ExactEdited(true); });
    connect(heightBox_, &QDoubleSpinBox::valueChanged, this, [this] { ExactEdited(false); });
    connect(unit_, &QComboBox::currentIndexChanged, this, [this] { Recompute(); });

    connect(slider_, &QSlider::valueChanged, this, [this](int pos) {
        settings_.size = pos / 100.0;
        Recompute();
    });
    connect(centreX_, &QPushButton::clicked, this, [this] {
        // -1.0 marks the picture as centred in this direction; it is not a position on the page.
        settings_.xRatio = -1.0;
        Recompute();
    });
    connect(centreY_, &QPushButton::clicked, this, [this] {
        settings_.yRatio = -1.0;
        Recompute();
    });
    connect(properties, &QPushButton::clicked, this, [this] { Properties(); });
    connect(print_, &QPushButton::clicked, this, [this] { PrintOnePage(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* PlacedPrintDialog::Preview() const { return preview_; }

// To be called after any change to the settings, the unit or the printer's page, as the layout and
// the size boxes do not follow by themselves.
void PlacedPrintDialog::Recompute() {
    const printing::PageSize page = printing::PrinterPageSize();
    const printing::Rect box{0, 0, preview_->width(), preview_->height()};
    layout_ = printing::PlacedGeometry(box, page.width, page.height, doc_.image.width,
                                       doc_.image.height, settings_, page.dpi);
    ShowExactSize();
    preview_->update();
}

// Multiply a box's value by this to get millimetres, divide millimetres by it to show them: 5 in
// is 127 mm.
double PlacedPrintDialog::UnitMm() const {
    return unit_->currentIndex() == 1 ? printing::kMmPerInch : 1.0;
}

// Fills the controls from settings_ without changing it. The slider and the size boxes exclude
// each other: with an exact size set the slider is off, otherwise the boxes are off and just show
// the size the percentage gives.
void PlacedPrintDialog::ShowExactSize() {
    const printing::PageSize page = printing::PrinterPageSize();
    const int w = doc_.image.width, h = doc_.image.height;
    const bool on = settings_.exact.Set();
    slider_->setEnabled(!on);
    widthBox_->setEnabled(on && w > 0 && page.dpi > 0);
    heightBox_->setEnabled(widthBox_->isEnabled());
    const double scale = printing::PlacedScale(page.width, page.height, page.dpi, w, h, settings_);
    // Setting ranges and values makes the boxes emit valueChanged. Without this flag ExactEdited()
    // would take the rounded display for user input and write it back.
    showing_ = true;
    const double unit = UnitMm();
    const int decimals = unit > 1 ? 2 : 1;
    // The largest size is the one that fills the printable page.
    const double fit = printing::FitScale(page.width, page.height, w, h);
    for (auto [box, pixels] : {std::pair{widthBox_, w}, std::pair{heightBox_, h}}) {
        // Decimals come first because the spin box rounds its range and value to them.
        box->setDecimals(decimals);
        box->setSingleStep(unit > 1 ? 0.1 : 1.0);
        // Example: a fit scale of 0.8 on 6000 pixels at 600 dpi allows 203.2 mm, or 8 in. Without
        // a resolution this is 0, and the maximum below is held at 1.0 so that it does not fall
        // under the minimum.
        const double most = page.dpi > 0 ? fit * pixels / page.dpi * printing::kMmPerInch : 0;
        box->setRange(unit > 1 ? 0.1 : 1.0, std::max(1.0, most / unit));
        box->setSuffix(unit > 1 ? QStringLiteral(" in") : QStringLiteral(" mm"));
        box->setValue(page.dpi > 0 ? scale * pixels / page.dpi * printing::kMmPerInch / unit : 0);
    }
    showing_ = false;
    const int ppi = printing::PrintedPpi(page.dpi, scale);
    ppi_->setText(ppi > 0 ? QString::fromStdString(printing::PpiReadout(ppi)) : QString());
    // A print below the resolution a photo needs shows soft: say so in the
    // warning colour before paper is spent.
    QPalette pal = ppi_->palette();
    // The normal colour comes from the dialog, since the label's own palette may still hold the
    // red of an earlier size.
    pal.setColor(QPalette::WindowText, ppi > 0 && ppi < printing::kLowPrintPpi
                                           ? QColor(200, 0, 0)
                                           : palette().color(QPalette::WindowText));
    ppi_->setPalette(pal);
}

// Both boxes set the width and the height follows from the picture's proportions. For a picture of
// 3000 by 2000 pixels, typing a height of 100 mm stores a width of 150 mm. An empty picture is
// turned away before the division.
void PlacedPrintDialog::ExactEdited(bool byWidth) {
    if (showing_ || !settings_.exact.Set() || doc_.image.width <= 0 || doc_.image.height <= 0)
        return;
    const double unit = UnitMm();
    settings_.exact.heightMm = 0;
    settings_.exact.widthMm =
        byWidth ? widthBox_->value() * unit
                : heightBox_->value() * unit * doc_.image.width / doc_.image.height;
    Recompute();
}

// The printer line is rewritten when the properties were accepted, but the layout is computed
// again either way.
void PlacedPrintDialog::Properties() {
    if (printing::PrinterPropertiesButton())
        printerLine_->setText(QString::fromStdString(printing::FormatPrinterLine()));
    Recompute();
}

// The output name and the colour profile are set before the job starts, so that they belong to
// this picture. The dialog stays open.
void PlacedPrintDialog::PrintOnePage() {
    if (doc_.image.Empty()) return;
    printing::SetJobOutputName(printing::JobOutputStem(doc_.pathName));
    printing::SetJobPictureProfile(doc_.metadata.icc);
    printing::PlacedPrintJob(doc_.image, settings_);
}

// A press outside the picture starts nothing. The drag moves a copy, so layout_.image stays put
// until release.
void PlacedPrintDialog::PressAt(QPoint p) {
    if (!Inside(layout_.image, p)) return;
    dragging_ = true;
    dragRect_ = layout_.image;
    last_ = p;
    preview_->update();
}

void PlacedPrintDialog::MoveTo(QPoint p) {
    if (!dragging_) return;
    // Moves by the step since the last event, not since the press: pressed at x = 100, moves to
    // 110 and 125 give steps of 10 and 15. last_ must therefore be updated each time.
    dragRect_ =
        printing::DragImageRect(dragRect_, layout_.fit.page, p.x() - last_.x(), p.y() - last_.y());
    last_ = p;
    preview_->update();
}

void PlacedPrintDialog::ReleaseAt(QPoint p) {
    if (!dragging_) return;
    // Takes in the last step while dragging_ is still true; with the flag cleared first, MoveTo()
    // would return at once.
    MoveTo(p);
    dragging_ = false;
    // The dragged pixels become ratios in settings_, from which Recompute() builds the final
    // place.
    printing::RatiosFromImageRect(dragRect_, layout_.fit.page, settings_);
    Recompute();
}

// The close button, Esc and closing the window all end here, so the settings are stored however
// the dialog is left.
void PlacedPrintDialog::reject() {
    printing::SavePlacedPrintSettings(settings_);
    printing::SavePlacedPrintSize(settings_);
    platform::WriteSetting(platform::setting::kPlacedInches, unit_->currentIndex() == 1);
    QDialog::reject();
}

void RegisterPrintCommands() {
    RegisterSheetPrintCommands();
    RegisterCommand(cmd::kPrint, [](CMainFrame& f, CMirellView& v) {
        // Text still being typed goes into the picture without asking.
        v.PreStepStamp();
        printing::SetJobPictureProfile(v.Document().metadata.icc);
        // The callback shows the busy text, and processEvents lets it be painted before printing
        // holds up the event loop. The ready text is put in the buffer straight away but appears
        // with the ShowStatusPane call after the job.
        printing::NormalPrintJob(v.Document().image, [&f] {
            StatusBuffer(0) = QStringLiteral("画像を印刷中...");
            f.ShowStatusPane(0);
            QApplication::processEvents();
            StatusBuffer(0) = QString::fromUtf8(res::kReady);
        });
        f.ShowStatusPane(0);
        f.UpdateCommandUI();
    });
    RegisterCommand(cmd::kPlacedPrint, [](CMainFrame& f, CMirellView& v) {
        // The dialog works on the view's own document by reference; exec() keeps it modal until it
        // closes.
        PlacedPrintDialog dlg(v.Document(), &f);
        dlg.exec();
        f.UpdateCommandUI();
    });
}

}  // namespace app
