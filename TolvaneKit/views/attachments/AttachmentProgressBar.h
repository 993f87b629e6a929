#pragma once
// A 3-point bar of an upload's progress: a track in the line colour and a
// fill in the accent (danger when failed) as wide as the clamped progress.
// Reaching 1 without failing fades the bar out; it stays hidden until it is
// shown anew. Its accessible value is the percent text ("42 percent").

#include <QtWidgets/QWidget>

namespace tolvane {

class AttachmentProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit AttachmentProgressBar(QWidget* parent = nullptr);

    void set(double progress, bool failed);
    double progress() const { return m_progress; }
    bool isFailed() const { return m_failed; }
    /// 0 once faded out.
    double barOpacity() const { return m_opacity; }

    QSize sizeHint() const override { return {64, 3}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    double m_progress = 0;
    bool m_failed = false;
    double m_opacity = 1;
};

} // namespace tolvane
