#pragma once
// The state of the owner's read-only error inbox: which screen shows (the
// apps, or one app's groups), what was loaded, whether a load runs, the last
// failure text and which group rows are open. Every failure writes one log
// line and each new failure text is reported once through `log`; a
// cancelled load changes no text and reports nothing. Main thread only; one
// store per screen.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/errorinbox/ErrorInboxRecords.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class ErrorInboxLoading;

class ErrorInboxStore : public QObject {
    Q_OBJECT
public:
    /// The report function: awaited with "Errors view: " + the failure text.
    using Log = std::function<QCoro::Task<void>(QString detail)>;

    /// The apps list, or the groups of the named app.
    struct Screen {
        std::optional<QString> app;
        bool isApps() const { return !app; }
        bool operator==(const Screen&) const = default;
    };

    ErrorInboxStore(std::shared_ptr<ErrorInboxLoading> loader, Log log, QObject* parent = nullptr);
    ~ErrorInboxStore() override;

    const Screen& screen() const { return m_screen; }
    const QList<ErrorInboxApp>& apps() const { return m_apps; }
    const std::optional<ErrorInboxGroups>& groups() const { return m_groups; }
    bool loading() const { return m_loading; }
    bool loadedOnce() const { return m_loadedOnce; }
    const std::optional<QString>& error() const { return m_error; }
    const QSet<QString>& expanded() const { return m_expanded; }

    /// Reloads what the current screen shows.
    QCoro::Task<void> load(CancellationToken token = CancellationToken::none());
    /// Shows one app's groups (cleared first) and loads them.
    QCoro::Task<void> openApp(QString app, CancellationToken token = CancellationToken::none());
    /// Returns to the apps list and reloads it.
    QCoro::Task<void> showApps(CancellationToken token = CancellationToken::none());
    /// Opens or closes one group row.
    void toggle(const QString& groupId);

    /// Whether `error` is a cancellation (not a failure).
    static bool isCancellation(const std::exception_ptr& error);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> loadApps(CancellationToken token);
    QCoro::Task<void> loadGroups(QString app, CancellationToken token);
    QCoro::Task<void> fail(std::exception_ptr error);
    void setLoading(bool value);
    void endLoad();
    void setError(std::optional<QString> error);

    std::shared_ptr<ErrorInboxLoading> m_loader;
    Log m_log;
    Screen m_screen;
    QList<ErrorInboxApp> m_apps;
    std::optional<ErrorInboxGroups> m_groups;
    bool m_loading = false;
    bool m_loadedOnce = false;
    std::optional<QString> m_error;
    QSet<QString> m_expanded;
    std::optional<QString> m_reportedError;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tolvane
