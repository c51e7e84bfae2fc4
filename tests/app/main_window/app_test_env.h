// What every window test needs: a private settings folder and work
// directory, recorded messages, and pictures made in memory.
#pragma once

#include <QTemporaryDir>
#include <QtTest>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/dialog_runners.h"
#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/tools/builtin_tools.h"
#include "image/document.h"
#include "image/image_record.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/workdir.h"

class RecordingSink : public platform::MessageSink {
  public:
    platform::MsgResult Show(const platform::Message& m) override {
        messages.push_back(m);
        if (!answers.empty()) {
            auto a = answers.front();
            answers.pop_front();
            return a;
        }
        return m.buttons == platform::MsgButtons::YesNo ? platform::MsgResult::No
                                                        : platform::MsgResult::Ok;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& m : messages) t.push_back(m.text);
        return t;
    }
    std::vector<platform::Message> messages;
    std::deque<platform::MsgResult> answers;
};

// A fresh folder for Mirell.INI and the work directory, per test.
class TestFolder {
  public:
    TestFolder() {
        qputenv("MIRELL_CONFIG_DIR", dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toUtf8());  // its trash
        platform::ProfileForgetCache();
        platform::SetWorkDirectory(dir.path().toStdString());
        old = platform::SetMessageSink(&sink);
    }
    ~TestFolder() {
        platform::SetMessageSink(old);
        platform::ProfileForgetCache();
    }
    std::string Path(const std::string& name) const {
        return (dir.path() + "/").toStdString() + name;
    }
    QTemporaryDir dir;
    RecordingSink sink;
    platform::MessageSink* old = nullptr;
};

inline ColorRef TestColour(int x, int y) {
    return MakeRgb(x * 7 % 256, y * 11 % 256, (x + y) % 256);
}

// Puts a w × h picture with TestColour pixels into the document, as a file
// load would leave it (no display surface yet).
inline void LoadTestPicture(CMirellDoc& doc, int w, int h,
                            const std::function<ColorRef(int, int)>& fn = TestColour) {
    image::ClearImage(doc.image);
    QVERIFY(image::AllocateImage(doc.image, w, h, true) == image::AllocResult::Ok);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ColorRef c = fn(x, y);
            doc.WritePixel(x, y, GetR(c), GetG(c), GetB(c));
        }
    doc.pathName = "/pictures/test.bmp";
    doc.lastLoadedPath = doc.pathName;
    doc.fromClipboard = false;
}

// The main window over a fresh document in a test folder of its own, for a
// Qt Test class to take in beside QObject: initTestCase() calls
// UseQtDisplay(), init() QVERIFY(OpenWindow()), cleanup() CloseWindow().
class WindowFixture {
  protected:
    struct Options {
        bool dialogRunners = false;  // the commands that open dialogs
        // Settings to write before the window reads them.
        std::function<void()> settings;
    };
    void UseQtDisplay() { image::SetDisplayFactory(&factory_); }
    // Shown and exposed, with the built-in tools registered.
    bool OpenWindow(const Options& options) {
        folder_ = std::make_unique<TestFolder>();
        if (options.settings) options.settings();
        app::ClearExtensions();
        app::RegisterBuiltinTools();
        if (options.dialogRunners) app::RegisterDialogRunners();
        doc_ = std::make_unique<CMirellDoc>();
        frame_ = std::make_unique<CMainFrame>(*doc_);
        frame_->show();
        return QTest::qWaitForWindowExposed(frame_.get());
    }
    bool OpenWindow() { return OpenWindow(Options{}); }
    void CloseWindow() {
        frame_.reset();
        doc_.reset();
        folder_.reset();
    }
    CMirellView* view() { return frame_->View(); }
    // A w × h TestColour picture shown as a file load would show it.
    void ShowTestPicture(int w, int h) {
        LoadTestPicture(*doc_, w, h);
        view()->InitialUpdate();
        view()->FirstDisplay();
        frame_->UpdateCommandUI();
    }

    std::unique_ptr<TestFolder> folder_;
    std::unique_ptr<CMirellDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
    app::QtDisplayFactory factory_;
};
