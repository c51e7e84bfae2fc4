// Under a window manager, as a user sees it: the progress window of long
// work stays above the window that started it (batch conversion over the
// list window and its dialog, folder-wide resizing over its dialog), Esc
// pressed on the keyboard stops a conversion inside a long file, and a list
// made anew comes to the front of a large main window. The order of the
// windows is the window manager's own (_NET_CLIENT_LIST_STACKING), read
// with xprop. Run by stacking.sh under Xvfb and Openbox, which also keeps
// the screenshots; without a display it skips.
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <functional>

#include "app/lists/batch_convert_dialog.h"
#include "app/lists/continuous_dialogs.h"
#include "app/lists/folder_walker.h"
#include "app/lists/list_actions.h"
#include "app/lists/list_folder_dialog.h"
#include "app/lists/list_window.h"
#include "app/lists/progress_window.h"
#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/tools/builtin_tools.h"
#include "formats/dispatch.h"
#include "lists/batch_convert.h"
#include "lists/list_files.h"
#include "platform/files.h"
#include "resources/commands.h"
#include "tests/app/main_window/app_test_env.h"
#include "tests/support/test_env.h"

namespace {

// Client windows from the bottom of the stack to its top.
std::vector<quint64> Stacking() {
    QProcess p;
    p.start(QStringLiteral("xprop"),
            {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    p.waitForFinished(5000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<quint64> ids;
    const int hash = out.indexOf('#');
    if (hash < 0) return ids;
    for (const QString& part : out.mid(hash + 1).split(',', Qt::SkipEmptyParts))
        ids.push_back(part.trimmed().toULongLong(nullptr, 16));
    return ids;
}

int Place(const std::vector<quint64>& stack, QWidget* w) {
    for (std::size_t i = 0; i < stack.size(); ++i)
        if (stack[i] == quint64(w->winId())) return int(i);
    return -1;
}

// Waits, events flowing, until `top` is above every window of `below`.
bool ComesAbove(QWidget* top, const std::vector<QWidget*>& below) {
    QDeadlineTimer deadline(15000);
    std::vector<quint64> stack;
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        stack = Stacking();
        const int t = Place(stack, top);
        bool above = t >= 0;
        for (QWidget* b : below) above = above && Place(stack, b) >= 0 && Place(stack, b) < t;
        if (above) return true;
        QThread::msleep(50);
    }
    QString order;
    for (quint64 id : stack) order += QString::number(id, 16) + ' ';
    qWarning() << "stack (bottom first):" << order << "wanted on top:" << Qt::hex << top->winId();
    return false;
}

void Shot(const char* name) {
    const QByteArray dir = qgetenv("MIRELL_SHOTS");
    if (dir.isEmpty()) return;
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"),
                       QString::fromUtf8(dir) + '/' + QString::fromUtf8(name) + ".png"});
}

QPushButton* Button(QWidget* w, const char* text) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(text)) return b;
    return nullptr;
}

// Runs `act` on the next modal dialog of type D as soon as it shows.
template <class D>
void WhenShown(std::function<void(D*)> act) {
    QTimer::singleShot(20, [act] {
        if (auto* d = dynamic_cast<D*>(QApplication::activeModalWidget()))
            act(d);
        else
            WhenShown<D>(act);
    });
}

}  // namespace

class StackingTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void conversionProgressStaysAboveAndEscStopsInsideAFile();
    void folderResizingShowsItsProgressAboveItsDialog();
    void aNewListComesToTheFrontAndKeepsItsSeconds();

  private:
    app::CListWindow* ShowList(const std::vector<std::string>& list);

    std::unique_ptr<TestFolder> folder_;
    app::QtDisplayFactory factory_;
    std::unique_ptr<CMirellDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
    std::vector<std::string> photos_;
    std::string out_;
};

void StackingTest::initTestCase() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        QSKIP("needs a display with a window manager (run by stacking.sh)");
}

void StackingTest::init() {
    folder_ = std::make_unique<TestFolder>();
    image::SetDisplayFactory(&factory_);
    app::ClearExtensions();
    app::ClearListActions();
    app::RegisterBuiltinTools();
    app::RegisterImageList();
    app::RegisterListActions();
    app::RegisterContinuousCommands();
    doc_ = std::make_unique<CMirellDoc>();
    frame_ = std::make_unique<CMainFrame>(*doc_);
    frame_->setGeometry(0, 0, 1200, 950);
    frame_->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    // Three 12-megapixel photos, quick to read and slow to write as WebP
    // (the PNG writer deflates on every core and is through one in a blink).
    const std::string src = folder_->Path("photos");
    out_ = folder_->Path("out");
    platform::MakeDirectories(src);
    platform::MakeDirectories(out_);
    photos_.clear();
    for (int i = 0; i < 3; ++i) {
        image::ImageRecord r;
        testenv::MakeImage(
            r, 4000, 3000, [i](int x, int y) { return MakeRgb(x * 7 + i, y * 3, (x ^ y) & 255); },
            false);
        photos_.push_back(src + "/p" + std::to_string(i) + ".bmp");
        QVERIFY(formats::SaveImage(photos_.back(), r, false, 75));
        image::ClearImage(r);
    }
}

void StackingTest::cleanup() {
    app::ProgressReporter::AfterPosition() = nullptr;
    frame_.reset();
    doc_.reset();
    image::SetDisplayFactory(nullptr);
    app::ClearExtensions();
    app::ClearListActions();
    folder_.reset();
}

app::CListWindow* StackingTest::ShowList(const std::vector<std::string>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) lists::SetListEntry(int(i), list[i]);
    platform::ProfileWriteInt("IMAGE", "ListFiles", int(list.size()));
    frame_->View()->ShowImageList();
    auto* w = qobject_cast<app::CListWindow*>(frame_->View()->imageListWindow.data());
    if (w) (void)QTest::qWaitForWindowExposed(w);  // the callers check what they look at
    return w;
}

void StackingTest::conversionProgressStaysAboveAndEscStopsInsideAFile() {
    app::CListWindow* w = ShowList(photos_);
    QVERIFY(w);
    QVERIFY(ComesAbove(w, {frame_.get()}));
    QPointer<app::CBatchConvertDialog> dialog;
    bool above = false;
    QElapsedTimer sinceEsc;
    app::ProgressReporter::AfterPosition() = [&](app::CProgressWnd& p, int done) {
        if (done != 1) return;
        above = ComesAbove(&p, {dialog.data(), w, frame_.get()}) && p.isActiveWindow();
        Shot("conversion-progress");
        // Esc from the keyboard, while the second photo is being written.
        QTimer::singleShot(300, [&] {
            sinceEsc.start();
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("key"), QStringLiteral("Escape")});
        });
    };
    WhenShown<app::CBatchConvertDialog>([&](app::CBatchConvertDialog* d) {
        dialog = d;
        d->Walker()->SetFolder(out_);
        d->FormatBox()->setCurrentIndex(lists::FindConvertFormat("webp"));
        d->accept();
    });
    QTest::mouseClick(Button(w, "ﾌｫｰﾏｯﾄ一括変換"), Qt::LeftButton);
    QVERIFY(above);
    QVERIFY(sinceEsc.isValid());
    // Generous, as the machine may be busy; that no later photo was begun
    // is what is checked below.
    QVERIFY2(sinceEsc.elapsed() < 20000, qPrintable(QString::number(sinceEsc.elapsed())));
    QVERIFY(frame_->isEnabled());
    // No photo after the one in work was begun; what was written is whole,
    // and no temporary file stayed behind.
    std::vector<std::string> names;
    for (const auto& e : platform::ListDirectory(out_)) names.push_back(e.name);
    QVERIFY(!names.empty() && names.size() <= 2);
    for (const std::string& name : names) {
        QVERIFY2(name == "p0.webp" || name == "p1.webp", name.c_str());
        image::ImageRecord back;
        QVERIFY(formats::LoadImage(out_ + "/" + name, back, false));
        QCOMPARE(back.width, 4000);
        QCOMPARE(back.height, 3000);
        image::ClearImage(back);
    }
}

void StackingTest::folderResizingShowsItsProgressAboveItsDialog() {
    QVERIFY(frame_->OpenDocumentFile(QString::fromStdString(photos_[0])));
    QPointer<QDialog> dialog;
    bool above = false;
    app::ProgressReporter::AfterPosition() = [&](app::CProgressWnd& p, int done) {
        if (done != 1) return;
        above = ComesAbove(&p, {dialog.data(), frame_.get()});
        Shot("folder-resize-progress");
    };
    WhenShown<app::ContinuousResizeDialog>([&](app::ContinuousResizeDialog* d) {
        dialog = d;
        d->Output()->SetFolder(out_);
        QTest::mouseClick(d->StartButton(), Qt::LeftButton);
    });
    frame_->OnCommand(cmd::kContinuousResize);
    QVERIFY(above);
    QCOMPARE(int(platform::ListDirectory(out_).size()), 3);
}

void StackingTest::aNewListComesToTheFrontAndKeepsItsSeconds() {
    app::CListWindow* w = ShowList(photos_);
    QVERIFY(w);
    QSpinBox* seconds = w->findChild<QSpinBox*>();
    QVERIFY(seconds);
    seconds->setValue(1);
    // The user works in the large main window.
    frame_->raise();
    frame_->activateWindow();
    QTest::qWait(200);
    platform::ProfileWriteString("DIRECTORY", "ImageDir", platform::SplitPath(photos_[0]).dir);
    WhenShown<app::CListFolderDialog>([](app::CListFolderDialog* d) {
        d->Files()->selectAll();
        d->accept();
    });
    QTest::mouseClick(Button(w, "別のﾘｽﾄを作成"), Qt::LeftButton);
    QTRY_COMPARE(w->Count(), 3);
    QVERIFY(ComesAbove(w, {frame_.get()}));
    QTRY_VERIFY(w->isActiveWindow());
    Shot("new-list");
    QCOMPARE(seconds->value(), 1);
}

QTEST_MAIN(StackingTest)
#include "stacking_test.moc"
