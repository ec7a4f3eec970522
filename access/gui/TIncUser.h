#pragma once

// The user editor: adds a user (with a proposed password) or changes one.

#include "access/core/UserStore.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace ulvex {

class TUserControl;

class TIncUser : public QDialog {
    Q_OBJECT
public:
    // Add mode when `row` is null.
    TIncUser(TUserControl& core, const UserRow* row, QWidget* parent = nullptr);

    // The number of the user saved (0 until saved).
    int savedId() const { return m_savedId; }
    void gravar();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadProfiles();
    int chosenProfile() const;

    TUserControl& m_core;
    bool m_change = false;
    UserRow m_row;
    int m_savedId = 0;
    QLineEdit* m_nome = nullptr;
    QLineEdit* m_login = nullptr;
    QLineEdit* m_email = nullptr;
    QComboBox* m_perfil = nullptr;
    QCheckBox* m_privilegiado = nullptr;
    QPushButton* m_gravar = nullptr;
};

} // namespace ulvex
