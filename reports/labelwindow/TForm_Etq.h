#pragma once

// The label window: selects the folders to label (a range of folder
// numbers, a list of them, or all), chooses one or two columns and colour or
// black, and shows the label report in a print preview; a second tab prints
// two labels of free rich text; a third holds the label measures.

#include <QDialog>

class QAction;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace ulvex {

class AppContext;
class DBGrid;
class KeyPreview;
class RichTextEdit;
class RichTextToolBar;

// A radio group: a captioned box of exclusive choices that may also have
// none chosen (item index -1).
class RadioGroup : public QWidget {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton* button(int index) const;
    QGroupBox* box() const { return m_box; }

signals:
    void clicked(int index);

private:
    QGroupBox* m_box;
    QButtonGroup* m_group;
};

class TForm_Etq : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Etq(AppContext& ctx, QWidget* parent = nullptr);
    ~TForm_Etq() override;

    // The menu command: creates the window, shows it modally and frees it.
    static void abrir(AppContext& ctx, QWidget* parent);

    QTabWidget* PageControl1;

    // "Filtro e Impressão."
    QWidget* Painel_Dados;
    QLineEdit* ED_P1;
    QLineEdit* ED_P2;
    QPushButton* Btn_Filtra;
    QPushButton* Btn_Todos;
    QTableWidget* NP;
    QPushButton* Btn_Filtrar2;
    DBGrid* DB_Filtro;
    QLabel* L_Reg;
    QLabel* L_Pag;
    QWidget* Painel_Opcoes;
    QCheckBox* CB_Cor;
    RadioGroup* RBCol;
    QPushButton* BtnSaveConfig;
    QLabel* LPrin;
    QPushButton* Btn_Print;
    QPushButton* BtrnPrin;
    QPushButton* Btn_Cancel;
    QPushButton* Btn_Close;

    // "Etiqueta Livre"
    RichTextToolBar* ToolBar1;
    RichTextEdit* RE_1;
    RichTextEdit* RE_2;
    RadioGroup* RBCol_L;
    QPushButton* BtnSConfig;
    QLabel* LPrin_L;
    QPushButton* BtnPrint;
    QPushButton* BtrnPrin_L;
    QPushButton* Btn_Cancel_L;
    QPushButton* Btn_Close_L;

    // "Configuração da Etiqueta"
    QList<QDoubleSpinBox*> Medidas;

    // Tool bar, in order.
    QAction* AcAbrir;
    QAction* AcSalvar;
    QAction* AcImprimir;
    QAction* AcDesfazer;
    QAction* AcRecortar;
    QAction* AcCopiar;
    QAction* AcColar;
    QAction* AcNegrito;
    QAction* AcItalico;
    QAction* AcSublinhado;
    QAction* AcEsquerda;
    QAction* AcCentro;
    QAction* AcDireita;
    QAction* AcNumerado;
    QAction* AcFonte;

    void Btn_FiltraClick();
    void Btn_Filtrar2Click();
    void Btn_TodosClick();
    void Btn_PrintClick();
    void BtnPrintClick();
    void BtnSaveConfigClick();
    void BtrnPrinClick();
    void CB_CorClick();
    void Btn_CancelClick();
    // Counters of the selected folders and pages.
    void Contadores();

    // The list came from "&Todos" (printing then only says it is not built).
    bool listaTodos() const { return m_todos; }
    // The free-label editor the tools act on: the focused one, or null.
    RichTextEdit* editorAtivo() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* montaFiltro();
    QWidget* montaLivre();
    QWidget* montaConfiguracao();
    QWidget* montaImprimir(QLabel** printer, QPushButton** print, QPushButton** setup, QPushButton** cancel,
                           QPushButton** close, const char* suffix);
    void montaFerramentas();
    void mostraCor();
    void mostraImpressora();
    QString nomeImpressora() const;
    bool filtra(const QString& statement);
    // The label report of the selected folders, and the free labels, in a
    // print preview.
    void imprimeEtiquetas(int colunas, bool colorido);
    void imprimeLivres(int colunas);
    void gravaConfiguracao();
    void abreArquivo();
    void salvaArquivo();

    AppContext& m_ctx;
    KeyPreview* m_keys = nullptr;
    QString m_telaAnterior;
    bool m_todos = false;
    bool m_selecao = false; // a range or list filter of this window fills QAcao
};

} // namespace ulvex
