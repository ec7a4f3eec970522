#pragma once

// The Excel import window: opens a workbook, shows one sheet in a grid and
// copies its rows into a table of the main database chosen by the user.

#include "formats/sheet/Workbook.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTableView;
class QWidget;

namespace ulvex {

class AppContext;
class KeyPreview;
class SheetModel;

class TFrm_Xls : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Xls(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrm_Xls() override;

    // The menu command: creates the window, shows it modally and frees it.
    static void abrir(AppContext& ctx, QWidget* parent);

    // The text `Edit1` starts with.
    static QString textoInicial();

    QWidget* Painel_Dados;
    QTableView* DBxls;
    QWidget* Painel_Conf;
    QGroupBox* GB_CO;
    QLineEdit* Edit1;
    QComboBox* Destino;
    QListWidget* ListBox1;
    QPushButton* BtnAbrir;
    QPushButton* BtnRefresh;
    QPushButton* BtnGravar;
    QPushButton* BtnLiberar;
    QPushButton* BtnSair;
    QPushButton* BtnCancelar;
    QProgressBar* GB1;
    QStatusBar* StatusBar1;

    void BtnAbrirClick();
    // True when the sheet was opened.
    bool BtnRefreshClick();
    void BtnGravarClick();
    void BtnLiberarClick();
    void ListBox1DblClick();

    // The workbook open (`Ulvexxls`), its path, and the sheet shown (`Qxls`).
    bool conectado() const { return m_workbook != nullptr; }
    const QString& caminho() const { return m_path; }
    SheetModel* Qxls() const { return m_model; }
    // The row count of the last refresh (the gauge's maximum).
    int linhas() const { return m_rows; }
    bool gravando() const { return m_copying; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void preencheDestinos();
    void setGravando(bool on);

    AppContext& m_ctx;
    std::unique_ptr<sheet::Workbook> m_workbook;
    QString m_path;
    SheetModel* m_model;
    KeyPreview* m_keys = nullptr;
    int m_rows = 0;
    bool m_copying = false;
    bool m_cancel = false;
    bool m_closeAfter = false;
    QList<QWidget*> m_lockedWhileCopying;
    QList<bool> m_enabledBefore;
};

} // namespace ulvex
