#pragma once
// One session tag as a small capsule: an owner's tag is a tinted pill with an
// optional × that runs the host's remove action, a system tag an outlined
// pill without one. The name is plain text (never rich text) on one line.

#include "TolvaneKit/models/organizer/SessionTags.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class QToolButton;

namespace tolvane {

class SessionTagChip : public QWidget {
    Q_OBJECT
public:
    SessionTagChip(SessionTag tag, std::function<void()> onRemove, QWidget* parent = nullptr);

    /// The colour of a palette name (exact names; anything else the grey of "slate").
    static QColor color(const QString& name);
    /// "Tag <name>" for an owner's tag, "<name> (automatic tag)" for a system tag.
    static QString accessibilityLabel(const SessionTag& tag);

    const SessionTag& tag() const { return m_tag; }
    /// The × button; null when the chip has none.
    QToolButton* removeButton() const { return m_remove; }
    /// Fill and border opacities (0.18 / 0 for an owner's tag, 0 / 0.9 for a system tag).
    double fillOpacity() const { return m_tag.system ? 0 : 0.18; }
    double borderOpacity() const { return m_tag.system ? 0.9 : 0; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SessionTag m_tag;
    std::function<void()> m_onRemove;
    QToolButton* m_remove = nullptr;
};

} // namespace tolvane
