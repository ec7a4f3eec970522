/*
 * Locks and unlocks the controls of one window as the rights layer asks, and records on each
 * control, in dynamic properties, enough to undo the lock exactly. An applier is a child of its
 * window; it applies the window's rights once through ApplyWindowRights, registers with the core
 * and unregisters in its destructor if the core still exists. lockControl and unlockControl look a
 * control up by objectName among the window's descendants and pass it to setLocked. setLocked
 * treats data fields, actions (a menu through its menu action) and other widgets, including tab
 * pages through their tab, each in its own way. Unlocking a control the layer never locked does
 * nothing, so states the window set itself are kept.
 */
#include "access/gui/TUCControls.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace ulvex {

namespace {

// kLocked marks what the layer locked; kHidden is true when the layer hid a visible object and
// must show it again on unlock; kSavedText keeps a line edit's real text while the placeholder is
// shown.
const char* const kLocked = "ulvexLocked";
const char* const kHidden = "ulvexRightsHidden";
const char* const kSavedText = "ulvexSavedText";

// The tab widget and index of a tab page, when `w` is one.
QTabWidget* tabOf(QWidget* w, int* index)
{
    // A QTabWidget holds its pages inside an internal QStackedWidget, so a tab page's parent is
    // the stack and the stack's parent is the tab widget; indexOf returns -1 for anything that is
    // not one of its pages.
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (!tabs)
        return nullptr;
    *index = tabs->indexOf(w);
    return *index >= 0 ? tabs : nullptr;
}

bool isDataField(QObject* o)
{
    return o->metaObject()->indexOfMethod("setRightsBlocked(bool,QString)") >= 0
           || o->property("ulvexDataField").toBool();
}

void setDataFieldLocked(QObject* o, bool locked)
{
    const QString text = QString::fromUtf8(TUCControls::kBlockedText);
    // An object with the setRightsBlocked slot draws its own locked state from the flag and the
    // placeholder text; nothing else here touches it.
    if (o->metaObject()->indexOfMethod("setRightsBlocked(bool,QString)") >= 0) {
        QMetaObject::invokeMethod(o, "setRightsBlocked", Q_ARG(bool, locked), Q_ARG(QString, text));
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (!edit)
        return;
    if (locked) {
        // The text is saved only on the first lock: with "abc" shown, a lock saves "abc" and shows
        // the placeholder, and a second lock keeps "abc" instead of saving the placeholder.
        if (!edit->property(kLocked).toBool())
            edit->setProperty(kSavedText, edit->text());
        edit->setReadOnly(true);
        edit->setText(text);
    } else if (edit->property(kLocked).toBool()) {
        edit->setReadOnly(false);
        edit->setText(edit->property(kSavedText).toString());
        // Clearing the property drops the saved text once it has been restored.
        edit->setProperty(kSavedText, QVariant());
    }
}

} // namespace

TUCControls::TUCControls(TUserControl& core, QObject* window, const QString& formName,
                         TUCNotAllowed notAllowed)
    : QObject(window), m_core(&core), m_window(window), m_formName(formName),
      m_notAllowed(notAllowed)
{
    setObjectName(QStringLiteral("UCControls1"));
    // Rights are applied before the applier registers with the core.
    core.ApplyWindowRights(this);
    core.registerApplier(this);
}

TUCControls::~TUCControls()
{
    // m_core is a QPointer, so it is null when the core was destroyed first and no call reaches a
    // deleted core.
    if (m_core)
        m_core->unregisterApplier(this);
}

TUCControls* TUCControls::of(QObject* window)
{
    // An applier is created with its window as parent, so a search of direct children is enough to
    // find it.
    return window ? window->findChild<TUCControls*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

bool TUCControls::isLocked(const QObject* control)
{
    return control && control->property(kLocked).toBool();
}

QObject* TUCControls::find(const QString& name) const
{
    if (!m_window || name.isEmpty())
        return nullptr;
    // findChildren searches every descendant, so the same name can match several objects.
    const QList<QObject*> found = m_window->findChildren<QObject*>(name);
    // A widget or a menu item, not an applier or a layout of that name.
    for (QObject* o : found) {
        if (o->isWidgetType() || qobject_cast<QAction*>(o))
            return o;
    }
    // With no widget or action among the matches, the first match of any type is used.
    return found.isEmpty() ? nullptr : found.first();
}

void TUCControls::setLocked(QObject* control, bool locked, TUCNotAllowed notAllowed)
{
    // A QMenu is handled through its menu action, so the entry for the menu in its parent menu is
    // disabled or hidden.
    if (auto* menu = qobject_cast<QMenu*>(control))
        control = menu->menuAction();
    if (!control)
        return;
    const bool wasLocked = control->property(kLocked).toBool();
    if (!locked && !wasLocked)
        return; // as the window designed it
    // Hiding happens only when locking under naInvisible; other modes only disable or make
    // read-only.
    const bool hide = locked && notAllowed == naInvisible;

    if (isDataField(control)) {
        setDataFieldLocked(control, locked);
        if (auto* w = qobject_cast<QWidget*>(control)) {
            if (hide) {
                // kHidden stores whether the widget was visible; a widget that was already hidden
                // stores false and stays hidden after unlock.
                if (!w->property(kHidden).toBool())
                    w->setProperty(kHidden, !w->isHidden());
                w->hide();
            } else if (!locked && w->property(kHidden).toBool()) {
                w->show();
                w->setProperty(kHidden, QVariant());
            }
        }
    } else if (auto* action = qobject_cast<QAction*>(control)) {
        action->setEnabled(!locked);
        if (hide) {
            if (!action->property(kHidden).toBool())
                action->setProperty(kHidden, action->isVisible());
            action->setVisible(false);
        } else if (!locked && action->property(kHidden).toBool()) {
            action->setVisible(true);
            action->setProperty(kHidden, QVariant());
        }
    } else if (auto* w = qobject_cast<QWidget*>(control)) {
        w->setEnabled(!locked);
        int index = -1;
        QTabWidget* tabs = tabOf(w, &index);
        if (tabs)
            tabs->setTabEnabled(index, !locked);
        if (hide) {
            // Locking twice must not forget that the layer did the hiding.
            if (!w->property(kHidden).toBool())
                w->setProperty(kHidden, tabs ? tabs->isTabVisible(index) : !w->isHidden());
            if (tabs)
                tabs->setTabVisible(index, false);
            else
                w->hide();
        } else if (!locked && w->property(kHidden).toBool()) {
            if (tabs)
                tabs->setTabVisible(index, true);
            else
                w->show();
            w->setProperty(kHidden, QVariant());
        }
    }
    // Unlocking stores an invalid QVariant, which removes the property, so isLocked reads false
    // afterwards.
    control->setProperty(kLocked, locked ? QVariant(true) : QVariant());
}

void TUCControls::unlockControl(const QString& name)
{
    setLocked(find(name), false, m_notAllowed);
}

void TUCControls::lockControl(const QString& name)
{
    setLocked(find(name), true, m_notAllowed);
}

void TUCControls::installFactory()
{
    TUserControl::setApplierFactory(
        [](TUserControl& core, QObject* window, const QString& formName, TUCNotAllowed na) {
            // A window that already has an applier gets its rights applied again instead of
            // getting a second applier.
            if (TUCControls* existing = of(window)) {
                core.ApplyWindowRights(existing);
                return;
            }
            // The new applier is owned by the window it is created for.
            new TUCControls(core, window, formName, na);
        });
}

} // namespace ulvex
