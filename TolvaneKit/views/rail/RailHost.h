#pragma once
// The side panel host of one session surface. A surface is wrapped once
// (`wrap`); its host is a child of the surface, so it lives exactly as long
// as the surface, and on first use it makes the surface's question jump
// channel, which it keeps for its whole life. Views inside the surface find
// the channel through `railQuestionNavigation`, the way they read any value
// an enclosing view publishes: the nearest wrapped ancestor's, none outside
// every host.

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

namespace tolvane {

class RailQuestionNavigation;

class RailHost final : public QObject {
    Q_OBJECT
public:
    /// The host of `content`: made on the first call, the same one afterwards.
    static RailHost* wrap(QWidget* content);
    /// The host that wraps `widget` itself (none when it is not wrapped).
    static RailHost* of(const QWidget* widget);
    /// The channel of the host that wraps `widget` or its nearest wrapped
    /// ancestor; none where no host wraps.
    static RailQuestionNavigation* railQuestionNavigation(const QWidget* widget);

    QWidget* content() const;
    /// The surface's channel, made on first use and kept for the host's life.
    RailQuestionNavigation* questionNavigation();

private:
    explicit RailHost(QWidget* content);

    QPointer<RailQuestionNavigation> m_questionNavigation;
};

} // namespace tolvane
