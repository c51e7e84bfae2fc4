// "画像情報" in the 表示 menu: what the open picture's file carries.
#pragma once

class QWidget;
class CMirellDoc;

namespace app {

// Modal; OK closes it.
void RunImageInfo(QWidget* parent, const CMirellDoc& doc);

}  // namespace app
