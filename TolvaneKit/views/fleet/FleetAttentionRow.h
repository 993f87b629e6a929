#pragma once
// One session of a fleet status report that needs the owner: its title
// ("Untitled session" without one) with the elapsed time as a pill, then the
// item's note, or its CLI and machine when the note is absent or empty.
// Server texts are shown as plain text.

#include "TolvaneKit/models/notify/DozozazivizStatus.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace tolvane {

class FleetAttentionRow : public QWidget {
    Q_OBJECT
public:
    explicit FleetAttentionRow(DozozazivizStatus::Item item, QWidget* parent = nullptr);

    const DozozazivizStatus::Item& item() const { return m_item; }
    QLabel* titleLabel() const { return m_title; }
    /// The elapsed pill; null when the item has no elapsed time.
    QLabel* pill() const { return m_pill; }
    QLabel* subtitleLabel() const { return m_subtitle; }

private:
    QString subtitle() const;

    DozozazivizStatus::Item m_item;
    QLabel* m_title = nullptr;
    QLabel* m_pill = nullptr;
    QLabel* m_subtitle = nullptr;
};

} // namespace tolvane
