#pragma once
// The compact model control of one running session over a store somebody
// else owns: a capsule "Model · <label>[ · <effort>]" ("Choose" without a
// label) with a status line of at most two lines under it (red for a failed
// load or switch), or a "cpu" icon with a red dot after a failed load. It
// loads the store for its session when shown, clears a confirmed switch's
// status 6 s later on the store's clock, is disabled while the store is busy,
// and tells its host the current label (`modelLabelChanged`).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

namespace tolvane {

class SessionModelStore;

class SessionModelChipButton final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 confirmedClearMs = 6000;

    SessionModelChipButton(SessionModelStore& store, SessionConversationTarget target, bool iconOnly = false,
                           QWidget* parent = nullptr);

    /// The text after "Model · ".
    QString chipLabel() const;
    QString accessibilityLabel() const;
    QPushButton* button() const { return m_button; }
    QLabel* statusLabel() const { return m_status; }
    bool errorDotShown() const { return m_errorDot; }

Q_SIGNALS:
    void tapped();
    /// The store's current label (empty when none).
    void modelLabelChanged(const QString& label);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void scheduleClear();

    SessionModelStore& m_store;
    SessionConversationTarget m_target;
    bool m_iconOnly;
    QPushButton* m_button;
    QLabel* m_status = nullptr;
    bool m_errorDot = false;
    QString m_publishedLabel;
    CancellationToken m_clear;
};

} // namespace tolvane
