// Next and previous (Ctrl+N, Ctrl+P) walk the whole folder in sorted order,
// however many pictures it holds: the 500 entries the folder list keeps
// follow the current file, and the folder-wide dialogs get at most 500.
#include <unistd.h>

#include <QAction>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <random>

#include "app/dialogs/dialog_runners.h"
#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/tools/builtin_tools.h"
#include "formats/dispatch.h"
#include "platform/files.h"
#include "resources/commands.h"
#include "tests/app/main_window/app_test_env.h"

class FolderStepsTest : public QObject, private WindowFixture {
    Q_OBJECT
  private slots:
    void initTestCase() { UseQtDisplay(); }
    void init();
    void cleanup();
    void everyFileIsReachedInOrder_data();
    void everyFileIsReachedInOrder();
};

void FolderStepsTest::init() {
    QVERIFY(OpenWindow({true, {}}));
    frame_->activateWindow();
}

void FolderStepsTest::cleanup() { CloseWindow(); }

void FolderStepsTest::everyFileIsReachedInOrder_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("600 files") << 600;
    QTest::newRow("10 000 files") << 10000;
}

void FolderStepsTest::everyFileIsReachedInOrder() {
    QFETCH(int, count);
    const std::string dir = folder_->Path("card");
    QVERIFY(platform::MakeDirectories(dir));
    LoadTestPicture(*doc_, 2, 2);
    const std::string one = folder_->Path("one.bmp");
    QVERIFY(formats::SaveImage(one, doc_->image, false, 95));
    image::ClearImage(doc_->image);
    // Names made in a shuffled order, in mixed case, so that neither the
    // order of making nor the bytes give the sorted order.
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, i % 3 ? "p%05d.bmp" : "P%05d.BMP", i);
        names.push_back(name);
    }
    std::vector<std::string> made = names;
    std::shuffle(made.begin(), made.end(), std::mt19937(7));
    for (const auto& n : made) QCOMPARE(::link(one.c_str(), (dir + "/" + n).c_str()), 0);
    QVERIFY(QFile::link(QString::fromStdString(one), QString::fromStdString(dir + "/note.txt")));
    // Sorted without case (the names differ in more than case).
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) <
               0;
    });
    auto nameOf = [&] { return platform::SplitPath(doc_->pathName).name(); };
    QVERIFY(frame_->OpenDocumentFile(QString::fromStdString(dir + "/" + names[0])));
    QApplication::processEvents();
    QAction* next = frame_->Action(cmd::kNext);
    QAction* previous = frame_->Action(cmd::kPrevious);
    QCOMPARE(next->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    for (int i = 1; i <= count; ++i) {
        frame_->UpdateCommandUI();
        QVERIFY(next->isEnabled());
        next->trigger();
        const std::string& want = names[std::size_t(i % count)];
        if (nameOf() != want)
            QFAIL(qPrintable(QStringLiteral("from %1: %2, not %3")
                                 .arg(QString::fromStdString(names[std::size_t(i - 1)]),
                                      QString::fromStdString(nameOf()),
                                      QString::fromStdString(want))));
        // The kept list is a window of ≤ 500 that holds the current file.
        QVERIFY(int(doc_->folderList.size()) == std::min(count, 500));
        QCOMPARE(doc_->folderList[std::size_t(doc_->folderIndex)], doc_->pathName);
    }
    // Back across the window's start and round the folder's.
    for (int i = count - 1; i >= count - 3; --i) {
        previous->trigger();
        QCOMPARE(nameOf(), names[std::size_t(i)]);
    }
    QCOMPARE(int(doc_->folderAll.size()), count);
    QVERIFY(folder_->sink.messages.empty());
}

QTEST_MAIN(FolderStepsTest)
#include "folder_steps_test.moc"
