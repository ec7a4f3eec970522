/*
 * Declares two dialogs for profiles. The first is the profile editor, which works in add mode when
 * given no row and in change mode when given one, and reports the number of the profile it saved
 * through savedId. The second is the profiles window, which keeps the listed profile rows beside
 * the grid that shows them, and offers commands to add, change, delete and edit access for the
 * profile under the cursor.
 */
#pragma once

// The profiles window and the profile editor.

#include "access/core/UserStore.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ulvex {

class TUserControl;

class TIncPerfil : public QDialog {
    Q_OBJECT
public:
    // Add mode when `row` is null.
    TIncPerfil(TUserControl& core, const ProfileRow* row, QWidget* parent = nullptr);
    int savedId() const { return m_savedId; }
    void gravar();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TUserControl& m_core;
    bool m_change = false;
    ProfileRow m_row;
    int m_savedId = 0;
    QLineEdit* m_descricao = nullptr;
    QPushButton* m_gravar = nullptr;
};

class TCadPerfil : public QDialog {
    Q_OBJECT
public:
    explicit TCadPerfil(TUserControl& core, QWidget* parent = nullptr);

    void reload(int id = 0);
    const QList<ProfileRow>& rows() const { return m_rows; }
    const ProfileRow* current() const;
    bool selectProfile(int id);

    void adicionar();
    void alterar();
    void excluir();
    void acessos();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TUserControl& m_core;
    QList<ProfileRow> m_rows;
    QTableWidget* m_grid = nullptr;
    bool m_loaded = false;
};

} // namespace ulvex
