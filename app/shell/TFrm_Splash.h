#pragma once

// The splash window shown while the program starts: borderless, centred on
// the screen, a sky-blue panel with the program's caption, the emblem, an
// author line and a line for start-up progress.

#include <QWidget>

class QLabel;

namespace ulvex {

class TFrm_Splash : public QWidget {
    Q_OBJECT
public:
    explicit TFrm_Splash(QWidget* parent = nullptr);

    // Shows the window and paints it at once.
    void showNow();
    // Start-up progress, painted at once.
    void setProgress(const QString& text);
    QString progress() const;

    static constexpr int kPanelColour = 15780518;

private:
    QLabel* m_progress = nullptr;
};

} // namespace ulvex
