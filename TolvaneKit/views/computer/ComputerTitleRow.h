#pragma once
// The row of the session information sheet's "Computer" section: the
// "display" symbol, "Computer", the live summary of the owner's Computer
// service and a chevron. Pressing it (accessible "Open your computer", id
// "computer-title-row") asks the sheet to open the Computer screen.
//
// The summary ("computer-title-status") is a dot and the pool line of the
// last good status ("Checking…" before any): the tone's colour and dot, the
// shimmering word while an agent works. While the row is shown it reads the
// status at once and then 5 s after each read ends (on the injected clock,
// never two reads at once); hidden, it reads nothing. A failed read keeps
// the last label, stops the shimmer, turns the dot amber and explains
// itself in the tooltip ("The last status check failed. Showing the last
// answer."); with no answer yet it reads "Couldn't check". The error itself
// is not shown or logged. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/computer/ComputerLabels.h"
#include "TolvaneKit/models/sessionactions/SessionActivity.h"
#include "TolvaneKit/networking/computer/ComputerClient.h"

#include <QtWidgets/QAbstractButton>

#include <optional>

namespace tolvane {

class Clock;

class ComputerTitleRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qint64 pollIntervalMs = 5000;

    /// What the summary shows.
    struct Summary {
        QString text;
        ComputerTone tone = ComputerTone::saved;
        SessionActivity::Tint dot = SessionActivity::Tint::grey;
        bool shimmer = false;
        /// "Couldn't check": the first read failed.
        bool unchecked = false;
        QString help;
        friend bool operator==(const Summary&, const Summary&) = default;
    };

    /// Without a client the row shows "Checking…" and reads nothing.
    ComputerTitleRow(std::optional<ComputerClient> client, Clock* clock, QWidget* parent = nullptr);
    explicit ComputerTitleRow(QWidget* parent = nullptr) : ComputerTitleRow(std::nullopt, nullptr, parent) {}

    /// The summary of a last good status and whether the latest read failed.
    static Summary summary(const std::optional<ComputerStatus>& status, bool failed);
    static QString failedHelp();

    const Summary& shown() const { return m_summary; }
    const std::optional<ComputerStatus>& status() const { return m_status; }
    bool failed() const { return m_failed; }
    bool isReading() const { return m_loop.has_value(); }
    /// The status part, a child widget with the help text as its tooltip.
    QWidget* statusPart() const { return m_value; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QCoro::Task<void> readOnce(CancellationToken token);
    void setRead(std::optional<ComputerStatus> status, bool failed);
    void placeValue();

    std::optional<ComputerClient> m_client;
    Clock* m_clock;
    std::optional<ComputerStatus> m_status;
    bool m_failed = false;
    Summary m_summary;
    std::optional<CancellationToken> m_loop;
    QWidget* m_value;
};

} // namespace tolvane
