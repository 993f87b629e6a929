/*
 * Keeps an edited provider beside the confirmed one, and lets only answers from the injected steps
 * move the confirmed one. `refresh` and `choose` both end in `apply` on success, while
 * `setProvider` changes just the shown value. Until a first answer has been applied, `choose` does
 * nothing.
 */
#include "TolvaneKit/stores/harness/HostedProviderSelection.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/TolvaneIconMap.h"
#include "TolvaneKit/networking/ErrorUserText.h"

#include <QtCore/QPointer>

namespace tolvane {

HostedProviderSelection::Choice HostedProviderSelection::Choice::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"provider")};
}

QByteArray HostedProviderSelection::Choice::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("provider"), provider);
    return w.toOrderedBytes();
}

HostedProviderSelection::HostedProviderSelection(Load load, Save save, QObject* parent)
    : QObject(parent)
    , m_load(std::move(load))
    , m_save(std::move(save))
{
}

void HostedProviderSelection::setProvider(const QString& provider)
{
    if (m_provider == provider) return;
    m_provider = provider;
    Q_EMIT changed();
}

void HostedProviderSelection::setError(std::optional<QString> error)
{
    if (m_error == error) return;
    m_error = std::move(error);
    Q_EMIT changed();
}

void HostedProviderSelection::apply(const Choice& choice)
{
    // Worked out before the assignments below wipe out the difference. `!m_loaded` makes the first
    // confirmation signal even when the answer equals the default in both fields.
    const bool differs = m_error || m_saved != choice.provider || m_provider != choice.provider || !m_loaded;
    m_error.reset();
    TolvaneIconMap::setHostedProvider(choice.provider);
    // The confirmed value first, so the shown value's change never asks for a save.
    m_saved = choice.provider;
    m_provider = choice.provider;
    m_loaded = true;
    if (differs) Q_EMIT changed();
}

QCoro::Task<void> HostedProviderSelection::refresh()
{
    QPointer<HostedProviderSelection> self(this);
    try {
        auto reading = m_load();
        const Choice choice = co_await std::move(reading);
        if (!self) co_return;
        apply(choice);
    } catch (...) {
        if (!self) co_return;
        setError(QStringLiteral("Could not read the provider: ") + ErrorUserText::of(std::current_exception()));
    }
}

QCoro::Task<void> HostedProviderSelection::choose(QString key)
{
    if (!m_loaded || key == m_saved) co_return;
    QPointer<HostedProviderSelection> self(this);
    try {
        auto saving = m_save(key);
        const Choice choice = co_await std::move(saving);
        if (!self) co_return;
        // The answer is applied rather than `key`, so what is shown is what the save step
        // confirmed.
        apply(choice);
    } catch (...) {
        if (!self) co_return;
        const QString text = QStringLiteral("Save failed: ") + ErrorUserText::of(std::current_exception());
        // Goes back to the confirmed value so that an unsaved pick does not stay on show; both
        // fields are set before the one signal.
        m_provider = m_saved;
        m_error = text;
        Q_EMIT changed();
    }
}

} // namespace tolvane
