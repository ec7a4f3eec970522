#pragma once

// The about window: a coloured panel with the emblem, three centred lines
// naming the program and its version, and an OK button.

#include <QDialog>

class QLabel;
class QPushButton;

namespace ulvex {

class AppContext;

class TFrm_Sobre : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Sobre(AppContext& ctx, QWidget* parent = nullptr);

    // The three lines, top to bottom.
    static QStringList lines();

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppContext& m_ctx;
    QWidget* m_painel = nullptr;
};

} // namespace ulvex
