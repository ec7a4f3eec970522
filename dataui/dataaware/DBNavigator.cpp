/*
 * Shows a bar of tool buttons that drive a dataset's navigation and editing. The constructor
 * builds one button per Button value from a spec table and routes each click to click(). click()
 * runs the matching dataset call, reports a refused save or delete through failed, and then
 * refreshes the buttons. setDataset connects the dataset's state, row, open, close and reset
 * signals to updateButtons, so the enabled states follow the dataset whoever changes it.
 */
#include "dataui/dataaware/DBNavigator.h"

#include "data/module/Dataset.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace ulvex {

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // The table is indexed by the Button enum, so its rows must stay in the enum's order.
    const struct {
        const char* name;
        QStyle::StandardPixmap icon;
        const char* text;
        const char* hint;
    } specs[ButtonCount] = {
        {"First", QStyle::SP_MediaSkipBackward, "", "Primeiro registro"},
        {"Prior", QStyle::SP_ArrowLeft, "", "Registro anterior"},
        {"Next", QStyle::SP_ArrowRight, "", "Próximo registro"},
        {"Last", QStyle::SP_MediaSkipForward, "", "Último registro"},
        {"Insert", QStyle::SP_FileDialogNewFolder, "+", "Inserir registro"},
        {"Delete", QStyle::SP_DialogDiscardButton, "−", "Apagar registro"},
        {"Edit", QStyle::SP_FileDialogDetailedView, "▲", "Alterar registro"},
        {"Post", QStyle::SP_DialogApplyButton, "✓", "Gravar alteração"},
        {"Cancel", QStyle::SP_DialogCancelButton, "✕", "Cancelar alteração"},
        {"Refresh", QStyle::SP_BrowserReload, "", "Atualizar dados"},
    };
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(specs[i].name));
        b->setIcon(style()->standardIcon(specs[i].icon));
        // The text symbol shows only when the current style gives no icon.
        if (b->icon().isNull())
            b->setText(QString::fromUtf8(specs[i].text));
        b->setToolTip(QString::fromUtf8(specs[i].hint));
        b->setMinimumSize(28, 26);
        // The index is captured by value, and each button calls click() with its own Button.
        connect(b, &QToolButton::clicked, this, [this, i] { click(Button(i)); });
        layout->addWidget(b);
        m_buttons[i] = b;
    }
    updateButtons();
}

void DBNavigator::setDataset(Dataset* dataset)
{
    // m_dataset is a QPointer, so a destroyed dataset reads as null here and is not disconnected.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (dataset) {
        connect(dataset, &Dataset::stateChanged, this, &DBNavigator::updateButtons);
        connect(dataset, &Dataset::rowChanged, this, &DBNavigator::updateButtons);
        connect(dataset, &Dataset::opened, this, &DBNavigator::updateButtons);
        connect(dataset, &Dataset::closed, this, &DBNavigator::updateButtons);
        connect(dataset, &Dataset::dataReset, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

void DBNavigator::click(Button b)
{
    Dataset* ds = m_dataset;
    // Checking the button's enabled state makes a call from code obey the same rules as a click on
    // the bar.
    if (!ds || !ds->isOpen() || !m_buttons[b]->isEnabled())
        return;
    switch (b) {
    case First:
        ds->first();
        break;
    case Prior:
        ds->prior();
        break;
    case Next:
        ds->next();
        break;
    case Last:
        ds->last();
        break;
    case Insert:
        ds->insert();
        break;
    case Delete:
        // Without a check the row is removed at once; a check that returns false leaves it.
        if (!m_deleteCheck || m_deleteCheck()) {
            const sql::Status st = ds->remove();
            // Only remove and post report failure; the results of the other calls are not
            // examined.
            if (!st)
                emit failed(st.message());
        }
        break;
    case Edit:
        ds->edit();
        break;
    case Post: {
        const sql::Status st = ds->post();
        if (!st)
            emit failed(st.message());
        break;
    }
    case Cancel:
        ds->cancel();
        break;
    case Refresh:
        ds->requery();
        break;
    case ButtonCount:
        break;
    }
    // Buttons are refreshed here as well, not only through the dataset's signals.
    updateButtons();
}

void DBNavigator::updateButtons()
{
    Dataset* ds = m_dataset;
    const bool open = ds && ds->isOpen();
    // Both Edit and Insert count as editing.
    const bool editing = open && (ds->state() == DatasetState::Edit || ds->state() == DatasetState::Insert);
    const bool rows = open && ds->recordCount() > 0;
    // First and Prior share the bof() test, and Next and Last share the eof() test.
    m_buttons[First]->setEnabled(open && !ds->bof());
    m_buttons[Prior]->setEnabled(open && !ds->bof());
    m_buttons[Next]->setEnabled(open && !ds->eof());
    m_buttons[Last]->setEnabled(open && !ds->eof());
    m_buttons[Insert]->setEnabled(open);
    // Delete and Edit need at least one record and no edit in progress. Post and Cancel are
    // enabled only during an edit, and Refresh only outside one.
    m_buttons[Delete]->setEnabled(rows && !editing);
    m_buttons[Edit]->setEnabled(rows && !editing);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    m_buttons[Refresh]->setEnabled(open && !editing);
}

} // namespace ulvex
