#pragma once

// The navigation and keys every record window shares. RecordWindow is built
// on it, and windows that lay out their own panels (the registry, the
// cities) compose it:
//   - the move buttons over a dataset, each move followed by the window's
//     own reaction (its counter, loading the record into unbound fields);
//   - the browse and edit layouts of the navigation, confirmation and data
//     panels;
//   - the keys at window level, before the focused control: Enter as Tab
//     outside multi-line fields and, when the window has them, Insert
//     (include), Delete (change, never delete) and Esc (cancel while
//     entering, close while browsing). Esc and Enter never reach the dialog
//     itself, so neither rejects it nor presses a default button.
//
//     m_nav = new RecordNavigator(this);
//     m_nav->setDataset(dm->QCid);
//     m_nav->bindMove(SP_F, RecordNavigator::Move::First);
//     m_nav->setAfterMove([this] { limpa(); carrega(); });
//     m_nav->setPanels({Painel_Nav, Painel_OK, nullptr, true});

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QDialog;
class QKeyEvent;
class QWidget;

namespace ulvex {

class Dataset;
class KeyPreview;

class RecordNavigator : public QObject {
    Q_OBJECT
public:
    enum class Move { Prior, First, Last, Next };

    explicit RecordNavigator(QDialog* window);
    ~RecordNavigator() override;

    // ---- navigation
    void setDataset(Dataset* dataset);
    Dataset* dataset() const;
    // A click on `button` performs the move.
    void bindMove(QAbstractButton* button, Move move);
    // What the window does after every move (also when the dataset is empty).
    void setAfterMove(std::function<void()> after) { m_afterMove = std::move(after); }
    void move(Move move);

    // ---- browse and edit layouts
    struct Panels {
        QWidget* navigation = nullptr;   // Painel_Nav: shown while browsing
        QWidget* confirmation = nullptr; // Painel_Conf / Painel_OK: shown while editing
        QWidget* data = nullptr;         // enabled only while editing (none: the window's own)
        // The navigation panel is disabled as well while editing, so that its
        // buttons' keys do nothing then.
        bool navigationOffWhileEditing = false;
    };
    void setPanels(const Panels& panels) { m_panels = panels; }
    void browseLayout();
    void editLayout();

    // ---- keys
    struct Keys {
        QAbstractButton* insert = nullptr; // Insert performs onInsert while this button may be pressed
        QAbstractButton* change = nullptr; // Delete performs onChange likewise
        QAbstractButton* cancel = nullptr; // a button the rights disable is not reached by Esc either
        QWidget* editing = nullptr;        // enabled while a record is entered: Esc cancels, else closes
        std::function<void()> onInsert;
        std::function<void()> onChange;
        std::function<void()> onCancel;
        std::function<void()> onClose;
    };
    // Without keys the window has Enter as Tab only.
    void setKeys(Keys keys);
    void clearKeys();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* event, QWidget* focus);
    bool mayPress(const QAbstractButton* button) const;

    QDialog* m_window;
    QPointer<Dataset> m_dataset;
    std::function<void()> m_afterMove;
    Panels m_panels;
    Keys m_keys;
    bool m_hasKeys = false;
    KeyPreview* m_preview = nullptr;
};

} // namespace ulvex
