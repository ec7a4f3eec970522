/*
 * Helpers that build the parts the workflow edit windows share: a grid for captioned controls
 * inside a group box, data-bound text and memo fields, a date picker set to today, a tab chain,
 * extra navigation buttons and a shared right-click popup. Every control is created as a child of
 * the widget it is given. campoComRotulo gives each logical row two grid rows, the caption above
 * its control. The navigation helpers change the box layout of the window's GB_Nav and then refit
 * the group and centre the window again.
 */
#include "workflows/Campos.h"

#include "core/AppContext.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/recordwindow/Botoes.h"
#include "dataui/recordwindow/RecordWindow.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace ulvex {

QGridLayout* gradeDeCampos(QGroupBox* box)
{
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(10);
    // A vertical spacing of one pixel keeps each caption right against the control under it.
    grid->setVerticalSpacing(1);
    return grid;
}

DBEdit* campoTexto(QWidget* parent, const char* name, Dataset* ds, const QString& field, int largura)
{
    auto* e = new DBEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setField(ds, field);
    // A width of zero or less keeps the control's default minimum width.
    if (largura > 0)
        e->setMinimumWidth(largura);
    return e;
}

DBMemo* campoMemo(QWidget* parent, const char* name, Dataset* ds, const QString& field, int altura)
{
    auto* m = new DBMemo(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setField(ds, field);
    m->setFixedHeight(altura);
    return m;
}

QDateEdit* seletorData(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDate(QDate::currentDate());
    return d;
}

void ordemDeTabulacao(const QList<QWidget*>& ordem)
{
    // Starting at 1 links each widget to the one before it, so {a, b, c} gives a→b and b→c. A list
    // with fewer than two widgets sets nothing.
    for (qsizetype i = 1; i < ordem.size(); ++i)
        QWidget::setTabOrder(ordem[i - 1], ordem[i]);
}

QLabel* campoComRotulo(QGridLayout* grid, QWidget* control, const QString& caption, int row, int col, int span)
{
    auto* label = new QLabel(caption, grid->parentWidget());
    label->setBuddy(control);
    // The caption takes grid row 2·row and the control the row after it, so row 2, column 1 puts
    // the caption at grid row 4 and the control at row 5.
    grid->addWidget(label, row * 2, col, 1, span, Qt::AlignBottom | Qt::AlignLeft);
    grid->addWidget(control, row * 2 + 1, col, 1, span);
    return label;
}

namespace {

void ajustaGrupo(RecordWindow& window)
{
    // The group is fixed at its size hint, so it grows or shrinks with the buttons it now holds.
    window.GB_Nav->setFixedSize(window.GB_Nav->sizeHint());
    window.centralizar();
}

} // namespace

QPushButton* botaoNavegacao(RecordWindow& window, const char* name, const QString& caption, QWidget* after)
{
    auto* layout = qobject_cast<QBoxLayout*>(window.GB_Nav->layout());
    QPushButton* b = botaoRegistro(window.GB_Nav, name, caption);
    // The new button goes just after `after`. If `after` sits at index 3, the button is inserted
    // at 4.
    const int at = after ? layout->indexOf(after) + 1 : layout->count();
    layout->insertWidget(at, b);
    ajustaGrupo(window);
    return b;
}

void retiraDaNavegacao(RecordWindow& window, QWidget* button)
{
    window.GB_Nav->layout()->removeWidget(button);
    // removeWidget only takes the button out of the layout and leaves it a child of the group, so
    // it is hidden to keep it off screen.
    button->hide();
    ajustaGrupo(window);
}

void compartilhaPM1(AppContext& ctx, std::initializer_list<QWidget*> panels)
{
    for (QWidget* panel : panels) {
        panel->setContextMenuPolicy(Qt::CustomContextMenu);
        // The popup is looked up by name on each click, so there is no popup while none named PM1
        // is registered. `ctx` is captured by reference and must outlive the panels. Using the
        // panel as the connection's context ends the connection when the panel is destroyed.
        QObject::connect(panel, &QWidget::customContextMenuRequested, panel, [&ctx, panel](const QPoint& pos) {
            if (auto* pm1 = ctx.window<QMenu>(QStringLiteral("PM1")))
                pm1->popup(panel->mapToGlobal(pos));
        });
    }
}

} // namespace ulvex
