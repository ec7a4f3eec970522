#pragma once

// The list window of the reports menu: the general list of the register
// (`LGeral`, on the data module's QUlvex) or one outcome list (`DBRel`, on
// QRel), a record counter, sorting by a column title, a print button that
// shows the list as the report TQRRel in the print preview, and from the
// general list a double click that opens the registry on that folder.

#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;

namespace ulvex {

class AppContext;
class Dataset;
class DBGrid;
struct ComandoResultado;

class TFormRel : public QDialog {
    Q_OBJECT
public:
    // Creation sorts the register by `Contador`.
    explicit TFormRel(AppContext& ctx, QWidget* parent = nullptr);
    ~TFormRel() override;

    // "Lista Geral" (Geral1Click).
    static void listaGeral(AppContext& ctx, QWidget* parent);
    // One of the seven outcome lists: the period asked in the date-range
    // dialog, then the list window.
    static void listaResultado(AppContext& ctx, QWidget* parent, const ComandoResultado& comando);

    QWidget* Painel1;
    DBGrid* LGeral;
    DBGrid* DBRel;
    QWidget* Painel2;
    QLabel* LReg;
    QPushButton* BtnSair;
    QPushButton* BTnPrint;

    void LGeralDblClick();
    void LGeralTitleClick(const QString& coluna);
    void DBRelTitleClick(const QString& coluna);
    void BTnPrintClick();

    // The dataset of the list on show.
    Dataset* listaMostrada() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void mostraGeral();
    void mostraResultado(const QString& caption);
    void contaRegistros(Dataset* q);

    AppContext& m_ctx;
    bool m_abrirCadastro = false;
};

} // namespace ulvex
