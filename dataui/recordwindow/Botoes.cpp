/*
 * Creates the record windows' panel buttons: each gets its parent, an object name from the Latin-1
 * text, and either a width derived from its caption or a style icon.
 */
#include "dataui/recordwindow/Botoes.h"

#include <QPushButton>
#include <QToolButton>

namespace ulvex {

QPushButton* botaoRegistro(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Neither auto-default nor default, so Enter never presses it.
    b->setAutoDefault(false);
    b->setDefault(false);
    QString plain = caption;
    plain.remove(QLatin1Char('&'));
    // The mnemonic ampersand is removed before measuring, so "&Sair" is measured as "Sair"; the
    // width is that text plus 24 px, and never below 64 px.
    b->setFixedWidth(qMax(64, b->fontMetrics().horizontalAdvance(plain) + 24));
    return b;
}

QToolButton* setaRegistro(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                          const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setAutoRaise(false);
    b->setMinimumSize(30, 28);
    return b;
}

} // namespace ulvex
