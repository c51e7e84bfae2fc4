// The one way logic reports to the user: a message box with caption, text,
// buttons and icon. The program installs a box on screen, tests a recorder,
// the command-line tool a printer to standard error.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Caption of the application's general message box.
inline constexpr const char* kAppTitle = "写真ﾋﾞｭｱｰ　Mirell";

// SaveDiscardCancel: "保存" answers Yes, "保存しない" No, "キャンセル" Cancel.
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, SaveDiscardCancel };
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct Message {
    std::string caption;
    std::string text;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    // A remark that stops nothing (a library's warning on a file that was
    // written all the same): a script prints it, a window shows no box.
    bool note = false;
};

class MessageSink {
  public:
    virtual ~MessageSink() = default;
    virtual MsgResult Show(const Message& m) = 0;
};

// Installs the sink used from now on; null restores the standard-error sink.
// Returns the sink that was installed before.
MessageSink* SetMessageSink(MessageSink* sink);
MessageSink* CurrentMessageSink();

MsgResult ShowMessage(const std::string& text, const std::string& caption,
                      MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);

// The application's box: title kAppTitle, OK button.
void AppMessage(const std::string& text, MsgIcon icon = MsgIcon::None);

// A remark that stops nothing (see Message::note).
void Note(const std::string& text, const std::string& caption);

// Yes/No question in the application's box; true only for Yes.
bool AskYesNo(const std::string& text, const std::string& caption = kAppTitle,
              MsgIcon icon = MsgIcon::Question);

// Keeps the messages of work done off the user-interface thread, to be
// shown there afterwards in the order they came.
class MessageCollector : public MessageSink {
  public:
    MsgResult Show(const Message& m) override;
    // Shows the kept messages through the sink of the calling thread.
    void Replay();
    std::vector<Message> messages;
};

// While it lives, messages of the calling thread go to `sink` instead of the
// installed one (a worker thread's reads report into a MessageCollector).
class ThreadMessageSink {
  public:
    explicit ThreadMessageSink(MessageSink* sink);
    ~ThreadMessageSink();
    ThreadMessageSink(const ThreadMessageSink&) = delete;
    ThreadMessageSink& operator=(const ThreadMessageSink&) = delete;

  private:
    MessageSink* old_;
};

// Prints "caption: text" to standard error and answers No/Cancel to every
// question, so that a script never changes anything it was not asked to.
class StderrMessageSink : public MessageSink {
  public:
    MsgResult Show(const Message& m) override;
};

}  // namespace platform
