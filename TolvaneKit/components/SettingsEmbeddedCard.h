#pragma once
// The quieter card around a block of controls embedded in a settings page:
// its content stacked with 12 points between, 14 padding, on the secondary
// colour at 0.12 in a radius-14 rounded rectangle, without a border.

#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace tolvane {

class SettingsEmbeddedCard : public QWidget {
    Q_OBJECT
public:
    explicit SettingsEmbeddedCard(QWidget* parent = nullptr);
    SettingsEmbeddedCard(const QList<QWidget*>& content, QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    QVBoxLayout* stack() const { return m_stack; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_stack;
};

} // namespace tolvane
