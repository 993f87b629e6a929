#pragma once
// The measured state of one conversation's dock layout. The layout reports
// the dock's height, the composer's editor row, the reserved dock rows and
// the composer's size state; heights are applied only when their whole
// value changes, and only while the conversation's tab is the active one
// (hidden tabs only remember the latest values and apply them when the tab
// becomes active). Every applied dock or row height schedules, 80 ms later
// on the injected clock, a refresh of the slowly changing height the
// composer's editor could use; a newer application replaces the pending
// refresh, and the stored height moves only by more than 3 points.
// Main thread; no widgets.

#include "TolvaneKit/core/Cancellation.h"

#include <QtCore/QObject>

#include <optional>

namespace tolvane {

class Clock;

class ChatDockLayoutState : public QObject {
    Q_OBJECT
public:
    enum class ComposerSize { collapsed, fit, expanded };

    explicit ChatDockLayoutState(Clock* clock = nullptr, QObject* parent = nullptr);

    double dockHeight() const { return m_dockHeight; }
    double editorRowHeight() const { return m_editorRowHeight; }
    double reservedDockRowsHeight() const { return m_reserved; }
    double stableEditorAvailable() const { return m_stableEditorAvailable; }
    ComposerSize composerSize() const { return m_composerSize; }
    bool tabActive() const { return m_tabActive; }
    /// How many refreshes ran to the end (tests).
    int refreshCount() const { return m_refreshes; }
    std::optional<long long> lastWhole() const { return m_lastWhole; }

    /// The dock's rounded height was measured in a frame of height `chat`.
    void reportDock(double height, double chat);
    void reportEditorRow(double height, double chat);
    void reportReserved(double height);
    void setComposerSize(ComposerSize size);
    /// Becoming active applies the remembered dock, then row measurement.
    void setTabActive(bool active, double chat);

    // Values the dock subtree reads for a frame of height H.
    double layoutDock(double containerHeight) const;
    double contentInset(double containerHeight) const;
    double dockEditorAvailable(double containerHeight) const;

Q_SIGNALS:
    void changed();

private:
    void applyDock(double height, double chat);
    void applyRow(double height, double chat);
    void refreshAvailable(double chat, std::optional<double> row);

    Clock* m_clock;
    double m_dockHeight = 0;
    double m_editorRowHeight = 0;
    double m_reserved = 0;
    double m_stableEditorAvailable = 0;
    ComposerSize m_composerSize = ComposerSize::fit;
    bool m_tabActive = true;
    int m_refreshes = 0;
    // The memo: writing it never signals.
    CancellationToken m_task = CancellationToken::none();
    std::optional<long long> m_lastWhole;
    std::optional<double> m_latestDock;
    std::optional<double> m_latestRow;
};

} // namespace tolvane
