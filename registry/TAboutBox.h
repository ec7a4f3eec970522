#pragma once

// The registry's about box "Sobre Ulvex.", centred on the screen: the
// program's line, the installed memory ("#,### KB") and the memory in use
// ("%d %"), a picture and OK.

#include <QDialog>

class QLabel;
class QPushButton;

namespace ulvex {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    struct Memoria {
        qint64 totalKb = -1; // -1: unknown
        int emUso = -1;      // percent; -1: unknown
    };
    // The system's memory status (from /proc/meminfo).
    static Memoria memoria();
    // "1.234.567 KB" and "37 %".
    static QString textoMemoria(qint64 kilobytes);
    static QString textoUso(int percent);

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* PhysMem;
    QLabel* FreeRes;
    QPushButton* OKButton;
};

} // namespace ulvex
