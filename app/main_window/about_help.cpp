/*
 * Shows the about box with the machine's memory figures, and the help page in one reusable window.
 * The about path reads the kernel's memory text, parses it into two KiB values and lays them out
 * as labels in a modal dialog. The help path first applies the work directory setting, then brings
 * the page on disk into line with the compiled-in copy, and only then loads it into the browser. A
 * guarded pointer shared by the help functions tells whether the window still exists.
 */
#include "app/main_window/about_help.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <sstream>

#include "app/main_window/icons.h"
#include "app/main_window/ui_support.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/workdir.h"
#include "resources/dialog_ids.h"

// Compiled-in resources of a static library must be registered by hand.
static void InitMirellResources() { Q_INIT_RESOURCE(mirell); }

namespace app {

bool ParseMemInfo(const std::string& text, long& total, long& avail) {
    bool haveTotal = false, haveFree = false;
    std::istringstream in(text);
    std::string key;
    long value = 0;
    std::string unit;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        // A line whose second word is not a number fails here and is skipped. "MemTotal: 16384 kB"
        // gives the key "MemTotal:" and the value 16384; the unit stays unread.
        if (!(ls >> key >> value)) continue;
        if (key == "MemTotal:") {
            total = value;
            haveTotal = true;
        } else if (key == "MemAvailable:") {
            avail = value;
            haveFree = true;
        }
    }
    // Each output is written as soon as its line is found, so a false return can still have
    // changed one of them.
    return haveTotal && haveFree;
}

QString TotalMemoryLine(long kib) {
    return QString::asprintf("Total Physical Memory : %5ld KBytes", kib);
}
QString FreeMemoryLine(long kib) {
    return QString::asprintf("Free  Physical Memory : %5ld KBytes", kib);
}

void RunAboutBox(QWidget* parent) {
    QDialog d(parent);
    d.setObjectName(QString::number(dlg::kAbout));
    d.setWindowTitle(QStringLiteral("Mirell for Windoes95/NT4.0 ﾊﾞｰｼﾞｮﾝ情報"));
    auto* grid = new QGridLayout(&d);
    auto* icon = new QLabel(&d);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(new QLabel(QStringLiteral("写真ビュアー　Mirell Version 3.20"), &d), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("for Windows95/NT4.0"), &d), 1, 1);
    // These zeros are what the box shows when the file cannot be opened or a line is missing,
    // since the parser writes only what it finds.
    long total = 0, avail = 0;
    // /proc files report no size: read to the end.
    QFile info(QStringLiteral("/proc/meminfo"));
    std::string text;
    if (info.open(QIODevice::ReadOnly)) text = info.readAll().toStdString();
    ParseMemInfo(text, total, avail);
    QFont mono(JapaneseMonospaceFamily());
    auto* t = new QLabel(TotalMemoryLine(total), &d);
    auto* f = new QLabel(FreeMemoryLine(avail), &d);
    t->setFont(mono);
    f->setFont(mono);
    grid->addWidget(t, 2, 1);
    grid->addWidget(f, 3, 1);
    auto* buttons = new QDialogButtonBox(&d);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    grid->addWidget(buttons, 4, 0, 1, 2);
    d.exec();
}

namespace {
// The pointer becomes null by itself when the dialog is deleted, and the dialog deletes itself on
// closing, so the next request for help builds a new one.
QPointer<QDialog>& TheHelpWindow() {
    static QPointer<QDialog> w;
    return w;
}
}  // namespace

QWidget* HelpWindow() { return TheHelpWindow().data(); }

QString HelpPagePath() { return Q(platform::WorkFile("Mirell.html")); }

void ShowHelp(QWidget* parent) {
    // The work directory as it stands in the settings now.
    const std::string dir = platform::ReadSetting(platform::setting::kCurrentDir);
    // A single blank counts as unset, like an empty setting, and a directory that does not exist
    // leaves the work directory as it was. This has to come before the page's path is worked out
    // below.
    if (!dir.empty() && dir != " " && platform::IsDirectory(dir)) platform::SetWorkDirectory(dir);
    InitMirellResources();
    const QString path = HelpPagePath();
    QFile res(QStringLiteral(":/mirell/Mirell.html"));
    if (res.open(QIODevice::ReadOnly)) {
        const QByteArray ours = res.readAll();
        QFile cur(path);
        // Compared byte for byte: a missing, unreadable or differing page is written anew, an
        // identical one is left untouched.
        const bool same = cur.open(QIODevice::ReadOnly) && cur.readAll() == ours;
        cur.close();
        if (!same)
            platform::WriteWholeFile(S(path), ours.constData(), std::size_t(ours.size()),
                                     platform::Links::Refuse);
    }
    QPointer<QDialog>& w = TheHelpWindow();
    if (!w) {
        w = new QDialog(parent, Qt::Window);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setObjectName(QStringLiteral("help"));
        w->setWindowTitle(QStringLiteral("写真ﾋﾞｭｱｰ　Mirell のﾍﾙﾌﾟ"));
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        auto* browser = new QTextBrowser(w);
        // The page links only within itself: the browser follows them.
        browser->setOpenLinks(true);
        browser->setOpenExternalLinks(false);
        v->addWidget(browser);
        w->resize(720, 640);
    }
    // Looked up in the window because it may have been built by an earlier call, when the local
    // pointer above was never set.
    auto* browser = w->findChild<QTextBrowser*>();
    // From the file when it could be written, else straight from the program.
    if (QFile::exists(path))
        browser->setSource(QUrl::fromLocalFile(path));
    else if (res.isOpen() || res.open(QIODevice::ReadOnly)) {
        // The comparison above has already read the resource to its end; without going back to the
        // start, readAll would return nothing.
        res.seek(0);
        browser->setHtml(QString::fromUtf8(res.readAll()));
    }
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace app
