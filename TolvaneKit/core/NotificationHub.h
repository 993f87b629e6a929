#pragma once
// The application's in-process notifications: a poster names a notification
// and may attach one value; every observer of that name is called at once,
// on the posting thread, before `post` returns. One hub lives in the
// application context; features take it by pointer in their constructors.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>

namespace tolvane {

class NotificationHub : public QObject {
    Q_OBJECT
public:
    explicit NotificationHub(QObject* parent = nullptr);

    /// Delivers `object` (and `userInfo`) to every observer of `name`, synchronously.
    void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});

    /// Calls `handler` for each later post of `name` until `context` is
    /// destroyed or the returned connection is disconnected.
    QMetaObject::Connection observe(const QString& name, QObject* context,
                                    std::function<void(const QVariant& object)> handler);
    /// The same, with the post's user information.
    QMetaObject::Connection observe(const QString& name, QObject* context,
                                    std::function<void(const QVariant& object, const QVariantMap& userInfo)> handler);

Q_SIGNALS:
    void posted(const QString& name, const QVariant& object, const QVariantMap& userInfo);
};

} // namespace tolvane
