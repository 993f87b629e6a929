#pragma once
// A plain view of one Computer slot's stream: black, the latest frame
// stretched to the page's 1280 × 800 shape (aspect 1.6) and centred, and
// while the stream connects a badge with "Connecting…". The whole view keeps
// the 1.6 shape inside the space it is given.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace tolvane {

class ComputerStreamModel;

class ComputerStreamCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr double aspect = 1.6;

    explicit ComputerStreamCanvas(ComputerStreamModel* stream, QWidget* parent = nullptr);

    /// Where the stage sits inside the widget (the largest 1.6 rectangle, centred).
    QRect stageRect() const;
    bool showsConnectingBadge() const;

    QSize sizeHint() const override { return {640, 400}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(width / aspect); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ComputerStreamModel> m_stream;
};

} // namespace tolvane
