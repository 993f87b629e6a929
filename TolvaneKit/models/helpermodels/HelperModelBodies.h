#pragma once
// The change bodies of PUT "/api/home/orchestration-models", encoded with
// exactly their keys in this order ("label" of an add left out when absent).

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

/// {"cli", "id", "enabled"}.
struct HelperModelToggleBody {
    QString cli;
    QString id;
    bool enabled = false;
    QByteArray toJsonBytes() const;
};

/// {"action": "add", "cli", "id", "label"?}.
struct HelperModelAddBody {
    QString cli;
    QString id;
    std::optional<QString> label;
    QByteArray toJsonBytes() const;
};

/// {"action": "remove", "cli", "id"}.
struct HelperModelRemoveBody {
    QString cli;
    QString id;
    QByteArray toJsonBytes() const;
};

/// {"action": "reorder", "order": [{"cli", "id"}, ...]}: the whole new order.
struct HelperModelReorderBody {
    struct OrderItem {
        QString cli;
        QString id;
        friend bool operator==(const OrderItem&, const OrderItem&) = default;
    };
    QList<OrderItem> order;
    QByteArray toJsonBytes() const;
    friend bool operator==(const HelperModelReorderBody&, const HelperModelReorderBody&) = default;
};

} // namespace tolvane
