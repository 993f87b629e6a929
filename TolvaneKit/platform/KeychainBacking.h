#pragma once
// Where keychain items are kept: generic passwords, one item per account under
// one service name. `system()` is the backing of the application's stores: the
// Secret Service, or an in-memory stand-in for this run when none answers. Tests
// install an in-memory backing with `setSystem`.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace tolvane {

class KeychainBacking {
public:
    virtual ~KeychainBacking() = default;

    /// The item's data, or nothing when absent or unreadable.
    virtual std::optional<QByteArray> read(const QString& service, const QString& account) = 0;
    /// Stores the item in place; true when stored.
    virtual bool write(const QString& service, const QString& account, const QByteArray& data) = 0;
    /// True when the item is gone afterwards (also when there was none).
    virtual bool remove(const QString& service, const QString& account) = 0;
    /// True while items last only for this run because the system keychain
    /// does not answer.
    virtual bool isStandIn() const { return false; }

    /// The backing of stores made with a service name.
    static std::shared_ptr<KeychainBacking> system();
    /// Replaces the system backing (tests, or a platform without a keychain).
    /// Passing nothing restores the default.
    static void setSystem(std::shared_ptr<KeychainBacking> backing);
};

} // namespace tolvane
