#pragma once
// A keychain service that says how each operation went, so that a caller can
// tell "no such item" from "no keychain answered".

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace tolvane {

class KeychainService {
public:
    enum class Outcome {
        ok,
        notFound,
        unavailable, // no keychain service answered
        failed,      // it answered with an error (denied, locked, ...)
    };
    struct Result {
        Outcome outcome = Outcome::failed;
        QByteArray data;
    };

    virtual ~KeychainService() = default;
    virtual Result readItem(const QString& service, const QString& account) = 0;
    /// Stores the item in place.
    virtual Result writeItem(const QString& service, const QString& account, const QByteArray& data) = 0;
    virtual Result removeItem(const QString& service, const QString& account) = 0;
};

} // namespace tolvane
