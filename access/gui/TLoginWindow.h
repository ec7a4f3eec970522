#pragma once

// The login window: shown by the core at start and after every log-off; it
// cannot be left without a valid login except by ending the program.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ulvex {

class TUserControl;

class TLoginWindow : public QDialog {
    Q_OBJECT
public:
    explicit TLoginWindow(TUserControl& core, QWidget* parent = nullptr);

    // The user chose "&Cancelar" (or the attempts ran out): end the program.
    bool cancelled() const { return m_cancelled; }
    int failedAttempts() const { return m_failed; }

    // The name the operating system runs the program under; empty when unknown.
    static QString osUserName();

    QLineEdit* editUsuario() const { return m_user; }
    QLineEdit* editSenha() const { return m_password; }

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void okClicked();
    void cancelClicked();

    TUserControl& m_core;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    int m_failed = 0;
    bool m_cancelled = false;
    bool m_leaving = false;
    bool m_exposed = false;
};

} // namespace ulvex
