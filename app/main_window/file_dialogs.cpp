/*
 * Provides the dialogs for opening and saving pictures, with the JPEG quality and GIF interlace
 * choices offered either inside the save dialog or in small dialogs of their own. When saving, the
 * chosen name filter supplies the suffix: it becomes the dialog's default and is added afterwards
 * if the name still has no dot. The open dialog takes its folder and extension from the settings
 * and writes both back once a file is accepted. File dialogs can be run by a replaceable driver
 * instead of their own event loop.
 */
#include "app/main_window/file_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include "app/logic/store_logic.h"
#include "app/main_window/ui_support.h"
#include "formats/format_settings.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "resources/dialog_ids.h"

namespace app {

namespace {

// Held inside a function so that it is constructed on first use, whatever the order of static
// initialisation. An empty function means that no driver is set.
std::function<int(QFileDialog&)>& Driver() {
    static std::function<int(QFileDialog&)> d;
    return d;
}

}  // namespace

void SetFileDialogDriver(std::function<int(QFileDialog&)> d) { Driver() = std::move(d); }
// The driver's return value stands in for that of exec, so it must be a dialog result code such as
// QDialog::Accepted.
int ExecFileDialog(QFileDialog& d) { return Driver() ? Driver()(d) : d.exec(); }

// The quality is clamped before any widget is made, so the stored value, the slider and the field
// all start out equal.
QualityControls::QualityControls(int quality, QWidget* parent)
    : QWidget(parent), quality_(formats::ClampJpegQuality(quality)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("画像ｸｵﾘﾃｨｰ"), this);
    caption->setAlignment(Qt::AlignCenter);
    grid->addWidget(caption, 0, 1);
    auto* left = new QLabel(QStringLiteral("低画質\n高圧縮"), this);
    auto* right = new QLabel(QStringLiteral("高画質\n低圧縮"), this);
    left->setAlignment(Qt::AlignCenter);
    right->setAlignment(Qt::AlignCenter);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QString::number(ctl::kQualitySlider));
    slider_->setRange(formats::kJpegQualityMin, formats::kJpegQualityMax);
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(formats::kJpegQualityTick);
    slider_->setSingleStep(1);
    slider_->setPageStep(5);
    // Set before valueChanged is connected: the handler writes to the field, which has not been
    // created at this point.
    slider_->setValue(quality_);
    slider_->setMinimumWidth(180);
    field_ = new QLineEdit(QString::number(quality_), this);
    field_->setObjectName(QString::number(ctl::kQualityField));
    field_->setReadOnly(true);
    field_->setAlignment(Qt::AlignRight);
    field_->setMaximumWidth(QFontMetrics(field_->font()).horizontalAdvance(QStringLiteral("0000")) +
                            16);
    grid->addWidget(left, 1, 0);
    grid->addWidget(slider_, 1, 1);
    grid->addWidget(right, 1, 2);
    grid->addWidget(field_, 1, 3);
    // The field is read-only, so the slider is where the user changes the value; this handler
    // keeps the stored quality and the field in step with it.
    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        quality_ = v;
        field_->setText(QString::number(v));
    });
}

CSpecialFileDialog::CSpecialFileDialog(QWidget* parent, int quality, bool interlace)
    : QFileDialog(parent) {
    // Qt's own widget dialog is required here, because the extra groups are inserted into its grid
    // layout at the end of the constructor.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    auto* extra = new QWidget(this);
    auto* row = new QHBoxLayout(extra);
    row->setContentsMargins(0, 0, 0, 0);
    auto* jpeg = new QGroupBox(QStringLiteral("JPEG 圧縮設定"), extra);
    auto* jl = new QVBoxLayout(jpeg);
    quality_ = new QualityControls(quality, jpeg);
    jl->addWidget(quality_);
    auto* gif = new QGroupBox(QStringLiteral("GIF ﾌｫｰﾏｯﾄ指定"), extra);
    auto* gl = new QVBoxLayout(gif);
    interlace_ = new QCheckBox(QStringLiteral("ｲﾝﾀｰﾚｰｽﾌｫｰﾏｯﾄにする"), gif);
    interlace_->setObjectName(QString::number(ctl::kInterlace));
    interlace_->setChecked(interlace);
    gl->addWidget(interlace_);
    gl->addStretch();
    row->addWidget(jpeg, 3);
    row->addWidget(gif, 1);
    // The widget dialog lays itself out on a grid: the groups go below it.
    if (auto* g = qobject_cast<QGridLayout*>(layout()))
        g->addWidget(extra, g->rowCount(), 0, 1, -1);
}

int CSpecialFileDialog::Quality() const { return quality_->Quality(); }
bool CSpecialFileDialog::Interlace() const { return interlace_->isChecked(); }

JpegQualityDialog::JpegQualityDialog(int quality, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("JPEG 画質指定"));
    auto* v = new QVBoxLayout(this);
    controls_ = new QualityControls(quality, this);
    v->addWidget(controls_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
}

// The caller's quality is the starting position and is overwritten only after OK; on cancel it
// keeps its value and false is returned.
bool RunJpegQualityDialog(QWidget* parent, int& quality) {
    JpegQualityDialog d(quality, parent);
    if (d.exec() != QDialog::Accepted) return false;
    quality = d.Quality();
    return true;
}

GifFormatDialog::GifFormatDialog(bool interlace, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("GIF ﾌｫｰﾏｯﾄ指定"));
    auto* v = new QVBoxLayout(this);
    box_ = new QCheckBox(QStringLiteral("ｲﾝﾀｰﾚｰｽﾌｫｰﾏｯﾄにする"), this);
    box_->setObjectName(QString::number(ctl::kInterlace));
    box_->setChecked(interlace);
    v->addWidget(box_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
}

bool GifFormatDialog::Interlace() const { return box_->isChecked(); }

// Works like the quality dialog: the flag is both input and result, and cancelling leaves it
// alone.
bool RunGifFormatDialog(QWidget* parent, bool& interlace) {
    GifFormatDialog d(interlace, parent);
    if (d.exec() != QDialog::Accepted) return false;
    interlace = d.Interlace();
    return true;
}

namespace {
QStringList ToQt(const std::vector<std::string>& lines) {
    QStringList out;
    for (const std::string& l : lines) out << Q(l);
    return out;
}
}  // namespace

QStringList OpenFilters() { return ToQt(OpenFilterTexts()); }

QStringList StoreFilters() { return ToQt(StoreFilterTexts()); }

namespace {
// "JPEGﾌｫｰﾏｯﾄ(*.jpg)" → "jpg"; empty when the filter names no single pattern.
QString FilterSuffix(const QString& filter) {
    // The last "(*." is sought, so brackets earlier in the description do no harm. In
    // "JPEGﾌｫｰﾏｯﾄ(*.jpg)" it stands at 10 of 17 characters, so the suffix starts at 13 and is 17 -
    // 10 - 4 = 3 long: "jpg".
    const qsizetype star = filter.lastIndexOf(QStringLiteral("(*."));
    if (star < 0 || !filter.endsWith(QLatin1Char(')'))) return {};
    const QString suffix = filter.mid(star + 3, filter.size() - star - 4);
    // A filter with several patterns, such as "(*.jpg *.jpeg)", leaves "jpg *.jpeg" here; the
    // blank gives it away and no suffix is returned.
    return suffix.contains(QLatin1Char(' ')) ? QString() : suffix;
}
}  // namespace

void SuffixFollowsFilter(QFileDialog& d) {
    // The lambda holds the dialog by reference, which is sound because the connection below uses
    // the same dialog as its context and ends with it. A filter without a single suffix leaves the
    // previous default in force.
    const auto follow = [&d](const QString& filter) {
        const QString suffix = FilterSuffix(filter);
        if (!suffix.isEmpty()) d.setDefaultSuffix(suffix);
    };
    // The signal reports later choices, so the filter selected at the start has to be applied by
    // hand. Call this after the name filters are set.
    follow(d.selectedNameFilter());
    QObject::connect(&d, &QFileDialog::filterSelected, &d, follow);
}

QString ChosenSavePath(const QFileDialog& d) {
    if (d.selectedFiles().isEmpty()) return {};
    QString path = d.selectedFiles().front();
    // A name typed without extension takes the chosen type's, as the
    // desktop's own save dialogs do, whatever the dialog added itself.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QString suffix = FilterSuffix(d.selectedNameFilter());
    // Only the part after the last slash is tested, so a dot in a folder name does not count. With
    // the filter for "jpg", "holiday" becomes "holiday.jpg", while "holiday.v2" already has a dot
    // and stays as typed.
    if (!name.isEmpty() && !name.contains(QLatin1Char('.')) && !suffix.isEmpty())
        path += QLatin1Char('.') + suffix;
    return path;
}

QString RunOpenDialog(QWidget* parent) {
    const std::string dir = platform::ReadSetting(platform::setting::kImageDir);
    const std::string ext = platform::ReadSetting(platform::setting::kImageExt);
    QFileDialog d(parent, QStringLiteral("画像ﾌｧｲﾙのｵｰﾌﾟﾝ"));
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setOption(QFileDialog::ReadOnly, false);
    d.setNameFilters(OpenFilters());
    // A remembered folder that no longer exists is passed over, and the dialog starts where it
    // would by default.
    if (platform::IsDirectory(dir)) d.setDirectory(Q(dir));
    QString suffix = Q(ext);
    // The default suffix is wanted without its pattern: "*.jpg" becomes "jpg", and a value without
    // the leading "*." is used as it stands.
    if (suffix.startsWith(QStringLiteral("*."))) suffix = suffix.mid(2);
    d.setDefaultSuffix(suffix);
    // An empty path tells the caller that nothing was chosen; the settings then keep their earlier
    // folder and extension.
    if (ExecFileDialog(d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    const QString path = d.selectedFiles().front();
    const auto pp = platform::SplitPath(S(path));
    platform::WriteSetting(platform::setting::kImageDir, platform::StripTrailingSep(pp.dir));
    platform::WriteSetting(platform::setting::kImageExt, "*" + pp.ext);
    return path;
}

}  // namespace app
