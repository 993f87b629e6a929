#pragma once
// The attach-ended notice: a local terminal whose tmux session ended while its
// tab was open (not by a fleet kill) sets the tmux store's attach error, shown
// as "⚡ <error>" in the window's corner while that session's local tab is
// selected, and cleared 8 s after it was set (a new error restarts the time,
// on the injected clock). Main thread.

#include "TolvaneKit/core/Cancellation.h"

#include <QtCore/QObject>

#include <optional>

class QLabel;

namespace tolvane {

class TmuxStore;
class TolvaneMacApp;
class WindowHost;

class AttachEndedNotice : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 attachNoticeMs = 8000;

    AttachEndedNotice(TolvaneMacApp& app, WindowHost& host, QObject* parent = nullptr);

    /// The local terminal of tmux session `name` ended with `exitCode`: the
    /// store's attach error "Attach ended… — <title or name>", unless a fleet
    /// kill announced the end.
    static void record(TmuxStore& store, const QString& name, std::optional<int> exitCode);

    QLabel* label() const { return m_label; }

private:
    void onAttachErrorChanged();
    void update();

    TolvaneMacApp& m_app;
    WindowHost& m_host;
    QLabel* m_label = nullptr;
    std::optional<CancellationToken> m_timeout;
};

} // namespace tolvane
