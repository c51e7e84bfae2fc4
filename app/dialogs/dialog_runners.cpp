// The operation dialogs and the picture-navigation commands on the main
// window: each dialog gets the document, the view's region and the view's
// repaint hooks, and previews through the engine's own operations.
#include "app/dialogs/dialog_runners.h"

#include <QFileDialog>
#include <QGuiApplication>

#include "app/dialogs/colour_table_dialog.h"
#include "app/dialogs/contrast_dialog.h"
#include "app/dialogs/dodge_dialog.h"
#include "app/dialogs/gradation_dialog.h"
#include "app/dialogs/hls_dialog.h"
#include "app/dialogs/lookup_dialog.h"
#include "app/dialogs/merge_dialog.h"
#include "app/dialogs/noise_dialog.h"
#include "app/dialogs/relief_dialog.h"
#include "app/dialogs/resize_dialog.h"
#include "app/logic/store_logic.h"
#include "app/main_window/extensions.h"
#include "app/main_window/file_dialogs.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/ui_support.h"
#include "app/main_window/view.h"
#include "app/tools/navigation.h"
#include "app/tools/view_tools.h"
#include "image/document.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "processing/composition.h"
#include "processing/filters.h"
#include "processing/operations.h"
#include "processing/qt/clipboard.h"
#include "processing/tone.h"
#include "resources/commands.h"

namespace app {

namespace {

// The returned target copies the region but only points at the document, so the document must
// outlive the dialog built on it. With no region set, the view first takes the whole picture, so
// the dialog gets a rectangle to work on in either case.
dialogs::PreviewTarget TargetOf(CMirellView& v) {
    if (!v.regionTools.regionSet) v.SetRegionWhole();
    dialogs::PreviewTarget t;
    t.doc = &v.Document();
    t.region = v.regionTools.region;
    t.hooks = v.Hooks();
    return t;
}

// One body serves the six previewing dialogs in kDialogs, which differ only in the Dialog type.
// The dialog does its own work on the picture through the target, so no operation is run here
// after OK.
template <typename Dialog>
bool RunToneDialog(CMainFrame&, CMirellView& v, const processing::OperationInfo*) {
    Dialog dlg(TargetOf(v), &v);
    // A dialog that could not start is never shown, and the command ends as if it had been
    // cancelled.
    if (!dlg.started()) return false;
    return dlg.exec() == QDialog::Accepted;
}

// Paste, reload and next/previous all end here once the document holds another picture. update()
// only queues the repaint, so the view is drawn after this function has returned to the event
// loop.
void AfterLoad(CMainFrame& f, CMirellView& v) {
    // Typed text belonged to the picture that is gone.
    v.regionTools.text.pending = false;
    v.viewport()->update();
    f.UpdateCommandUI();
}

// The strength lives in the view, so the dialog opens with the last accepted value; Cancel leaves
// both that value and the picture as they were.
bool RunNoiseDialog(CMainFrame&, CMirellView& v, const processing::OperationInfo*) {
    dialogs::NoiseDialog dlg(v.noiseStrength, &v);
    if (dlg.exec() != QDialog::Accepted) return false;
    v.noiseStrength = dlg.strength();
    RunOperationOnView(v, processing::ops::Noise(), {v.noiseStrength});
    return true;
}

bool RunDodgeDialog(CMainFrame&, CMirellView& v, const processing::OperationInfo*) {
    dialogs::DodgeDialog dlg(&v);
    if (dlg.exec() != QDialog::Accepted) return false;
    // Asked after OK but before the picture or the region is touched, so a refusal leaves both as
    // they stand.
    if (!v.PreStepAsk()) return false;
    const auto& m = dlg.model();
    // The region (rectangle or outline) goes to the operation as it
    // stands; only afterwards does the view give it up for the whole
    // picture, which the dodge has changed.
    RunOperationOnView(v, processing::ops::Dodge(), {m.gradual, m.lighten, m.density, m.step});
    v.SetRegionWhole();
    // With the flag cleared, the next command that tests regionSet takes the whole picture afresh
    // instead of reusing this rectangle.
    v.regionTools.regionSet = false;
    return true;
}

bool RunResizeDialog(CMainFrame&, CMirellView& v, const processing::OperationInfo*) {
    CMirellDoc& doc = v.Document();
    dialogs::ResizeDialog dlg(doc.image.width, doc.image.height, &v);
    // OK with both factors at 1.0 ends like Cancel. One differing factor is enough to go on: xs =
    // 1.0 with ys = 0.5 makes Changes() true.
    if (dlg.exec() != QDialog::Accepted || !dlg.model().Changes()) return false;
    if (!v.PreStepAsk()) return false;
    // Here the region is given up before the operation, the reverse of the dodge, because the
    // resize concerns the whole picture and an old rectangle would not fit the new size.
    v.SetRegionWhole();
    v.regionTools.regionSet = false;
    RunOperationOnView(v, processing::ops::Resize(),
                       {dlg.model().xs, dlg.model().ys, dlg.model().method});
    // The zoom is reset before PictureSizeChanged(), so the view adapts to the new size at factor
    // 1 and not at the old zoom.
    v.zoom = 1.0;
    v.PictureSizeChanged();
    return true;
}

// Runs when a placement is committed, through the MergePlacement() hook set in
// RegisterDialogRunners. The choices made in the merge dialog come back in the placement state,
// and the picture changes only now; undoAvailable goes along because undo belongs to this step.
void PlaceMergeSource(CMirellView& v, const tools::PlacementState& p) {
    processing::MergeSettings s;
    s.transparent = p.transparent;
    s.mode = p.mode;
    s.key = p.keyColour;
    processing::PlaceMerge(v.Document(), v.regionTools.region, v.Hooks(), p.position.x,
                           p.position.y, s, v.undoAvailable);
}

// The merge dialog on the loaded source, then the placement tool.
bool StartPlacement(CMirellView& v) {
    CMirellDoc& doc = v.Document();
    // The display data is prepared before the dialog is built, since the dialog keeps a reference
    // to this record and draws its preview from it.
    image::BuildDisplay(doc.merge);
    image::RefreshDisplay(doc.merge);
    dialogs::MergeDialog dlg(doc.merge, &v);
    if (dlg.exec() != QDialog::Accepted) {
        // Cancel drops the loaded source, so no unused merge picture stays in the document.
        image::ClearImage(doc.merge);
        return false;
    }
    const auto& m = dlg.model();
    ToolsBridge& b = ToolsBridge::Of(v);
    tools::RegionTools& machine = b.Machine();
    // Must be read before SetTool() switches to the placement tool, or the tool to return to would
    // be lost.
    const int before = machine.tool;
    if (!v.SetTool(tools::kPlacement)) return false;
    // The placement starts from the tool it replaces, which comes back
    // when it is cancelled.
    machine.tool = before;
    machine.StartPlacement(doc.merge.width, doc.merge.height, m.transparent, m.key, m.mode);
    b.StateChanged();
    return false;  // undo comes with the commit, not with the dialog
}

bool RunMergeFromFile(CMainFrame&, CMirellView& v, const processing::OperationInfo*) {
    const std::string dir = platform::ReadSetting(platform::setting::kImageDir);
    QFileDialog d(&v, QStringLiteral("合成画像ﾌｧｲﾙのｵｰﾌﾟﾝ"));
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setNameFilters(OpenFilters());
    // The remembered folder is used only while it still exists; otherwise the file dialog picks
    // its own starting place.
    if (platform::IsDirectory(dir)) d.setDirectory(Q(dir));
    if (ExecFileDialog(d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
    const QString path = d.selectedFiles().front();
    if (path.isEmpty()) return false;
    int ok;
    {
        // The inner block ends the wait cursor before the merge dialog opens; without it the user
        // would be choosing settings under an hourglass.
        WaitCursor wait;
        ok = processing::LoadMergeSourceFromFile(v.Document(), S(path));
    }
    // Only a result of 1 leads on to the dialog. StartPlacement returns false on every path, so
    // this command reports false even when a placement has begun.
    return ok == 1 && StartPlacement(v);
}

bool RunMergeFromClipboard(CMainFrame&, CMirellView& v, const processing::OperationInfo*) {
    int ok;
    {
        WaitCursor wait;
        ok = processing::qt::LoadMergeSourceFromSystemClipboard(v.Document());
    }
    return ok == 1 && StartPlacement(v);
}

void CopyToClipboard(CMainFrame&, CMirellView& v) {
    if (!v.regionTools.regionSet) v.SetRegionWhole();
    const auto& r = v.regionTools.region;
    processing::qt::CopyToClipboard(v.Document(), r.left, r.top, r.right, r.bottom);
}

void PasteFromClipboard(CMainFrame& f, CMirellView& v) {
    // Asked first because the paste replaces the document's picture; a refusal leaves everything
    // untouched.
    if (!f.SaveModified()) return;
    {
        WaitCursor wait;
        processing::qt::ReadFromClipboard(v.Document());  // path "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ", clipboard flag
    }
    AfterLoad(f, v);
}

void CopyToFile(CMainFrame&, CMirellView& v) {
    if (!v.regionTools.regionSet) v.SetRegionWhole();
    const std::string dir = platform::ReadSetting(platform::setting::kImageSaveDir);
    const std::string ext = platform::ReadSetting(platform::setting::kImageSaveExt);
    QFileDialog d(&v, QStringLiteral("ﾌｧｲﾙの画像ｺﾋﾟｰ"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setNameFilters(StoreFilters());
    if (platform::IsDirectory(dir)) d.setDirectory(Q(dir));
    // StoreFilterIndex counts from 1 and gives 0 for no match, hence the subtraction: index 1
    // selects StoreFilters()[0], and 0 leaves the dialog's own choice.
    if (const int f = StoreFilterIndex(ext)) d.selectNameFilter(StoreFilters()[f - 1]);
    SuffixFollowsFilter(d);
    if (ExecFileDialog(d) != QDialog::Accepted) return;
    const QString path = ChosenSavePath(d);
    if (path.isEmpty()) return;
    const auto& r = v.regionTools.region;
    // Declared only after the file dialog has closed, and held to the end of the function so that
    // it covers the writing.
    WaitCursor wait;
    processing::CopyToFile(v.Document(), r.left, r.top, r.right, r.bottom, S(path));
}

void Reload(CMainFrame& f, CMirellView& v) {
    {
        WaitCursor wait;
        tools::ReloadPicture(v.Document());
    }
    AfterLoad(f, v);
}

// `delta` is +1 for the next picture and -1 for the previous one. The step itself decides when the
// wait cursor is shown, through the callback. Qt stacks override cursors, so each call with true
// needs a later call with false.
void StepPicture(CMainFrame& f, CMirellView& v, int delta) {
    if (!f.SaveModified()) return;
    const bool ok = tools::StepPicture(v.Document(), delta, [](bool on) {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    if (ok) AfterLoad(f, v);  // else the picture stays, pending text and all
}

void NextPicture(CMainFrame& f, CMirellView& v) { StepPicture(f, v, +1); }
void PreviousPicture(CMainFrame& f, CMirellView& v) { StepPicture(f, v, -1); }

// The row for commands that report a result: true when the operation was carried out, false when
// it was cancelled or, for the merges, is still to be placed.
struct DialogRow {
    int command;
    bool (*run)(CMainFrame&, CMirellView&, const processing::OperationInfo*);
};
constexpr DialogRow kDialogs[] = {
    {cmd::kGradation, RunToneDialog<dialogs::GradationDialog>},
    {cmd::kColourTable, RunToneDialog<dialogs::ColourTableDialog>},
    {cmd::kContrast, RunToneDialog<dialogs::ContrastDialog>},
    {cmd::kLookup, RunToneDialog<dialogs::LookupDialog>},
    {cmd::kHls, RunToneDialog<dialogs::HlsDialog>},
    {cmd::kRelief, RunToneDialog<dialogs::ReliefDialog>},
    {cmd::kNoise, RunNoiseDialog},
    {cmd::kDodge, RunDodgeDialog},
    {cmd::kResize, RunResizeDialog},
    {cmd::kMergeFile, RunMergeFromFile},
    {cmd::kMergeClipboard, RunMergeFromClipboard},
};

// The row for commands with no result to report; they update the view themselves where the picture
// is replaced.
struct CommandRow {
    int command;
    void (*run)(CMainFrame&, CMirellView&);
};
constexpr CommandRow kCommands[] = {
    {cmd::kCopyToClipboard, CopyToClipboard},
    {cmd::kPasteFromClipboard, PasteFromClipboard},
    {cmd::kCopyToFile, CopyToFile},
    {cmd::kReload, Reload},
    {cmd::kNext, NextPicture},
    {cmd::kPrevious, PreviousPicture},
};

}  // namespace

// Has to run before the main window can carry out these commands. The last line installs the merge
// commit, without which a placement started from the merge dialog would not reach
// PlaceMergeSource.
void RegisterDialogRunners() {
    for (const DialogRow& r : kDialogs) RegisterDialog(r.command, r.run);
    for (const CommandRow& r : kCommands) RegisterCommand(r.command, r.run);
    MergePlacement() = PlaceMergeSource;
}

}  // namespace app
