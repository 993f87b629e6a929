#pragma once
// The live line under an owner message on its way: "Uploading…" (with the
// percentage after 2 s) over a progress bar while its attachments upload,
// "Sending to <machine>…" over a sweep while it is delivered, nothing once
// the send's progress entry is gone. The caption ticks every 0.5 s on the
// injected clock only during the first 2.5 s of an upload and only while the
// line is shown.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/stores/drafts/OutgoingSendProgress.h"

#include <QtWidgets/QWidget>

class QLabel;
class QProgressBar;

namespace tolvane {

class AttachmentProgressCenter;
class Clock;
class SweepLine;

class OutgoingSendProgressLine final : public QWidget {
    Q_OBJECT
public:
    OutgoingSendProgressLine(QString clientEventID, OutgoingSendProgress* sends = nullptr,
                             AttachmentProgressCenter* center = nullptr, Clock* clock = nullptr,
                             QWidget* parent = nullptr);
    ~OutgoingSendProgressLine() override;

    /// The caption for a stage, its entry and the time now.
    static QString caption(const OutgoingSendStage& stage, const OutgoingSendProgress::Entry& entry,
                           const QDateTime& now);
    /// The bar's value: at least 0.03 while uploading, 1 when failed.
    static double barValue(const OutgoingSendStage& stage);

    QString captionText() const;
    bool showsSweep() const;
    /// Whether there is anything to draw (an entry for the id).
    bool hasEntry() const { return m_hasEntry; }
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startTicks();

    QString m_id;
    OutgoingSendProgress* m_sends;
    AttachmentProgressCenter* m_center;
    Clock* m_clock;
    QLabel* m_caption;
    QProgressBar* m_bar;
    SweepLine* m_sweep;
    bool m_hasEntry = false;
    bool m_ticking = false;
    CancellationToken m_ticks = CancellationToken::none();
};

} // namespace tolvane
