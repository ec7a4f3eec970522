#pragma once

// The SQL console "Editor & Executor de comandos SQL": the statement text
// `MSql` filling the window and the bottom panel `Panel1` with `Btn_Cancel`
// and `Btn_Ok` centred side by side, and `Btn_Salvar` at its left. OK runs
// the text through the data module as one transaction (several statements
// separated by `;` run in order, all or nothing) and closes; a failure keeps
// the console open with the text. Salvar writes the text to a file.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace ulvex {

class AppContext;

class TForm_Exe_Sql : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Editor & Executor de comandos SQL";

    explicit TForm_Exe_Sql(AppContext& ctx, QWidget* parent = nullptr);

    // The open and save dialogs' filter.
    static QString filtro();

    void setTexto(const QString& texto);
    QString texto() const;
    // The file the text came from (empty: none), where Salvar starts.
    void setArquivo(const QString& arquivo) { m_arquivo = arquivo; }
    QString arquivo() const { return m_arquivo; }

    void Btn_OkClick();
    void Btn_CancelClick();
    // Save dialog, then the text written to the chosen file; false when
    // cancelled or when the file could not be written (the old file stays
    // whole, the text stays in the console and the message says why).
    bool Btn_SalvarClick();

    QPlainTextEdit* MSql;
    QWidget* Panel1;
    QPushButton* Btn_Cancel;
    QPushButton* Btn_Ok;
    QPushButton* Btn_Salvar;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void posicionaBotoes();

    AppContext& m_ctx;
    QString m_arquivo;
};

} // namespace ulvex
