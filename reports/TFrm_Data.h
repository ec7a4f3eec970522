#pragma once

// The date-range dialog of the outcome lists: a month calendar and a date
// field for each end of the period. OK leaves the two dates in the shared
// fields `Data_Inicial` and `Data_Final` (day/month/year); Cancel, Esc and
// the close box leave the whole period, 01/01/1998 to today. A start after
// the end is refused.

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ulvex {

class AppContext;
class KeyPreview;

class TFrm_Data : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Data(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrm_Data() override;

    // Shows the dialog modally; the shared fields are set either way.
    static void perguntar(AppContext& ctx, QWidget* parent);

    QCalendarWidget* MC1;
    QCalendarWidget* MC2;
    QLineEdit* MD1;
    QLineEdit* MD2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    void BitBtn1Click();
    void BitBtn2Click();
    // Leaving a date field: its date goes to its calendar. False when the
    // text is not a date (said, and the focus stays there).
    bool MDExit(QLineEdit* field, QCalendarWidget* calendar);

    // The text of a blank date field.
    static QString vazio();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    AppContext& m_ctx;
    KeyPreview* m_keys = nullptr;
};

} // namespace ulvex
