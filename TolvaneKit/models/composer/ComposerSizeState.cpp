/*
 * Maps the three composer sizes to names and heights, picks the size a released drag settles on,
 * and recognises drafts that are only echoes of earlier writes. The size functions are stateless;
 * snap relies on increment and decrement for fast flicks, and displayedCardHeight starts from
 * height. ComposerEchoGuard stands apart and does hold state: noteWrite has to run for each text
 * written, or isStaleEcho has nothing to compare with.
 */
#include "TolvaneKit/models/composer/ComposerSizeState.h"

#include <QtCore/QList>

#include <algorithm>
#include <cmath>

namespace tolvane::ComposerSizeStates {

QString toString(ComposerSizeState state)
{
    switch (state) {
    case ComposerSizeState::collapsed: return QStringLiteral("collapsed");
    case ComposerSizeState::fit: return QStringLiteral("fit");
    case ComposerSizeState::expanded: return QStringLiteral("expanded");
    }
    return QStringLiteral("fit");
}

std::optional<ComposerSizeState> fromString(const QString& raw)
{
    if (raw == QLatin1String("collapsed")) return ComposerSizeState::collapsed;
    if (raw == QLatin1String("fit")) return ComposerSizeState::fit;
    if (raw == QLatin1String("expanded")) return ComposerSizeState::expanded;
    return std::nullopt;
}

double height(ComposerSizeState state, double fitHeight, double maxHeight)
{
    switch (state) {
    case ComposerSizeState::collapsed: return collapsedHeight;
    case ComposerSizeState::fit: return fitHeight;
    case ComposerSizeState::expanded: return maxHeight;
    }
    return fitHeight;
}

std::optional<double> displayedCardHeight(ComposerSizeState state, double fitHeight, double maxHeight, double chromeHeight,
                                          double dragOffset)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(maxHeight > 0)) return std::nullopt;
    if (state == ComposerSizeState::fit && dragOffset == 0) return std::nullopt;
    const double base = height(state, fitHeight, maxHeight);
    const double cap = std::max(maxHeight - chromeHeight, 0.0);
    // With a maximum of 600 and chrome of 100, an expanded card dragged down 50 shows 450; dragged
    // up 50 it would be 550 and is capped at 500.
    return std::max(std::min(base - chromeHeight - dragOffset, cap), 0.0);
}

// Three rules in order: a fast flick moves one state whatever the distance, a downward drag of 40
// or more steps down one state, and otherwise the nearest resting height wins.
ComposerSizeState snap(ComposerSizeState from, double dragOffset, double velocity, double fitHeight, double maxHeight)
{
    const double h0 = collapsedHeight;
    // The floor of 89 keeps the fit resting point just above the collapsed 88, however small the
    // fitted height is.
    const double h1 = std::max(fitHeight, 89.0);
    const double h2 = std::max(maxHeight, fitHeight + 1);
    if (std::abs(velocity) >= fastFlickThreshold) return velocity < 0 ? increment(from) : decrement(from);
    // Distance alone would often spring back: from 600 with a fit of 200, a drag of 45 ends at
    // 555, still nearest to expanded, yet it steps down to fit.
    if (dragOffset >= stepDownDistance && from != ComposerSizeState::collapsed)
        return from == ComposerSizeState::expanded ? ComposerSizeState::fit : ComposerSizeState::collapsed;
    const double start = from == ComposerSizeState::collapsed ? h0 : from == ComposerSizeState::fit ? h1 : h2;
    const double t = std::min(std::max(start - dragOffset, h0), h2);
    ComposerSizeState best = ComposerSizeState::collapsed;
    double bestDistance = std::abs(t - h0);
    // The strict comparison gives a tie to the state tested earlier. With fit at 200 and expanded
    // at 600, a release at 400 settles on fit and one at 450 on expanded.
    if (std::abs(t - h1) < bestDistance) {
        best = ComposerSizeState::fit;
        bestDistance = std::abs(t - h1);
    }
    if (std::abs(t - h2) < bestDistance) best = ComposerSizeState::expanded;
    return best;
}

ComposerSizeState increment(ComposerSizeState state)
{
    return state == ComposerSizeState::collapsed ? ComposerSizeState::fit : ComposerSizeState::expanded;
}

ComposerSizeState decrement(ComposerSizeState state)
{
    return state == ComposerSizeState::expanded ? ComposerSizeState::fit : ComposerSizeState::collapsed;
}

} // namespace tolvane::ComposerSizeStates

namespace tolvane {

void ComposerEchoGuard::noteWrite(const QString& text)
{
    // Removing an equal text first keeps entries unique and makes a repeated write the newest, so
    // it is dropped last.
    m_recent.removeAll(text);
    m_recent.append(text);
    while (m_recent.size() > capacity) m_recent.removeFirst();
}

bool ComposerEchoGuard::isStaleEcho(const QString& binding, const QString& current, bool hasPendingTyping) const
{
    // Nothing is consumed by the check, so the same echo can be recognised repeatedly. Without
    // pending typing an old text is accepted as a real change, for example a draft set back to an
    // earlier value.
    return hasPendingTyping && binding != current && m_recent.contains(binding);
}

} // namespace tolvane
