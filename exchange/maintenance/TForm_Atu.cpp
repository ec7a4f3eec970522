/*
 * Drives CorrecaoCodCid from a fixed-size dialog. Button1Click runs the whole repair
 * synchronously, and the repair calls andamento between steps. andamento updates the label and bar
 * and pumps events, so a second click, a close or Escape can set `m_parar`; its negation,
 * returned, asks the repair to stop. When executar returns, termina reports the Resultado in a
 * message and closes the window. `m_rodando` is true only while executar runs, and it is what
 * turns the button, closeEvent and reject into stop requests.
 */
#include "exchange/maintenance/TForm_Atu.h"

#include "access/core/UserControl.h"
#include "core/AppContext.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

namespace ulvex {

namespace {

// Counts use Brazilian grouping, so 1234567 reads as "1.234.567".
QString numero(qint64 n)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n);
}

} // namespace

TForm_Atu::TForm_Atu(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Form_Atu"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setFixedSize(420, 112);

    Button1 = new QPushButton(QStringLiteral("Corrigir"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(8, 10, 130, 27);
    Button1->setAutoDefault(false);

    Sql = new QLabel(this);
    Sql->setObjectName(QStringLiteral("Sql"));
    Sql->setGeometry(8, 46, 404, 18);

    Atu_Pb = new QProgressBar(this);
    Atu_Pb->setObjectName(QStringLiteral("Atu_Pb"));
    Atu_Pb->setGeometry(8, 74, 404, 20);
    // A range of 0..1 at value 0 shows an empty bar until the first step sets the real total.
    Atu_Pb->setRange(0, 1);
    Atu_Pb->setValue(0);

    connect(Button1, &QPushButton::clicked, this, &TForm_Atu::Button1Click);
    attachRights(ctx, this, QStringLiteral("Form_Atu"), naDisabled);
}

void TForm_Atu::abrir(AppContext& ctx, QWidget* parent)
{
    TForm_Atu w(ctx, parent);
    w.exec();
}

void TForm_Atu::Button1Click()
{
    // Reached through processEvents inside andamento while the repair runs: it only flags the
    // stop, which the repair sees when the next callback returns false.
    if (m_rodando) {
        m_parar = true;
        Sql->setText(QStringLiteral("Parando ao fim do lote em andamento..."));
        return;
    }
    if (!m_ctx.dm())
        return;
    m_rodando = true;
    m_parar = false;
    Button1->setText(QStringLiteral("Por Favor Aguarde"));
    UFunction::Muda_Cursor(QStringLiteral("Ampuleta"));
    CorrecaoCodCid correcao(*m_ctx.dm());
    m_resultado = correcao.executar([this](const CorrecaoCodCid::Andamento& a) { return andamento(a); });
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
    m_rodando = false;
    termina();
}

bool TForm_Atu::andamento(const CorrecaoCodCid::Andamento& a)
{
    // Once a stop is asked, the label keeps the "Parando..." text instead of being overwritten. A
    // Gravacao step whose `contador` is still -1 names no case, so the label is left as it was.
    if (!m_parar) {
        if (a.fase == CorrecaoCodCid::Andamento::Fase::Leitura)
            Sql->setText(QStringLiteral("Lendo as pastas: %1 de %2").arg(numero(a.feitos), numero(a.total)));
        else if (a.contador >= 0)
            Sql->setText(QStringLiteral("Registro :") + QString::number(a.contador) + QStringLiteral(" = Cidade:")
                         + a.cidade);
    }
    // QProgressBar takes int, so counts above INT_MAX are clamped. The range is set on every call
    // because the total is only known from the steps.
    Atu_Pb->setRange(0, int(qMin<qint64>(a.total, INT_MAX)));
    Atu_Pb->setValue(int(qMin<qint64>(a.feitos, INT_MAX)));
    // The stop request is the one input expected meanwhile.
    QCoreApplication::processEvents();
    return !m_parar;
}

void TForm_Atu::termina()
{
    const CorrecaoCodCid::Resultado& r = m_resultado;
    const QString corrigidos = numero(r.corrigidos) + QStringLiteral(" registro(s) corrigido(s)");
    QString texto;
    if (r.falhou) {
        texto = QStringLiteral("A correção parou por um erro: ") + corrigidos
                + QStringLiteral("; os demais ficaram como estavam.");
        if (!r.erro.isEmpty())
            texto += QLatin1Char('\r') + r.erro;
    } else if (r.interrompida) {
        texto = QStringLiteral("Correção interrompida: ") + corrigidos
                + QStringLiteral("; os demais ficaram como estavam.");
    } else {
        texto = QStringLiteral("Correção concluída: ") + corrigidos + QStringLiteral(" de ") + numero(r.total)
                + QStringLiteral(" pasta(s).");
    }
    // The label shows the outcome on one line, with the message's '\r' breaks turned into spaces;
    // the message box below keeps the breaks.
    Sql->setText(QString(texto).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    m_ctx.fn().Mensagem(texto);
    // Cleared after the message is dismissed, just before the window closes.
    Sql->clear();
    accept();
}

void TForm_Atu::closeEvent(QCloseEvent* event)
{
    // Closing while the repair runs asks it to stop; the window closes when it has.
    if (m_rodando) {
        m_parar = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape while the repair runs asks it to stop instead of closing the window.
void TForm_Atu::reject()
{
    if (m_rodando) {
        m_parar = true;
        return;
    }
    QDialog::reject();
}

} // namespace ulvex
