#pragma once
// The three sizes of a chat composer (collapsed to a bar, fitted to its text,
// expanded over the transcript), the height of its card in each, and where a
// released drag of its grab handle settles. Heights in points; a positive
// drag offset or velocity points down (the card shrinks).

#include <QtCore/QString>

#include <optional>

namespace tolvane {

enum class ComposerSizeState { collapsed, fit, expanded };

namespace ComposerSizeStates {

inline constexpr double collapsedHeight = 88;
/// A release at least this fast (points per second) moves one state.
inline constexpr double fastFlickThreshold = 600;
/// A slower downward drag of at least this many points steps down one state.
inline constexpr double stepDownDistance = 40;

QString toString(ComposerSizeState state);
std::optional<ComposerSizeState> fromString(const QString& raw);

double height(ComposerSizeState state, double fitHeight, double maxHeight);
/// The height of the card's resizable part; none when `maxHeight` is not
/// above 0, or for `fit` at rest (drag offset exactly 0).
std::optional<double> displayedCardHeight(ComposerSizeState state, double fitHeight, double maxHeight, double chromeHeight,
                                          double dragOffset);
ComposerSizeState snap(ComposerSizeState from, double dragOffset, double velocity, double fitHeight, double maxHeight);

/// The grab handle's accessibility increment and decrement.
ComposerSizeState increment(ComposerSizeState state);
ComposerSizeState decrement(ComposerSizeState state);

} // namespace ComposerSizeStates

/// The texts a composer's editor wrote into its draft most recently (oldest
/// first, at most 8, no two equal): a draft value that equals one of them,
/// arriving while newer typing waits, is a stale echo the editor ignores.
class ComposerEchoGuard {
public:
    static constexpr int capacity = 8;
    void noteWrite(const QString& text);
    bool isStaleEcho(const QString& binding, const QString& current, bool hasPendingTyping) const;
    const QList<QString>& recent() const { return m_recent; }

private:
    QList<QString> m_recent;
};

} // namespace tolvane
