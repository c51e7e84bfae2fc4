// What every window test needs: a private settings folder and work
// directory, recorded messages, and pictures made in memory.
#pragma once

#include <QTemporaryDir>
#include <QtTest>
#include <deque>
#include <functional>
#include <string>
#include <vector>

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
