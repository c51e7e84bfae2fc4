// CMirellApp: the application object. Runs the start-up sequence once and
// owns the document and the main frame.
#pragma once

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

class CMirellDoc;
class CMainFrame;

namespace app {
class QtDisplayFactory;
class QtMessageSink;

// Every tool, dialog and command runner of the full program.
void RegisterProgramCommands();
}  // namespace app

class CMirellApp : public QApplication {
    Q_OBJECT
  public:
    CMirellApp(int& argc, char** argv);
    ~CMirellApp() override;

    // The start-up sequence; false ends the program at once.
    bool InitInstance();
    CMainFrame* MainFrame() const { return frame_.get(); }
    CMirellDoc* Document() const { return doc_.get(); }

    // Arguments that name pictures or folders (switches start with "-").
    static std::vector<std::string> PathArguments(const QStringList& args);

  private:
    std::unique_ptr<app::QtMessageSink> sink_;
    std::unique_ptr<app::QtDisplayFactory> display_;
    std::unique_ptr<CMirellDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
};
