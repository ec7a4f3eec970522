#pragma once

// The ruler above a rich-text editor: tick marks and three markers for the
// current paragraph's first-line, left and right indents. Dragging a marker
// and releasing it sets the paragraph's indents.

#include "richtext/RichTextEdit.h"

#include <QPointer>
#include <QWidget>

namespace ulvex {

class RichTextRuler : public QWidget {
    Q_OBJECT
public:
    // How pixel positions turn into points and back: the mission ruler cuts
    // fractions off, the history ruler rounds them.
    enum class Rounding { Truncate, Round };

    explicit RichTextRuler(QWidget* parent = nullptr);

    void setEditor(RichTextEdit* editor);
    void setRounding(Rounding rounding) { m_rounding = rounding; }

    // Markers, named as the editor windows name them.
    QWidget* FirstInd;
    QWidget* LeftInd;
    QWidget* RightInd;

    // Places the markers for these indents (points).
    void mostrarRecuos(const ParagraphIndents& indents);
    // The indents the markers' places stand for.
    ParagraphIndents recuosDosMarcadores() const;
    // Brings the markers in line with the editor's current paragraph.
    void sincronizar();

signals:
    // A marker was released; the editor's paragraph has these indents now.
    void indentsChanged(const ulvex::ParagraphIndents& indents);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int toPixels(qreal points) const;
    int toPoints(qreal pixels) const;

    QPointer<RichTextEdit> m_editor;
    Rounding m_rounding = Rounding::Truncate;
    bool m_dragging = false;
    int m_half = 0; // half the dragged marker's width
};

} // namespace ulvex
