// The report dialog (172) with its text editor (173), the sticker-sheet
// dialog (174) and the contact-sheet dialog of the image list (168). Each
// preview is drawn by the page routine's own preview function on a raster
// page the size of the preview box, once per change, never per paint.
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>

#include "printing/device.h"
#include "printing/report.h"
#include "printing/sheets.h"

class CMirellDoc;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace app {

// The print dialogs' shape: the printer line over the preview box, with a
// column of controls beside it, which the caller fills.
QVBoxLayout* LayOutPrintDialog(QDialog* dialog, QLabel* printerLine, QWidget* preview);

// A fixed-size box that shows what its drawing function put on a raster
// page of the same size.
class PagePreview : public QWidget {
  public:
    using Draw = std::function<void(printing::PrinterDevice&, const printing::Rect& box)>;
    PagePreview(QWidget* parent, Draw draw);
    void Redraw();
    const QImage& Page() const { return page_; }
    printing::Rect Box() const { return {0, 0, width(), height()}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    Draw draw_;
    QImage page_;
};

// "レポートテキスト編集": one multi-line box; OK hands its text back.
class ReportTextDialog : public QDialog {
  public:
    ReportTextDialog(const std::string& utf8, QWidget* parent);
    QPlainTextEdit* Editor() const { return edit_; }
    std::string Text() const;

  private:
    QPlainTextEdit* edit_ = nullptr;
};

class ReportDialog : public QDialog {
  public:
    ReportDialog(CMirellDoc& doc, QWidget* parent = nullptr);
    ~ReportDialog() override;

    // What the buttons do after their file dialogs (so that tests can drive
    // them without one).
    bool LoadText(const std::string& path);
    bool SaveText(const std::string& path);
    void SetText(const std::string& utf8);
    void SetFont(const printing::LOGFONTA& font);
    void SetAlign(unsigned align);
    void PrintOnePage();

    const printing::ReportText& Text() const { return text_; }
    const printing::LOGFONTA& Font() const { return font_; }
    unsigned Align() const { return align_; }
    const printing::ReportLayout& Layout() const { return layout_; }
    PagePreview* Preview() const { return preview_; }
    QLabel* PrinterLine() const { return printerLine_; }
    QRadioButton* AlignButton(unsigned align) const;

    // "終了" and closing the window write REPORT.INF and TextAlign.
    void reject() override;

  private:
    void Recompute();
    void Properties();
    void EditText();
    void ChooseFont();
    void LoadTextDialog();
    void SaveTextDialog();

    CMirellDoc& doc_;
    printing::ReportText text_;
    printing::LOGFONTA font_;
    unsigned align_ = printing::DT_LEFT;
    printing::ReportLayout layout_;
    PagePreview* preview_ = nullptr;
    QLabel* printerLine_ = nullptr;
    QButtonGroup* alignGroup_ = nullptr;
};

class MultiImageDialog : public QDialog {
  public:
    MultiImageDialog(CMirellDoc& doc, QWidget* parent = nullptr);
    int Copies() const { return copies_; }
    int Radio() const { return radio_; }
    QRadioButton* RadioButton(int radio) const;
    PagePreview* Preview() const { return preview_; }
    void SetRadio(int radio);
    // After a printer change: texts and copies follow the orientation, the
    // chosen radio stays.
    void FollowOrientation();
    void PrintOnePage();

  private:
    void Properties();

    CMirellDoc& doc_;
    int radio_ = 1;
    int copies_ = 8;
    printing::PreviewFit fit_;
    PagePreview* preview_ = nullptr;
    QLabel* printerLine_ = nullptr;
    QRadioButton* radio1_ = nullptr;
    QRadioButton* radio2_ = nullptr;
};

class ImageListPrintDialog : public QDialog {
  public:
    ImageListPrintDialog(int listLength, QWidget* parent = nullptr,
                         printing::ListEntryPath pathOf = printing::ListEntryFromProfile);
    int First() const { return page_.first; }
    int PerPage() const { return perPage_; }
    bool FileNames() const { return names_; }
    const printing::ListPage& Page() const { return page_; }
    PagePreview* Preview() const { return preview_; }
    QPushButton* PreviousButton() const { return previous_; }
    QPushButton* NextButton() const { return next_; }
    QRadioButton* CountButton(int perPage) const;
    QCheckBox* NamesBox() const { return namesBox_; }
    void SetPerPage(int perPage);
    void PrintOnePage();

    // "戻る" and closing the window write the two keys and let the pictures go.
    void reject() override;

  private:
    void LoadPage(int first);
    void Properties();

    int length_;
    printing::ListEntryPath pathOf_;
    int perPage_ = 4;
    bool names_ = true;
    printing::ListPage page_;
    printing::PreviewFit fit_;
    PagePreview* preview_ = nullptr;
    QLabel* printerLine_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QRadioButton* count4_ = nullptr;
    QRadioButton* count6_ = nullptr;
    QRadioButton* count24_ = nullptr;
    QCheckBox* namesBox_ = nullptr;
};

// The desktop's font dialog on a LOGFONTA (heights in pixels of a 96-dpi
// page, as the previews draw); false when cancelled.
bool ChooseLogFont(QWidget* parent, printing::LOGFONTA& font);

// Commands 32835 and 32836, and the image list's print button.
void RegisterSheetPrintCommands();

}  // namespace app
