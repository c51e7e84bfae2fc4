// The store dialog and the copy into a file, driven by the keyboard: a name
// typed without extension is stored with the extension of the file type
// chosen in the dialog.
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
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

// Drives the store dialog and the copy to a file from the keyboard, one data row per case. Before
// a row runs, init opens a window with a 21 x 13 picture; the row then presets the two DIRECTORY
// profile keys and installs a hook that works the dialog in place of a user. Afterwards the test
// compares the files in the folder, the width of the picture read back and the extension left in
// the profile. A row with an empty written name expects a refusal instead.
class StoreDialogTest : public QObject, private WindowFixture {
    Q_OBJECT
  private slots:
    void initTestCase() { UseQtDisplay(); }
    void init();
    void cleanup();
    void nameWithoutExtensionTakesTheChosenType_data();
    void nameWithoutExtensionTakesTheChosenType();
};

void StoreDialogTest::init() {
    QVERIFY(OpenWindow({true, {}}));
    ShowTestPicture(21, 13);
}

void StoreDialogTest::cleanup() {
    // The hook holds references to locals of the test function, which are gone by now, so it is
    // removed before anything else happens.
    app::SetFileDialogDriver({});
    CloseWindow();
}

void StoreDialogTest::nameWithoutExtensionTakesTheChosenType_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("savedExt");  // ImageSaveExt before
    // Counted from the type that savedExt preselects: from a blank one press gives TIFF and two
    // give JPEG, while from "*.tif" two give GIF.
    QTest::addColumn<int>("typeDown");      // presses of Down in the file type box
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");  // empty: refused
    QTest::addColumn<int>("width");
    QTest::newRow("store, JPEG chosen, no key") << int(cmd::kSaveAs) << " " << 2 << "photo"
                                                << "photo.jpg" << 21;
    QTest::newRow("store, key says TIFF, GIF chosen")
        << int(cmd::kSaveAs) << "*.tif" << 2 << "photo"
        << "photo.gif" << 21;
    QTest::newRow("store, Targa kept") << int(cmd::kSaveAs) << "*.tga" << 0 << "shot"
                                       << "shot.tga" << 21;
    QTest::newRow("store, typed extension wins") << int(cmd::kSaveAs) << " " << 2 << "photo.bmp"
                                                 << "photo.bmp" << 21;
    QTest::newRow("store, upper case still refused") << int(cmd::kSaveAs) << " " << 2 << "photo.JPG"
                                                     << "" << 0;
    QTest::newRow("copy to file, TIFF chosen") << int(cmd::kCopyToFile) << " " << 1 << "part"
                                               << "part.tif" << 21;
}

void StoreDialogTest::nameWithoutExtensionTakesTheChosenType() {
    QFETCH(int, command);
    QFETCH(QString, savedExt);
    QFETCH(int, typeDown);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(int, width);
    // The typed names carry no directory, so the dialog has to start in the test folder for the
    // file to land where it is looked for.
    platform::ProfileWriteString("DIRECTORY", "ImageSaveDir", folder_->dir.path().toStdString());
    platform::ProfileWriteString("DIRECTORY", "ImageSaveExt", savedExt.toStdString());
    // Without this flag the refused row could pass its check for an empty folder although no
    // dialog ever came up.
    bool driven = false;
    app::SetFileDialogDriver([&](QFileDialog& d) {
        // The child widgets looked up below exist under these object names only in Qt's own
        // dialog, not in a native one.
        d.setOption(QFileDialog::DontUseNativeDialog, true);
        d.show();
        if (!QTest::qWaitForWindowExposed(&d)) return int(QDialog::Rejected);
        auto* types = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!types || !name) return int(QDialog::Rejected);
        types->setFocus();
        for (int i = 0; i < typeDown; ++i) QTest::keyClick(types, Qt::Key_Down);
        name->setFocus();
        // Typing replaces the selection, so a name already proposed by the dialog does not end up
        // in front of the typed one.
        name->selectAll();
        QTest::keyClicks(name, typed);
        QTest::keyClick(name, Qt::Key_Return);
        driven = true;
        // Return has closed the dialog by now, so its own result is handed on and not a fixed
        // Accepted.
        return d.result();
    });
    if (command == cmd::kCopyToFile)
        QTest::keyClick(frame_.get(), Qt::Key_F, Qt::ControlModifier);
    else
        frame_->OnCommand(command);  // a menu item without a key
    QVERIFY(driven);
    const QStringList files =
        QDir(folder_->dir.path())
            .entryList({QStringLiteral("p*"), QStringLiteral("s*")}, QDir::Files);
    if (written.isEmpty()) {
        QVERIFY2(files.isEmpty(), qPrintable(files.join(u',')));
        QCOMPARE(folder_->sink.messages.back().text,
                 std::string(
                     "格納する画像ﾌｧｲﾙを示す拡張子が適切ではありません\n画像の格納をｷｬﾝｾﾙします"));
        return;
    }
    // Comparing the whole list also catches a second file, such as a bare "photo" beside
    // "photo.jpg".
    QCOMPARE(files, QStringList{written});
    image::ImageRecord back;
    QVERIFY(formats::LoadImage(folder_->Path(written.toStdString()), back, false));
    QCOMPARE(back.width, width);
    image::ClearImage(back);
    platform::ProfileForgetCache();
    // For "photo.jpg" the dot is at index 5, so the expected key is "*" plus ".jpg".
    QCOMPARE(platform::ProfileGetString("DIRECTORY", "ImageSaveExt", ""),
             "*" + written.mid(written.indexOf(u'.')).toStdString());
}

QTEST_MAIN(StoreDialogTest)
#include "store_dialog_test.moc"
