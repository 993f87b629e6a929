#pragma once
// The vault entry form of one secret request: the service's save form
// ("/vault-entry", with its one-time ticket) in an off-the-record web page,
// so nothing it stores outlives the sheet. The app never reads the secret:
// it reads only the form's status messages on "tnVaultEntry" (from the main
// frame, on the form's own scheme, host, port and path) and reports saved
// under a name, not saved, or an error kind. The form must say "ready"
// within 15 s (on the given clock). Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/pages/PageVaultEntry.h"

#include <QtCore/QJsonValue>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

class QWebEngineProfile;

namespace tolvane {

class Clock;
class PageWebPage;

class VaultEntrySheetModel : public QObject {
    Q_OBJECT
public:
    using OnResult = std::function<void(const QString& requestId, bool saved, const std::optional<QString>& name)>;
    using OnError = std::function<void(const QString& kind)>;
    static constexpr qint64 readyWithinMs = 15'000;
    static QString notLoadedText() { return QStringLiteral("The save form did not load. Close it and try again."); }
    static QString connectionText()
    {
        return QStringLiteral("Could not open the vault entry. Check the connection and try again.");
    }

    VaultEntrySheetModel(PageVaultEntry entry, Clock* clock, OnResult onResult, OnError onError, QObject* parent = nullptr);
    ~VaultEntrySheetModel() override;

    const std::optional<QString>& error() const { return m_error; }
    bool saving() const { return m_saving; }
    bool canCloseOnFailure() const { return m_canCloseOnFailure; }
    const PageVaultEntry& entry() const { return m_entry; }
    PageWebPage* page() const { return m_page; }

    /// The first load (later calls do nothing).
    void load();
    void retry();
    /// "Close": not saved, once.
    void closeWithoutSaving();
    /// A "tnVaultEntry" body from the form's main frame at `frame`.
    void formMessage(const QJsonValue& body, const QUrl& frame);

Q_SIGNALS:
    void changed();

private:
    void loadForm();
    void startWatch();
    void fail(const QString& text);

    PageVaultEntry m_entry;
    QPointer<Clock> m_clock;
    OnResult m_onResult;
    OnError m_onError;
    QWebEngineProfile* m_profile = nullptr;
    PageWebPage* m_page = nullptr;
    std::optional<QString> m_error;
    bool m_saving = false;
    bool m_canCloseOnFailure = false;
    bool m_reportedSaved = false;
    bool m_closed = false;
    bool m_formReady = false;
    bool m_loaded = false;
    CancellationToken m_watch;
};

} // namespace tolvane
