#include "app/shell/ShellPictures.h"

namespace ulvex::shellpictures {

QPixmap background()
{
    return QPixmap(QStringLiteral(":/ulvex/pictures/fundo.png"));
}

QPixmap emblem()
{
    return QPixmap(QStringLiteral(":/ulvex/pictures/torre.png"));
}

} // namespace ulvex::shellpictures
