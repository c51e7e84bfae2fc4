// Qt's own dialogs speak Japanese like the rest of the program once Qt's
// Japanese translation is installed, whatever the desktop's language.
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "app/main_window/file_dialogs.h"
#include "app/main_window/ui_support.h"

// Installs the Japanese translation once, then builds real dialogs and reads the texts of their
// buttons and labels. The translation has to be in place before the first dialog, because widgets
// fetch their texts while they are built. The dialogs are Qt's own drawn ones, since the widgets
// of a native dialog could not be searched.
class QtJapaneseTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void standardDialogsHaveJapaneseButtons_data();
    void standardDialogsHaveJapaneseButtons();
    void fileDialogLabelsAreJapanese();
};

void QtJapaneseTest::initTestCase() {
    // An English desktop: the translation is chosen by name, not by locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(app::InstallQtJapanese(*qobject_cast<QApplication*>(QCoreApplication::instance())));
}

namespace {
// Collects the buttons of each button box in the dialog, with the & of their shortcut letters
// still in the text.
QStringList ButtonTexts(QWidget& d) {
    QStringList t;
    for (auto* box : d.findChildren<QDialogButtonBox*>())
        for (auto* b : box->buttons()) t << b->text();
    return t;
}
}  // namespace

void QtJapaneseTest::standardDialogsHaveJapaneseButtons_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("wanted");
    // The match is exact, so the shortcut letter in brackets belongs to the expected text.
    QTest::newRow("open") << "open" << QStringList{"開く(&O)", "キャンセル"};
    QTest::newRow("store") << "store" << QStringList{"保存(&S)", "キャンセル"};
    QTest::newRow("folder") << "folder" << QStringList{"選択(&C)", "キャンセル"};
    QTest::newRow("font") << "font" << QStringList{"OK", "キャンセル"};
    QTest::newRow("colour") << "colour" << QStringList{"OK", "キャンセル"};
}

void QtJapaneseTest::standardDialogsHaveJapaneseButtons() {
    QFETCH(QString, kind);
    QFETCH(QStringList, wanted);
    std::unique_ptr<QDialog> d;
    if (kind == u"open" || kind == u"folder") {
        auto* f = new QFileDialog;
        // A native dialog is drawn by the platform and has no QDialogButtonBox children to find.
        f->setOption(QFileDialog::DontUseNativeDialog, true);
        f->setAcceptMode(QFileDialog::AcceptOpen);
        // In directory mode the accepting button reads 選択 in place of 開く.
        if (kind == u"folder") f->setFileMode(QFileDialog::Directory);
        d.reset(f);
    } else if (kind == u"store") {
        // This is the program's own dialog class, so the store row also covers what that class
        // does to its buttons.
        d = std::make_unique<app::CSpecialFileDialog>(nullptr, 95, false);
    } else if (kind == u"font") {
        auto* f = new QFontDialog;
        f->setOption(QFontDialog::DontUseNativeDialog, true);
        d.reset(f);
    } else {
        auto* c = new QColorDialog;
        c->setOption(QColorDialog::DontUseNativeDialog, true);
        d.reset(c);
    }
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    const QStringList texts = ButtonTexts(*d);
    // Further buttons are allowed. On a failure the texts that were found are printed, joined by a
    // bar.
    for (const QString& w : wanted) QVERIFY2(texts.contains(w), qPrintable(texts.join(u'|')));
}

void QtJapaneseTest::fileDialogLabelsAreJapanese() {
    app::CSpecialFileDialog d(nullptr, 95, false);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QStringList labels;
    for (auto* l : d.findChildren<QLabel*>()) labels << l->text();
    // The label is accepted with or without a shortcut letter.
    QVERIFY2(labels.contains(QStringLiteral("ファイル名(&N):")) ||
                 labels.contains(QStringLiteral("ファイル名:")),
             qPrintable(labels.join(u'|')));
}

QTEST_MAIN(QtJapaneseTest)
#include "qt_japanese_test.moc"
