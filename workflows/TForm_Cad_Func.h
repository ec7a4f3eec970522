#pragma once

// The employees window: a record window on the data module's QFunc (table
// `FISCAL`, in name order), which stays open for the inspector lists of the
// other windows. One instance lives for the whole run: created at start-up,
// shown by its menu command, hidden when closed.

#include "dataui/recordwindow/RecordWindow.h"

class QCheckBox;
class QDateEdit;
class QLabel;

namespace ulvex {

class DBEdit;
class DBLookupComboBox;

class TForm_Cad_Func : public RecordWindow {
    Q_OBJECT
public:
    explicit TForm_Cad_Func(AppContext& ctx, QWidget* parent = nullptr);
    ~TForm_Cad_Func() override;

    // The window of the run, created hidden (at start-up).
    static TForm_Cad_Func* criar(AppContext& ctx, QWidget* parent);
    // The menu command: shows the window of the run modally (creating it
    // when there is none yet).
    static void abrir(AppContext& ctx, QWidget* parent);

    QWidget* Pag_L; // the list page
    DBEdit* DBText1;
    DBEdit* DBEdit2;
    DBEdit* DBEdit3;
    DBEdit* DBEdit4;
    DBEdit* DBEdit5;
    DBEdit* DBEdit1;
    DBEdit* DBEdit6;
    DBEdit* DBEdit7;
    DBEdit* DBEdit8;
    DBLookupComboBox* Cidade;
    DBEdit* DBEdit9;
    DBEdit* DBEdit10;
    DBEdit* DBEdit11;
    QCheckBox* VSaida;
    DBEdit* Datai;
    QDateEdit* DTi;
    DBEdit* Dataf;
    QDateEdit* DTf;
    QLabel* LSaida;

    void B_InsClick() override;
    void B_AltClick() override;
    void B_DelClick() override;
    void B_CancelClick() override;
    void B_ConfClick() override;
    void B_LocClick() override;
    // Checks before saving: the duplicate question, the leaving date, the name.
    bool validar() override;
    // The leaving date of the current row, shown with the counter.
    void mostraSaida();
    // Closes and opens QFunc again (the list in name order, on its first row).
    void reabre();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mostraCamposSaida(bool visivel);
    bool temSaida() const;
    // The current row changed: "Gravar Saida" ticked when it has a leaving date.
    void linhaMudou();
};

} // namespace ulvex
