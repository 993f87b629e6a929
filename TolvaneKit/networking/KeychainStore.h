#pragma once
// Small secrets of the application as keychain items: one item per account
// under one service name. A store made with a service name uses the system
// backing (the Secret Service, or its in-memory stand-in); `inMemory` stores
// never touch the system keychain. Copies of a store share its backing.

#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace tolvane {

class KeychainBacking;

class KeychainStore {
public:
    /// The service name of every item of the application.
    static constexpr const char* applicationService = "com.drovanix.tolvane";

    explicit KeychainStore(QString service);
    /// The store of the application's service.
    static KeychainStore application();
    /// A store of service "in-memory" seeded with `entries` (account -> value).
    static KeychainStore inMemory(const QHash<QString, QString>& entries = {});

    const QString& service() const { return m_service; }
    /// The item's text, or nothing when absent, unreadable or not UTF-8.
    std::optional<QString> read(const QString& account) const;
    /// Stores the UTF-8 bytes of `value`; true when stored.
    bool write(const QString& account, const QString& value) const;
    /// True when the item is gone afterwards (also when there was none).
    bool remove(const QString& account) const;
    /// True when items last only for this run because no system keychain answers.
    bool isStandIn() const;

private:
    KeychainStore(QString service, std::shared_ptr<KeychainBacking> backing);
    std::shared_ptr<KeychainBacking> backing() const;

    QString m_service;
    std::shared_ptr<KeychainBacking> m_backing; // none: the system backing at the time of the call
};

} // namespace tolvane
