#include "platform/message.h"

#include <cstdio>

namespace platform {

namespace {
StderrMessageSink g_stderrSink;
MessageSink* g_sink = nullptr;
thread_local MessageSink* t_sink = nullptr;
}  // namespace

namespace {
// What is answered where nobody can be asked: OK, else No or Cancel, so that
// nothing is changed that was not asked for.
MsgResult AnswerUnasked(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok:
            return MsgResult::Ok;
        case MsgButtons::YesNo:
            return MsgResult::No;
        default:
            return MsgResult::Cancel;
    }
}
}  // namespace

MsgResult StderrMessageSink::Show(const Message& m) {
    std::fprintf(stderr, "%s: %s\n", m.caption.c_str(), m.text.c_str());
    return AnswerUnasked(m.buttons);
}

MessageSink* SetMessageSink(MessageSink* sink) {
    MessageSink* old = g_sink;
    g_sink = sink;
    return old;
}

MessageSink* CurrentMessageSink() {
    if (t_sink) return t_sink;
    return g_sink ? g_sink : &g_stderrSink;
}

MsgResult MessageCollector::Show(const Message& m) {
    messages.push_back(m);
    // A worker cannot ask: every question is answered as on a script.
    return AnswerUnasked(m.buttons);
}

void MessageCollector::Replay() {
    for (const Message& m : messages) CurrentMessageSink()->Show(m);
    messages.clear();
}

ThreadMessageSink::ThreadMessageSink(MessageSink* sink) : old_(t_sink) { t_sink = sink; }
ThreadMessageSink::~ThreadMessageSink() { t_sink = old_; }

MsgResult ShowMessage(const std::string& text, const std::string& caption, MsgButtons buttons,
                      MsgIcon icon) {
    return CurrentMessageSink()->Show(Message{caption, text, buttons, icon});
}

void AppMessage(const std::string& text, MsgIcon icon) {
    ShowMessage(text, kAppTitle, MsgButtons::Ok, icon);
}

void Note(const std::string& text, const std::string& caption) {
    Message m{caption, text, MsgButtons::Ok, MsgIcon::None};
    m.note = true;
    CurrentMessageSink()->Show(m);
}

bool AskYesNo(const std::string& text, const std::string& caption, MsgIcon icon) {
    return ShowMessage(text, caption, MsgButtons::YesNo, icon) == MsgResult::Yes;
}

}  // namespace platform
