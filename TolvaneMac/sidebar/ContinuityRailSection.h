#pragma once
// The rail's session restore section: under "SESSION RESTORE", one progress
// line per machine that is reopening its sessions after a restart, the last
// failed continuity action in red (a click clears it), and one failed-restore
// row per session the server could not bring back (main and untyped
// sessions only, unless workers and automation are included). Hidden when
// none of these exists.
//
// The section owns the poll of the rail's continuity store while it is part
// of the rail (active): a refresh at once, then again after the delay the
// newest status gives (5 s while anything moves, 20 s otherwise or before
// any status), on the context's clock. Inactive (a search is on), it shows
// nothing and asks nothing.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/continuity/ContinuityStatus.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class Clock;
class ContinuityFailedRow;
class LiveContinuityStore;

class ContinuityRailSection : public QWidget {
    Q_OBJECT
public:
    ContinuityRailSection(LiveContinuityStore* store, Clock& clock, QWidget* parent = nullptr);
    ~ContinuityRailSection() override;

    void setIncludeWorkersAndAutomation(bool include);
    /// Part of the rail (polls and shows) or left out for a search.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    /// The restore lines shown now.
    QStringList banners() const { return m_banners; }
    /// The failed rows shown now.
    QList<ContinuityFailedRow*> failedRows() const;
    /// The notice label (hidden without a notice).
    QPushButton* noticeLabel() const { return m_notice; }
    /// The delay the poll waits now, in seconds (none while it refreshes or is stopped).
    std::optional<double> pollDelay() const { return m_delay; }
    /// Anything to show (banners, failed rows or a notice).
    bool hasContent() const;

private:
    void rebuild();
    void startPoll();
    void stopPoll();

    QPointer<LiveContinuityStore> m_store;
    Clock& m_clock;
    bool m_include = false;
    bool m_active = false;
    std::optional<CancellationToken> m_poll;
    std::optional<double> m_delay;
    QStringList m_banners;
    QList<ContinuitySessionState> m_failed;
    QVBoxLayout* m_bannerBox = nullptr;
    QVBoxLayout* m_rowBox = nullptr;
    QPushButton* m_notice = nullptr;
};

} // namespace tolvane
