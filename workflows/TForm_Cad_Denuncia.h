#pragma once

// The complaints window: a record window on the data module's DS_Denuncia
// (table `DENÚNCIAS`), with the region and regional shown for the
// complaint's city, "Receber Denúncia", "Importar Denúncia" from the pending
// central complaints, the search window in mode "DEN", and the page "Missão":
// a rich-text editor in which "Montar Missão" lists the selected complaints.
//
//   TForm_Cad_Denuncia.cpp          layout, pattern operations, region shown
//   TForm_Cad_Denuncia_Importa.cpp  receiving and importing a complaint
//   TForm_Cad_Denuncia_Missao.cpp   the mission page

#include "dataui/recordwindow/RecordWindow.h"

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QMenuBar;

namespace ulvex {

class DBComboBox;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
class RichTextEdit;
class RichTextFile;
class RichTextPanel;
class RichTextRuler;
class RichTextStatusBar;
class RichTextToolBar;

class TForm_Cad_Denuncia : public RecordWindow {
    Q_OBJECT
public:
    explicit TForm_Cad_Denuncia(AppContext& ctx, QWidget* parent = nullptr);
    ~TForm_Cad_Denuncia() override;

    // The menu command: creates the window, shows it modally and frees it.
    static void abrir(AppContext& ctx, QWidget* parent);

    // The mark a pending central complaint gets in `Status no Focus` when
    // the complaint imported from it is saved.
    static QString marcaRecebida() { return QStringLiteral("RECEBIDA"); }

    // Menu "Tratar Denúncias".
    QMenuBar* MainMenu1;
    QMenu* TratarDenuncias1;
    QAction* Relatorios1;
    QAction* ReceberDenuncia1;
    QAction* ImportarDenuncia1;
    QAction* Imprimir1;

    QPushButton* BitBtn1; // "Im&primir", no action
    QPushButton* BitBtn2; // "Pas&ta", no action

    // Edit page.
    DBEdit* DBEdit1;
    DBEdit* DBEdit2;
    DBEdit* DBEDenuncia;
    DBEdit* DBEdit5;
    DBEdit* DBENome;
    DBEdit* DBEfrequencia;
    DBEdit* DBERua;
    DBEdit* DBEdit12;
    DBEdit* DBEdit13;
    DBMemo* Obs;
    QDateEdit* Data;
    DBEdit* DBEdit3; // hidden, paired with the picker Data
    DBLookupComboBox* DBLAcao;
    DBLookupComboBox* DBLFiscal;
    DBLookupComboBox* DBLLogradouro;
    DBLookupComboBox* DBLCid;
    DBLookupComboBox* DBLRegional;
    DBLookupComboBox* DBLRegiao;
    DBEdit* DBEBairro;
    DBComboBox* DBCUnidade;
    DBComboBox* DBCPrioridade;

    // List page.
    DBGrid* DBGLista; // the pattern's list grid
    QPushButton* BtnMontar;

    // Mission page.
    QWidget* TabSheet1;
    RichTextPanel* PainelMissao;
    RichTextEdit* Missao;
    RichTextToolBar* StandardToolBar;
    RichTextRuler* Ruler;
    RichTextStatusBar* StatusBar;
    RichTextFile* ArquivoMissao;

    // Tags of B_Alt (1 after B_Ins or B_Alt) and B_Del (1 after B_Del).
    int tagAlt() const;
    int tagDel() const;

    // Pattern operations with this window's specifics.
    void B_InsClick() override;
    void B_AltClick() override;
    void B_DelClick() override;
    void B_CancelClick() override;
    void BtnRefrehClick() override;
    void BtnFiltrarClick() override;

    // Shows in DBLRegiao and DBLRegional the region and regional of the city
    // shown in DBLCid (the stored codes stay).
    void mostraRegiao();
    // A city picked on DBLCid: the region and regional shown, and stored
    // with the city while the complaint is being edited.
    void cidadeEscolhida();

    // "Receber Denúncia": find a complaint and open it for editing.
    void ReceberDenunciaClick();
    // "Importar Denúncia": asks for the number, then importar().
    void ImportarDenunciaClick();
    // Creates a complaint from the pending central complaint with this
    // number and leaves the window editing it; false (with the message)
    // when there is none. Saving it marks the pending row, in one transaction.
    bool importar(const QString& numero);
    // The pending complaint whose import is being edited; empty when none.
    const QString& numeroImportado() const { return m_importado; }

    // "Montar Missão": a line per selected complaint at the end of the mission.
    void BtnMontarClick();
    // The line "Montar Missão" writes for the current complaint.
    QString linhaMissao() const;
    // "Im&primir": the mission, from its page, when it holds text.
    void ImprimirClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void criaPaginaDados();
    void criaMenu();
    void criaPaginaMissao();
    void abreListas();
    void setTags(int alt, int del);
    // Code of the `Região` row of a city (by name), or of "Interior".
    QVariant regiaoDaCidade(const QString& cidade) const;
    // Code of the regional of a city (by `CodCid`), or of "Não Definido".
    QVariant regionalDaCidade(const QVariant& codCid) const;
    void gravaRegiao();
    // Today in the picker `Data` and in the new complaint's `Data`.
    void dataDeHoje();
    void marcaImportacao(const QString& numero);
    void limpaImportacao();

    QString m_importado;
};

} // namespace ulvex
