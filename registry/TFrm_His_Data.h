#pragma once

// The date dialog of the registry's related records: adds a dated row to one
// of the seven child tables of the shown case, or changes the date of rows,
// as the registry window's state says (the grid last used, the mode
// "INSERIR" or "UPDATE", the cell being changed). Every statement is asked
// for first and runs through the data module's Executa_Sql.

#include <QDialog>
#include <QString>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ulvex {

class AppContext;
class DBGrid;
class TFrm_Cad_Cla;

class TFrm_His_Data : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaptionPadrao = "Cadastro de Fiscalizações.";

    TFrm_His_Data(AppContext& ctx, TFrm_Cad_Cla& registro, QWidget* parent = nullptr);
    ~TFrm_His_Data() override;

    // The showing steps for the registry's grid and mode. False when the
    // dialog has nothing to work on (it has said so) and is not to be shown.
    bool prepara();

    QWidget* Painel_Dados;
    QLabel* LData;
    QDateEdit* Data;
    QLabel* LResut;
    DBGrid* DBResultado;
    QDateEdit* Data1;
    QLabel* LD;
    QCheckBox* CBDenuncia;
    QCheckBox* CBFinal;
    QLabel* Label1;
    QLineEdit* E_Oficio;
    QWidget* Painel_Conf;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

    void BtnOkClick();

    // The statement OK runs for the current state (empty when it runs none).
    QString comando() const;
    // The question asked before it runs.
    QString pergunta() const;

private:
    QString dataDe(const QDateEdit* picker) const;
    QString resultado() const;
    QString pasta() const;
    // A column of the row being changed in the registry's active grid.
    QString valorDaLinha(const QString& campo) const;
    bool variacaoFinalizacao() const;

    AppContext& m_ctx;
    TFrm_Cad_Cla& m_registro;
    bool m_preparado = false;
};

} // namespace ulvex
