#include "workflows/Campos.h"

#include "core/AppContext.h"
#include "dataui/recordwindow/Botoes.h"
#include "dataui/recordwindow/RecordWindow.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace ulvex {

QLabel* campoComRotulo(QGridLayout* grid, QWidget* control, const QString& caption, int row, int col, int span)
{
    auto* label = new QLabel(caption, grid->parentWidget());
    label->setBuddy(control);
    grid->addWidget(label, row * 2, col, 1, span, Qt::AlignBottom | Qt::AlignLeft);
    grid->addWidget(control, row * 2 + 1, col, 1, span);
    return label;
}

namespace {

void ajustaGrupo(RecordWindow& window)
{
    window.GB_Nav->setFixedSize(window.GB_Nav->sizeHint());
    window.centralizar();
}

} // namespace

QPushButton* botaoNavegacao(RecordWindow& window, const char* name, const QString& caption, QWidget* after)
{
    auto* layout = qobject_cast<QBoxLayout*>(window.GB_Nav->layout());
    QPushButton* b = botaoRegistro(window.GB_Nav, name, caption);
    const int at = after ? layout->indexOf(after) + 1 : layout->count();
    layout->insertWidget(at, b);
    ajustaGrupo(window);
    return b;
}

void retiraDaNavegacao(RecordWindow& window, QWidget* button)
{
    window.GB_Nav->layout()->removeWidget(button);
    button->hide();
    ajustaGrupo(window);
}

void compartilhaPM1(AppContext& ctx, std::initializer_list<QWidget*> panels)
{
    for (QWidget* panel : panels) {
        panel->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(panel, &QWidget::customContextMenuRequested, panel, [&ctx, panel](const QPoint& pos) {
            if (auto* pm1 = ctx.window<QMenu>(QStringLiteral("PM1")))
                pm1->popup(panel->mapToGlobal(pos));
        });
    }
}

} // namespace ulvex
