/*
 * Puts the logic's messages on the screen and sets up the application's font, style, Qt
 * translation and wait cursor. The message box builds the buttons a message asks for, runs modally
 * and turns the clicked button back into a result, with a fixed answer when none was clicked. The
 * font functions walk a list of preferred families and take the first one installed. The set-up
 * functions work on the QApplication they are given, so it must exist before they are called.
 */
#include "app/main_window/ui_support.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QRawFont>
#include <QStyleOption>
#include <QTranslator>

namespace app {

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

platform::MsgResult QtMessageSink::Show(const platform::Message& m) {
    // A remark that stops nothing is no reason to stop the user.
    if (m.note) return platform::MsgResult::Ok;
    QMessageBox box;
    box.setWindowTitle(Q(m.caption));
    box.setText(Q(m.text));
    switch (m.icon) {
        case MsgIcon::None:
            break;
        case MsgIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MsgIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
    }
    // Buttons that this box does not have stay null, and the comparisons after exec() rely on that
    // to tell which one was clicked.
    QAbstractButton *ok = nullptr, *cancel = nullptr, *yes = nullptr, *no = nullptr;
    switch (m.buttons) {
        case MsgButtons::Ok:
            ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            break;
        case MsgButtons::OkCancel:
            ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            cancel = box.addButton(QStringLiteral("ｷｬﾝｾﾙ"), QMessageBox::RejectRole);
            break;
        case MsgButtons::YesNo:
            yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
            no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
            break;
        case MsgButtons::YesNoCancel:
            yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
            no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
            cancel = box.addButton(QStringLiteral("ｷｬﾝｾﾙ"), QMessageBox::RejectRole);
            break;
        case MsgButtons::SaveDiscardCancel:
            yes = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
            no = box.addButton(QStringLiteral("保存しない"), QMessageBox::DestructiveRole);
            cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
            break;
    }
    // Escape gives the most harmless answer the box offers: cancel first, then no, and OK only
    // where it is the sole button.
    if (cancel)
        box.setEscapeButton(cancel);
    else if (no)
        box.setEscapeButton(no);
    else if (ok)
        box.setEscapeButton(ok);
    // The cursor may be a wait cursor from the command that reports.
    const bool overridden = QGuiApplication::overrideCursor() != nullptr;
    // Override cursors form a stack. The arrow is pushed over the command's cursor and popped
    // after the box closes, which brings the wait cursor back; without an override there is
    // nothing to push or pop.
    if (overridden) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (overridden) QGuiApplication::restoreOverrideCursor();
    // May be null when the box closed without a click. The test for null comes first in each
    // comparison, since a null `clicked` would otherwise equal the null pointer of a button the
    // box lacks and pass for Yes.
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == yes) return MsgResult::Yes;
    if (clicked && clicked == no) return MsgResult::No;
    if (clicked && clicked == ok) return MsgResult::Ok;
    // Without a known button the answer is the one that changes nothing: No for a yes/no question,
    // Ok for a plain notice, Cancel for the rest.
    if (m.buttons == MsgButtons::YesNo) return MsgResult::No;
    return m.buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
}

namespace {

bool HasJapanese(const QFont& f) {
    // A QRawFont is one physical font, so the test is not misled by glyphs that Qt would borrow
    // from a fallback font when it draws text.
    QRawFont raw = QRawFont::fromFont(f, QFontDatabase::Japanese);
    if (!raw.isValid()) return false;
    // Kanji, hiragana and a half-width katakana letter.
    for (char32_t c : {U'写', U'の', U'ﾋ', U'ﾞ'})
        if (!raw.supportsCharacter(c)) return false;
    return true;
}

}  // namespace

void ChooseJapaneseFont(QApplication& a) {
    QFont f = QApplication::font();
    if (HasJapanese(f)) return;
    const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
    // The order is the preference: the first family that is installed wins, and the later ones are
    // not looked at.
    for (const char* want : {"Noto Sans CJK JP", "IPAPGothic", "IPAexGothic", "IPAGothic",
                             "VL PGothic", "TakaoPGothic"}) {
        if (families.contains(QString::fromUtf8(want))) {
            // pointSize() is −1 for a font whose size was set in pixels; 9 points stand in for it
            // then.
            QFont g(QString::fromUtf8(want), f.pointSize() > 0 ? f.pointSize() : 9);
            a.setFont(g);
            return;
        }
    }
    // None of the preferred families is there: take whichever Japanese family is listed first.
    // With no Japanese family at all the font stays as it was.
    if (!families.isEmpty())
        a.setFont(QFont(families.front(), f.pointSize() > 0 ? f.pointSize() : 9));
}

namespace {
// Changes how unchecked menu items are drawn and leaves everything else to the style it wraps.
class MirellStyle : public QProxyStyle {
  public:
    void drawControl(ControlElement ce, const QStyleOption* opt, QPainter* p,
                     const QWidget* w) const override {
        if (ce == CE_MenuItem) {
            if (const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(opt);
                mi && mi->checkType == QStyleOptionMenuItem::NonExclusive && !mi->checked) {
                // The option is const and belongs to the caller, so a copy is altered. The item
                // loses its check mark for this drawing alone; its action can still be checked.
                // Items of an exclusive group and checked items take the normal path below.
                QStyleOptionMenuItem plain(*mi);
                plain.checkType = QStyleOptionMenuItem::NotCheckable;
                QProxyStyle::drawControl(ce, &plain, p, w);
                return;
            }
        }
        QProxyStyle::drawControl(ce, opt, p, w);
    }
};
}  // namespace

// The application takes ownership of the style, so it is not deleted here.
void InstallStyle(QApplication& a) { a.setStyle(new MirellStyle); }

bool InstallQtJapanese(QApplication& a) {
    auto* tr = new QTranslator(&a);
    // By file name, not by the locale: the program speaks Japanese everywhere.
    if (!tr->load(QStringLiteral("qtbase_ja"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // The application is the parent and would keep the unloaded translator until it ends, so
        // it is deleted at once.
        delete tr;
        return false;
    }
    // The translator has to outlive its installation; being a child of the application, it does.
    return QCoreApplication::installTranslator(tr);
}

// Returns the first installed family of the list. The last resort is the system's fixed-pitch
// font, which need not have Japanese glyphs.
QString JapaneseMonospaceFamily() {
    const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
    for (const char* want :
         {"Noto Sans Mono CJK JP", "IPAGothic", "IPAexGothic", "Noto Sans CJK JP"})
        if (families.contains(QString::fromUtf8(want))) return QString::fromUtf8(want);
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

// Wait cursors may nest, since each object pushes one override and its destructor pops one. They
// must end in the reverse order of their start, because the pop takes whatever is on top.
WaitCursor::WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }

}  // namespace app
