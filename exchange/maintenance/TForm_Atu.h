#pragma once

// The city-code repair window "Atualizando Tabelas.": `Button1` starts the
// repair ("Por Favor Aguarde" while it runs) and, pressed again, stops it
// after the batch under way; the label `Sql` names the case last handled and
// the bar `Atu_Pb` shows the progress. When the repair ends the window says
// how many cases were repaired and closes. Under rights as `Form_Atu`.

#include "exchange/maintenance/CorrecaoCodCid.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ulvex {

class AppContext;

class TForm_Atu : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Atualizando Tabelas.";

    explicit TForm_Atu(AppContext& ctx, QWidget* parent = nullptr);

    // Shows the window modally and frees it.
    static void abrir(AppContext& ctx, QWidget* parent);

    bool rodando() const { return m_rodando; }
    bool paradaPedida() const { return m_parar; }
    // The last repair's outcome.
    const CorrecaoCodCid::Resultado& resultado() const { return m_resultado; }

    // Starts the repair while idle; asks it to stop while it runs.
    void Button1Click();

    QPushButton* Button1;
    QLabel* Sql;
    QProgressBar* Atu_Pb;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool andamento(const CorrecaoCodCid::Andamento& a);
    void termina();

    AppContext& m_ctx;
    bool m_rodando = false;
    bool m_parar = false;
    CorrecaoCodCid::Resultado m_resultado;
};

} // namespace ulvex
