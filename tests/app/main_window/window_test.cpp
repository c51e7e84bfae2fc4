// The real main window on the offscreen platform: menus, bars, enabling
// rules, painting, mapping, placement keys, drops, dialogs.
#include <QAction>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRawFont>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QtTest>
#include <fstream>
#include <memory>

#include "app/logic/command_table.h"
#include "app/logic/store_logic.h"
#include "app/main_window/about_help.h"
#include "app/main_window/cursor_info.h"
#include "app/main_window/extensions.h"
#include "app/main_window/file_dialogs.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/mirell_app.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/ui_support.h"
#include "app/main_window/view.h"
#include "app/tools/builtin_tools.h"
#include "formats/dispatch.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "processing/registry.h"
#include "resources/commands.h"
#include "resources/menu.h"
#include "tests/app/main_window/app_test_env.h"

using namespace cmd;

namespace {

// Drops the cached profile before reading, so the test sees what was stored. The default
// "<missing>" tells an absent key from one that holds an empty text or 0.
std::string ReadKey(const char* section, const char* key) {
    platform::ProfileForgetCache();
    return platform::ProfileGetString(section, key, "<missing>");
}

// Makes a file that has the right name but no picture in it. The stream is a temporary, so the
// file is written and closed by the end of the statement; an existing file is overwritten.
void Touch(const std::string& path, const std::string& text = "x") { std::ofstream(path) << text; }

}  // namespace

// Tests the assembled main window. For each test init builds a new folder, document and frame, and
// cleanup takes them down in the opposite order. Most tests put a picture in through ShowPicture,
// change the view's state or send a command through the frame, and then compare the enabling
// rules, the actions, the rendered pixels or the profile keys. On asks the rule itself, while an
// action's own flags show the state as of the last update, which is why some tests check both.
class WindowTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuIsCompleteWithMnemonicsAndKeys();
    void toolBarsHaveTheirButtonsInOrder();
    void emptyProgramState();
    void actualSizeDisabledAtZoomOne();
    void clipboardPictureDisablesReloadNextPrevious();
    void folderWithOnePictureDisablesNextPrevious();
    void noPrinterDisablesTheFivePrintCommands();
    void waitingToolDisablesNearlyEverything();
    void commandsWithoutTheirPieceAreDisabled();
    void checkMarksFollowTheState();
    void paintsPictureAtZoomOneAndHalf();
    void statusPanesShowZoomSizeAndRegion();
    void mappingThroughTheRealView();
    void windowFitsThePicture();
    void actualSizeInTheFittedWindowDropsTheScrollBars();
    void displayThatCannotBeBuiltIsReportedOnce();
    void creationAndDestructionUseWindowKeys();
    void dropOfPicturesAndTextLeavesKeysAndFiles();
    void dropOfOnlyTextChangesNothingButClearsLists();
    void dropDuringAOneShotToolFreesTheCommands();
    void dropOfFolderWalksIt();
    void droppedUriListOpensFirstPictureAndListWindow();
    void undoRestoresAndIsThenDisabled();
    void operationRunsThroughTheFrameAndUndoes();
    void rotationBy90RelaysTheWindowWithoutUndo();
    void pendingTextAskAndStamp();
    void dialogRunnerMakesUndoAvailable();
    void storeDialogWritesKeysAndRefusesUpperCase();
    void openDialogWritesKeys();
    void cursorInfoWindowFollowsAndSavesPlace();
    void helpPutsPageIntoWorkDirectory();
    void aboutBoxMemoryLines();
    void switchesAreNotPaths();
    void jpegAndGifDialogs();
    void japaneseGlyphsInTheUiFont();
    void menusEvaluateRulesAsTheyOpen();
    void clockUpdateShowsDateAndWritesBarRectangles();
    void narrowFrameClipsStatusPanesInsteadOfOverlapping();
    void cursorInfoStartsAtBottomRightOfTheView();
    void spaceKeyHidesThePicture();

  private:
    std::unique_ptr<TestFolder> folder_;
    std::unique_ptr<CMirellDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
    app::QtDisplayFactory factory_;
    // Fetched from the frame at each call, because some tests destroy or rebuild the frame and a
    // kept pointer would dangle.
    CMirellView* view() { return frame_->View(); }
    bool On(int id) { return frame_->CommandEnabled(id); }
    // Puts a picture straight into the document without a file, then takes the view through its
    // first set-up and first display. The update at the end brings the actions in line with the
    // new state, so a test may look at them at once.
    void ShowPicture(int w, int h, const std::function<ColorRef(int, int)>& fn = TestColour) {
        LoadTestPicture(*doc_, w, h, fn);
        view()->InitialUpdate();
        view()->FirstDisplay();
        frame_->UpdateCommandUI();
    }
};

// The factory is a member of the test object, so the registered address stays valid for all the
// tests.
void WindowTest::initTestCase() { image::SetDisplayFactory(&factory_); }

void WindowTest::init() {
    folder_ = std::make_unique<TestFolder>();
    // Registered commands, the printer provider and the dialog driver are shared by the whole
    // process. They are reset here and not only at the end of a test, because a failed check
    // returns early and skips the lines after it.
    app::ClearExtensions();
    app::RegisterBuiltinTools();
    app::SetPrinterPageSizeProvider({});
    app::SetFileDialogDriver({});
    doc_ = std::make_unique<CMirellDoc>();
    frame_ = std::make_unique<CMainFrame>(*doc_);
    frame_->ApplySavedPlacement();
    frame_->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
}

void WindowTest::cleanup() {
    // The frame was built on a reference to the document and still stores profile keys while it is
    // destroyed, so it has to go first.
    frame_.reset();
    doc_.reset();
    folder_.reset();
}

// ------------------------------------------------------------------ structure

void WindowTest::menuIsCompleteWithMnemonicsAndKeys() {
    // The live menu is flattened into the same sequence of Popup, Item, Separator and End entries
    // that the resource table uses. The texts go into a list of their own, which has entries for
    // popups and items only.
    std::vector<res::MenuEntry> seen;
    std::vector<std::string> texts;
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator()) {
                seen.push_back({res::MenuKind::Separator, 0, ""});
            } else if (a->menu()) {
                seen.push_back({res::MenuKind::Popup, 0, ""});
                texts.push_back(a->text().toStdString());
                walk(a->menu());
                // The End entry closes the submenu, so an item that slipped from a submenu into
                // its parent shows up as a difference in order.
                seen.push_back({res::MenuKind::End, 0, ""});
            } else {
                seen.push_back({res::MenuKind::Item, a->data().toInt(), ""});
                texts.push_back(a->text().toStdString());
            }
        }
    };
    // The top-level menus get the same Popup and End brackets as nested ones, though they hang on
    // the bar and not on a QMenu.
    for (QAction* top : frame_->menuBar()->actions()) {
        seen.push_back({res::MenuKind::Popup, 0, ""});
        texts.push_back(top->text().toStdString());
        walk(top->menu());
        seen.push_back({res::MenuKind::End, 0, ""});
    }
    const auto& want = res::MainMenu();
    // Checked before the loop, which indexes both lists with the same i.
    QCOMPARE(seen.size(), want.size());
    // Runs separately from i, since separators and End entries have no text to compare.
    std::size_t t = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        QCOMPARE(int(seen[i].kind), int(want[i].kind));
        QCOMPARE(seen[i].id, want[i].id);
        if (want[i].kind == res::MenuKind::Popup || want[i].kind == res::MenuKind::Item)
            QCOMPARE(QString::fromStdString(texts[t++]), QString::fromUtf8(want[i].text));
    }
    QCOMPARE(frame_->menuBar()->actions().size(), 6);
    QCOMPARE(frame_->menuBar()->actions()[0]->text(), QStringLiteral("ﾌｧｲﾙ(&F)"));
    // 91 items in all.
    int items = 0;
    // The comparison adds 1 for an item and 0 for popups, separators and ends.
    for (const auto& e : want) items += e.kind == res::MenuKind::Item;
    QCOMPARE(items, 91);
    // Accelerators.
    const std::pair<const char*, int> keys[] = {
        {"Ctrl+O", kOpen},       {"Ctrl+R", kReload},
        {"Ctrl+N", kNext},       {"Ctrl+P", kPrevious},
        {"Ctrl+Z", kUndo},       {"Ctrl+C", kCopyToClipboard},
        {"Ctrl+F", kCopyToFile}, {"Ctrl+V", kPasteFromClipboard},
        {"Space", kHidePicture}, {"F", kFitWindow}};
    for (const auto& [k, id] : keys)
        QCOMPARE(frame_->Action(id)->shortcut(), QKeySequence(QString::fromLatin1(k)));
    // Nothing may be bound to the standard save key.
    for (int id : frame_->CommandIds())
        QVERIFY(frame_->Action(id)->shortcut() != QKeySequence(QStringLiteral("Ctrl+S")));
}

void WindowTest::toolBarsHaveTheirButtonsInOrder() {
    for (const auto& def : res::ToolBars()) {
        QToolBar* bar = frame_->ToolBar(def.resource);
        QVERIFY(bar);
        const auto acts = bar->actions();
        // The count includes separators, so position i in the bar matches position i in the
        // definition.
        QCOMPARE(acts.size(), qsizetype(def.buttons.size()));
        for (std::size_t i = 0; i < def.buttons.size(); ++i) {
            QAction* a = acts[qsizetype(i)];
            // An id of 0 in the definition stands for a separator, which has no command, tip or
            // icon to compare.
            if (def.buttons[i] == 0) {
                QVERIFY(a->isSeparator());
                continue;
            }
            QCOMPARE(a->data().toInt(), def.buttons[i]);
            QCOMPARE(a->toolTip().toStdString(), res::CommandToolTip(def.buttons[i]));
            QCOMPARE(a->statusTip().toStdString(), res::CommandPrompt(def.buttons[i]));
            QVERIFY(!a->icon().isNull());
            // Readable at twice the size too.
            QCOMPARE(a->icon().pixmap(QSize(def.buttonWidth * 2, def.buttonHeight * 2)).size(),
                     QSize(def.buttonWidth * 2, def.buttonHeight * 2));
        }
        QCOMPARE(bar->iconSize(), QSize(def.buttonWidth, def.buttonHeight));
        QVERIFY(bar->isFloatable() && bar->isMovable());
        QCOMPARE(bar->allowedAreas(), Qt::AllToolBarAreas);
    }
    // The bar with resource 147 starts at the left edge, the other two at the top.
    QCOMPARE(frame_->toolBarArea(frame_->ToolBar(147)), Qt::LeftToolBarArea);
    QCOMPARE(frame_->toolBarArea(frame_->ToolBar(128)), Qt::TopToolBarArea);
    QCOMPARE(frame_->toolBarArea(frame_->ToolBar(180)), Qt::TopToolBarArea);
    for (int i = 0; i < 6; ++i) QVERIFY(frame_->StatusPane(i));
    QCOMPARE(frame_->StatusPane(0)->text(), QStringLiteral("ﾚﾃﾞｨ"));
    QVERIFY(!frame_->StatusPane(5)->text().isEmpty());  // the clock
}

void WindowTest::emptyProgramState() {
    QCOMPARE(frame_->windowTitle(), QStringLiteral("Mirell for Windows95/NT4.0"));
    QVERIFY(On(kOpen));
    QVERIFY(On(kExit));
    QVERIFY(On(kAbout));
    QVERIFY(On(kHelp));
    QVERIFY(On(kToolBar));
    QVERIFY(!On(kSaveAs));
    QVERIFY(!On(kUndo));
    QVERIFY(!On(kCursorInfo));
    QVERIFY(!On(kHidePicture));
    // The checks above ask the rules directly; the actions take over the result only with this
    // update.
    frame_->UpdateCommandUI();
    QVERIFY(!frame_->Action(kSaveAs)->isEnabled());
    QVERIFY(frame_->Action(kOpen)->isEnabled());
}

// ------------------------------------------------------------------ enabling rules

void WindowTest::actualSizeDisabledAtZoomOne() {
    ShowPicture(200, 150);
    QCOMPARE(view()->zoom, 1.0);
    QVERIFY(!On(kActualSize));
    QVERIFY(!frame_->Action(kActualSize)->isEnabled());
    // From 1.0 the next step in is 2.0, which gives the command something to undo.
    view()->ZoomInAt({10, 10});
    QCOMPARE(view()->zoom, 2.0);
    QVERIFY(On(kActualSize));
    frame_->OnCommand(kActualSize);
    QCOMPARE(view()->zoom, 1.0);
    // At 1.0 the scroll size is the picture size again, not the doubled 400 x 300.
    QCOMPARE(view()->ScrollSize(), QSize(200, 150));
    QVERIFY(!On(kActualSize));
}

void WindowTest::clipboardPictureDisablesReloadNextPrevious() {
    for (int id : {kReload, kNext, kPrevious})
        app::RegisterCommand(id, [](CMainFrame&, CMirellView&) {});
    for (int id : {kContinuousCorrection, kContinuousResize})
        app::RegisterDialog(
            id, [](CMainFrame&, CMirellView&, const processing::OperationInfo*) { return true; });
    ShowPicture(20, 20);
    // Two names, because next and previous need more than one picture in the folder. The files
    // need not exist, as nothing is opened here.
    doc_->folderList = {"/p/a.bmp", "/p/b.bmp"};
    for (int id : {kReload, kNext, kPrevious, kContinuousCorrection, kContinuousResize})
        QVERIFY(On(id));
    // The flag is the one thing changed between the two loops, so it alone accounts for the
    // different answers.
    doc_->fromClipboard = true;
    for (int id : {kReload, kNext, kPrevious, kContinuousCorrection, kContinuousResize})
        QVERIFY(!On(id));
    frame_->UpdateCommandUI();
    QVERIFY(!frame_->Action(kReload)->isEnabled());
}

void WindowTest::folderWithOnePictureDisablesNextPrevious() {
    for (int id : {kReload, kNext, kPrevious})
        app::RegisterCommand(id, [](CMainFrame&, CMirellView&) {});
    ShowPicture(20, 20);
    // With one name in the list there is no other picture to go to, but the current one can still
    // be read again, so reload stays enabled.
    doc_->folderList = {"/p/a.bmp"};
    QVERIFY(!On(kNext));
    QVERIFY(!On(kPrevious));
    QVERIFY(On(kReload));
}

void WindowTest::noPrinterDisablesTheFivePrintCommands() {
    const int prints[] = {kPrint, kPlacedPrint, kCalendarPrint, kReportPrint, kMultiPrint};
    for (int id : prints) app::RegisterCommand(id, [](CMainFrame&, CMirellView&) {});
    app::RegisterCommand(kPrinterSetup, [](CMainFrame&, CMirellView&) {});
    ShowPicture(20, 20);
    // No provider is set at this point. The printer setup stays available, since it needs no page
    // size.
    for (int id : prints) QVERIFY(!On(id));
    QVERIFY(On(kPrinterSetup));
    // A page of 4000 x 0 counts as no printer: both sides must be there before printing is
    // offered.
    app::SetPrinterPageSizeProvider([] { return app::PageSize{4000, 0}; });
    for (int id : prints) QVERIFY(!On(id));
    app::SetPrinterPageSizeProvider([] { return app::PageSize{4000, 5600}; });
    for (int id : prints) QVERIFY(On(id));
    app::SetPrinterPageSizeProvider({});
}

void WindowTest::waitingToolDisablesNearlyEverything() {
    app::RegisterCommand(kPrinterSetup, [](CMainFrame&, CMirellView&) {});
    ShowPicture(20, 20);
    // Undo is made possible first; otherwise its being disabled below would say nothing about the
    // waiting tool.
    view()->undoAvailable = true;
    QVERIFY(On(kUndo));
    // This is the state while a tool waits for the user to finish. Pictures, tools and undo are
    // locked, while the commands in the second loop do not depend on it.
    view()->regionTools.free = false;
    for (int id : {kOpen, kUndo, kSaveAs, kMagnifyTool, kGrid8, kCursorInfo, kHidePicture})
        QVERIFY2(!On(id), QByteArray::number(id));
    for (int id : {kPrinterSetup, kExit, kAbout, kHelp, kToolBar, kStatusBar}) QVERIFY(On(id));
}

void WindowTest::commandsWithoutTheirPieceAreDisabled() {
    ShowPicture(20, 20);
    for (const auto& c : app::CommandTable()) {
        // An operation may be named in the table without being registered. A command that names
        // none needs none, so it counts as present.
        const bool opThere = c.op == processing::OpId::None || processing::FindOperation(c.op);
        switch (c.kind) {
            case app::Kind::Frame:
            case app::Kind::Rotate90:
            case app::Kind::FrameRegion:
                // For these kinds the operation is all that can be lacking once a picture is
                // shown, so the rule has to agree with opThere.
                QCOMPARE(On(c.id), opThere);
                break;
            case app::Kind::Dialog:
            case app::Kind::Hook:
                QVERIFY2(!On(c.id), QByteArray::number(c.id));  // nothing registered
                break;
            case app::Kind::ToggleTool:
            case app::Kind::OneShot:
            case app::Kind::OneShotNoPrev:
                // The magnifier is the one tool of these kinds that is available with what init
                // registers.
                QCOMPARE(On(c.id), c.id == kMagnifyTool);
                break;
            // Not compared here: these commands follow rules of their own, such as undo, which
            // needs an earlier change.
            case app::Kind::Builtin:
                break;
        }
    }
    // Every menu and bar command has a row in the table.
    for (int id : frame_->CommandIds()) QVERIFY2(app::FindCommand(id), QByteArray::number(id));
}

void WindowTest::checkMarksFollowTheState() {
    ShowPicture(20, 20);
    bool mark = false;
    QVERIFY(On(kGrid1));
    // The second argument receives the check mark; the return value still tells whether the
    // command is enabled.
    frame_->CommandEnabled(kGrid1, &mark);
    QVERIFY(mark);
    // The grid commands act as a group: choosing 16 takes the mark away from 1. The actions are
    // right without an update call, so the command refreshes them itself.
    frame_->OnCommand(kGrid16);
    QCOMPARE(view()->regionTools.region.grid, 16);
    frame_->CommandEnabled(kGrid1, &mark);
    QVERIFY(!mark);
    QVERIFY(frame_->Action(kGrid16)->isChecked());
    QVERIFY(!frame_->Action(kGrid1)->isChecked());

    frame_->OnCommand(kMagnifyTool);
    QCOMPARE(view()->regionTools.tool, kMagnifyTool);
    QVERIFY(frame_->Action(kMagnifyTool)->isChecked());
    // The same command a second time switches the tool off, which leaves tool at 0.
    frame_->OnCommand(kMagnifyTool);
    QCOMPARE(view()->regionTools.tool, 0);
    QVERIFY(!frame_->Action(kMagnifyTool)->isChecked());

    frame_->OnCommand(kHidePicture);
    QVERIFY(view()->pictureHidden);
    QVERIFY(frame_->Action(kHidePicture)->isChecked());

    // The bar is visible from the start, so its mark is set before the first toggle. The command
    // works on the bar with resource 147.
    QVERIFY(frame_->Action(kMaskToolBar)->isChecked());
    frame_->OnCommand(kMaskToolBar);
    QVERIFY(frame_->ToolBar(147)->isHidden());
    QVERIFY(!frame_->Action(kMaskToolBar)->isChecked());
    frame_->OnCommand(kMaskToolBar);
    QVERIFY(!frame_->ToolBar(147)->isHidden());
    QVERIFY(frame_->Action(kMaskToolBar)->isChecked());

    // A mark only shows while the command is enabled.
    view()->regionTools.free = false;
    frame_->UpdateCommandUI();
    QVERIFY(!frame_->Action(kGrid16)->isChecked());
}

// ------------------------------------------------------------------ view

void WindowTest::paintsPictureAtZoomOneAndHalf() {
    // 2 × 2 blocks, so each screen pixel at 1/2 has one right answer.
    auto block = [](int x, int y) { return TestColour(x / 2 * 3, y / 2 * 5); };
    ShowPicture(96, 48, block);
    QImage shot = view()->Render();
    // Where the picture starts inside the rendered image; not 0 when the view is larger than the
    // picture. It is read after Render, which sets it.
    const int ox = doc_->image.originX, oy = doc_->image.originY;
    for (int y = 0; y < 48; y += 5)
        for (int x = 0; x < 96; x += 7) {
            const ColorRef c = block(x, y);
            // The mask takes off the alpha byte. The expected value is put together as 0xRRGGBB
            // from the three parts of the ColorRef.
            QCOMPARE(shot.pixel(ox + x, oy + y) & 0xFFFFFF,
                     QRgb(GetR(c) << 16 | GetG(c) << 8 | GetB(c)));
        }
    // Only a picture with a margin on its left has a border pixel to look at.
    if (ox > 0) QCOMPARE(shot.pixel(ox - 1, oy + 3) & 0xFFFFFF, 0u);  // the border

    view()->ZoomOutAt({0, 0});
    QCOMPARE(view()->zoom, 0.5);
    shot = view()->Render();
    // Read again, because the smaller picture is centred anew and starts elsewhere.
    const int hx = doc_->image.originX, hy = doc_->image.originY;
    for (int j = 0; j < 24; j += 3)
        for (int i = 0; i < 48; i += 5) {
            // Screen pixel i covers the picture columns 2i and 2i + 1. Both lie in one block: for
            // i = 3 they are 6 and 7, and either gives 6 / 2 = 3, so it does not matter which one
            // is drawn.
            const ColorRef c = block(2 * i, 2 * j);
            QCOMPARE(shot.pixel(hx + i, hy + j) & 0xFFFFFF,
                     QRgb(GetR(c) << 16 | GetG(c) << 8 | GetB(c)));
        }
    // Hidden: the border stays, the picture goes.
    view()->ToggleHidePicture();
    shot = view()->Render();
    // The area of the hidden picture takes the palette's base colour, while the pixel just left of
    // it is still black border.
    QCOMPARE(shot.pixel(hx + 4, hy + 4), view()->palette().color(QPalette::Base).rgb());
    QCOMPARE(shot.pixel(hx - 1, hy + 4) & 0xFFFFFF, 0u);
}

void WindowTest::statusPanesShowZoomSizeAndRegion() {
    ShowPicture(96, 48);
    view()->Render();
    QCOMPARE(frame_->StatusPane(1)->text(), QStringLiteral("1.00倍"));
    QCOMPARE(frame_->StatusPane(2)->text(), QStringLiteral("  96 X   48"));
    // The region starts as the whole picture with inclusive corners, so 96 x 48 ends at 95, 47.
    // The numbers are padded to four places.
    QCOMPARE(frame_->StatusPane(3)->text(), QStringLiteral("(   0,   0)-(  95,  47)"));
    view()->ZoomOutAt({3, 3});
    // Rendered again so that the pane is read after the view has drawn at the new zoom.
    view()->Render();
    QCOMPARE(frame_->StatusPane(1)->text(), QStringLiteral("0.50倍"));
    QCOMPARE(frame_->windowTitle(), QStringLiteral("[test.bmp] Mirell for Windows95/NT4.0"));
}

void WindowTest::mappingThroughTheRealView() {
    // Opened fitted, a picture of this size would start below 1.0 and the zoom steps below would
    // not come out at 2 and 3.
    platform::WriteSetting(platform::setting::kOpenFitted, false);
    ShowPicture(2000, 1500);
    // Smaller than the picture both ways, so that there is room to scroll in each direction.
    frame_->resize(500, 400);
    QTest::qWait(10);
    view()->ZoomInAt({500, 400});
    QCOMPARE(view()->zoom, 2.0);
    QCOMPARE(view()->ScrollSize(), QSize(4000, 3000));
    // Clicked point comes to the middle.
    const QSize c = view()->viewport()->size();
    // The point 500, 400 lies at 1000, 800 once doubled; taking off half the viewport puts it in
    // the middle.
    QCOMPARE(view()->ScrollPosition(), QPoint(1000 - c.width() / 2, 800 - c.height() / 2));
    view()->ScrollTo(101, 33);
    view()->Render();  // sets the display origin (0: the picture is larger)
    // At zoom 2 the client point 7, 9 is (101 + 7) / 2 = 54 and (33 + 9) / 2 = 21.
    QCOMPARE(view()->ClientToPicture(QPoint(7, 9)), (app::PicturePoint{54, 21}));
    // The way back: 54 * 2 - 101 = 7 and 21 * 2 - 33 = 9, the point started from.
    QCOMPARE(view()->PictureToClient(54, 21), QPoint(108 - 101, 42 - 33));
    view()->ZoomInAt({0, 0});
    QCOMPARE(view()->zoom, 3.0);
    view()->ScrollTo(10, 0);
    // At zoom 3 the scroll position counts in screen pixels: (10 + 2) / 3 = 4.
    QCOMPARE(view()->ClientToPicture(QPoint(2, 0)), (app::PicturePoint{4, 0}));
    // Back to 1: the view returns to the top-left corner.
    view()->ZoomOutAt({900, 900});
    // The second step out, from 2 to 1. The point given, 900, 900, no longer matters, since the
    // position goes back to 0, 0.
    view()->ZoomOutAt({900, 900});
    QCOMPARE(view()->zoom, 1.0);
    QCOMPARE(view()->ScrollPosition(), QPoint(0, 0));
}

void WindowTest::windowFitsThePicture() {
    ShowPicture(700, 420);
    QCOMPARE(view()->viewport()->size(), QSize(700, 420));
    // A view exactly as wide as the picture leaves no margin to centre it in.
    QCOMPARE(doc_->image.originX, 0);
}

void WindowTest::actualSizeInTheFittedWindowDropsTheScrollBars() {
    // The window fits the picture; zooming in brings scroll bars, and back
    // at 1.0 the picture fits the area again, so they must go instead of
    // holding each other up by the room they take.
    ShowPicture(300, 200);
    // As tall as the picture; as wide, unless the menu bar needs more.
    const QSize fitted = view()->viewport()->size();
    QCOMPARE(fitted.height(), 200);
    QVERIFY(fitted.width() >= 300);
    view()->ZoomInAt({150, 100});
    QApplication::processEvents();
    QVERIFY(view()->horizontalScrollBar()->maximum() > 0);
    QVERIFY(view()->verticalScrollBar()->maximum() > 0);
    frame_->OnCommand(kActualSize);
    // The scroll bars and the viewport settle through events, so the sizes are read only after
    // these have run.
    QApplication::processEvents();
    QCOMPARE(view()->zoom, 1.0);
    QCOMPARE(view()->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(view()->verticalScrollBar()->maximum(), 0);
    // The viewport has its old size again, so neither bar keeps any room.
    QCOMPARE(view()->viewport()->size(), fitted);
    // One direction too big: only that bar, and the page is what is left.
    view()->SetScrollSize(300, 400);
    QApplication::processEvents();
    // The menu bar may make the view wider than 300, in which case there is nothing to scroll and
    // the range is 0, not negative.
    QCOMPARE(view()->horizontalScrollBar()->maximum(),
             std::max(0, 300 - view()->viewport()->width()));
    QCOMPARE(view()->verticalScrollBar()->maximum(), 400 - view()->viewport()->height());
}

namespace {
// A factory that fails for every size, standing for a display that cannot be allocated.
struct NoDisplays : image::DisplayFactory {
    image::DisplaySurface* Create(int, int) override { return nullptr; }
};
}  // namespace

void WindowTest::displayThatCannotBeBuiltIsReportedOnce() {
    NoDisplays none;
    image::SetDisplayFactory(&none);
    ShowPicture(50, 40);
    // Each repaint is a new occasion to build the display. One message in the end means that the
    // failure is remembered and not reported per paint.
    for (int i = 0; i < 5; ++i) {
        view()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    // Put back before the checks: a failed one returns at once, and the registered pointer would
    // then refer to a local that is gone.
    image::SetDisplayFactory(&factory_);
    QCOMPARE(int(folder_->sink.messages.size()), 1);
    QCOMPARE(folder_->sink.messages[0].text, std::string("メモリが確保できません。"));
    QVERIFY(!doc_->image.display);
}

void WindowTest::creationAndDestructionUseWindowKeys() {
    // The old frame goes before the keys are set, so that nothing it stores on its way out can
    // replace them.
    frame_.reset();
    platform::ProfileWriteInt("WINDOW", "PosX", 30);
    platform::ProfileWriteInt("WINDOW", "PosY", 20);
    platform::ProfileWriteInt("WINDOW", "Width", 100);
    platform::ProfileWriteInt("WINDOW", "Height", 500);
    frame_ = std::make_unique<CMainFrame>(*doc_);
    frame_->ApplySavedPlacement();
    // The stored width of 100 is raised to 320, while the height of 500 is taken as it is.
    QCOMPARE(frame_->size(), QSize(320, 500));
    QCOMPARE(frame_->pos(), QPoint(30, 20));
    frame_->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    frame_->resize(400, 300);
    // Closing is what stores the placement; the frame object stays alive, so its geometry can
    // still be asked for below.
    frame_->close();
    QCOMPARE(ReadKey("WINDOW", "Width"), std::string("400"));
    QCOMPARE(ReadKey("WINDOW", "Height"), std::string("300"));
    // Compared with where the frame really is, not with the 30 set above. The stored position is
    // that of the outer frame, decoration included.
    QCOMPARE(ReadKey("WINDOW", "PosX"), std::to_string(frame_->frameGeometry().x()));
}

// ------------------------------------------------------------------ drop

void WindowTest::dropOfPicturesAndTextLeavesKeysAndFiles() {
    const std::string b = folder_->Path("b.jpg"), a = folder_->Path("A.jpg"),
                      t = folder_->Path("notes.txt");
    Touch(b);
    Touch(a);
    Touch(t);
    // Left over from an earlier list; the drop has to delete it.
    Touch(platform::WorkFile("ListImage.BMP"));
    // A value other than 0 beforehand, so that the 0 expected below proves that the drop wrote it.
    platform::ProfileWriteInt("IMAGE", "OldFiles", 5);
    // Dropped as b, text, A, but stored as A, b: the text file is left out and the pictures are
    // sorted, not kept in drop order.
    frame_->DropPaths({b, t, a});
    QCOMPARE(ReadKey("IMAGE", "DropFile0"), a);
    QCOMPARE(ReadKey("IMAGE", "DropFile1"), b);
    QCOMPARE(ReadKey("IMAGE", "OldFiles"), std::string("0"));
    QVERIFY(!platform::FileExists(platform::WorkFile("FLIST.INF")));
    QVERIFY(!platform::FileExists(platform::WorkFile("ListImage.BMP")));
    // The first of them was opened and, not being a real JPEG, refused by its
    // reader, which leaves the (empty) document as it was.
    QVERIFY(!folder_->sink.messages.empty());
    QVERIFY(doc_->lastLoadedPath.empty());
    // The count covers the two pictures by name, though neither can be read.
    QCOMPARE(ReadKey("IMAGE", "DropFiles"), std::string("2"));
}

void WindowTest::dropDuringAOneShotToolFreesTheCommands() {
    ShowPicture(30, 20);
    // The waiting state is set by hand instead of drawing with the mouse. The drop has to clear
    // both fields, or the commands would stay locked with no tool left to finish.
    view()->regionTools.tool = kFreehandTool;
    view()->regionTools.free = false;
    // The document serves only as the source for the file here; the drop then opens that file.
    LoadTestPicture(*doc_, 10, 10);
    QVERIFY(formats::SaveImage(folder_->Path("n.bmp"), doc_->image, false, 95));
    frame_->DropPaths({folder_->Path("n.bmp")});
    QVERIFY(view()->regionTools.free);
    QCOMPARE(view()->regionTools.tool, 0);
    QVERIFY(On(kOpen));
}

void WindowTest::dropOfOnlyTextChangesNothingButClearsLists() {
    ShowPicture(30, 20);
    const std::string t = folder_->Path("notes.txt");
    Touch(t);
    // Both list files exist beforehand, so their absence later shows that even a drop without
    // pictures deletes them.
    Touch(platform::WorkFile("FLIST.INF"));
    Touch(platform::WorkFile("ListImage.BMP"));
    frame_->DropPaths({t});
    QCOMPARE(ReadKey("IMAGE", "DropFiles"), std::string("0"));
    QCOMPARE(ReadKey("IMAGE", "OldFiles"), std::string("0"));
    QVERIFY(!platform::FileExists(platform::WorkFile("FLIST.INF")));
    QVERIFY(!platform::FileExists(platform::WorkFile("ListImage.BMP")));
    // Still the width of the picture shown before: with no picture in the drop, nothing is opened
    // and nothing is reported.
    QCOMPARE(doc_->image.width, 30);
    QVERIFY(folder_->sink.messages.empty());
}

void WindowTest::dropOfFolderWalksIt() {
    const std::string dir = folder_->Path("pics");
    QVERIFY(platform::MakeDirectories(dir + "/sub"));
    Touch(dir + "/x.GIF");
    Touch(dir + "/y.Jpg");  // mixed case is not taken
    Touch(dir + "/sub/z.tiff");
    Touch(dir + "/sub/w.png");
    Touch(dir + "/sub/v.pcx");  // no format of ours
    // Three of the five files count: the search goes into subfolders, and an extension may be all
    // upper or all lower case. The order is that of the full paths, so "/sub/w.png" and
    // "/sub/z.tiff" come before "/x.GIF".
    frame_->DropPaths({dir});
    QCOMPARE(ReadKey("IMAGE", "DropFiles"), std::string("3"));
    QCOMPARE(ReadKey("IMAGE", "DropFile0"), dir + "/sub/w.png");
    QCOMPARE(ReadKey("IMAGE", "DropFile1"), dir + "/sub/z.tiff");
    QCOMPARE(ReadKey("IMAGE", "DropFile2"), dir + "/x.GIF");
}

namespace {
// Stands in for the image list window: counts its loads.
class FakeListWindow : public QWidget {
    Q_OBJECT
  public:
    int loads = 0;
    // Q_INVOKABLE puts the method into the meta-object, so it can be called by name on a plain
    // QWidget pointer.
    Q_INVOKABLE void LoadList() { ++loads; }
};
}  // namespace

void WindowTest::droppedUriListOpensFirstPictureAndListWindow() {
    FakeListWindow* list = nullptr;
    // The factory writes to a local of this test, so it has to be withdrawn before the function
    // ends.
    SetImageListFactory([&](CMirellView&) {
        list = new FakeListWindow;
        return list;
    });
    LoadTestPicture(*doc_, 30, 20);
    for (const char* n : {"b.bmp", "a.bmp"})
        QVERIFY(formats::SaveImage(folder_->Path(n), doc_->image, false, 95));
    // Emptied after saving, so that the width of 30 found later can come only from the file opened
    // by the drop.
    image::ClearImage(doc_->image);
    Touch(folder_->Path("readme.txt"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder_->Path("b.bmp"))),
                  QUrl::fromLocalFile(QString::fromStdString(folder_->Path("readme.txt"))),
                  QUrl::fromLocalFile(QString::fromStdString(folder_->Path("a.bmp")))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // A drop starts with the enter event. A window that does not accept it would not be sent the
    // drop by a real desktop.
    QCoreApplication::sendEvent(frame_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame_.get(), &drop);
    // a.bmp was last in the list but is opened first, because the paths are sorted.
    QCOMPARE(doc_->lastLoadedPath, folder_->Path("a.bmp"));
    QCOMPARE(doc_->image.width, 30);
    QCOMPARE(frame_->windowTitle(), QStringLiteral("[a.bmp] Mirell for Windows95/NT4.0"));
    // The view acted on the count: the list window shows both paths.
    QCOMPARE(ReadKey("IMAGE", "ListFiles"), std::string("2"));
    // Two pictures were dropped, but once the view has handed them to the list, the count is back
    // at 1.
    QCOMPARE(ReadKey("IMAGE", "DropFiles"), std::string("1"));
    QVERIFY(list);
    // Exactly one load: the window must neither stay empty nor be filled twice.
    QCOMPARE(list->loads, 1);
    QVERIFY(view()->imageListShown);
    QVERIFY(On(kShowImageList));
    // The folder list holds both pictures: next and previous are possible.
    QCOMPARE(int(doc_->folderList.size()), 2);
    SetImageListFactory({});
}

// ------------------------------------------------------------------ commands

void WindowTest::undoRestoresAndIsThenDisabled() {
    ShowPicture(10, 10);
    QVERIFY(!On(kUndo));
    // The backup has to be taken before the pixel changes, since undo brings back what it holds.
    QVERIFY(doc_->TakeBackup());
    doc_->WritePixel(3, 4, 1, 2, 3);
    // Set by hand, because a direct WritePixel goes past the commands that would otherwise do it.
    view()->undoAvailable = true;
    QVERIFY(On(kUndo));
    frame_->OnCommand(kUndo);
    QCOMPARE(doc_->ReadPixel(3, 4), TestColour(3, 4));
    // Undo works one step deep: using it takes the possibility away again.
    QVERIFY(!view()->undoAvailable);
    QVERIFY(!On(kUndo));
}

void WindowTest::operationRunsThroughTheFrameAndUndoes() {
    // Without the registered operation the command would be disabled, and the failure would point
    // at the wrong place.
    QVERIFY(processing::FindOperation("invert"));
    ShowPicture(12, 10);
    QVERIFY(On(kInvert));
    frame_->OnCommand(kInvert);
    const ColorRef c = TestColour(5, 6);
    // Inverting takes each part from 255, so a red of 10 becomes 245.
    QCOMPARE(doc_->ReadPixel(5, 6), MakeRgb(255 - GetR(c), 255 - GetG(c), 255 - GetB(c)));
    QVERIFY(view()->undoAvailable);
    // The display surface shows the change (it draws from the record's rows).
    const QImage shown = app::PictureCopy(doc_->image, QRect(5, 6, 1, 1));
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.pixel(0, 0) & 0xFFFFFF,
             QRgb((255 - GetR(c)) << 16 | (255 - GetG(c)) << 8 | (255 - GetB(c))));
    frame_->OnCommand(kUndo);
    QCOMPARE(doc_->ReadPixel(5, 6), c);
    QVERIFY(!On(kUndo));
}

void WindowTest::rotationBy90RelaysTheWindowWithoutUndo() {
    QVERIFY(processing::FindOperation("rotate-90-cw"));
    ShowPicture(300, 200);
    frame_->OnCommand(kRotate90Cw);
    QCOMPARE(doc_->image.width, 200);
    QCOMPARE(doc_->image.height, 300);
    // The turn leaves no undo behind, unlike the inversion in the test before.
    QVERIFY(!view()->undoAvailable);
    QVERIFY(!On(kUndo));
    // The region is reset to the new picture; its corners are inclusive, so 200 x 300 ends at 199,
    // 299.
    QCOMPARE(view()->regionTools.region.right, 199);
    QCOMPARE(view()->regionTools.region.bottom, 299);
    QCOMPARE(view()->viewport()->height(), 300);
    QVERIFY(view()->viewport()->width() >= 200);  // the menu bar may need more
    QCOMPARE(view()->horizontalScrollBar()->maximum(), 0);
    // The top-left pixel came from the bottom-left.
    QCOMPARE(doc_->ReadPixel(0, 0), TestColour(0, 199));
    // The same pixel on screen: the display must have been renewed for the new shape along with
    // the record.
    QCOMPARE(view()->Render().pixel(doc_->image.originX, doc_->image.originY) & 0xFFFFFF,
             QRgb(GetR(TestColour(0, 199)) << 16 | GetG(TestColour(0, 199)) << 8 |
                  GetB(TestColour(0, 199))));
}

void WindowTest::pendingTextAskAndStamp() {
    ShowPicture(10, 10);
    // The tools' host does the stamping; count what it is asked to do.
    struct StampCounter : tools::ToolHost {
        int stamped = 0;
        tools::ViewGeometry Geometry() const override { return {}; }
        void StampText(const tools::TextState&) override { ++stamped; }
    } host;
    const int& stamped = host.stamped;
    // The view keeps a bare pointer to this local host, so it is taken out again in the last line
    // of the test.
    view()->regionTools.SetHost(&host);
    view()->regionTools.tool = kTextTool;
    view()->regionTools.text.pending = true;
    // The answer is laid out before the question is asked. With No the step must not go on, and
    // the text stays pending for a later try.
    folder_->sink.answers = {platform::MsgResult::No};
    QVERIFY(!view()->PreStepAsk());
    QCOMPARE(stamped, 0);
    QVERIFY(view()->regionTools.text.pending);
    QCOMPARE(
        folder_->sink.messages.back().text,
        std::string(
            "入力している文字は画像に書き込まれます\n復帰はできなくなります\nよろしいですか？"));
    folder_->sink.answers = {platform::MsgResult::Yes};
    QVERIFY(view()->PreStepAsk());
    QCOMPARE(stamped, 1);
    QVERIFY(!view()->regionTools.text.pending);
    // The stamped text changes the picture, so undo is offered from here on.
    QVERIFY(view()->undoAvailable);
    // Stamp: no question at all.
    view()->regionTools.text.pending = true;
    // The number of messages so far; it must not grow when the command stamps without asking.
    const auto asked = folder_->sink.messages.size();
    frame_->OnCommand(kMagnifyTool);
    QCOMPARE(stamped, 2);
    QCOMPARE(folder_->sink.messages.size(), asked);
    view()->regionTools.SetHost(nullptr);
}

void WindowTest::dialogRunnerMakesUndoAvailable() {
    int runs = 0;
    app::RegisterDialog(kContinuousCorrection,
                        [&](CMainFrame&, CMirellView&, const processing::OperationInfo* op) {
                            ++runs;
                            // The command has no operation of its own, so the runner is expected
                            // to get null. It then reports true, and that is what makes undo
                            // available.
                            return op == nullptr;
                        });
    ShowPicture(10, 10);
    // This command works through the folder and stays disabled without more than one name in the
    // list.
    doc_->folderList = {"/p/a.bmp", "/p/b.bmp"};
    QVERIFY(On(kContinuousCorrection));
    frame_->OnCommand(kContinuousCorrection);
    QCOMPARE(runs, 1);
    QVERIFY(view()->undoAvailable);
}

void WindowTest::storeDialogWritesKeysAndRefusesUpperCase() {
    ShowPicture(10, 10);
    QString chosen;
    // The hook has to return an int, so it cannot use the QVERIFY macros. A wrong control makes it
    // reject the dialog instead, and the checks after the command then fail.
    app::SetFileDialogDriver([&](QFileDialog& d) {
        auto* s = qobject_cast<app::CSpecialFileDialog*>(&d);
        if (!s) return int(QDialog::Rejected);
        QSlider* slider = s->findChild<QSlider*>(QStringLiteral("1003"));
        if (!slider || slider->minimum() != 5 || slider->maximum() != 95 ||
            slider->tickInterval() != 5)
            return int(QDialog::Rejected);
        if (slider->value() != 95) return int(QDialog::Rejected);  // the default quality
        slider->setValue(40);
        s->InterlaceBox()->setChecked(true);
        d.selectFile(chosen);
        return int(QDialog::Accepted);
    });
    // Set after the hook was installed, which works because the hook holds it by reference and
    // runs only during the command.
    chosen = QString::fromStdString(folder_->Path("photo.JPG"));
    frame_->OnCommand(kSaveAs);
    QCOMPARE(
        folder_->sink.messages.back().text,
        std::string("格納する画像ﾌｧｲﾙを示す拡張子が適切ではありません\n画像の格納をｷｬﾝｾﾙします"));
    // Quality and interlacing are stored even though the name is refused; the extension is stored
    // only for a name that passes.
    QCOMPARE(ReadKey("IMAGEPARA", "JPEG"), std::string("40"));
    QCOMPARE(ReadKey("IMAGEPARA", "GIF"), std::string("1"));
    QCOMPARE(ReadKey("DIRECTORY", "ImageSaveExt"), std::string("<missing>"));
    QVERIFY(!platform::FileExists(folder_->Path("photo.JPG")));
    // ".jpeg" is refused as well, ".tiff" passes the check.
    QCOMPARE(app::StoreAfterDialog(*doc_, folder_->Path("x.jpeg"), 50, false),
             app::StoreResult::Refused);
    // Only the extension check is of interest, so any result other than a refusal will do.
    QVERIFY(app::StoreAfterDialog(*doc_, folder_->Path("x.tiff"), 50, false) !=
            app::StoreResult::Refused);
    QCOMPARE(ReadKey("DIRECTORY", "ImageSaveExt"), std::string("*.tiff"));
    QCOMPARE(ReadKey("DIRECTORY", "ImageSaveDir"), folder_->dir.path().toStdString());
    // The stored extension selects the file type; a blank one gives 0.
    QCOMPARE(app::StoreFilterIndex("*.tiff"), 2);
    QCOMPARE(app::StoreFilterIndex(" "), 0);
    doc_->pathName = "/p/holiday.jpg";
    // The picture's own extension is exchanged for the stored one: "holiday.jpg" with "*.bmp"
    // becomes "holiday.bmp". A blank leaves the bare name.
    QCOMPARE(app::DefaultStoreName(*doc_, "*.bmp"), std::string("holiday.bmp"));
    QCOMPARE(app::DefaultStoreName(*doc_, " "), std::string("holiday"));
    app::SetFileDialogDriver({});
}

void WindowTest::openDialogWritesKeys() {
    const std::string pic = folder_->Path("snap.bmp");
    LoadTestPicture(*doc_, 8, 6);
    QVERIFY(formats::SaveImage(pic, doc_->image, false, 95));
    // The document is emptied, so what it holds later must come through the dialog.
    image::ClearImage(doc_->image);
    app::SetFileDialogDriver([&](QFileDialog& d) {
        // A dialog with another title or other filters is rejected, which leaves the keys
        // unwritten and fails the test below.
        if (d.windowTitle() != QStringLiteral("画像ﾌｧｲﾙのｵｰﾌﾟﾝ")) return int(QDialog::Rejected);
        if (d.nameFilters() != app::OpenFilters()) return int(QDialog::Rejected);
        d.selectFile(QString::fromStdString(pic));
        return int(QDialog::Accepted);
    });
    frame_->OnCommand(kOpen);
    QCOMPARE(ReadKey("DIRECTORY", "ImageDir"), folder_->dir.path().toStdString());
    // The extension is taken from the chosen file, "snap.bmp", and kept in the form of a pattern.
    QCOMPARE(ReadKey("IMAGE", "ImageExt"), std::string("*.bmp"));
    QCOMPARE(doc_->lastLoadedPath, pic);
    app::SetFileDialogDriver({});
}

void WindowTest::cursorInfoWindowFollowsAndSavesPlace() {
    ShowPicture(50, 40);
    // The window exists as soon as the view is set up, but it stays hidden until the command shows
    // it.
    QVERIFY(view()->CursorInfo());
    QVERIFY(!view()->CursorInfoShown());
    frame_->OnCommand(kCursorInfo);
    QVERIFY(view()->CursorInfoShown());
    QVERIFY(frame_->Action(kCursorInfo)->isChecked());
    // The picture is 40 high, so 99 becomes the last row, 39; the 7 is inside and stays.
    view()->UpdateCursorInfo({7, 99});  // clamped into the picture
    QCOMPARE(view()->CursorInfo()->PositionText(), QStringLiteral("X:   7  Y:  39"));
    const ColorRef c = TestColour(7, 39);
    QCOMPARE(view()->CursorInfo()->ColourText(),
             QString::asprintf("R:%3d G:%3d B:%3d", GetR(c), GetG(c), GetB(c)));
    view()->CursorInfo()->move(33, 44);
    // Destroying the frame stores the state of the window, so the keys are read only after this.
    frame_.reset();
    QCOMPARE(ReadKey("IMAGE", "CursorInfo"), std::string("1"));
    // The test asks only that a position was stored, not which one.
    QVERIFY(ReadKey("IMAGE", "CursorInfoPosX") != "<missing>");
    QCOMPARE(ReadKey("IMAGE", "DropFiles"), std::string("1"));
    QCOMPARE(ReadKey("IMAGE", "CursorStep"), std::string("1"));
}

void WindowTest::helpPutsPageIntoWorkDirectory() {
    frame_->Action(kHelp)->trigger();
    const QString page = QString::fromStdString(platform::WorkFile("Mirell.html"));
    std::string text;
    QVERIFY(platform::ReadWholeFile(page.toStdString(), text));
    QVERIFY(text.find("Mirell のﾄﾋﾟｯｸ") != std::string::npos);
    // Shown in the program's own window, from that file.
    QWidget* help = app::HelpWindow();
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    auto* browser = help->findChild<QTextBrowser*>();
    QVERIFY(browser);
    QCOMPARE(browser->source(), QUrl::fromLocalFile(page));
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Mirell のﾄﾋﾟｯｸ")));
    // A link of the contents, clicked, brings its section to the top.
    QVERIFY(browser->verticalScrollBar()->maximum() > 0);
    QCOMPARE(browser->verticalScrollBar()->value(), 0);
    // The first match of this text is the entry in the contents, as the anchor check in the next
    // line confirms; the section itself would not be a link.
    QTextCursor link = browser->document()->find(QStringLiteral("設定の保存先"));
    QVERIFY(link.charFormat().isAnchor());
    // After a find the cursor stands at the end of the match, so this is the right edge of the
    // link. Going 4 pixels to the left puts the click on its last character.
    const QRect at = browser->cursorRect(link);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at.center() - QPoint(4, 0));
    // The scrolling may come a little after the click, so the value is polled instead of read
    // once.
    QTRY_VERIFY(browser->verticalScrollBar()->value() > 0);
    QCOMPARE(browser->source().fragment(), QStringLiteral("settings"));
    // Asking again raises the same window.
    frame_->OnCommand(kHelp);
    // The same pointer as before: a second request does not build a second window.
    QCOMPARE(app::HelpWindow(), help);
    help->close();
}

void WindowTest::aboutBoxMemoryLines() {
    long total = 0, avail = 0;
    QVERIFY(app::ParseMemInfo(
        "MemTotal:       16314580 kB\nMemFree:  100 kB\nMemAvailable:    1234 kB\n", total, avail));
    QCOMPARE(total, 16314580L);
    // The value comes from MemAvailable, 1234, and not from MemFree, which is 100 in this text.
    QCOMPARE(avail, 1234L);
    // Both entries are needed: with the total alone the parse reports failure.
    QVERIFY(!app::ParseMemInfo("MemTotal: 5 kB\n", total, avail));
    // The number is padded to five places, so 12 gets three blanks besides the one after the
    // colon; 1234567 is longer and is printed whole.
    QCOMPARE(app::TotalMemoryLine(12), QStringLiteral("Total Physical Memory :    12 KBytes"));
    QCOMPARE(app::FreeMemoryLine(1234567),
             QStringLiteral("Free  Physical Memory : 1234567 KBytes"));
}

void WindowTest::switchesAreNotPaths() {
    const auto p =
        CMirellApp::PathArguments({QStringLiteral("mirell"), QStringLiteral("-x"),
                                   QStringLiteral("/pics/a.jpg"), QStringLiteral("b.bmp")});
    // The program's name and "-x" are dropped. A leading slash does not make a switch, so
    // "/pics/a.jpg" remains.
    QCOMPARE(p.size(), std::size_t(2));
    QCOMPARE(p[0], std::string("/pics/a.jpg"));
}

void WindowTest::jpegAndGifDialogs() {
    // 200 is above the upper limit of the quality.
    app::JpegQualityDialog j(200, frame_.get());
    QCOMPARE(j.Quality(), 95);  // clamped
    QCOMPARE(j.windowTitle(), QStringLiteral("JPEG 画質指定"));
    // Moving the slider has to change both the value the dialog returns and the text of the field
    // beside it.
    j.Controls()->Slider()->setValue(35);
    QCOMPARE(j.Quality(), 35);
    QCOMPARE(j.Controls()->Field()->text(), QStringLiteral("35"));
    app::GifFormatDialog g(true, frame_.get());
    QCOMPARE(g.windowTitle(), QStringLiteral("GIF ﾌｫｰﾏｯﾄ指定"));
    QVERIFY(g.Interlace());
    g.Box()->setChecked(false);
    QVERIFY(!g.Interlace());
}

void WindowTest::japaneseGlyphsInTheUiFont() {
    app::ChooseJapaneseFont(*qApp);
    const QFont f = frame_->menuBar()->font();
    // Read after the choice above, since that sets the font of the application.
    const QRawFont raw = QRawFont::fromFont(QApplication::font(), QFontDatabase::Japanese);
    QVERIFY(raw.isValid());
    // Kanji, hiragana, full- and half-width katakana of the menus.
    for (char32_t c : {U'画', U'の', U'カ', U'ﾌ', U'ｧ', U'ﾞ', U'ｰ'})
        QVERIFY2(raw.supportsCharacter(c), qPrintable(QString::fromUcs4(&c, 1)));
    Q_UNUSED(f);
}

void WindowTest::spaceKeyHidesThePicture() {
    ShowPicture(40, 30);
    frame_->activateWindow();
    // Shortcuts reach only an active window, so the key would be lost if it were sent earlier.
    QVERIFY2(QTest::qWaitForWindowActive(frame_.get()), "the main window cannot be activated");
    QTest::keyClick(frame_.get(), Qt::Key_Space);
    QVERIFY(view()->pictureHidden);
    QTest::keyClick(frame_.get(), Qt::Key_Space);
    QVERIFY(!view()->pictureHidden);
    // A disabled command's key does nothing.
    view()->regionTools.free = false;
    // The key acts through its action, so the rule takes effect only once the action itself has
    // been disabled.
    frame_->UpdateCommandUI();
    QTest::keyClick(frame_.get(), Qt::Key_Space);
    QVERIFY(!view()->pictureHidden);
}

void WindowTest::menusEvaluateRulesAsTheyOpen() {
    ShowPicture(20, 20);
    QVERIFY(!frame_->Action(kUndo)->isEnabled());
    // Changed behind the frame's back, so the action is still disabled until the menu evaluates
    // the rule.
    view()->undoAvailable = true;  // no idle update in between
    QMenu* edit = frame_->menuBar()->actions()[1]->menu();
    // Sending the signal by hand runs what happens before the menu opens, without a popup that
    // would have to be closed again.
    emit edit->aboutToShow();
    QVERIFY(frame_->Action(kUndo)->isEnabled());
}

void WindowTest::clockUpdateShowsDateAndWritesBarRectangles() {
    frame_->UpdateDateAndClock();
    // A word with a comma, two digits, one or two digits, two digits, then a comma and a blank;
    // "Abc, 12 3 45, " would match. The weekday is left open, as its name may depend on the
    // language.
    static const QRegularExpression date(QStringLiteral("^\\S+, \\d\\d \\d{1,2} \\d\\d, $"));
    QVERIFY2(date.match(frame_->StatusPane(4)->text()).hasMatch(),
             qPrintable(frame_->StatusPane(4)->text()));
    QVERIFY(frame_->StatusPane(4)->width() >=
            frame_->StatusPane(4)->fontMetrics().horizontalAdvance(frame_->StatusPane(4)->text()));
    // The number at the end of the key selects the rectangle: 0 is the frame, 1 the bar 147 and 2
    // the bar 180.
    QCOMPARE(ReadKey("WINDOW", "Width0"), std::to_string(frame_->frameGeometry().width()));
    QCOMPARE(ReadKey("WINDOW", "Width1"), std::to_string(frame_->ToolBar(147)->width()));
    QCOMPARE(ReadKey("WINDOW", "Height2"), std::to_string(frame_->ToolBar(180)->height()));
}

void WindowTest::narrowFrameClipsStatusPanesInsteadOfOverlapping() {
    // A window made narrower than the six panes together by hand (fitting
    // never goes below them): the panes must share the little room without
    // one painting its text over the next.
    frame_->UpdateDateAndClock();
    ShowPicture(300, 40);
    frame_->resize(340, frame_->height());
    QApplication::processEvents();
    // Makes sure that the window really became narrow; at full width the panes would not be short
    // of room.
    QVERIFY(frame_->statusBar()->width() < 600);
    // Compares neighbours from 1 and 2 up to 4 and 5. Since QRect::right is the last column inside
    // the pane, panes that just touch still pass.
    for (int i = 1; i < 5; ++i) {
        const QRect a = frame_->StatusPane(i)->geometry(),
                    b = frame_->StatusPane(i + 1)->geometry();
        QVERIFY2(a.right() < b.left(),
                 qPrintable(QStringLiteral("pane %1 ends at %2, pane %3 starts at %4")
                                .arg(i)
                                .arg(a.right())
                                .arg(i + 1)
                                .arg(b.left())));
    }
    // Room for the zoom, size and region but not for the date and clock:
    // the first three keep their texts whole, the date gives way.
    int firstThree = 0;
    // The width each pane asks for plus 12 for the space around it, summed over zoom, size and
    // region.
    for (int i = 1; i <= 3; ++i) firstThree += frame_->StatusPane(i)->sizeHint().width() + 12;
    // The extra 40 is too little for the date as well, so pane 4 is the one that has to shrink.
    frame_->resize(firstThree + 40, frame_->height());
    QApplication::processEvents();
    for (int i = 1; i <= 3; ++i) {
        const QLabel* p = frame_->StatusPane(i);
        QVERIFY2(p->width() >= p->fontMetrics().horizontalAdvance(p->text()),
                 qPrintable(p->text()));
    }
    // The date must really be cut off here; otherwise the window was not narrow enough to test
    // anything.
    QVERIFY(frame_->StatusPane(4)->width() <
            frame_->StatusPane(4)->fontMetrics().horizontalAdvance(frame_->StatusPane(4)->text()));
    // With room again every pane has its full width.
    ShowPicture(700, 40);
    QApplication::processEvents();
    const QFontMetrics fm(frame_->StatusPane(3)->font());
    QVERIFY(frame_->StatusPane(3)->width() >= fm.horizontalAdvance(frame_->StatusPane(3)->text()));
    QVERIFY(frame_->StatusPane(4)->width() >= fm.horizontalAdvance(frame_->StatusPane(4)->text()));
}

void WindowTest::cursorInfoStartsAtBottomRightOfTheView() {
    // Placed when the view is first set up, inside the client area as it is
    // then (before the window is fitted to the picture).
    const QPoint br = view()->viewport()->mapToGlobal(
        QPoint(view()->viewport()->width(), view()->viewport()->height()));
    // Comes after the corner was measured, because fitting the window to the picture moves that
    // corner.
    ShowPicture(400, 300);
    CursorInfoWindow* w = view()->CursorInfo();
    QVERIFY(w);
    // Position plus outer size gives the window's lower right corner, which lies one pixel inside
    // the view's corner both ways.
    QCOMPARE(w->pos() + QPoint(w->frameGeometry().width(), w->frameGeometry().height()),
             br - QPoint(1, 1));
}

QTEST_MAIN(WindowTest)
#include "window_test.moc"
