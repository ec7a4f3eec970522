#pragma once

// The change-password window: the logged-in user replaces his own password.

#include <QDialog>

class QLineEdit;

namespace ulvex {

class TUserControl;

class TTrocaSenha : public QDialog {
    Q_OBJECT
public:
    explicit TTrocaSenha(TUserControl& core, QWidget* parent = nullptr);

    // "&Gravar": checks, saves, tells and closes.
    void gravar();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TUserControl& m_core;
    QLineEdit* m_atual = nullptr;
    QLineEdit* m_nova = nullptr;
    QLineEdit* m_confirma = nullptr;
};

} // namespace ulvex
