#include "TolvaneKit/core/NotificationHub.h"

namespace tolvane {

NotificationHub::NotificationHub(QObject* parent) : QObject(parent) {}

void NotificationHub::post(const QString& name, const QVariant& object)
{
    Q_EMIT posted(name, object);
}

QMetaObject::Connection NotificationHub::observe(const QString& name, QObject* context,
                                                 std::function<void(const QVariant& object)> handler)
{
    return connect(
        this, &NotificationHub::posted, context,
        [name, handler = std::move(handler)](const QString& posted, const QVariant& object) {
            if (posted == name) handler(object);
        },
        Qt::DirectConnection);
}

} // namespace tolvane
