/*
 * Sends every notification through the one signal `posted`; each observer is a connection whose
 * lambda compares the name, so a post costs one comparison per observer, whatever its name.
 */
#include "TolvaneKit/core/NotificationHub.h"

namespace tolvane {

NotificationHub::NotificationHub(QObject* parent) : QObject(parent) {}

void NotificationHub::post(const QString& name, const QVariant& object, const QVariantMap& userInfo)
{
    Q_EMIT posted(name, object, userInfo);
}

QMetaObject::Connection NotificationHub::observe(const QString& name, QObject* context,
                                                 std::function<void(const QVariant& object)> handler)
{
    // A direct connection runs the handler on the posting thread even when `context` lives on
    // another; `context` only bounds the connection's life.
    return connect(
        this, &NotificationHub::posted, context,
        [name, handler = std::move(handler)](const QString& posted, const QVariant& object) {
            if (posted == name) handler(object);
        },
        Qt::DirectConnection);
}

QMetaObject::Connection NotificationHub::observe(
    const QString& name, QObject* context,
    std::function<void(const QVariant& object, const QVariantMap& userInfo)> handler)
{
    return connect(
        this, &NotificationHub::posted, context,
        [name, handler = std::move(handler)](const QString& posted, const QVariant& object,
                                             const QVariantMap& userInfo) {
            if (posted == name) handler(object, userInfo);
        },
        Qt::DirectConnection);
}

} // namespace tolvane
