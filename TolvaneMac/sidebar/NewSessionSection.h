#pragma once
// The wide "New session" button at the top of the rail: a capsule on the
// palette's surface colour with a plus and the label; the whole capsule is
// the hit area. Pressing it raises the fleet's new-session flag (the sheet
// that flag opens chooses the machine and CLI); it starts nothing itself.

#include <QtWidgets/QAbstractButton>

namespace tolvane {

class FleetOps;
class TmuxStore;

class NewSessionSection : public QAbstractButton {
    Q_OBJECT
public:
    /// `store` is not read; it is handed on for the sheet's sake.
    NewSessionSection(TmuxStore& store, FleetOps& ops, QWidget* parent = nullptr);

    static constexpr int minimumHeight = 44;
    static constexpr int horizontalPadding = 16;
    static constexpr int bottomPadding = 6;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QRect capsule() const;

    FleetOps& m_ops;
};

} // namespace tolvane
