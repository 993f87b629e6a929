/*
 * Stores text items by passing each call to a backing under the store's service name, converting
 * between QString and UTF-8 bytes on the way. The backing is either held by the store or looked up
 * per call, and the store itself caches no item.
 */
#include "TolvaneKit/networking/KeychainStore.h"

#include "TolvaneKit/platform/KeychainBacking.h"
#include "TolvaneKit/platform/KeychainMemoryBacking.h"

#include <QtCore/QStringDecoder>

namespace tolvane {

KeychainStore::KeychainStore(QString service)
    : m_service(std::move(service))
{
}

KeychainStore::KeychainStore(QString service, std::shared_ptr<KeychainBacking> backing)
    : m_service(std::move(service))
    , m_backing(std::move(backing))
{
}

KeychainStore KeychainStore::application()
{
    return KeychainStore(QString::fromLatin1(applicationService));
}

KeychainStore KeychainStore::inMemory(const QHash<QString, QString>& entries)
{
    const QString service = QStringLiteral("in-memory");
    // Backing and store get the same service name, since `read` and `write` pass the store's name
    // along with each account.
    return KeychainStore(service, std::make_shared<KeychainMemoryBacking>(service, entries));
}

std::shared_ptr<KeychainBacking> KeychainStore::backing() const
{
    return m_backing ? m_backing : KeychainBacking::system();
}

std::optional<QString> KeychainStore::read(const QString& account) const
{
    const std::optional<QByteArray> data = backing()->read(m_service, account);
    if (!data) return std::nullopt;
    // Stateless makes a multi-byte sequence cut off at the end an error, so truncated data yields
    // nothing rather than partial text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*data);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

bool KeychainStore::write(const QString& account, const QString& value) const
{
    return backing()->write(m_service, account, value.toUtf8());
}

bool KeychainStore::remove(const QString& account) const
{
    return backing()->remove(m_service, account);
}

bool KeychainStore::isStandIn() const
{
    return backing()->isStandIn();
}

} // namespace tolvane
