/*
 * Holds the editable state of the settings page between a backend load and a save. load fills the
 * fields through apply, the setters change them one by one, and save builds a request from them
 * and sends it, followed by a second call when this computer's own arguments must be stored or
 * removed. Saving is refused until one load has succeeded. Both coroutines record failures in
 * m_error and announce each stage with changed().
 */
#include "TolvaneKit/stores/settings/SettingsStore.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <exception>

namespace tolvane {

namespace {

QString settingsStoreFailureText(const std::exception_ptr& failure)
{
    try {
        // Rethrowing is how the exception inside the pointer can be examined; one not derived from
        // std::exception carries no readable text.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

QString SettingsStore::notLoadedMessage()
{
    return QStringLiteral("Nothing was loaded from the server — reload before saving.");
}

QString SettingsStore::ownArgumentsNote() { return QStringLiteral("Saved — this Mac is using its own arguments."); }
QString SettingsStore::fleetArgumentsNote() { return QStringLiteral("Saved — every machine uses these arguments."); }

SettingsStore::SettingsStore(Backend backend, QObject* parent) : QObject(parent), m_backend(std::move(backend)) {}

template <class T> void SettingsStore::assign(T& field, T value)
{
    // Setting the value already held sends no signal, so a view that writes back what it was just
    // shown does not start a loop of changes.
    if (field == value) return;
    field = std::move(value);
    Q_EMIT changed();
}

void SettingsStore::setArgs(TextMap args) { assign(m_args, std::move(args)); }
void SettingsStore::setResumeArgs(TextMap resumeArgs) { assign(m_resumeArgs, std::move(resumeArgs)); }
void SettingsStore::setImportPreexisting(bool on) { assign(m_importPreexisting, on); }
void SettingsStore::setReconnectOnRestart(bool on) { assign(m_reconnectOnRestart, on); }
void SettingsStore::setReopenWindow(ReopenWindow window) { assign(m_reopenWindow, window); }
void SettingsStore::setAutoUpdate(CliAutoUpdate update) { assign(m_autoUpdate, update); }
void SettingsStore::setOverrideEnabled(bool on) { assign(m_overrideEnabled, on); }
void SettingsStore::setOverrideArgs(TextMap args) { assign(m_overrideArgs, std::move(args)); }
void SettingsStore::setOverrideResumeArgs(TextMap resumeArgs) { assign(m_overrideResumeArgs, std::move(resumeArgs)); }
void SettingsStore::setQbEnabled(bool on) { assign(m_qbEnabled, on); }
void SettingsStore::setQbIntervalMin(int minutes) { assign(m_qbIntervalMin, minutes); }
void SettingsStore::setQbModel(QString model) { assign(m_qbModel, std::move(model)); }
void SettingsStore::setQbProvider(QString provider) { assign(m_qbProvider, std::move(provider)); }

void SettingsStore::apply(const Document& d)
{
    // Replaces unsaved edits as well and sends no signal; load emits changed() once when
    // everything is in place.
    m_importPreexisting = d.importPreexisting;
    m_models = d.models.value_or(TextMap());
    m_reconnectOnRestart = d.reconnectOnRestart.value_or(true);
    m_reopenWindow = d.reopenWindowDays.value_or(ReopenWindow::days7);
    m_autoUpdate = d.cliAutoUpdate.value_or(CliAutoUpdate::defaultValue());
    // The baseline that saveRequest compares with to tell whether the update choice was edited.
    m_savedAutoUpdate = m_autoUpdate;
    m_keys = d.keys;
    m_args.clear();
    m_resumeArgs.clear();
    // The document's key list decides which entries exist: a listed key without a value gets a
    // default one, and a value under an unlisted key is not taken over.
    for (const QString& key : m_keys) {
        m_args.insert(key, d.settings.value(key));
        m_resumeArgs.insert(key, d.resumeArgs.value(key));
    }
    m_hadOverride = d.macOverride.has_value();
    m_overrideEnabled = m_hadOverride;
    m_overrideArgs.clear();
    m_overrideResumeArgs.clear();
    for (const QString& key : m_keys) {
        // This computer's own arguments start from the fleet's where it has none.
        const bool ownArg = d.macOverride && d.macOverride->args.contains(key);
        // Presence decides, not content. If the fleet has "--fast" for a key and the override
        // lacks it, the field shows "--fast"; if the override holds an empty text, the field stays
        // empty.
        m_overrideArgs.insert(key, ownArg ? d.macOverride->args.value(key) : m_args.value(key));
        const bool ownResume = d.macOverride && d.macOverride->resumeArgs && d.macOverride->resumeArgs->contains(key);
        m_overrideResumeArgs.insert(key, ownResume ? d.macOverride->resumeArgs->value(key) : m_resumeArgs.value(key));
    }
    if (!d.dozozaziviz) {
        // The fields of this group keep their present values when the document has no such object.
        m_qbServerHasSettings = false;
    } else {
        m_qbServerHasSettings = true;
        m_qbEnabled = d.dozozaziviz->enabled.value_or(false);
        // Clamped as 64-bit before the cast, so 5,000,000,000 becomes 100000 instead of
        // overflowing int, and -5 becomes 0.
        m_qbIntervalMin = int(std::clamp<qint64>(d.dozozaziviz->intervalMin.value_or(30), 0, 100000));
        m_qbModel = d.dozozaziviz->model.value_or(defaultModel());
        m_qbProvider = d.dozozaziviz->provider.value_or(defaultProvider());
    }
}

QCoro::Task<void> SettingsStore::load()
{
    QPointer<SettingsStore> self(this);
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    std::optional<Document> document;
    std::exception_ptr failure;
    try {
        auto reading = m_backend.load();
        document = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    // The store may have been destroyed during the wait, so no member is touched before this
    // check, not even to report the failure.
    if (!self) co_return;
    if (failure) {
        // A failed reload leaves the fields and m_loaded alone, so saving stays possible after an
        // earlier successful load.
        m_error = settingsStoreFailureText(failure);
    } else {
        apply(*document);
        m_loaded = true;
    }
    m_loading = false;
    Q_EMIT changed();
}

SettingsStore::Save SettingsStore::saveRequest() const
{
    Save s;
    s.args = m_args;
    s.resumeArgs = m_resumeArgs;
    s.models = m_models;
    s.importPreexisting = m_importPreexisting;
    s.reconnectOnRestart = m_reconnectOnRestart;
    s.reopenWindow = m_reopenWindow;
    // Sent just when it differs from the baseline or none exists; otherwise the request leaves the
    // field unset.
    if (!m_savedAutoUpdate || *m_savedAutoUpdate != m_autoUpdate) s.cliAutoUpdate = m_autoUpdate;
    s.qbEnabled = m_qbEnabled;
    // Limits the value in the request alone; m_qbIntervalMin keeps what was set.
    s.qbIntervalMin = std::clamp(m_qbIntervalMin, kMinInterval, kMaxInterval);
    s.qbModel = m_qbModel;
    s.qbProvider = m_qbProvider;
    return s;
}

QCoro::Task<void> SettingsStore::save()
{
    // Before a load the fields hold no server values, and sending them would overwrite the stored
    // settings.
    if (!m_loaded) {
        assign(m_error, std::optional<QString>(notLoadedMessage()));
        co_return;
    }
    QPointer<SettingsStore> self(this);
    m_saving = true;
    m_error.reset();
    m_note.reset();
    Q_EMIT changed();
    const Save request = saveRequest();
    // The override choice and its texts are copied before the first wait, so an edit made
    // meanwhile does not alter the second call.
    const bool own = m_overrideEnabled;
    // Removal is needed only if the server has an override: switched off with one stored, it is
    // removed; switched off with none, the document is the only call.
    const bool remove = !own && m_hadOverride;
    const TextMap ownArgs = m_overrideArgs;
    const TextMap ownResume = m_overrideResumeArgs;
    std::exception_ptr failure;
    try {
        auto sending = m_backend.saveDocument(request);
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // The document goes first, and its failure skips the override call.
    if (failure) {
        m_error = settingsStoreFailureText(failure);
        m_saving = false;
        Q_EMIT changed();
        co_return;
    }
    m_savedAutoUpdate = m_autoUpdate;
    if (own || remove) {
        try {
            if (own) {
                auto sending = m_backend.saveOverride(ownArgs, ownResume);
                co_await std::move(sending);
            } else {
                auto sending = m_backend.removeOverride();
                co_await std::move(sending);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        if (failure) {
            // The document is already saved at this point. m_hadOverride is unchanged, so a later
            // save with the override switched off tries the removal again.
            m_error = settingsStoreFailureText(failure);
            m_saving = false;
            Q_EMIT changed();
            co_return;
        }
        m_hadOverride = own;
    }
    m_note = m_overrideEnabled ? ownArgumentsNote() : fleetArgumentsNote();
    m_saving = false;
    Q_EMIT changed();
}

} // namespace tolvane
