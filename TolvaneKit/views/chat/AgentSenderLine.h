#pragma once
// The one-line head of a message that another agent, a helper agent or the
// system sent into a session: the sending CLI's badge (or a gear for the
// system, a robot for other senders), the sender's name or a one-line
// preview of the message, and an optional trailing view (the run view's
// chevron). It takes no clicks itself: the button that carries it as its
// label gets them over its whole rectangle.
//
// `AgentPlainButton` is that button: a plain, undrawn button around any
// content, whose whole rectangle takes clicks.

#include "TolvaneKit/models/chat/AgentMessageInfo.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QLayout;

namespace tolvane {

/// The height a layout needs at `width`: its height for that width when
/// something in it wraps, else the height of its size hint.
int agentLayoutHeight(const QLayout* layout, int width);

class FittedLabel;

/// Draws the badge of a CLI (its id) at a side length in points.
using AgentBadgeBuilder = std::function<QWidget*(const QString& cli, double size)>;

class AgentSenderLine final : public QWidget {
    Q_OBJECT
public:
    static constexpr double badgeSize = 18;
    static constexpr int minimumLineHeight = 28;
    static constexpr int spacing = 6;

    /// `trailing` (may be null) is taken over and placed last.
    AgentSenderLine(const AgentMessageInfo& info, const AgentBadgeBuilder& badge, bool preview, QWidget* trailing,
                    QWidget* parent = nullptr);

    /// The CLI badge, or the drawn symbol that stands for the sender.
    QWidget* mark() const { return m_mark; }
    /// The symbol drawn as mark; empty when a badge stands there.
    QString markSymbol() const;
    /// The whole text (`line` for a preview, else `sender`), before any cut.
    QString text() const;
    FittedLabel* textLabel() const { return m_text; }
    QWidget* trailing() const { return m_trailing; }

    /// The mark without a CLI: the gear (U+2699 U+FE0F) for the system, else the robot face.
    static QString emojiFor(bool isSystem);
    /// The same mark as a drawn symbol ("gearshape", "bot"): no emoji font needed.
    static QString symbolFor(bool isSystem);
    /// The mark's size in points.
    static constexpr double markPoints = 11;

private:
    QWidget* m_mark = nullptr;
    FittedLabel* m_text = nullptr;
    QWidget* m_trailing = nullptr;
};

class AgentPlainButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit AgentPlainButton(QWidget* parent = nullptr);
    /// Puts `content` (taken over) inside; it passes every click to the button.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content = nullptr;
};

} // namespace tolvane
