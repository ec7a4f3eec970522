#pragma once

// Configuration dialog "Configuração do Sistema.": for now the paths of the
// main and users databases, stored as `Banco` and `CUser` by "OK".

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace ulvex {

class AppContext;

class TFrm_Config : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Config(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrm_Config() override;

    // Shows the dialog modally over `parent` and reloads the settings copies
    // when it closes.
    static void run(AppContext& ctx, QWidget* parent);

    // Stores both paths (an empty path as "vazio"); false, with the message
    // shown, when the store cannot be written.
    bool store();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void browse(QLineEdit* edit, const QString& title);

    AppContext& m_ctx;
    QWidget* m_painel = nullptr;
    QLineEdit* m_banco = nullptr;
    QLineEdit* m_acesso = nullptr;
};

} // namespace ulvex
