#pragma once
// The small "Subscription" capsule of a model used through a subscription:
// caption-2 semibold text in the tint colour on the accent colour at 15 %.

#include <QtWidgets/QLabel>

namespace tolvane {

class SubscriptionBadge final : public QLabel {
    Q_OBJECT
public:
    explicit SubscriptionBadge(QWidget* parent = nullptr);
    static QString text() { return QStringLiteral("Subscription"); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolvane
