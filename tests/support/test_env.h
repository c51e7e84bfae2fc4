// Shared test scaffolding: a private settings folder and work directory per
// test, a recorder in place of message boxes, and picture helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "image/document.h"
#include "image/image_record.h"
#include "platform/message.h"

namespace testenv {

// Records every message; answers questions from a script (default: the
// `fallback` answer).
class RecordingMessageSink : public platform::MessageSink {
  public:
    platform::MsgResult Show(const platform::Message& m) override;
    std::vector<platform::Message> messages;
    std::deque<platform::MsgResult> answers;
    platform::MsgResult fallback = platform::MsgResult::Ok;
    // Texts only, in order.
    std::vector<std::string> Texts() const;
    void Clear() { messages.clear(); }
};

// Fixture: MIRELL_CONFIG_DIR and the work directory point into a fresh
// temporary folder, messages are recorded, the current directory is put
// back afterwards.
class MirellTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string TempDir() const { return temp_; }
    // A path inside the temporary folder.
    std::string TempPath(const std::string& name) const;
    // A committed fixture under tests/data.
    static std::string DataPath(const std::string& name);

    RecordingMessageSink messages;

  private:
    std::string temp_;
    std::string oldCwd_;
    platform::MessageSink* oldSink_ = nullptr;
};

// Fills a record of w × h with pixels from fn(x, y) → 0x00BBGGRR (COLORREF).
void MakeImage(image::ImageRecord& rec, int w, int h, const std::function<ColorRef(int, int)>& fn,
               bool withBackup = true);
ColorRef PixelAt(const image::ImageRecord& rec, int x, int y);
// All picture pixels, row-major from the top, as COLORREF.
std::vector<ColorRef> Pixels(const image::ImageRecord& rec);
// Runs a shell command; returns its exit status.
int Run(const std::string& command);
bool HaveTool(const std::string& tool);

}  // namespace testenv
