/*
 * Collects a target folder, a format with its options and a choice of listed pictures, then
 * converts them while a progress window is up. The constructor restores the saved settings and
 * reads the conversion list; Ready() stays false when that list is refused, and the dialog is then
 * not run. accept() stores the options that matter for the chosen format, reads the list again and
 * passes everything to lists::RunBatchConversion. The format box's index is the index into
 * lists::ConvertFormats() throughout.
 */
#include "app/lists/batch_convert_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/lists/folder_walker.h"
#include "app/lists/progress_window.h"
#include "app/main_window/ui_support.h"
#include "formats/format_settings.h"
#include "lists/catalogue.h"
#include "lists/list_files.h"
#include "lists/list_folder.h"

namespace app {

CBatchConvertDialog::CBatchConvertDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("画像のﾌｫｰﾏｯﾄ一括変換指定"));
    walker_ = new FolderWalker(this, true);
    format_ = new QComboBox(this);
    // The box is filled before its signal is connected: the first item added becomes current, and
    // the handler would then write format 0 over the saved choice.
    for (const auto& f : lists::ConvertFormats()) format_->addItem(Q(f.label));
    quality_ = new QSlider(Qt::Horizontal, this);
    quality_->setRange(formats::kJpegQualityMin, formats::kJpegQualityMax);
    quality_->setTickInterval(10);
    quality_->setTickPosition(QSlider::TicksBelow);
    qualityLabel_ = new QLabel(this);
    interlace_ = new QCheckBox(QStringLiteral("ｲﾝﾀｰﾚｰｽ GIF"), this);
    list_ = new QListWidget(this);
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    status_ = new QLabel(this);
    status_->setMinimumWidth(360);

    auto* g = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    auto* drive = new QHBoxLayout;
    drive->addWidget(new QLabel(QStringLiteral("ﾄﾞﾗｲﾌﾞ"), this));
    drive->addWidget(walker_->roots(), 1);
    left->addLayout(drive);
    left->addWidget(new QLabel(QStringLiteral("書き込み先のﾃﾞｨﾚｸﾄﾘｰ"), this));
    left->addWidget(walker_->pathLabel());
    left->addWidget(new QLabel(QStringLiteral("書き込み先ﾃﾞｨﾚｸﾄﾘｰ"), this));
    left->addWidget(walker_->folders(), 1);
    left->addWidget(format_);
    auto* q = new QHBoxLayout;
    q->addWidget(quality_, 1);
    q->addWidget(qualityLabel_);
    left->addLayout(q);
    left->addWidget(interlace_);
    g->addLayout(left, 0, 0);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("選択画像ﾘｽﾄ"), this));
    right->addWidget(list_, 1);
    auto* sel = new QHBoxLayout;
    auto* all = new QPushButton(QStringLiteral("全画像選択"), this);
    auto* none = new QPushButton(QStringLiteral("全画像解除"), this);
    sel->addWidget(all);
    sel->addWidget(none);
    right->addLayout(sel);
    g->addLayout(right, 0, 1);
    g->addWidget(status_, 1, 0, 1, 2);
    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    // accept is virtual, so OK runs the override below, which does the conversion before the
    // dialog closes.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    g->addWidget(box, 2, 0, 1, 2);
    resize(640, 480);

    connect(all, &QPushButton::clicked, list_, &QListWidget::selectAll);
    connect(none, &QPushButton::clicked, list_, &QListWidget::clearSelection);
    connect(quality_, &QSlider::valueChanged, this,
            [this](int v) { qualityLabel_->setText(QString::number(v)); });
    connect(format_, &QComboBox::currentIndexChanged, this, [this](int i) {
        FormatChanged(i);
        lists::WriteConvertFormat(i);  // at once, as the box changes
    });

    walker_->SetFolder(lists::InitialListFolder());
    {
        // Restoring the saved format must not write it back to the settings. The blocked signal
        // also skips FormatChanged, which is therefore called by hand further down.
        const QSignalBlocker block(format_);
        format_->setCurrentIndex(lists::ReadConvertFormat());
    }
    quality_->setValue(formats::ClampJpegQuality(formats::LoadJpegQuality()));
    // The slider sends valueChanged only when its value really changes. A saved quality equal to
    // the value it already holds would leave the label empty, so the label is set here as well.
    qualityLabel_->setText(QString::number(quality_->value()));
    interlace_->setChecked(formats::LoadGifInterlace());
    FormatChanged(format_->currentIndex());

    // Rows are added in the order of entries_, so row k stands for entry k, shown with the number
    // k + 1.
    if (!lists::ReadConversionList(entries_)) return;
    for (std::size_t k = 0; k < entries_.size(); ++k)
        list_->addItem(Q(lists::ListText(int(k) + 1, entries_[k])));
    list_->selectAll();
    ready_ = true;
}

// Shows only the options that the format uses. An index of -1, when no format is current, gives an
// empty extension and hides them all.
void CBatchConvertDialog::FormatChanged(int index) {
    const std::string ext =
        index >= 0 ? lists::ConvertFormats()[std::size_t(index)].ext : std::string();
    // WebP is lossy at the JPEG quality too.
    const bool lossy = ext == ".jpg" || ext == ".webp";
    quality_->setVisible(lossy);
    qualityLabel_->setVisible(lossy);
    interlace_->setVisible(ext == ".gif");
}

void CBatchConvertDialog::accept() {
    const int format = std::max(format_->currentIndex(), 0);
    const std::string ext = lists::ConvertFormats()[std::size_t(format)].ext;
    lists::ConvertOptions options;
    // Both options start from the saved values, and only the one belonging to the format is taken
    // from its control and stored. With ".gif", for example, the slider is ignored and the saved
    // quality remains as it was.
    options.quality = formats::LoadJpegQuality();
    options.interlace = formats::LoadGifInterlace();
    if (ext == ".jpg" || ext == ".webp") {
        options.quality = quality_->value();
        formats::StoreJpegQuality(options.quality);
    }
    if (ext == ".gif") {
        options.interlace = interlace_->isChecked();
        formats::StoreGifInterlace(options.interlace);
    }
    std::vector<bool> selected(std::size_t(list_->count()), false);
    int n = 0;
    for (int k = 0; k < list_->count(); ++k) {
        selected[std::size_t(k)] = list_->item(k)->isSelected();
        n += selected[std::size_t(k)] ? 1 : 0;
    }
    // The list is read again, as it may have been replaced meanwhile;
    // selections beyond its end count as not chosen.
    std::vector<std::string> entries;
    // A refused list returns before QDialog::accept, so the dialog stays open; the option stored
    // above is kept.
    if (!lists::ReadConversionList(entries)) return;
    // The flags match entries by position and need the same length. With 5 rows and 7 entries now,
    // the last two become false; with 3 entries, the flags of rows 4 and 5 are dropped.
    selected.resize(entries.size(), false);

    CProgressWnd progress;
    progress.Create(this);
    progress.SetStatus(QString::fromUtf8(lists::kConvertingStatus));
    progress.SetRange(0, n);
    ProgressReporter report(progress, status_);
    // The run holds a pointer to the progress window's flag, so `progress` has to outlive the
    // conversion.
    options.stop = &progress.StopFlag();
    const std::string folder = walker_->Folder();
    progress.RunWork([&] {
        summary_ = lists::RunBatchConversion(entries, selected, folder, format, options, report);
    });
    progress.DestroyWindow();
    // The dialog closes as accepted whatever the summary says; how the run went has to be read
    // from Summary().
    QDialog::accept();
}

bool RunBatchConvert(QWidget* parent) {
    CBatchConvertDialog d(parent);
    if (!d.Ready()) return false;
    return d.exec() == QDialog::Accepted;
}

}  // namespace app
