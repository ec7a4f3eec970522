#pragma once

// The per-window rights applier: finds the window's controls under rights by
// objectName and locks or unlocks them. Created by TUserControl::attach(); a
// child of its window, so it leaves the core's list when the window goes.
//
// Lock: a control is disabled (and hidden under naInvisible); a menu item or
// action likewise; a tab page has its tab disabled (or hidden); a data field
// becomes read-only and shows "(Campo Bloqueado)". Locked objects carry the
// dynamic property "ulvexLocked" = true, which windows that set their own
// enabled states consult. Unlock undoes what the lock did.
//
// A data field is an object with a slot setRightsBlocked(bool, QString), or
// a line edit with the dynamic property "ulvexDataField" = true.

#include "access/core/UserControl.h"

#include <QObject>
#include <QPointer>

namespace ulvex {

class TUCControls : public QObject, public RightsApplier {
    Q_OBJECT
public:
    static constexpr const char* kBlockedText = "(Campo Bloqueado)";

    TUCControls(TUserControl& core, QObject* window, const QString& formName,
                TUCNotAllowed notAllowed);
    ~TUCControls() override;

    QString formName() const override { return m_formName; }
    TUCNotAllowed notAllowed() const override { return m_notAllowed; }
    void unlockControl(const QString& name) override;
    void lockControl(const QString& name) override;

    QObject* window() const { return m_window; }
    // The applier of a window, if it has one.
    static TUCControls* of(QObject* window);
    // Whether the layer has locked this control.
    static bool isLocked(const QObject* control);
    // Locks or unlocks one object as an applier with `notAllowed` would.
    static void setLocked(QObject* control, bool locked, TUCNotAllowed notAllowed);

    // Makes TUserControl::attach() create appliers of this kind.
    static void installFactory();

private:
    QObject* find(const QString& name) const;

    QPointer<TUserControl> m_core;
    QObject* m_window;
    QString m_formName;
    TUCNotAllowed m_notAllowed;
};

} // namespace ulvex
