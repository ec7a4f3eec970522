#pragma once

// The users window: the list of users and the commands to add, change and
// delete them, set their passwords and edit their rights.

#include "access/core/UserStore.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace ulvex {

class TUserControl;

class TCadUser : public QDialog {
    Q_OBJECT
public:
    explicit TCadUser(TUserControl& core, QWidget* parent = nullptr);

    // Reopens the list and goes to the user `id` (the first row when absent).
    void reload(int id = 0);
    const QList<UserRow>& rows() const { return m_rows; }
    // The row under the cursor; null when the list is empty.
    const UserRow* current() const;
    bool selectUser(int id);

    void adicionar();
    void alterar();
    void excluir();
    void senha();
    void acessos();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void protectAdmin();

    TUserControl& m_core;
    QList<UserRow> m_rows;
    QTableWidget* m_grid = nullptr;
    QPushButton* m_excluir = nullptr;
    QPushButton* m_acessos = nullptr;
    QPushButton* m_senha = nullptr;
    bool m_loaded = false;
};

} // namespace ulvex
