#pragma once

// The PAVD requests window: a record window on the data module's DsPavd
// (table `Controle PAVDs_RD`), with sorting, row colouring and the search
// window in mode "PAVD", which it opens on every click.

#include "dataui/recordwindow/RecordWindow.h"

class QDateEdit;

namespace ulvex {

class DBEdit;
class DBMemo;

class TForm_Cad_Pavd : public RecordWindow {
    Q_OBJECT
public:
    explicit TForm_Cad_Pavd(AppContext& ctx, QWidget* parent = nullptr);
    ~TForm_Cad_Pavd() override;

    // The menu command: creates the window, shows it modally and frees it.
    static void abrir(AppContext& ctx, QWidget* parent);

    DBEdit* DBEditData; // hidden, paired with the picker Data
    DBEdit* DBEdit2;
    DBEdit* DBEdit3;
    DBEdit* DBEdit4;
    DBEdit* DBEdit5;
    DBEdit* DBEdit6;
    DBEdit* DBEdit7;
    DBEdit* DBEdit8;
    DBEdit* DBEdit9;
    DBEdit* DBEdit10;
    DBEdit* DBEdit11;
    DBEdit* DBEdit12;
    DBMemo* Obs;
    QDateEdit* Data;

    void BtnFiltrarClick() override;

protected:
    QString sortedQuery(const QString& key) const override;
};

} // namespace ulvex
