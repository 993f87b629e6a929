#pragma once
// What a filter that leaves nothing shows: the caller's sentence and a
// "Clear filter" button.

#include <QtWidgets/QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace tolvane {

class FilterableNoMatchesView final : public QWidget {
    Q_OBJECT
public:
    FilterableNoMatchesView(const QString& message, std::function<void()> onClear, QWidget* parent = nullptr);

    QLabel* messageLabel() const { return m_message; }
    QAbstractButton* clearButton() const { return m_clear; }

private:
    QLabel* m_message = nullptr;
    QAbstractButton* m_clear = nullptr;
};

} // namespace tolvane
