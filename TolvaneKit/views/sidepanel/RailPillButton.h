#pragma once
// The session header's side panel toggle ("session-header-rail"): the
// "sidebar.right" symbol (18 pt) in a 40 by 38 frame, on an accent capsule
// in accent ink while the panel is open, in the text colour on nothing while
// it is closed; "Show rail" / "Hide rail"; the store's waiting total as a
// badge over the frame's top-trailing corner (4 pt right, 6 pt up) and as
// the accessible value "N waiting". A click toggles with the source "pill".

#include <QtWidgets/QAbstractButton>

namespace tolvane {

class RailStore;

class RailPillButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int frameWidth = 40;
    static constexpr int frameHeight = 38;

    explicit RailPillButton(RailStore* store, QWidget* parent = nullptr);

    RailStore* store() const { return m_store; }
    /// The capsule's frame in this widget.
    QRect frame() const;
    /// "N waiting", or empty for nothing waiting.
    QString accessibleValue() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void refresh();

    RailStore* m_store;
    QString m_spokenValue;
};

} // namespace tolvane
