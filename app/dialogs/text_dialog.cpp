/*
 * Collects a text together with its font and colour. The choosers feed SetFont and SetColour,
 * which store the value in settings_ and update the widget that shows it; the constructor uses the
 * same two for the saved settings. Line ends are "\n" inside the edit box and "\r\n" outside,
 * converted on the way in and out.
 */
#include "app/dialogs/text_dialog.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/dialog_common.h"
#include "processing/qt/text_render.h"

namespace dialogs {

void ColourSample::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor c(GetR(colour), GetG(colour), GetB(colour));
    p.setPen(c);
    p.setBrush(c);
    // An outline drawn with a one-pixel pen covers one pixel more than its rectangle each way, so
    // 39 x 19 fills the 40 x 20 widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

TextDialog::TextDialog(const std::string& text, QWidget* parent)
    : QDialog(parent), settings_(LoadTextSettings()) {
    setWindowTitle(QStringLiteral("文字の入力"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("入力文字"), this));
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("text"));
    QString t = QString::fromStdString(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The cut comes after the line ends are converted, so a line break counts as one character of
    // the limit, not two.
    edit_->setPlainText(t.left(kMaxChars));
    edit_->setMinimumSize(360, 160);
    // Signals are blocked during the cut, or setPlainText would call this again. It also puts the
    // cursor at the start, hence the move to the end. Text inserted in the middle of a full box
    // pushes out characters at its tail.
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        const QString s = edit_->toPlainText();
        if (s.size() > kMaxChars) {
            QSignalBlocker block(edit_);
            edit_->setPlainText(s.left(kMaxChars));
            edit_->moveCursor(QTextCursor::End);
        }
    });
    top->addWidget(edit_);
    auto* row = new QHBoxLayout;
    face_ = new QLabel(this);
    face_->setObjectName(QStringLiteral("face"));
    row->addWidget(face_, 1);
    auto* font = new QPushButton(QStringLiteral("ﾌｫﾝﾄ"), this);
    font->setObjectName(QStringLiteral("font"));
    // Push buttons in a QDialog are auto-default, so without this Enter could open the font
    // chooser.
    font->setAutoDefault(false);
    auto* colour = new QPushButton(QStringLiteral("ｶﾗｰ"), this);
    colour->setObjectName(QStringLiteral("colour"));
    colour->setAutoDefault(false);
    sample_ = new ColourSample(this);
    sample_->setObjectName(QStringLiteral("sample"));
    row->addWidget(font);
    row->addWidget(colour);
    row->addWidget(sample_);
    top->addLayout(row);
    AddOkCancel(this, top);
    connect(font, &QPushButton::clicked, this, &TextDialog::ChooseFont);
    connect(colour, &QPushButton::clicked, this, &TextDialog::ChooseColour);
    // These two write to face_, edit_ and sample_, so they come after the widgets are made.
    SetFont(settings_.font);
    SetColour(settings_.colour);
}

std::string TextDialog::text() const {
    // The limit applies before "\n" grows to "\r\n", so the result may be longer than kMaxChars:
    // "a\nb" counts as three here and leaves as four.
    QString s = edit_->toPlainText().left(kMaxChars);
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return s.toStdString();
}

void TextDialog::SetFont(const image::LOGFONTA& lf) {
    settings_.font = lf;
    face_->setText(QString::fromStdString(image::FaceNameOf(lf)));
    // The stamp's own font choice, so what is typed looks as it will be stamped.
    edit_->setFont(processing::qt::FontFromLogFont(lf));
}

void TextDialog::SetColour(ColorRef c) {
    // Keeps the three colour bytes and drops the top one: 0x02FFFFFF becomes 0xFFFFFF.
    settings_.colour = c & 0xFFFFFF;
    sample_->colour = settings_.colour;
    sample_->update();
}

void TextDialog::ChooseFont() {
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, processing::qt::FontFromLogFont(settings_.font), this,
                                        QStringLiteral("ﾌｫﾝﾄ"));
    if (ok) SetFont(LogFontFromFont(chosen, settings_.font));
}

void TextDialog::ChooseColour() {
    ColorRef c = settings_.colour;
    QColor chosen =
        QColorDialog::getColor(QColor(GetR(c), GetG(c), GetB(c)), this, QStringLiteral("ｶﾗｰ"));
    // Cancelling the chooser gives an invalid colour, which leaves the old one in place.
    if (chosen.isValid()) SetColour(MakeRgb(chosen.red(), chosen.green(), chosen.blue()));
}

void TextDialog::accept() {
    // Font and colour choices reach settings_ at once but are saved only here, so Cancel leaves
    // the stored ones as they were.
    SaveTextSettings(settings_);
    QDialog::accept();
}

}  // namespace dialogs
