// "文字の入力" (dlg::kText): the text to stamp, its font (the desktop's font
// chooser) and colour (the desktop's colour chooser); OK writes STRING.INF.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>

#include "app/dialogs/model/text_settings.h"

namespace dialogs {

class ColourSample : public QWidget {
    Q_OBJECT
  public:
    explicit ColourSample(QWidget* parent) : QWidget(parent) { setFixedSize(40, 20); }
    ColorRef colour = 0;

  protected:
    void paintEvent(QPaintEvent*) override;
};

class TextDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kMaxChars = 2048;
    // `text` uses "\r\n" between lines, as the view keeps it.
    TextDialog(const std::string& text, QWidget* parent = nullptr);

    std::string text() const;  // "\r\n" between lines
    const TextSettings& settings() const { return settings_; }
    void SetFont(const image::LOGFONTA& lf);
    void SetColour(ColorRef c);
    void accept() override;

  private:
    void ChooseFont();
    void ChooseColour();
    TextSettings settings_;
    QPlainTextEdit* edit_ = nullptr;
    QLabel* face_ = nullptr;
    ColourSample* sample_ = nullptr;
};

}  // namespace dialogs
