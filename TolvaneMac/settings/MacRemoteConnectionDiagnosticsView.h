#pragma once
// The remote diagnostics sheet: machine by machine, whether the home server
// can really reach the listener on each remote machine (its latest listener
// test) and how fresh its session catalog of the machine is. "Refresh saved
// evidence" reads what the server recorded (GET, 30 s); "Test remote
// connections now" makes it test every machine first (POST, 12 s). Both go
// through the desktop's request helper; one request at a time. A failure
// shows its text in red above the last good list. Reading starts when the
// view is first shown; its requests end with the view.

#include "TolvaneKit/models/machines/RemoteConnectionDiagnosticsResponse.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class SymbolLabel;

class MacRemoteConnectionDiagnosticsView : public QWidget {
    Q_OBJECT
public:
    static constexpr double readTimeoutSeconds = 30;
    static constexpr double probeTimeoutSeconds = 12;

    /// Sends one request: path, method, time-out in seconds; returns the body.
    using Request = std::function<QCoro::Task<QByteArray>(QString path, QByteArray method, double timeoutSeconds)>;

    /// `request` empty: the desktop's request helper (`FleetAPI::request`).
    explicit MacRemoteConnectionDiagnosticsView(Request request = {}, QWidget* parent = nullptr);
    ~MacRemoteConnectionDiagnosticsView() override;

    const std::optional<RemoteConnectionDiagnosticsResponse>& snapshot() const { return m_snapshot; }
    const std::optional<QString>& error() const { return m_error; }
    bool isLoading() const { return m_loading; }

    /// The attempt line of a machine: "GET /live · 38ms · ok", or the
    /// attempt's error, or "failed".
    static QString attemptLine(const RemoteConnectionDiagnostic::Attempt& attempt);
    /// "Session catalog: 3 live · 2 resumable", with " · stale" when stale.
    static QString catalogLine(const RemoteConnectionDiagnostic::Catalog& catalog);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load(bool probe);
    void render();
    QWidget* machineRow(const RemoteConnectionDiagnostic& machine) const;

    Request m_request;
    bool m_appeared = false;
    std::optional<RemoteConnectionDiagnosticsResponse> m_snapshot;
    std::optional<QString> m_error;
    bool m_loading = false;
    QWidget* m_progress = nullptr;
    SymbolLabel* m_errorLine = nullptr;
    QWidget* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_probe = nullptr;
};

} // namespace tolvane
