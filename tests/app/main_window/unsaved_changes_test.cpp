// Before a changed picture is given up (exit, open, next/previous, display
// from the list, paste) the user is asked whether to store it; reload
// discards on purpose and asks nothing.
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QMimeData>
#include <QtTest>
#include <memory>

#include "app/dialogs/dialog_runners.h"
#include "app/main_window/extensions.h"
#include "app/main_window/file_dialogs.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/tools/builtin_tools.h"
#include "formats/dispatch.h"
#include "platform/files.h"
#include "resources/commands.h"
#include "tests/app/main_window/app_test_env.h"

using platform::MsgResult;

namespace {
// Messages are compared with this text as a whole, so it has to match the program's question to
// the letter.
constexpr const char* kQuestion = "画像は変更されています。保存しますか？";
}

// Starts each test with a.bmp open and unchanged and b.bmp beside it, inverts the picture so that
// it counts as changed, and then tries to leave it. The sink in folder_ supplies the prepared
// answer to the question and keeps the messages, which Questions() counts. Answers must therefore
// be set before the action that asks. Which picture is open afterwards is told by its width or by
// lastLoadedPath.
class UnsavedChangesTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { image::SetDisplayFactory(&factory_); }
    void init();
    void cleanup();
    void leavingAChangedPictureAsks_data();
    void leavingAChangedPictureAsks();
    void unchangedPictureAndReloadAskNothing();
    void saveInTheQuestionStoresFirst();
    void closingAsksAndCancelKeepsTheWindow();
    void theKeyTurnsTheQuestionOff();

  private:
    // A QVERIFY that fails in here leaves only this helper. The calling test is marked as failed
    // but runs on.
    void Edit() {
        frame_->OnCommand(cmd::kInvert);
        QVERIFY(doc_->modified);
    }
    // Counts how often the question was asked since the messages were last cleared. A question
    // without the three buttons store, discard and cancel gives −1, which no expected count
    // equals.
    int Questions() const {
        int n = 0;
        for (const auto& m : folder_->sink.messages)
            if (m.text == kQuestion) {
                ++n;
                if (m.buttons != platform::MsgButtons::SaveDiscardCancel) return -1;
            }
        return n;
    }
    std::unique_ptr<TestFolder> folder_;
    std::unique_ptr<CMirellDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
    app::QtDisplayFactory factory_;
    // Paths of the two stored pictures: a_ is 20 × 10 and b_ is 30 × 12.
    std::string a_, b_;
};

void UnsavedChangesTest::init() {
    folder_ = std::make_unique<TestFolder>();
    app::ClearExtensions();
    app::RegisterBuiltinTools();
    app::RegisterDialogRunners();
    doc_ = std::make_unique<CMirellDoc>();
    frame_ = std::make_unique<CMainFrame>(*doc_);
    frame_->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    frame_->activateWindow();
    a_ = folder_->Path("a.bmp");
    b_ = folder_->Path("b.bmp");
    // The document serves as a workbench for writing both files. It is emptied afterwards, and the
    // test picture is then opened the way a user would open it.
    LoadTestPicture(*doc_, 20, 10);
    QVERIFY(formats::SaveImage(a_, doc_->image, false, 95));
    LoadTestPicture(*doc_, 30, 12);
    QVERIFY(formats::SaveImage(b_, doc_->image, false, 95));
    image::ClearImage(doc_->image);
    QVERIFY(frame_->OpenDocumentFile(QString::fromStdString(a_)));
    // Opening must not count as a change, or the tests would be asked about a picture nobody
    // edited.
    QVERIFY(!doc_->modified);
}

void UnsavedChangesTest::cleanup() {
    app::SetFileDialogDriver({});
    if (frame_) frame_->View()->regionTools.free = true;
    doc_->modified = false;  // the window closes without asking
    frame_.reset();
    doc_.reset();
    folder_.reset();
}

void UnsavedChangesTest::leavingAChangedPictureAsks_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");  // MsgResult
    QTest::addColumn<bool>("left");   // the picture was given up
    // Six ways out with two answers each make twelve rows.
    for (const char* how : {"Ctrl+O", "Ctrl+N", "Ctrl+P", "drop", "list", "Ctrl+V"}) {
        QTest::addRow("%s, キャンセル", how) << how << int(MsgResult::Cancel) << false;
        QTest::addRow("%s, 保存しない", how) << how << int(MsgResult::No) << true;
    }
}

void UnsavedChangesTest::leavingAChangedPictureAsks() {
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, left);
    Edit();
    const ColorRef edited = doc_->ReadPixel(3, 3);
    // The sink starts empty, so the count below covers this one action.
    folder_->sink.messages.clear();
    folder_->sink.answers = {MsgResult(answer)};
    const QString other = QString::fromStdString(b_);
    if (how == u"Ctrl+O") {
        app::SetFileDialogDriver([&](QFileDialog& d) {
            d.selectFile(other);
            return int(QDialog::Accepted);
        });
        QTest::keyClick(frame_.get(), Qt::Key_O, Qt::ControlModifier);
    } else if (how == u"Ctrl+N") {
        QTest::keyClick(frame_.get(), Qt::Key_N, Qt::ControlModifier);
    } else if (how == u"Ctrl+P") {
        // a.bmp comes first by name, yet Ctrl+P must leave it too, so stepping back from the first
        // picture has to lead somewhere.
        QTest::keyClick(frame_.get(), Qt::Key_P, Qt::ControlModifier);
    } else if (how == u"drop") {
        // The events only borrow the data, so it can live on the stack. The clipboard data further
        // down must come from the heap.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(other)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(frame_.get(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(frame_.get(), &drop);
    } else if (how == u"list") {
        // What the list window sends when an entry is displayed.
        frame_->View()->ListWindowMessage(cmd::kListOpenChosen, 0, other);
    } else {
        // 4 pixels wide, so the width tells the pasted picture from a.bmp.
        QImage img(4, 3, QImage::Format_RGB32);
        img.fill(Qt::red);
        auto* mime = new QMimeData;
        mime->setImageData(img);
        // The clipboard takes ownership of the data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(mime);
        // The commands are brought up to date after the clipboard has been filled, so that paste
        // is available when the key comes.
        frame_->UpdateCommandUI();
        QTest::keyClick(frame_.get(), Qt::Key_V, Qt::ControlModifier);
    }
    // Exactly one: a route that passes through two checks must not ask twice.
    QCOMPARE(Questions(), 1);
    if (left) {
        // The new picture is b.bmp, 30 wide, or the pasted one, 4 wide. Either starts out as
        // unchanged.
        QVERIFY(doc_->image.width != 20);
        QVERIFY(!doc_->modified);
    } else {
        QCOMPARE(doc_->image.width, 20);
        // Cancel keeps the edit itself, the mark that there is one, and the way to undo it.
        QCOMPARE(doc_->ReadPixel(3, 3), edited);
        QVERIFY(doc_->modified);
        QVERIFY(frame_->View()->undoAvailable);
    }
}

// Passes through next, reload and previous without one question. The last step stays silent only
// because the reload cleared the changed mark.
void UnsavedChangesTest::unchangedPictureAndReloadAskNothing() {
    QTest::keyClick(frame_.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(doc_->lastLoadedPath, b_);
    Edit();
    QTest::keyClick(frame_.get(), Qt::Key_R, Qt::ControlModifier);  // reload discards
    QVERIFY(!doc_->modified);
    // The colours come from the file again. BMP stores them without loss, so they can be compared
    // exactly.
    QCOMPARE(doc_->ReadPixel(3, 3), TestColour(3, 3));
    QTest::keyClick(frame_.get(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(doc_->lastLoadedPath, a_);
    QCOMPARE(Questions(), 0);
}

// Answering 保存 leads into the store dialog, and its outcome decides: cancelled there, the picture
// stays and is still changed; stored, the next picture is opened.
void UnsavedChangesTest::saveInTheQuestionStoresFirst() {
    Edit();
    const ColorRef edited = doc_->ReadPixel(3, 3);
    const std::string stored = folder_->Path("edited.bmp");
    // 保存, then the store dialog is cancelled: the picture stays.
    folder_->sink.answers = {MsgResult::Yes};
    app::SetFileDialogDriver([](QFileDialog&) { return int(QDialog::Rejected); });
    QTest::keyClick(frame_.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(doc_->lastLoadedPath, a_);
    QVERIFY(doc_->modified);
    // 保存, and the store writes: then the next picture comes.
    folder_->sink.answers = {MsgResult::Yes};
    app::SetFileDialogDriver([&](QFileDialog& d) {
        d.selectFile(QString::fromStdString(stored));
        return int(QDialog::Accepted);
    });
    QTest::keyClick(frame_.get(), Qt::Key_N, Qt::ControlModifier);
    // One question for each of the two attempts. The cancelled store does not switch off the
    // second one.
    QCOMPARE(Questions(), 2);
    QCOMPARE(doc_->lastLoadedPath, b_);
    image::ImageRecord back;
    QVERIFY(formats::LoadImage(stored, back, false));
    // Pixels are read through a document, so the loaded record is put into one for the comparison
    // with the edited colour.
    CMirellDoc check;
    check.image = back;
    QCOMPARE(check.ReadPixel(3, 3), edited);
}

void UnsavedChangesTest::closingAsksAndCancelKeepsTheWindow() {
    Edit();
    folder_->sink.answers = {MsgResult::Cancel};
    // close() returns false when the window refuses the close event, which is what Cancel must
    // bring about.
    QVERIFY(!frame_->close());
    QVERIFY(frame_->isVisible());
    QCOMPARE(Questions(), 1);
    folder_->sink.answers = {MsgResult::No};
    QVERIFY(frame_->close());
    // The count includes the first attempt, so the second close asked once more.
    QCOMPARE(Questions(), 2);
}

void UnsavedChangesTest::theKeyTurnsTheQuestionOff() {
    // The frame already exists at this point, so the setting has to take effect without a restart.
    platform::ProfileWriteInt("IMAGEPARA", "AskUnsaved", 0);
    Edit();
    QTest::keyClick(frame_.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(doc_->lastLoadedPath, b_);
    QCOMPARE(Questions(), 0);
}

QTEST_MAIN(UnsavedChangesTest)
#include "unsaved_changes_test.moc"
