#pragma once
// One budget's meter: the title, "<spent> / <limit>" in US dollars in the
// owner's locale, and a bar filled to spent / limit (capped at full, empty
// for a limit of 0 or less). Holds no state: `setAmounts` redraws at once.

#include <QtWidgets/QWidget>

class QLabel;
class QProgressBar;

namespace tolvane {

class SpendMeterRow final : public QWidget {
    Q_OBJECT
public:
    explicit SpendMeterRow(const QString& title, QWidget* parent = nullptr);
    void setAmounts(double value, double limit);

    /// "$3.50" in the owner's locale.
    static QString amount(double usd);
    QString amountsText() const;
    /// The bar's fill, 0…1000 (thousandths).
    int barValue() const;

private:
    QLabel* m_amounts;
    QProgressBar* m_bar;
};

} // namespace tolvane
