// The normal and placed print commands of the view, and the placed-print
// dialog (dlg::kPlacedPrint) with its page preview.
#pragma once

#include <QDialog>
#include <QPoint>

#include "printing/placed_print.h"

class CMirellDoc;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSlider;
class QPushButton;

namespace app {

class PlacedPreview;

class PlacedPrintDialog : public QDialog {
    Q_OBJECT
  public:
    PlacedPrintDialog(CMirellDoc& doc, QWidget* parent = nullptr);

    const printing::PlacedPrintSettings& Settings() const { return settings_; }
    const printing::PlacedLayout& Layout() const { return layout_; }
    QWidget* Preview() const;
    QSlider* SizeSlider() const { return slider_; }
    QLabel* PrinterLine() const { return printerLine_; }
    QPushButton* CentreHorizontally() const { return centreX_; }
    QPushButton* CentreVertically() const { return centreY_; }
    QPushButton* PrintButton() const { return print_; }
    // The exact size: the switch, width and height in the unit of the unit
    // box (0 mm, 1 inches), and the resolution readout.
    QCheckBox* ExactSize() const { return exact_; }
    QDoubleSpinBox* ExactWidth() const { return widthBox_; }
    QDoubleSpinBox* ExactHeight() const { return heightBox_; }
    QComboBox* Unit() const { return unit_; }
    QLabel* Resolution() const { return ppi_; }
    // The image rectangle being dragged (the layout's while not dragging).
    printing::Rect DragRect() const { return dragging_ ? dragRect_ : layout_.image; }
    bool Dragging() const { return dragging_; }

    // Preview mouse, in preview pixels.
    void PressAt(QPoint p);
    void MoveTo(QPoint p);
    void ReleaseAt(QPoint p);

    // "終了" and closing the window write PRNOUT.INF.
    void reject() override;

  private:
    friend class PlacedPreview;
    void Recompute();
    void PrintOnePage();
    void Properties();
    // The size boxes from the settings (in the chosen unit, within the page).
    void ShowExactSize();
    void ExactEdited(bool byWidth);
    double UnitMm() const;

    CMirellDoc& doc_;
    printing::PlacedPrintSettings settings_;
    printing::PlacedLayout layout_;
    PlacedPreview* preview_ = nullptr;
    QLabel* printerLine_ = nullptr;
    QSlider* slider_ = nullptr;
    QPushButton* centreX_ = nullptr;
    QPushButton* centreY_ = nullptr;
    QPushButton* print_ = nullptr;
    QCheckBox* exact_ = nullptr;
    QDoubleSpinBox* widthBox_ = nullptr;
    QDoubleSpinBox* heightBox_ = nullptr;
    QComboBox* unit_ = nullptr;
    QLabel* ppi_ = nullptr;
    bool showing_ = false;  // the boxes are being set, not edited
    bool dragging_ = false;
    QPoint last_;
    printing::Rect dragRect_;
};

// Registers the normal and placed print commands with the main window.
void RegisterPrintCommands();

}  // namespace app
