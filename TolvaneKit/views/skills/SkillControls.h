#pragma once
// The small pieces every skills screen shares: `SkillActionButton`, the flat
// labelled button ("skill-action-" + its title exactly as shown, spaces and
// capitals kept); `SkillStatePill`, the capsule of how a skill stands on one
// machine; and `SkillBadge`, the capsule naming where a skill comes from.

#include "TolvaneKit/models/skills/Skill.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

namespace tolvane {

struct DynamicColor;

class SkillActionButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { plain, primary, danger };

    SkillActionButton(const QString& title, Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    /// Changes the title and the identifier with it.
    void setTitle(const QString& title);
    static QString identifier(const QString& title) { return QStringLiteral("skill-action-") + title; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
};

/// A capsule of text in one colour: filled with it faintly, outlined with it.
class SkillCapsule : public QWidget {
    Q_OBJECT
public:
    SkillCapsule(const QString& text, const DynamicColor& ink, const DynamicColor& fill, const DynamicColor& border,
                 QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    /// Paints a capsule into `rect` (list delegates draw without a widget).
    static void paint(QPainter& painter, const QRect& rect, const QString& text, const QColor& ink, const QColor& fill,
                      const QColor& border);
    static QSize sizeFor(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    const DynamicColor* m_ink;
    const DynamicColor* m_fill;
    const DynamicColor* m_border;
};

namespace SkillStatePill {
/// The pill of a where-installed state: "✓ Current" green, "Out of date" and
/// "Missing" orange, "Not used" and anything else muted.
SkillCapsule* make(const QString& state, QWidget* parent = nullptr);
} // namespace SkillStatePill

namespace SkillBadge {
/// "Built in", "Added" (accent) or the source's own text.
SkillCapsule* make(const SkillSource& source, QWidget* parent = nullptr);
bool isAccent(const SkillSource& source);
} // namespace SkillBadge

} // namespace tolvane
