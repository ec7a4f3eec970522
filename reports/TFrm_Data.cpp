/*
 * Builds the period dialog of the outcome lists. Each end of the period has a calendar and a
 * masked date field kept in step: a click on a calendar writes dd/MM/yy into its field, and
 * leaving a field moves its date onto its calendar. OK takes the two calendar dates rather than
 * the field text, checks their order and writes them to the shared fields. Cancel, Esc and the
 * close box all go through reject, which writes the whole period.
 */
#include "reports/TFrm_Data.h"

#include "reports/ListasRelatorio.h"

#include "core/AppContext.h"
#include "core/UFunction.h"
#include "dataui/recordwindow/KeyPreview.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace ulvex {

namespace {

QLineEdit* campoData(QWidget* parent, const char* nome)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    // The mask takes six digits with a blank for each empty place, so an untouched field displays
    // exactly what vazio() returns.
    e->setInputMask(QStringLiteral("99/99/99; "));
    e->setFixedWidth(90);
    return e;
}

QCalendarWidget* calendario(QWidget* parent, const char* nome)
{
    auto* c = new QCalendarWidget(parent);
    c->setObjectName(QString::fromLatin1(nome));
    // The Brazilian Portuguese locale gives the calendar its month and day names, and each
    // calendar starts on today's date.
    c->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    c->setGridVisible(true);
    c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    c->setSelectedDate(QDate::currentDate());
    return c;
}

} // namespace

QString TFrm_Data::vazio()
{
    return QStringLiteral("  /  /  ");
}

TFrm_Data::TFrm_Data(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Frm_Data"));
    setWindowTitle(QStringLiteral("Defina os intervalos para o Relatório."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowSystemMenuHint);

    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(12, 12, 12, 12);
    grade->setHorizontalSpacing(16);
    auto* l1 = new QLabel(QStringLiteral("Data Inicial:"), this);
    l1->setObjectName(QStringLiteral("Label1"));
    auto* l2 = new QLabel(QStringLiteral("Data Final:"), this);
    l2->setObjectName(QStringLiteral("Label2"));
    MC1 = calendario(this, "MC1");
    MC2 = calendario(this, "MC2");
    MD1 = campoData(this, "MD1");
    MD2 = campoData(this, "MD2");
    l1->setBuddy(MD1);
    l2->setBuddy(MD2);
    grade->addWidget(l1, 0, 0);
    grade->addWidget(l2, 0, 1);
    grade->addWidget(MC1, 1, 0);
    grade->addWidget(MC2, 1, 1);
    grade->addWidget(MD1, 2, 0);
    grade->addWidget(MD2, 2, 1);

    auto* botoes = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancelar"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    grade->addLayout(botoes, 3, 0, 1, 2);

    setTabOrder(MD1, MD2);
    setTabOrder(MD2, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_Data::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_Data::BitBtn2Click);
    // editingFinished fires on Return or when focus leaves the field, so a typed date reaches its
    // calendar before OK reads the calendars.
    connect(MD1, &QLineEdit::editingFinished, this, [this] { MDExit(MD1, MC1); });
    connect(MD2, &QLineEdit::editingFinished, this, [this] { MDExit(MD2, MC2); });
    connect(MC1, &QCalendarWidget::clicked, this,
            [this](const QDate& d) { MD1->setText(d.toString(QStringLiteral("dd/MM/yy"))); });
    connect(MC2, &QCalendarWidget::clicked, this,
            [this](const QDate& d) { MD2->setText(d.toString(QStringLiteral("dd/MM/yy"))); });

    // Enter moves to the next control.
    m_keys = new KeyPreview(this, [this](QKeyEvent* e, QWidget* focus) {
        return KeyPreview::enterAsTab(this, e, focus);
    });
    // The fixed size is taken after every widget and layout is in place, so the dialog keeps its
    // natural size.
    setFixedSize(sizeHint());
}

TFrm_Data::~TFrm_Data() = default;

void TFrm_Data::perguntar(AppContext& ctx, QWidget* parent)
{
    // The dialog's result is ignored because both accept and reject write the shared fields.
    TFrm_Data dialogo(ctx, parent);
    dialogo.exec();
}

void TFrm_Data::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (QWidget* principal = m_ctx.mainWindow())
        move(principal->geometry().center() - rect().center());
    MD1->setFocus();
}

bool TFrm_Data::MDExit(QLineEdit* field, QCalendarWidget* calendar)
{
    // A blank field is accepted and leaves its calendar unchanged, so that end of the period is
    // the calendar's date: today, unless a day was clicked.
    if (field->displayText() == vazio())
        return true;
    const QDate d = leData(field->displayText());
    if (!d.isValid()) {
        // The message shows the trimmed text, and focus goes back to the field; returning false
        // stops BitBtn1Click.
        m_ctx.fn().Mensagem(QStringLiteral("Data inválida: ") + field->displayText().trimmed());
        field->setFocus();
        return false;
    }
    calendar->setSelectedDate(d);
    return true;
}

void TFrm_Data::BitBtn1Click()
{
    // A date typed and not yet left counts.
    if (!MDExit(MD1, MC1) || !MDExit(MD2, MC2))
        return;
    // The comparison uses the calendars, not the fields: equal dates pass, and a start one day
    // after the end is refused with focus back on MD1.
    if (MC1->selectedDate() > MC2->selectedDate()) {
        m_ctx.fn().Mensagem(QStringLiteral("A Data Inicial não pode ser posterior à Data Final."));
        MD1->setFocus();
        return;
    }
    SharedFields& s = m_ctx.shared();
    s.Data_Inicial = textoData(MC1->selectedDate());
    s.Data_Final = textoData(MC2->selectedDate());
    accept();
}

void TFrm_Data::BitBtn2Click()
{
    reject();
}

void TFrm_Data::reject()
{
    // Cancel, Esc and the close box: the whole period.
    SharedFields& s = m_ctx.shared();
    // This fixed start and today's date make up the period used whenever no range is confirmed.
    s.Data_Inicial = QStringLiteral("01/01/1998");
    s.Data_Final = textoData(QDate::currentDate());
    QDialog::reject();
}

} // namespace ulvex
