#pragma once

// The pending central complaints window: a record window on the data
// module's DsRadar (table `Denúncias_Radar_Pendentes`). "Rece&ber" and
// "&Refreh" turn the current pending complaint into a complaint, in the
// complaints window. The main window's `Radar_Aberto` is true while it exists.

#include "dataui/recordwindow/RecordWindow.h"

#include <QMap>

class QAction;
class QMenu;

namespace ulvex {

class DBEdit;
class DBMemo;

class TForm_Cad_Radar : public RecordWindow {
    Q_OBJECT
public:
    explicit TForm_Cad_Radar(AppContext& ctx, QWidget* parent = nullptr);
    ~TForm_Cad_Radar() override;

    // The menu command: creates the window, shows it modally and frees it.
    static void abrir(AppContext& ctx, QWidget* parent);

    QPushButton* BtnExp;  // "Rece&ber"
    QPushButton* BRefreh; // "&Refreh"
    QPushButton* BitBtn1; // "Im&primir", no action
    DBMemo* Obs1;         // `Obs No Radar`
    DBMemo* Obs2;         // `OBSERVAÇÃO`
    // The text field of each other column, by column name.
    QMap<QString, DBEdit*> campos;
    QMenu* ObsMenu;
    QAction* AlterarCor1;

    void BtnFiltrarClick() override {} // no action
    // Turns the current pending complaint into a complaint.
    void receber();
    // "Alterar Cor": the data panel's colour, stored.
    void alterarCor();

protected:
    QString sortedQuery(const QString& key) const override;
    void closeEvent(QCloseEvent* event) override;
};

} // namespace ulvex
