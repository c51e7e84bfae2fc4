// "ｶｰｿﾙ位置の情報" (dlg::kCursorInfo): position and colour under the mouse, a
// modeless tool window that remembers where the user put it.
#pragma once

#include <QDialog>

class QLabel;

class CursorInfoWindow : public QDialog {
    Q_OBJECT
  public:
    explicit CursorInfoWindow(QWidget* view);
    ~CursorInfoWindow() override;
    // Fields ctl::kCursorPosition and ctl::kCursorColour.
    void SetInfo(int column, int row, int red, int green, int blue);
    QString PositionText() const;
    QString ColourText() const;
    // Saves the position (CursorInfoPosX/Y); called once as it goes away.
    void SavePosition();

  private:
    QLabel* position_;
    QLabel* colour_;
    bool saved_ = false;
};
