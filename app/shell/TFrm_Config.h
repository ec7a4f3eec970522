#pragma once

// Configuration dialog "Configuração do Sistema.": database paths, desktop
// picture, log folder, SQL display and copy switches, search options. Every
// control carries a changed mark; "OK" stores the changed values, "&Aplicar"
// stores them and applies them at once (both databases reconnected, picture
// reloaded, log folder created, settings reloaded).

#include <QDialog>
#include <QHash>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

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

    // The changed mark of a control, by objectName ("E_Banco", "ShowSQL", ...).
    bool changed(const QString& control) const { return m_changed.value(control, false); }

    // "OK": stores every changed value; false, with the message shown, when
    // the store cannot be written.
    bool btnOkClick();
    // "&Aplicar": stores and applies; false when a step failed (its message
    // shown) and the remaining steps were not carried out.
    bool btnAplicarClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildPages(QTabWidget* pages);
    void fill();
    void mark(const QString& control, bool enableApply);
    void browse(QToolButton* button, QLineEdit* edit, const QString& title, const QString& filter,
                bool folderOnly);
    bool store(const QString& nome, const QString& texto, int inteiro);
    bool storeChanged();
    bool applySteps();

    AppContext& m_ctx;
    QWidget* m_painel = nullptr;
    QLineEdit* m_banco = nullptr;
    QLineEdit* m_acesso = nullptr;
    QLineEdit* m_img = nullptr;
    QLineEdit* m_log = nullptr;
    QCheckBox* m_showSql = nullptr;
    QCheckBox* m_gravaSql = nullptr;
    QCheckBox* m_pesq = nullptr;
    QCheckBox* m_pesqExata = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_aplicar = nullptr;
    QHash<QString, bool> m_changed;
    // "OK" was pressed since the dialog opened (the picture is then reloaded
    // only when its file exists).
    bool m_okPressed = false;
};

} // namespace ulvex
