// The main window's menu is built from the menu the access layer grants
// rights on: same names, captions, parents and order.

#include "access/core/MainMenu.h"
#include "core/AppContext.h"
#include "tests/support/ScriptedDialogService.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "app/shell/TFormPrin.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

using namespace ulvex;

// The settings name a users database inside the temporary folder before the main window is built
// from this context.
class TestMenuDefinition : public QObject {
    Q_OBJECT

private slots:
    void sameTree()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("ulvex.reg")));
        store.writeText(QString::fromLatin1(kChave), QStringLiteral("CUser"),
                        dir.filePath(QStringLiteral("usuarios.db")));
        ScriptedDialogService dialogs;
        AppContext ctx(&store, &dialogs);
        TFormPrin form(ctx);

        // Each item with the item that encloses it.
        QHash<QAction*, QString> parents;
        // Top-level menus are never inserted into the map, so `parents.value()` gives them an
        // empty parent, and the definition's top items must carry an empty parent too.
        for (QAction* top : form.menuBar()->actions()) {
            // This is a `std::function` and not `auto` because the lambda calls itself through
            // `walk`.
            std::function<void(QAction*)> walk = [&](QAction* a) {
                if (!a->menu())
                    return;
                for (QAction* child : a->menu()->actions()) {
                    parents.insert(child, a->objectName());
                    walk(child);
                }
            };
            walk(top);
        }
        QStringList window;
        // Entries follow the order of `menuItems()`, so the comparison also checks that the window
        // keeps the definition's order.
        for (QAction* a : form.menuItems())
            window << a->objectName() + u'|' + a->text() + u'|' + parents.value(a);
        QStringList rights;
        for (const MenuItemDef& item : mainMenuDefinition())
            rights << item.name + u'|' + item.caption + u'|' + item.parent;
        // Each side is joined as "name|caption|parent", so a single list comparison covers all
        // three fields and their order.
        QCOMPARE(window, rights);
    }
};

QTEST_MAIN(TestMenuDefinition)
#include "tst_menudefinition.moc"
