/*
 * Puts up the print dialog of Qt and a save dialog for PDF output, which the printer system
 * reaches through two callbacks. The print dialog gets an extra tab, filled from the QPrinter's
 * layout and the stored settings before the dialog runs. A cancelled dialog stores nothing from
 * the tab. On acceptance the margins are saved for the device chosen by then, next the colour
 * settings, and last a photo paper is set on the printer. The save dialog repeats until it has a
 * usable file name or is cancelled.
 */
#include "app/printing/desktop_printer_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <cstdio>
#include <vector>

#include "platform/files.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "printing/paper.h"
#include "printing/print_frame.h"
#include "printing/qt/qt_printer_system.h"

namespace app {

namespace {

// Asks for millimetres whatever unit the layout uses, since the tab's boxes and the comparison in
// Choice() work in millimetres.
printing::PageMargins MarginsOfPrinter(const QPrinter& printer) {
    const QMarginsF m = printer.pageLayout().margins(QPageLayout::Millimeter);
    return {m.left(), m.top(), m.right(), m.bottom()};
}

// What the desktop's dialog lacks, on a tab of its own: margins that are
// kept for the printer, borderless printing and the papers of photo prints.
class PaperTab {
  public:
    // The widget starts without a parent; setOptionTabs hands it to the print dialog. The lambdas
    // below capture this, so the PaperTab must stay alive while the dialog runs.
    PaperTab(const QPrinter& printer, const printing::MarginChoice& stored) : widget_(new QWidget) {
        widget_->setObjectName(QStringLiteral("paperTab"));
        widget_->setWindowTitle(QStringLiteral("余白･用紙"));
        auto* form = new QFormLayout(widget_);
        // Kept as the margins at opening, so that Choice() can tell later which side changed them.
        shown_ = MarginsOfPrinter(printer);
        const double values[4] = {shown_.left, shown_.top, shown_.right, shown_.bottom};
        static const char* const kNames[4] = {"marginLeft", "marginTop", "marginRight",
                                              "marginBottom"};
        static const char* const kLabels[4] = {"左の余白", "上の余白", "右の余白", "下の余白"};
        for (int i = 0; i < 4; ++i) {
            edges_[i] = new QDoubleSpinBox(widget_);
            edges_[i]->setObjectName(QString::fromLatin1(kNames[i]));
            edges_[i]->setRange(0, 50);
            edges_[i]->setDecimals(1);
            edges_[i]->setSingleStep(0.5);
            edges_[i]->setSuffix(QStringLiteral(" mm"));
            edges_[i]->setValue(values[i]);
            form->addRow(QString::fromUtf8(kLabels[i]), edges_[i]);
        }
        borderless_ = new QCheckBox(QStringLiteral("ﾌﾁなし"), widget_);
        borderless_->setObjectName(QStringLiteral("borderless"));
        borderless_->setChecked(stored.borderless);
        form->addRow(borderless_);
        // Margins mean nothing for a borderless print, so the boxes are greyed but keep their
        // values for when the tick is removed.
        auto enable = [this](bool on) {
            for (QDoubleSpinBox* e : edges_) e->setEnabled(!on);
        };
        QObject::connect(borderless_, &QCheckBox::toggled, widget_, enable);
        // The signal reports changes alone, and the stored tick was set before the connection, so
        // the first state is applied by hand.
        enable(stored.borderless);
        paper_ = new QComboBox(widget_);
        paper_->setObjectName(QStringLiteral("paperPreset"));
        // This entry carries no data and sits at index 0, which Paper() takes as leaving the
        // printer's paper alone.
        paper_->addItem(QStringLiteral("ﾌﾟﾘﾝﾀｰの用紙"));
        for (const printing::PaperPreset& p : printing::PaperPresets())
            paper_->addItem(QString::fromUtf8(p.label), QString::fromLatin1(p.name));
        form->addRow(QStringLiteral("写真用紙"), paper_);

        // The printer and paper's colours: what a queue is sent is
        // converted to this profile (a PDF file stays sRGB).
        auto* row = new QHBoxLayout;
        profile_ = new QLineEdit(widget_);
        profile_->setObjectName(QStringLiteral("printerProfile"));
        // The setting holds the path in the file system's encoding; decodeName here and encodeName
        // in SaveColour() must stay a pair, or names outside ASCII change on the way.
        profile_->setText(QFile::decodeName(
            QByteArray::fromStdString(platform::ReadSetting(platform::setting::kPrinterProfile))));
        profile_->setPlaceholderText(QStringLiteral("sRGB"));
        auto* browse = new QPushButton(QStringLiteral("参照..."), widget_);
        browse->setObjectName(QStringLiteral("printerProfileBrowse"));
        // Cancelling leaves the typed path as it was.
        QObject::connect(browse, &QPushButton::clicked, widget_, [this] {
            QFileDialog d(widget_, QStringLiteral("ﾌﾟﾘﾝﾀｰの色ﾌﾟﾛﾌｧｲﾙ"));
            d.setOption(QFileDialog::DontUseNativeDialog, true);
            d.setFileMode(QFileDialog::ExistingFile);
            d.setNameFilters({QStringLiteral("ICC (*.icc *.icm *.ICC *.ICM)")});
            if (!profile_->text().isEmpty()) d.selectFile(profile_->text());
            if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty())
                profile_->setText(d.selectedFiles().front());
        });
        row->addWidget(profile_);
        row->addWidget(browse);
        form->addRow(QStringLiteral("ﾌﾟﾘﾝﾀｰの色ﾌﾟﾛﾌｧｲﾙ"), row);
        intent_ = new QComboBox(widget_);
        intent_->setObjectName(QStringLiteral("printerIntent"));
        intent_->addItem(QStringLiteral("知覚的"));
        intent_->addItem(QStringLiteral("相対的な色域を維持(黒点補正)"));
        // A stored value other than 1 shows the first entry, so a bad setting cannot select a
        // missing row.
        intent_->setCurrentIndex(platform::ReadSetting(platform::setting::kPrinterIntent) == 1 ? 1
                                                                                               : 0);
        form->addRow(QStringLiteral("ﾚﾝﾀﾞﾘﾝｸﾞ方法"), intent_);
    }
    // Stores one profile and one intent for the program, unlike the margins, which go by device.
    // Trimming turns a field of blanks into an empty path.
    void SaveColour() const {
        platform::WriteSetting(platform::setting::kPrinterProfile,
                               QFile::encodeName(profile_->text().trimmed()).toStdString());
        platform::WriteSetting(platform::setting::kPrinterIntent, intent_->currentIndex());
    }
    QWidget* Widget() const { return widget_; }
    // The margins to keep: the tab's, or those set in the desktop's own
    // page setup when only they were changed.
    printing::MarginChoice Choice(const QPrinter& printer) const {
        printing::MarginChoice c;
        // Set even when no margin was touched: accepting the dialog counts as choosing what it
        // showed.
        c.chosen = true;
        c.borderless = borderless_->isChecked();
        c.margins = {edges_[0]->value(), edges_[1]->value(), edges_[2]->value(),
                     edges_[3]->value()};
        // Example: the dialog opened with 5.0 mm all round. If the tab still says 5.0 and the
        // desktop's page setup now says 10.0, then 10.0 is kept. If the tab was changed too, the
        // tab wins. In full page mode the layout's margins do not bound the drawing, so they are
        // not taken over.
        const printing::PageMargins desktop = MarginsOfPrinter(printer);
        if (c.margins == shown_ && !(desktop == shown_) && !printer.fullPage()) c.margins = desktop;
        return c;
    }
    // Looks the paper up by the name stored with the entry, not by its label or row; null means no
    // change of paper.
    const printing::PaperPreset* Paper() const {
        return paper_->currentIndex() > 0
                   ? printing::FindPaperPreset(paper_->currentData().toString().toStdString())
                   : nullptr;
    }

  private:
    QWidget* widget_;
    QDoubleSpinBox* edges_[4] = {};
    QCheckBox* borderless_ = nullptr;
    QComboBox* paper_ = nullptr;
    QLineEdit* profile_ = nullptr;
    QComboBox* intent_ = nullptr;
    printing::PageMargins shown_;
};

// Returns false on cancel. The printer is changed in place, and some of that happens before the
// user answers. pdf is null when there is no PDF printer to restore.
bool RunPrinterDialog(QWidget* parent, printing::DialogForm form, QPrinter& printer,
                      const printing::PrinterChoice* pdf) {
    QPrintDialog dialog(&printer, parent);
    // The dialog selects a queue for the printer while it is being built,
    // which turns a PDF file printer into that queue: choose it again, so the
    // dialog opens on the file entry with the file's name.
    if (pdf && printing::ConfigurePrinter(printer, *pdf)) {
        // The field is found by the object name Qt gives it; where the dialog has none, the name
        // is simply not filled in.
        if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
            name->setText(printer.outputFileName());
    }
    const bool setup = form == printing::DialogForm::Setup;
    dialog.setWindowTitle(setup ? QStringLiteral("ﾌﾟﾘﾝﾀの設定") : QStringLiteral("印刷"));
    // The PDF file printer stays on offer: it is the printer of a desktop without one.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (setup) {
        if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
                ok->setText(QStringLiteral("OK"));
            if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel))
                cancel->setText(QStringLiteral("ｷｬﾝｾﾙ"));
        }
    }
    // Read after the PDF step, so the margins belong to the device the dialog opens on.
    PaperTab tab(printer, printing::LoadMarginChoice(printing::ChoiceOfPrinter(printer).device));
    dialog.setOptionTabs({tab.Widget()});
    if (dialog.exec() != QDialog::Accepted) return false;
    // The device is asked for again because the user may have switched: opened on one queue and
    // accepted on another, the margins go to the second.
    printing::SaveMarginChoice(printing::ChoiceOfPrinter(printer).device, tab.Choice(printer));
    tab.SaveColour();
    if (const printing::PaperPreset* paper = tab.Paper()) {
        // The orientation is read before the size is replaced and set again afterwards, so a
        // landscape choice survives. Sizes are in tenths: 1270 by 1780 gives 127.0 by 178.0 mm.
        const QPageLayout::Orientation o = printer.pageLayout().orientation();
        printer.setPageSize(QPageSize(
            QSizeF(paper->widthTenthMm / 10.0, paper->lengthTenthMm / 10.0), QPageSize::Millimeter,
            QString::fromUtf8(paper->name), QPageSize::ExactMatch));
        printer.setPageOrientation(o);
    }
    return true;
}

// On entry path is the proposed name; it is written just before returning true, so a cancel leaves
// it as it was.
bool RunOutputFileDialog(QWidget* parent, std::string& path) {
    std::string proposal = path;
    for (;;) {
        QFileDialog d(parent, QStringLiteral("印刷先のPDFﾌｧｲﾙ"));
        d.setOption(QFileDialog::DontUseNativeDialog, true);
        // Asked below in the program's words, through its own message box.
        d.setOption(QFileDialog::DontConfirmOverwrite, true);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setNameFilters({QStringLiteral("PDF (*.pdf)")});
        // Qt adds the suffix to the selected file, so the checks below see the final name: "photo"
        // is tested as "photo.pdf".
        d.setDefaultSuffix(QStringLiteral("pdf"));
        d.selectFile(QFile::decodeName(QByteArray::fromStdString(proposal)));
        // An empty driver counts as false, and then the dialog runs normally.
        if (OutputFileDialogDriver() ? OutputFileDialogDriver()(d) != QDialog::Accepted
                                     : d.exec() != QDialog::Accepted)
            return false;
        if (d.selectedFiles().isEmpty()) return false;
        const std::string chosen = QFile::encodeName(d.selectedFiles().front()).toStdString();
        // A folder cannot be written as a file; the dialog opens again there.
        if (platform::IsDirectory(chosen)) {
            proposal = chosen;
            continue;
        }
        // The link test also catches a link whose target is gone, so that it is not replaced
        // without a question.
        if (platform::FileExists(chosen) || platform::IsSymlink(chosen)) {
            const std::string name = platform::SplitPath(chosen).name();
            // Room for the name and 128 bytes of message; snprintf cuts off a longer text instead
            // of overrunning.
            std::vector<char> text(name.size() + 128);
            std::snprintf(text.data(), text.size(), printing::kMsgReplacePdf, name.c_str());
            if (!platform::AskYesNo(text.data())) {
                proposal = chosen;  // the dialog again, on the same name
                continue;
            }
        }
        path = chosen;
        return true;
    }
}

}  // namespace

// Both callbacks hold parent as a plain pointer, so it must live as long as the printer system may
// open a dialog.
void InstallDesktopPrinterDialogs(printing::QtPrinterSystem& printers, QWidget* parent) {
    printing::PrinterDialogs d;
    d.printer = [parent](printing::DialogForm form, QPrinter& printer,
                         const printing::PrinterChoice* pdf) {
        return RunPrinterDialog(parent, form, printer, pdf);
    };
    d.outputFile = [parent](std::string& path) { return RunOutputFileDialog(parent, path); };
    printers.SetDialogs(std::move(d));
}

// Returned by reference so that a test can assign to it; what is assigned stays until it is
// replaced.
std::function<int(QFileDialog&)>& OutputFileDialogDriver() {
    static std::function<int(QFileDialog&)> d;
    return d;
}

}  // namespace app
