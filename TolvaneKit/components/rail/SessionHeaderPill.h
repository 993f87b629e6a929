#pragma once
// The floating capsule of a session header: the mode segment (when given) and
// its divider, the side-panel toggle (when given) and its divider, then the
// trailing control (the header's more button). 48 points high, 4 points of
// side padding, children 2 points apart on the floating control surface. The
// pill keeps no selection: the segment reports a press through
// `modePressed`, and what the mode means is the caller's.
//
// `SessionPillSegment` describes the segment; `SessionPillButton` is the
// 40 x 38 glyph button that both the segment and the more glyph
// (`SessionPillButton::moreGlyph`, "ellipsis" semibold) are drawn as.

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <optional>

class QHBoxLayout;

namespace tolvane {

struct SessionPillSegment {
    QString id;
    QString systemImage;
    QString label;

    bool operator==(const SessionPillSegment&) const = default;
};

class SessionPillButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int width = 40;
    static constexpr int height = 38;

    SessionPillButton(const QString& systemImage, double symbolSize, bool semibold, QWidget* parent = nullptr);
    /// The three-dot glyph of the header's more button ("ellipsis", 18 semibold).
    static SessionPillButton* moreGlyph(QWidget* parent = nullptr);

    QString systemImage() const { return m_systemImage; }
    void setSystemImage(const QString& name);
    QSize sizeHint() const override { return {width, height}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString m_systemImage;
    double m_symbolSize;
    bool m_semibold;
};

class SessionHeaderPill : public QWidget {
    Q_OBJECT
public:
    static constexpr int pillHeight = 48;
    static constexpr int sidePadding = 4;
    static constexpr int spacing = 2;
    static constexpr int dividerHeight = 22;

    /// `rail` (the side-panel toggle) and `trailing` may be null; the pill
    /// takes ownership of both.
    SessionHeaderPill(std::optional<SessionPillSegment> mode, QWidget* rail, QWidget* trailing,
                      QWidget* parent = nullptr);

    const std::optional<SessionPillSegment>& mode() const { return m_mode; }
    /// Replaces the segment (none removes it and its divider).
    void setMode(std::optional<SessionPillSegment> mode);
    /// Puts in the side-panel toggle (taking ownership) once the host has a
    /// panel; replaces and deletes an earlier one; null removes it.
    void setRail(QWidget* rail);
    QWidget* rail() const { return m_rail; }
    /// The capsule inside the widget (the rest is the shadow's room).
    QRectF capsuleRect() const;

Q_SIGNALS:
    void modePressed(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    std::optional<SessionPillSegment> m_mode;
    QWidget* m_rail;
    QWidget* m_trailing;
    QHBoxLayout* m_row;
    SessionPillButton* m_segment = nullptr;
    QWidget* m_segmentDivider = nullptr;
    QWidget* m_railDivider = nullptr;
};

} // namespace tolvane
