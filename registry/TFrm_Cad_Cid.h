#pragma once

// The cities window: the table `Municípios` in a grid over the data module's
// QCid, the current city in unbound edits, insert and update through the
// data module's list routines and deletion by key.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace ulvex {

class AppContext;
class Dataset;
class DBGrid;
class RecordNavigator;

class TFrm_Cad_Cid : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Cad_Cid(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrm_Cad_Cid() override;

    // The menu command: creates the window, shows it modally and frees it.
    static void abrir(AppContext& ctx, QWidget* parent);

    // 0 browse, 1 new city, 2 change city (kept in B_Conf's tag).
    int modo() const;
    // A new city or a change not yet confirmed.
    bool hasUnsavedInput() const { return modo() != 0; }

    QWidget* Painel_Dados;
    QLineEdit* E_Cod;
    QLineEdit* E_Cid;
    QLineEdit* E_Loc;
    QLineEdit* E_Reg;
    QLineEdit* E_RegD;
    DBGrid* DBGCid;
    QLabel* Lreg;
    QWidget* Painel_OK;
    QPushButton* B_Conf;
    QPushButton* B_Cancel;
    QWidget* Painel_Nav;
    QToolButton* SP_F;
    QToolButton* SP_P;
    QToolButton* SP_N;
    QToolButton* SP_L;
    QPushButton* B_Ins;
    QPushButton* B_Alt;
    QPushButton* B_Loc;
    QPushButton* B_Del;
    QPushButton* BitBtn1;
    QPushButton* B_sai;

    void SP_FClick();
    void SP_PClick();
    void SP_NClick();
    void SP_LClick();
    void B_InsClick();
    void B_AltClick();
    void B_ConfClick();
    void B_CancelClick();
    void B_DelClick();
    void B_LocClick();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What uses the city of this code ("3 pastas do cadastro de clandestinas
    // e 1 funcionário"); empty when nothing does.
    QString usosDaCidade(const QString& codigo) const;
    void setModo(int modo);
    void layoutNavegacao();
    void setEditsEnabled(bool enabled, bool withCode);
    void limpa();
    void carrega();

    AppContext& m_ctx;
    RecordNavigator* m_nav = nullptr;
};

} // namespace ulvex
