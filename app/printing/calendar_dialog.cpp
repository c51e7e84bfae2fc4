/*
 * Lets the user set up a one-page calendar, see it in a preview and print it. CalendarPrintDialog
 * owns the calendar state: its controls write into the settings, the preview box repaints from
 * them, and printing hands the same state to the page drawing. The note, colour and style dialogs
 * work on copies of their values, which the calendar dialog takes over only after OK. Controls are
 * created first, then numbered, filled and connected, in that order. While code writes values into
 * controls, filling_ keeps the handlers that check it from treating this as user input.
 */
#include "app/printing/calendar_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValidator>

#include "app/dialogs/dialog_common.h"
#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/view.h"
#include "image/document.h"
#include "printing/print_frame.h"
#include "printing/qt/font_map.h"
#include "printing/qt/raster_device.h"
#include "resources/commands.h"
#include "resources/dialog_ids.h"

namespace app {

namespace {

QString U8(const std::string& s) { return QString::fromStdString(s); }
// Windows carry their resource numbers as object names.
void Number(QWidget* w, int id) { w->setObjectName(QString::number(id)); }
// The colour keeps red in its lowest byte, then green, then blue: 0x00C08040 becomes red 64, green
// 128, blue 192.
QColor ToQColor(printing::Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The position in this list is the value stored in settings.kind, so the order must stay. The last
// entry, index 5, is the one KindChanged and the style preview test for or set.
const char* const kKindNames[printing::kCalendarKinds] = {
    "標準",       "陰付き四角", "陰付き楕円", "陰付き角の丸い四角", "飾り無し（日付けのみ）",
    "ｽﾀｲﾙ指定型",
};

}  // namespace

// An up-down control that hands its steps to the dialog instead of moving
// by itself: the month wraps into the neighbouring year.
class MonthSpin : public QSpinBox {
  public:
    MonthSpin(int lo, int hi, std::function<void(int)> step, QWidget* parent)
        : QSpinBox(parent), step_(std::move(step)) {
        // The range still limits what can be typed, though stepping no longer uses it.
        setRange(lo, hi);
        // Each typed digit that gives a valid value is reported at once: typing 12 in the month
        // box passes through month 1 before it reaches 12.
        setKeyboardTracking(true);
    }
    // The base class is not called, so the shown value changes only when the callback leads the
    // dialog to write a new one back.
    void stepBy(int steps) override { step_(steps); }

  protected:
    // The base class would switch off the up arrow at the maximum and the down arrow at the
    // minimum. Stepping on from month 12 or back from month 1 needs both to stay live.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

  private:
    std::function<void(int)> step_;
};

// Shows the month and turns clicks on it into day edits. It keeps no picture of its own: each
// paint draws the dialog's current state afresh, so after a change in the settings an update() is
// enough.
class CalendarPreviewBox : public QWidget {
  public:
    explicit CalendarPreviewBox(CalendarPrintDialog& dlg) : QWidget(&dlg), dlg_(dlg) {
        // One pixel more than the month box: its closing lines lie on its
        // right and bottom edges.
        setFixedSize(printing::kCalendarPreviewWidth + 1, printing::kCalendarPreviewHeight + 1);
    }
    int BoxWidth() const { return printing::kCalendarPreviewWidth; }
    int BoxHeight() const { return printing::kCalendarPreviewHeight; }

  protected:
    void paintEvent(QPaintEvent*) override {
        printing::RasterDevice page(width(), height());
        // The month is laid out in the box size, not the widget size. EditDayAt passes the same
        // box size to its hit test, which keeps clicks and drawing on the same grid.
        printing::CalendarPreview(page, BoxWidth(), BoxHeight(), dlg_.state_);
        QPainter(this).drawImage(0, 0, page.Image());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) dlg_.EditDayAt(e->position().toPoint());
    }
    // A single right press opens the same note editor as a left double click.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::RightButton) dlg_.EditDayAt(e->position().toPoint());
    }

  private:
    CalendarPrintDialog& dlg_;
};

// --- dialog 142 ---

namespace {
// A note is kept in 30 Shift-JIS bytes: a keystroke or paste beyond them is
// refused (and the box says so) instead of being cut off unseen.
class NoteBytesValidator : public QValidator {
  public:
    using QValidator::QValidator;
    // Invalid, unlike Intermediate, makes the line edit drop the change and emit inputRejected.
    // Exactly zero bytes left is still acceptable: with 30 bytes, fifteen two-byte characters fit
    // and a sixteenth is refused.
    State validate(QString& input, int&) const override {
        return printing::NoteBytesLeft(input.toStdString()) >= 0 ? Acceptable : Invalid;
    }
};
}  // namespace

// Builds one schedule entry's box and hands the new controls back through the reference
// parameters, so the constructor can call it once for each of its two sets of members. The members
// may not be used before this has run.
QGroupBox* ScheduleEditDialog::MakeEntryGroup(const QString& title, QCheckBox*& box,
                                              QLineEdit*& edit, QLabel*& room,
                                              const printing::ScheduleEntry& entry,
                                              const std::string& text) {
    auto* g = new QGroupBox(title, this);
    box = new QCheckBox(QStringLiteral("休日に設定"), g);
    box->setChecked(entry.holiday == 1);
    // The text is limited before the validator is attached, so editing starts from a note that
    // fits.
    edit = new QLineEdit(U8(printing::LimitNoteText(text)), g);
    edit->setValidator(new NoteBytesValidator(edit));
    room = new QLabel(g);
    // The pointers are captured by value, because the reference parameters themselves end with
    // this call. Clearing the style sheet takes away the red of an earlier refusal as soon as a
    // change is accepted.
    auto showRoom = [edit, room] {
        room->setStyleSheet(QString());
        room->setText(
            U8(printing::NoteRoomText(printing::NoteBytesLeft(edit->text().toStdString()))));
    };
    showRoom();
    connect(edit, &QLineEdit::textChanged, room, showRoom);
    // A refused input leaves the text as it was, so textChanged does not fire and the message
    // stays until the next accepted change.
    connect(edit, &QLineEdit::inputRejected, room, [room] {
        room->setStyleSheet(QStringLiteral("color: #c00000"));
        room->setText(QString::fromUtf8(printing::kMsgNoteFull));
    });
    auto* l = new QVBoxLayout(g);
    l->addWidget(box);
    l->addWidget(edit);
    l->addWidget(room);
    return g;
}

ScheduleEditDialog::ScheduleEditDialog(const printing::ScheduleEditState& state, QWidget* parent)
    : QDialog(parent), state_(state) {
    setWindowTitle(QStringLiteral("予定編集"));
    Number(this, dlg::kScheduleEdit);
    title_ = new QLabel(U8(printing::ScheduleEditTitle(state.year, state.month, state.day)), this);
    Number(title_, ctl::kScheduleDate);
    auto* top = new QVBoxLayout(this);
    top->addWidget(title_);
    top->addWidget(MakeEntryGroup(QStringLiteral("全ての年に共通の予定"), everyYearHoliday_,
                                  everyYearNote_, everyYearRoom_, state.everyYear,
                                  state.everyYearText));
    top->addWidget(MakeEntryGroup(QStringLiteral("この月だけの予定"), thisMonthHoliday_,
                                  thisMonthNote_, thisMonthRoom_, state.thisMonth,
                                  state.thisMonthText));
    // The numbers can be given only now, since MakeEntryGroup has just created these controls.
    Number(everyYearHoliday_, ctl::kScheduleEveryYear);
    Number(everyYearNote_, ctl::kScheduleEveryYearText);
    Number(thisMonthHoliday_, ctl::kScheduleThisMonth);
    Number(thisMonthNote_, ctl::kScheduleThisMonthText);
    dialogs::AddOkCancel(this, top);
    everyYearNote_->setFocus();
}

// Starts from the state the dialog was opened with, so the date and whatever else has no control
// here passes through unchanged. The caller's schedule is not touched until it accepts this
// result.
printing::ScheduleEditState ScheduleEditDialog::Result() const {
    printing::ScheduleEditState s = state_;
    s.everyYear.holiday = everyYearHoliday_->isChecked() ? 1 : 0;
    s.thisMonth.holiday = thisMonthHoliday_->isChecked() ? 1 : 0;
    s.everyYearText = printing::LimitNoteText(everyYearNote_->text().toStdString());
    s.thisMonthText = printing::LimitNoteText(thisMonthNote_->text().toStdString());
    return s;
}

// --- dialog 143 ---

namespace {
// Paints a colour it does not own. Because it holds a reference, the slider handler only has to
// change the dialog's colour and call update(); the referenced colour must live as long as the
// swatch can be painted.
class ColourSwatch : public QWidget {
  public:
    ColourSwatch(const printing::Colour& c, QWidget* parent) : QWidget(parent), colour_(c) {
        setFixedSize(96, 48);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ToQColor(colour_));
        p.setPen(Qt::black);
        // A one-pixel outline extends one pixel past the rectangle given to drawRect, so 96×48 is
        // reduced to 95×47 to keep the right and bottom lines inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

  private:
    const printing::Colour& colour_;
};
}  // namespace

CalendarColourDialog::CalendarColourDialog(Part part, printing::Colour colour, QWidget* parent)
    : QDialog(parent), colour_(colour) {
    setWindowTitle(QStringLiteral("ｶﾚﾝﾀﾞｰ部分色設定"));
    Number(this, dlg::kCalendarColour);
    auto* top = new QVBoxLayout(this);
    auto* caption = new QLabel(part == Part::Weekday ? QStringLiteral("曜日部分のバック色の設定")
                                                     : QStringLiteral("日付け部分のバック色の設定"),
                               this);
    Number(caption, ctl::kPartColourCaption);
    top->addWidget(caption);
    auto* grid = new QGridLayout;
    const char* const names[3] = {"RED", "GREEN", "BLUE"};
    for (int c = 0; c < 3; ++c) {
        // Channel 0 is red at bit 0, 1 is green at bit 8 and 2 is blue at bit 16, the same layout
        // ToQColor reads.
        const int shift = 8 * c;
        sliders_[c] = new QSlider(Qt::Horizontal, this);
        sliders_[c]->setRange(0, 255);
        sliders_[c]->setValue(int((colour >> shift) & 0xFF));
        values_[c] = new QLabel(QString::number(sliders_[c]->value()), this);
        values_[c]->setMinimumWidth(32);
        Number(sliders_[c], c == 0   ? ctl::kPartColourRed
                            : c == 1 ? ctl::kPartColourGreen
                                     : ctl::kPartColourBlue);
        Number(values_[c], c == 0   ? ctl::kPartColourRedValue
                           : c == 1 ? ctl::kPartColourGreenValue
                                    : ctl::kPartColourBlueValue);
        grid->addWidget(new QLabel(QString::fromLatin1(names[c]), this), c, 0);
        grid->addWidget(sliders_[c], c, 1);
        grid->addWidget(values_[c], c, 2);
        // Connected after setValue above, so setting the start value does not run this handler
        // while the swatch has yet to be created.
        connect(sliders_[c], &QSlider::valueChanged, this, [this, c, shift](int v) {
            // Clears one byte and puts the slider's value there, leaving the other two channels
            // alone. With 0x00C08040 and green moved to 255, the mask gives 0x00C00040 and the
            // result is 0x00C0FF40.
            colour_ = (colour_ & ~(0xFFu << shift)) | (printing::Colour(v) << shift);
            values_[c]->setNum(v);
            swatch_->update();
        });
    }
    // This must be the member and not the constructor's parameter of nearly the same name: the
    // swatch keeps a reference, and the parameter is gone once the constructor returns.
    swatch_ = new ColourSwatch(colour_, this);
    Number(swatch_, ctl::kPartColourSwatch);
    auto* row = new QHBoxLayout;
    row->addLayout(grid, 1);
    row->addWidget(swatch_);
    top->addLayout(row);
    dialogs::AddOkCancel(this, top);
}

// --- dialog 141 ---

CalendarPrintDialog::CalendarPrintDialog(CMirellDoc& doc, QWidget* parent)
    : QDialog(parent), doc_(doc) {
    setWindowTitle(QStringLiteral("ｶﾚﾝﾀﾞｰ印刷"));
    Number(this, dlg::kCalendarPrint);
    // Comes before the controls are made, because FillControls takes their values from the state.
    state_.Open();
    // The font choice is held as a replaceable function. It returns false when the font is
    // cancelled; otherwise it changes font and colour in place, and ChooseFont stores both.
    chooseFont_ = [](QFont& font, QColor& colour, QWidget* parent) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, parent, QStringLiteral("ﾌｫﾝﾄ"));
        if (!ok) return false;
        font = chosen;
        // Cancelling the colour keeps the one the text had.
        const QColor c = QColorDialog::getColor(colour, parent, QStringLiteral("文字の色"));
        if (c.isValid()) colour = c;
        return true;
    };
    auto* properties = new QPushButton(QStringLiteral("ﾌﾟﾘﾝﾀｰのﾌﾟﾛﾊﾟﾃｨｰ"), this);
    LayOut(properties);
    NumberControls(properties);
    FillControls();
    ConnectControls(properties);
}

QLayout* CalendarPrintDialog::MakeMonthRow() {
    year_ = new MonthSpin(
        printing::kMinCalendarYear, printing::kMaxCalendarYear,
        [this](int steps) {
            // Years do not wrap: a step up at the last year gives that year again, while the month
            // keeps its value.
            const int y = std::clamp(state_.settings.year + steps, printing::kMinCalendarYear,
                                     printing::kMaxCalendarYear);
            MonthChanged(y, state_.settings.month);
        },
        this);
    month_ = new MonthSpin(
        1, 12,
        [this](int steps) {
            // The state does the month arithmetic, then ShowMonth copies year and month into the
            // boxes. From December 2023 one step up leads to January 2024, so both boxes change.
            state_.Step(steps);
            ShowMonth();
        },
        this);
    era_ = new QLabel(this);
    era_->setMinimumWidth(140);
    saturday_ = new QCheckBox(QStringLiteral("土曜日を休日"), this);
    weekdayColour_ = new QPushButton(QStringLiteral("曜日部分の色"), this);
    dateColour_ = new QPushButton(QStringLiteral("日付部分の色"), this);

    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(year_);
    monthRow->addWidget(new QLabel(QStringLiteral("年"), this));
    monthRow->addWidget(month_);
    monthRow->addWidget(new QLabel(QStringLiteral("月のカレンダー"), this));
    monthRow->addWidget(era_, 1);

    return monthRow;
}

// The index `which` is 0 for the title, 1 for the dates and 2 for the schedule. ChooseFont,
// UpdateFaces and NumberControls rely on the same order. The two extra widgets may be null.
QGroupBox* CalendarPrintDialog::MakeFontGroup(const QString& title, int which, QWidget* extra1,
                                              QWidget* extra2) {
    auto* g = new QGroupBox(title, this);
    auto* l = new QHBoxLayout(g);
    if (extra1) l->addWidget(extra1);
    if (extra2) l->addWidget(extra2);
    fontButtons_[which] = new QPushButton(QStringLiteral("ﾌｫﾝﾄ"), g);
    faces_[which] = new QLabel(g);
    faces_[which]->setMinimumWidth(120);
    l->addWidget(fontButtons_[which]);
    l->addWidget(faces_[which], 1);
    connect(fontButtons_[which], &QPushButton::clicked, this, [this, which] { ChooseFont(which); });
    return g;
}

QGroupBox* CalendarPrintDialog::MakeKindGroup() {
    auto* kindGroup = new QGroupBox(QStringLiteral("ｶﾚﾝﾀﾞｰの種類"), this);
    kinds_ = new QComboBox(kindGroup);
    for (const char* name : kKindNames) kinds_->addItem(QString::fromUtf8(name));
    style_ = new QPushButton(QStringLiteral("ｽﾀｲﾙ設定を行う"), kindGroup);
    frame_ = new QCheckBox(QStringLiteral("画像に枠を描く"), kindGroup);
    binding_ = new QCheckBox(QStringLiteral("綴込みを空ける"), kindGroup);
    auto* kl = new QVBoxLayout(kindGroup);
    kl->addWidget(kinds_);
    kl->addWidget(style_);
    kl->addWidget(frame_);
    kl->addWidget(binding_);

    return kindGroup;
}

void CalendarPrintDialog::LayOut(QPushButton* properties) {
    QLayout* monthRow = MakeMonthRow();
    english_ = new QRadioButton(QStringLiteral("英語"), this);
    japanese_ = new QRadioButton(QStringLiteral("日本語"), this);
    QGroupBox* titleGroup = MakeFontGroup(QStringLiteral("タイトル"), 0, english_, japanese_);
    // Radio buttons exclude each other among children of the same parent, so the two languages
    // must share this group box.
    english_->setParent(titleGroup);
    japanese_->setParent(titleGroup);
    QGroupBox* dateGroup = MakeFontGroup(QStringLiteral("日付け"), 1, nullptr, nullptr);
    QGroupBox* scheduleGroup = MakeFontGroup(QStringLiteral("予定"), 2, nullptr, nullptr);

    QGroupBox* kindGroup = MakeKindGroup();
    print_ = new QPushButton(QStringLiteral("印刷"), this);
    back_ = new QPushButton(QStringLiteral("戻る"), this);
    print_->setDefault(true);
    // The box takes its size from constants and reads the state only when painted, so it can be
    // created before the controls are filled.
    preview_ = new CalendarPreviewBox(*this);
    auto* colours = new QHBoxLayout;
    colours->addWidget(saturday_);
    colours->addStretch(1);
    colours->addWidget(weekdayColour_);
    colours->addWidget(dateColour_);
    auto* left = new QVBoxLayout;
    left->addLayout(monthRow);
    left->addLayout(colours);
    left->addWidget(preview_, 0, Qt::AlignHCenter);
    left->addWidget(titleGroup);
    left->addWidget(dateGroup);
    left->addWidget(scheduleGroup);
    auto* right = new QVBoxLayout;
    right->addWidget(kindGroup);
    right->addWidget(properties);
    right->addStretch(1);
    right->addWidget(print_);
    right->addWidget(back_);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(right);
    // Ties the window to the layout's size hint, so the user cannot resize the dialog.
    top->setSizeConstraint(QLayout::SetFixedSize);
}

// Gives the controls their resource numbers as object names. It uses the members directly and so
// has to follow LayOut.
void CalendarPrintDialog::NumberControls(QPushButton* properties) {
    Number(year_, ctl::kCalendarYear);
    Number(month_, ctl::kCalendarMonth);
    Number(era_, ctl::kCalendarEraTitle);
    Number(saturday_, ctl::kCalendarSaturdayHoliday);
    Number(weekdayColour_, ctl::kCalendarWeekdayColour);
    Number(dateColour_, ctl::kCalendarDateColour);
    Number(english_, ctl::kCalendarEnglish);
    Number(japanese_, ctl::kCalendarJapanese);
    Number(fontButtons_[0], ctl::kCalendarTitleFont);
    Number(fontButtons_[1], ctl::kCalendarDateFont);
    Number(fontButtons_[2], ctl::kCalendarScheduleFont);
    Number(faces_[0], ctl::kCalendarTitleFace);
    Number(faces_[1], ctl::kCalendarDateFace);
    Number(faces_[2], ctl::kCalendarScheduleFace);
    Number(kinds_, ctl::kCalendarKind);
    Number(style_, ctl::kCalendarStyleSettings);
    Number(frame_, ctl::kCalendarImageFrame);
    Number(binding_, ctl::kCalendarBindingMargin);
    Number(properties, ctl::kCalendarPrinterProperties);
    Number(preview_, ctl::kCalendarPreview);
}

// Copies the settings into the controls. It runs before ConnectControls, so it makes the dependent
// calls itself at the end: the month display, the face names and the enabling that goes with the
// kind.
void CalendarPrintDialog::FillControls() {
    filling_ = true;
    (state_.settings.titleLanguage == 1 ? english_ : japanese_)->setChecked(true);
    saturday_->setChecked(state_.settings.saturdayHoliday == 1);
    frame_->setChecked(state_.settings.imageFrame == 1);
    binding_->setChecked(state_.settings.bindingMargin == 1);
    kinds_->setCurrentIndex(state_.settings.kind);
    // Cleared before ShowMonth, which sets and clears the same flag itself.
    filling_ = false;
    ShowMonth();
    UpdateFaces();
    KindChanged(state_.settings.kind);
}

void CalendarPrintDialog::ConnectControls(QPushButton* properties) {
    connect(year_, &QSpinBox::valueChanged, this, [this](int y) {
        // ShowMonth writes to these boxes too. Without the check each such write would come back
        // as a month change and call ShowMonth again from inside itself.
        if (!filling_) MonthChanged(y, state_.settings.month);
    });
    connect(month_, &QSpinBox::valueChanged, this, [this](int m) {
        if (!filling_) MonthChanged(state_.settings.year, m);
    });
    connect(saturday_, &QCheckBox::toggled, this, [this](bool on) {
        state_.settings.saturdayHoliday = on ? 1 : 0;
        preview_->update();
    });
    // One connection covers both languages: choosing Japanese switches this button off, which
    // stores 0.
    connect(english_, &QRadioButton::toggled, this, [this](bool on) {
        state_.settings.titleLanguage = on ? 1 : 0;
        preview_->update();
    });
    connect(weekdayColour_, &QPushButton::clicked, this, [this] { ChooseColour(true); });
    connect(dateColour_, &QPushButton::clicked, this, [this] { ChooseColour(false); });
    connect(kinds_, &QComboBox::currentIndexChanged, this, [this](int k) {
        // A combo box reports −1 when it has no current item, and that must not reach the settings
        // as a kind.
        if (filling_ || k < 0) return;
        state_.settings.kind = k;
        KindChanged(k);
    });
    // The frame and binding choices are only stored; no repaint of the preview is requested for
    // them.
    connect(frame_, &QCheckBox::toggled, this,
            [this](bool on) { state_.settings.imageFrame = on ? 1 : 0; });
    connect(binding_, &QCheckBox::toggled, this,
            [this](bool on) { state_.settings.bindingMargin = on ? 1 : 0; });
    connect(properties, &QPushButton::clicked, this,
            [] { printing::PrinterPropertiesButton(/*updatePageSize=*/false); });
    connect(style_, &QPushButton::clicked, this, [this] { StyleSettings(); });
    connect(print_, &QPushButton::clicked, this, [this] { PrintOnePage(); });
    connect(back_, &QPushButton::clicked, this, &QDialog::reject);
}

QSpinBox* CalendarPrintDialog::YearEdit() const { return year_; }
QSpinBox* CalendarPrintDialog::MonthEdit() const { return month_; }
// Defined here rather than in the class, since turning the preview pointer into a QWidget pointer
// needs the full definition of CalendarPreviewBox.
QWidget* CalendarPrintDialog::Preview() const { return preview_; }

// Brings the boxes, the era text and the preview in line with the state. A box that already holds
// the right value is skipped, so text being typed is not rewritten under the cursor.
void CalendarPrintDialog::ShowMonth() {
    filling_ = true;
    if (year_->value() != state_.settings.year) year_->setValue(state_.settings.year);
    if (month_->value() != state_.settings.month) month_->setValue(state_.settings.month);
    filling_ = false;
    era_->setText(U8(state_.EraTitle()));
    preview_->update();
}

// The arguments go to the state first and the display is read back from it, so the boxes show the
// month the state holds after GoTo.
void CalendarPrintDialog::MonthChanged(int year, int month) {
    state_.GoTo(year, month);
    ShowMonth();
}

void CalendarPrintDialog::UpdateFaces() {
    const printing::LOGFONTA* fonts[3] = {&state_.settings.titleFont, &state_.settings.dateFont,
                                          &state_.settings.scheduleFont};
    // Shows the stored face names, which can differ from the installed family the font dialog
    // offers in their place.
    for (int i = 0; i < 3; ++i) faces_[i]->setText(U8(printing::FaceNameOf(*fonts[i])));
}

// Edits one font and its text colour, picked by the index that MakeFontGroup gave the button. Font
// and colour are worked on as local copies, so a cancelled choice leaves the settings unchanged.
void CalendarPrintDialog::ChooseFont(int which) {
    printing::CalendarSettings& s = state_.settings;
    printing::LOGFONTA* lf[3] = {&s.titleFont, &s.dateFont, &s.scheduleFont};
    printing::Colour* colour[3] = {&s.titleColour, &s.dateColour, &s.scheduleColour};
    QFont font = printing::MakeQFont(*lf[which], nullptr);
    // Remembers the family before the dialog opens, for the comparison further down. If the font
    // has no family list, its single family name is used.
    const QString offered = font.families().value(0, font.family());
    QColor textColour = ToQColor(*colour[which]);
    if (!chooseFont_ || !chooseFont_(font, textColour, this)) return;
    // The old font record is passed along with the new font, and the result is stored only after
    // its face name has been decided.
    printing::LOGFONTA chosen = dialogs::LogFontFromFont(font, *lf[which]);
    // The stored face stays when the user kept the installed face offered
    // for it, so a file written elsewhere keeps its name.
    if (font.family() == offered) printing::SetFaceName(chosen, printing::FaceNameOf(*lf[which]));
    *lf[which] = chosen;
    *colour[which] = printing::Colour(textColour.red()) |
                     (printing::Colour(textColour.green()) << 8) |
                     (printing::Colour(textColour.blue()) << 16);
    UpdateFaces();
    preview_->update();
}

// The reference `c` points into the settings, but the dialog receives the colour by value; the
// assignment after OK is what changes the calendar.
void CalendarPrintDialog::ChooseColour(bool weekday) {
    printing::Colour& c =
        weekday ? state_.settings.weekdayBackColour : state_.settings.dateBackColour;
    CalendarColourDialog dlg(
        weekday ? CalendarColourDialog::Part::Weekday : CalendarColourDialog::Part::Date, c, this);
    if (dlg.exec() != QDialog::Accepted) return;
    c = dlg.Colour();
    preview_->update();
}

// Kind 5 takes its layout from the style dialog, so its button is enabled while the frame and
// binding choices are disabled. For the other kinds it is the reverse. Disabled boxes keep their
// stored values.
void CalendarPrintDialog::KindChanged(int kind) {
    const bool style = kind == 5;
    style_->setEnabled(style);
    frame_->setEnabled(!style);
    binding_->setEnabled(!style);
    preview_->update();
}

void CalendarPrintDialog::StyleSettings() {
    // The dialog edits a copy of the style fields but borrows the live state for its preview, so
    // only the fields need to be taken over after OK.
    CalendarStyleDialog dlg(doc_, state_, printing::StyleFieldsOf(state_.settings), this);
    if (dlg.exec() != QDialog::Accepted) return;
    printing::SetStyleFields(state_.settings, dlg.Fields());
    preview_->update();
}

// --- dialog 187 ---

class StylePreviewBox : public QWidget {
  public:
    explicit StylePreviewBox(CalendarStyleDialog& dlg) : QWidget(&dlg), dlg_(dlg) {
        setFixedSize(240, 240);
    }

  protected:
    // Draws the page through the calendar dialog's own state, lent for the length of this call.
    // The style fields, kind and preview flag are replaced, the page is drawn, and all three are
    // set back; a return added in between would leave the caller's settings changed by a dialog
    // that may yet be cancelled.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(160, 160, 160));
        const printing::Rect& r = dlg_.page_;
        // Without a usable page rectangle only the grey background is shown.
        if (r.Width() <= 0 || r.Height() <= 0) return;
        // The page drawn at the size of its rectangle, with the preview flag
        // and the dialog's fields; the calendar dialog's own come back after.
        printing::RasterDevice page(r.Width(), r.Height());
        printing::CalendarState& st = dlg_.state_;
        // Both values must be taken before the dialog's fields go in, as they are the only record
        // of what to restore.
        const printing::StyleFields kept = printing::StyleFieldsOf(st.settings);
        const int kind = st.settings.kind;
        printing::SetStyleFields(st.settings, dlg_.fields_);
        st.settings.kind = 5;
        st.preview = true;
        printing::CalendarPageInput in;
        in.picture = &dlg_.doc_.image;
        in.previewBoxHeight = printing::kCalendarPreviewHeight;
        printing::StylePage(page, r.Width(), r.Height(), st, in);
        st.preview = false;
        st.settings.kind = kind;
        printing::SetStyleFields(st.settings, kept);
        p.drawImage(r.left, r.top, page.Image());
    }

  private:
    CalendarStyleDialog& dlg_;
};

CalendarStyleDialog::CalendarStyleDialog(CMirellDoc& doc, printing::CalendarState& state,
                                         const printing::StyleFields& fields, QWidget* parent)
    : QDialog(parent), doc_(doc), state_(state), fields_(fields) {
    setWindowTitle(QStringLiteral("ｶﾚﾝﾀﾞｰｽﾀｲﾙ指定型の設定"));
    Number(this, dlg::kCalendarStyle);
    // Builds one group of radio buttons from parallel arrays of texts and numbers, which must both
    // hold n entries, as must the output array. Each group box is the parent of its own buttons,
    // so a choice in one group does not clear another.
    auto radios = [this](const QString& title, QRadioButton** out, const char* const* texts,
                         const int* ids, int n, auto onPick) {
        auto* g = new QGroupBox(title, this);
        auto* l = new QVBoxLayout(g);
        for (int i = 0; i < n; ++i) {
            out[i] = new QRadioButton(QString::fromUtf8(texts[i]), g);
            Number(out[i], ids[i]);
            l->addWidget(out[i]);
            connect(out[i], &QRadioButton::toggled, this, [this, i, onPick](bool on) {
                // A change of choice fires twice, once for the button going off and once for the
                // one coming on; only the second counts. Refresh also checks buttons, and the flag
                // stops that from calling it again.
                if (!on || filling_) return;
                onPick(i);
                Refresh();
            });
        }
        return g;
    };
    // The stored value is the index in these lists, not the number of months: choosing six months
    // sets monthsPerPage to 2.
    static const char* const kMonths[] = {"１ヶ月", "２ヶ月", "６ヶ月", "１２ヶ月"};
    static const int kMonthIds[] = {1024, 1025, 1026, 1027};
    static const char* const kCorners[] = {"左上", "左下", "右上", "右下"};
    static const int kCornerIds[] = {1046, 1047, 1048, 1049};
    static const char* const kStyles[] = {"ｽﾀｲﾙ１", "ｽﾀｲﾙ２", "ｽﾀｲﾙ３"};
    static const int kStyleIds[] = {1030, 1031, 1032};
    QGroupBox* months = radios(QStringLiteral("印刷月の数"), months_, kMonths, kMonthIds, 4,
                               [this](int i) { fields_.monthsPerPage = i; });
    over_ = new QCheckBox(QStringLiteral("画像と日付けを重ねる"), this);
    Number(over_, 1002);
    QGroupBox* corners =
        radios(QStringLiteral("日付けの印刷位置"), positions_, kCorners, kCornerIds, 4,
               [this](int i) { fields_.datesOverImagePosition = i; });
    oneRow_ = new QCheckBox(QStringLiteral("日付けを横一列にする"), this);
    Number(oneRow_, 1003);
    desk_ = new QCheckBox(QStringLiteral("卓上ｶﾚﾝﾀﾞｰ形式"), this);
    Number(desk_, 1039);
    QGroupBox* styles = radios(QStringLiteral("卓上ｶﾚﾝﾀﾞｰｽﾀｲﾙ選択"), styles_, kStyles, kStyleIds, 3,
                               [this](int i) { fields_.deskCalendarStyle = i; });
    auto* properties = new QPushButton(QStringLiteral("ﾌﾟﾘﾝﾀｰのﾌﾟﾛﾊﾟﾃｨｰ"), this);
    Number(properties, 1009);
    preview_ = new StylePreviewBox(*this);
    Number(preview_, 1011);
    auto* note = new QLabel(QStringLiteral("このﾌﾟﾚﾋﾞｭｰは大まかなﾚｲｱｳﾄを確認するものです。\n"
                                           "実際に印刷した場合と微妙に違う場合もあります。"),
                            this);

    auto* controls = new QVBoxLayout;
    controls->addWidget(months);
    controls->addWidget(over_);
    controls->addWidget(corners);
    controls->addWidget(oneRow_);
    controls->addWidget(desk_);
    controls->addWidget(styles);
    auto* side = new QVBoxLayout;
    side->addWidget(preview_);
    side->addWidget(note);
    side->addWidget(properties);
    side->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addLayout(controls);
    row->addLayout(side);
    auto* top = new QVBoxLayout(this);
    top->addLayout(row);
    dialogs::AddOkCancel(this, top);
    top->setSizeConstraint(QLayout::SetFixedSize);

    connect(over_, &QCheckBox::toggled, this, [this](bool on) {
        if (filling_) return;
        fields_.datesOverImage = on ? 1 : 0;
        Refresh();
    });
    connect(oneRow_, &QCheckBox::toggled, this, [this](bool on) {
        if (filling_) return;
        fields_.datesInOneRow = on ? 1 : 0;
        Refresh();
    });
    connect(desk_, &QCheckBox::toggled, this, [this](bool on) {
        if (filling_) return;
        fields_.deskCalendar = on ? 1 : 0;
        Refresh();
    });
    // The printer's properties can change the page size, so the page rectangle is computed again
    // before the repaint.
    connect(properties, &QPushButton::clicked, this, [this] {
        printing::PrinterPropertiesButton(/*updatePageSize=*/false);
        Recompute();
        Refresh();
    });
    // Must come after the preview box is created, whose size it reads. setFixedSize has already
    // made that 240×240, so the size holds before the layout has run.
    Recompute();
    Refresh();
}

QWidget* CalendarStyleDialog::Page() const { return preview_; }

// Works out the page size and the rectangle that represents it in the preview. It does not
// repaint; its callers follow it with Refresh.
void CalendarStyleDialog::Recompute() {
    // The page's size is all the preview needs: measured, not printed on, so
    // the PDF file printer asks for no file here.
    printing::PageSize page = printing::JobPrinterPageSize();
    // The current job's page size is preferred, and the printer's own is asked for only when that
    // is unknown.
    if (!page.Known()) page = printing::PrinterPageSize();
    const printing::JobOptions job = printing::JobOptionsOf(printing::PrintPath::Calendar);
    // The calendar job's margins come off the page first, so the preview has the proportions of
    // the area left: a width of 4800 with a shrink of 100 counts as 4700.
    pageW_ = page.width - job.shrinkWidth;
    pageH_ = page.height - job.shrinkHeight;
    page_ = printing::StylePreviewPage(preview_->width(), preview_->height(), pageW_, pageH_);
}

// Makes the controls agree with the fields and decides which can be used. Every handler that
// changes a field ends here, since one choice can enable or disable others.
void CalendarStyleDialog::Refresh() {
    const printing::StyleEnabling e = printing::StyleDialogEnabling(fields_);
    filling_ = true;
    // The index is clamped for display only: a stored 7 checks the last button, while the field
    // stays 7 until the user picks another.
    months_[std::clamp(fields_.monthsPerPage, 0, 3)]->setChecked(true);
    positions_[std::clamp(fields_.datesOverImagePosition, 0, 3)]->setChecked(true);
    styles_[std::clamp(fields_.deskCalendarStyle, 0, 2)]->setChecked(true);
    over_->setChecked(fields_.datesOverImage != 0);
    oneRow_->setChecked(fields_.datesInOneRow != 0);
    desk_->setChecked(fields_.deskCalendar != 0);
    filling_ = false;
    desk_->setEnabled(e.desk);
    over_->setEnabled(e.overImage);
    oneRow_->setEnabled(e.oneRow);
    for (QRadioButton* r : positions_) r->setEnabled(e.positions);
    for (QRadioButton* r : styles_) r->setEnabled(e.styles);
    preview_->update();
}

// Opens the note editor for the day under a point given in preview coordinates. Day 0 means the
// point is on no day, and nothing opens.
void CalendarPrintDialog::EditDayAt(QPoint p) {
    const int day = printing::PreviewDayAt(p.x(), p.y(), preview_->BoxWidth(),
                                           preview_->BoxHeight(), state_.settings);
    if (day == 0) return;
    // The editor receives its own state for this date; the schedule changes only in
    // AcceptScheduleEdit, after OK.
    ScheduleEditDialog dlg(printing::BeginScheduleEdit(state_.schedule, state_.settings.year,
                                                       state_.settings.month, day),
                           this);
    if (dlg.exec() != QDialog::Accepted) return;
    printing::AcceptScheduleEdit(dlg.Result(), state_.schedule);
    preview_->update();
}

// Prints the month shown, and does nothing when the document has no picture. The dialog stays open
// afterwards, so another month can be printed.
void CalendarPrintDialog::PrintOnePage() {
    if (doc_.image.Empty()) return;
    printing::CalendarPageInput in;
    in.picture = &doc_.image;
    in.previewBoxHeight = preview_->BoxHeight();
    // The output name and colour profile are set on the job in advance, as RunPrintJob is given
    // only the path and the drawing function.
    printing::SetJobOutputName(
        printing::JobOutputStem(doc_.pathName, state_.settings.year, state_.settings.month));
    printing::SetJobPictureProfile(doc_.metadata.icc);
    printing::RunPrintJob(printing::PrintPath::Calendar,
                          [&](printing::PrinterDevice& d, int w, int h) {
                              printing::PrintCalendarPage(d, w, h, state_, in);
                          });
    // Shows the year and month again from the state, which was handed to the page drawing.
    ShowMonth();
}

// Escape, the window's close button and the back button all end here, which makes it the one place
// to pair Close with the Open in the constructor. Nothing in this dialog calls accept, so a new
// way out must also close the state.
void CalendarPrintDialog::reject() {
    state_.Close();
    QDialog::reject();
}

void RegisterCalendarCommand() {
    RegisterCommand(cmd::kCalendarPrint, [](CMainFrame& f, CMirellView& v) {
        CalendarPrintDialog dlg(v.Document(), &f);
        // Runs modally, so the dialog can keep its reference to the view's document. The commands
        // are brought up to date once it has closed.
        dlg.exec();
        f.UpdateCommandUI();
    });
}

}  // namespace app
