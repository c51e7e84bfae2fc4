// The full program's registrations against the command table: a row that
// names a dialog or a command runner is dead in the menu without one.
#include <QtTest>

#include "app/logic/command_table.h"
#include "app/main_window/extensions.h"
#include "app/main_window/mirell_app.h"

class ProgramCommandsTest : public QObject {
    Q_OBJECT
  private slots:
    void everyDialogAndHookRowHasItsRunner() {
        app::ClearExtensions();
        app::RegisterProgramCommands();
        int dialogs = 0, hooks = 0;
        for (const app::CommandSpec& c : app::CommandTable()) {
            if (c.kind == app::Kind::Dialog) {
                ++dialogs;
                QVERIFY2(app::HasDialog(c.id), qPrintable(QStringLiteral("dialog %1").arg(c.id)));
            } else if (c.kind == app::Kind::Hook) {
                ++hooks;
                QVERIFY2(app::HasCommand(c.id), qPrintable(QStringLiteral("command %1").arg(c.id)));
            }
        }
        QVERIFY(dialogs > 0 && hooks > 0);
        app::ClearExtensions();
    }
};

QTEST_MAIN(ProgramCommandsTest)
#include "program_commands_test.moc"
