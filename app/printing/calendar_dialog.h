// The calendar printing dialog (141, "ｶﾚﾝﾀﾞｰ印刷") with its month preview,
// the schedule edit dialog (142, "予定編集") and the background colour dialog
// (143, "ｶﾚﾝﾀﾞｰ部分色設定"). The dialogs show and edit a CalendarState; the
// drawing and the files are the logic's (printing/calendar/).
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QPoint>
#include <functional>

#include "printing/calendar/calendar_pages.h"
#include "printing/calendar/schedule_edit.h"
#include "printing/calendar/style_page.h"

class CMirellDoc;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace app {

// Dialog 142 on one day's two entries.
class ScheduleEditDialog : public QDialog {
    Q_OBJECT
  public:
    ScheduleEditDialog(const printing::ScheduleEditState& state, QWidget* parent = nullptr);
    // The state with what the controls hold ("OK" stores it).
    printing::ScheduleEditState Result() const;

    QLineEdit* EveryYearNote() const { return everyYearNote_; }
    QLineEdit* ThisMonthNote() const { return thisMonthNote_; }
    QCheckBox* EveryYearHoliday() const { return everyYearHoliday_; }
    QCheckBox* ThisMonthHoliday() const { return thisMonthHoliday_; }
    QLabel* Title() const { return title_; }
    // What each note box may still take, or that it is full ("いっぱい").
    QLabel* EveryYearRoom() const { return everyYearRoom_; }
    QLabel* ThisMonthRoom() const { return thisMonthRoom_; }

  private:
    QGroupBox* MakeEntryGroup(const QString& title, QCheckBox*& box, QLineEdit*& edit,
                              QLabel*& room, const printing::ScheduleEntry& entry,
                              const std::string& text);
    printing::ScheduleEditState state_;
    QLabel* everyYearRoom_ = nullptr;
    QLabel* thisMonthRoom_ = nullptr;
    QLabel* title_ = nullptr;
    QCheckBox* everyYearHoliday_ = nullptr;
    QCheckBox* thisMonthHoliday_ = nullptr;
    QLineEdit* everyYearNote_ = nullptr;
    QLineEdit* thisMonthNote_ = nullptr;
};

// Dialog 143: red, green and blue sliders over a swatch.
class CalendarColourDialog : public QDialog {
    Q_OBJECT
  public:
    enum class Part { Weekday, Date };
    CalendarColourDialog(Part part, printing::Colour colour, QWidget* parent = nullptr);
    printing::Colour Colour() const { return colour_; }
    QSlider* Slider(int channel) const { return sliders_[channel]; }  // 0 red, 1 green, 2 blue
    QLabel* Value(int channel) const { return values_[channel]; }
    QWidget* Swatch() const { return swatch_; }

  private:
    printing::Colour colour_;
    QSlider* sliders_[3] = {};
    QLabel* values_[3] = {};
    QWidget* swatch_ = nullptr;
};

class StylePreviewBox;

// Dialog 187 on a copy of the six style fields; its page preview borrows the
// calendar dialog's state for each drawing and gives it back unchanged.
class CalendarStyleDialog : public QDialog {
    Q_OBJECT
  public:
    CalendarStyleDialog(CMirellDoc& doc, printing::CalendarState& state,
                        const printing::StyleFields& fields, QWidget* parent = nullptr);
    const printing::StyleFields& Fields() const { return fields_; }
    QRadioButton* Months(int i) const { return months_[i]; }       // 1, 2, 6, 12
    QRadioButton* Position(int i) const { return positions_[i]; }  // 左上, 左下, 右上, 右下
    QRadioButton* DeskStyle(int i) const { return styles_[i]; }
    QCheckBox* OverImage() const { return over_; }
    QCheckBox* OneRow() const { return oneRow_; }
    QCheckBox* Desk() const { return desk_; }
    QWidget* Page() const;
    printing::Rect PageRect() const { return page_; }

  private:
    friend class StylePreviewBox;
    void Recompute();  // the page's place in the preview box, from the job's printer
    void Refresh();    // enabling, then the preview
    CMirellDoc& doc_;
    printing::CalendarState& state_;
    printing::StyleFields fields_;
    int pageW_ = 0, pageH_ = 0;
    printing::Rect page_;
    QRadioButton* months_[4] = {};
    QRadioButton* positions_[4] = {};
    QRadioButton* styles_[3] = {};
    QCheckBox* over_ = nullptr;
    QCheckBox* oneRow_ = nullptr;
    QCheckBox* desk_ = nullptr;
    StylePreviewBox* preview_ = nullptr;
    bool filling_ = false;
};

class CalendarPreviewBox;
class MonthSpin;

class CalendarPrintDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CalendarPrintDialog(CMirellDoc& doc, QWidget* parent = nullptr);

    printing::CalendarState& State() { return state_; }
    QSpinBox* YearEdit() const;
    QSpinBox* MonthEdit() const;
    QLabel* EraTitle() const { return era_; }
    QCheckBox* SaturdayHoliday() const { return saturday_; }
    QRadioButton* English() const { return english_; }
    QRadioButton* Japanese() const { return japanese_; }
    QLabel* FaceLabel(int font) const { return faces_[font]; }  // 0 title, 1 date, 2 schedule
    QPushButton* FontButton(int font) const { return fontButtons_[font]; }
    QPushButton* WeekdayColourButton() const { return weekdayColour_; }
    QPushButton* DateColourButton() const { return dateColour_; }
    QComboBox* Kinds() const { return kinds_; }
    QPushButton* StyleButton() const { return style_; }
    QCheckBox* ImageFrame() const { return frame_; }
    QCheckBox* BindingMargin() const { return binding_; }
    QPushButton* PrintButton() const { return print_; }
    QPushButton* BackButton() const { return back_; }
    QWidget* Preview() const;

    // The desktop's font dialog, then its colour dialog for the text colour
    // (the font dialog has none); tests answer them themselves.
    using FontChooser = std::function<bool(QFont& font, QColor& colour, QWidget* parent)>;
    void SetFontChooser(FontChooser chooser) { chooseFont_ = std::move(chooser); }

    // Double click or right button in the preview: the day's dialog 142.
    void EditDayAt(QPoint p);
    // "印刷": one page; the dialog stays open.
    void PrintOnePage();
    // "戻る" and closing the window save the schedule and the settings.
    void reject() override;

  private:
    friend class CalendarPreviewBox;
    // The constructor's parts: controls and layout, their resource numbers,
    // their values from the state, and what they do.
    QLayout* MakeMonthRow();
    QGroupBox* MakeFontGroup(const QString& title, int which, QWidget* extra1, QWidget* extra2);
    QGroupBox* MakeKindGroup();
    void LayOut(QPushButton* properties);
    void NumberControls(QPushButton* properties);
    void FillControls();
    void ConnectControls(QPushButton* properties);
    void ShowMonth();
    void MonthChanged(int year, int month);
    void ChooseFont(int which);
    void ChooseColour(bool weekday);
    void KindChanged(int kind);
    void StyleSettings();
    void UpdateFaces();

    CMirellDoc& doc_;
    printing::CalendarState state_;
    FontChooser chooseFont_;
    MonthSpin* year_ = nullptr;
    MonthSpin* month_ = nullptr;
    QLabel* era_ = nullptr;
    QCheckBox* saturday_ = nullptr;
    QPushButton* weekdayColour_ = nullptr;
    QPushButton* dateColour_ = nullptr;
    QRadioButton* english_ = nullptr;
    QRadioButton* japanese_ = nullptr;
    QPushButton* fontButtons_[3] = {};
    QLabel* faces_[3] = {};
    QComboBox* kinds_ = nullptr;
    QPushButton* style_ = nullptr;
    QCheckBox* frame_ = nullptr;
    QCheckBox* binding_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* back_ = nullptr;
    CalendarPreviewBox* preview_ = nullptr;
    bool filling_ = false;  // controls being set from the state
};

// Registers the calendar print command with the main window.
void RegisterCalendarCommand();

}  // namespace app
