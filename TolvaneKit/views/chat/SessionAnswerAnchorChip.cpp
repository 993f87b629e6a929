/*
 * Builds a small button whose title is fixed at construction; a new snippet or loading state needs
 * a new chip or an explicit setText.
 */
#include "TolvaneKit/views/chat/SessionAnswerAnchorChip.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"

namespace tolvane {

// The order decides: an answer chip ignores the other arguments, and loading hides a snippet that
// is already there.
QString SessionAnswerAnchorChip::title(Kind kind, const std::optional<QString>& snippet, bool loading)
{
    if (kind == Kind::answer) return QStringLiteral("Answer ↓");
    if (loading) return QStringLiteral("Loading…");
    if (!snippet) return QStringLiteral("↑ Your question");
    // Line breaks and runs of spaces become single spaces before counting. 60 characters stay
    // whole; 61 are cut to 59 plus the ellipsis, again 60.
    QString collapsed = snippet->simplified();
    if (collapsed.size() > 60) collapsed = collapsed.left(59) + QStringLiteral("…");
    return QStringLiteral("↑ Your question: ") + collapsed;
}

SessionAnswerAnchorChip::SessionAnswerAnchorChip(Kind kind, const std::optional<QString>& snippet, bool loading,
                                                 const QString& identifier, QWidget* parent)
    : QPushButton(title(kind, snippet, loading), parent)
{
    setObjectName(identifier);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(kind == Kind::answer ? QStringLiteral("Go to the answer") : QStringLiteral("Go to your question"));
    setAccessibleDescription(QStringLiteral("Jumps to the linked message and highlights it"));
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    f.setWeight(QFont::Medium);
    setFont(f);
    // The style sheet holds resolved colour values, so it must be rebuilt when the appearance
    // changes. HexArgb keeps their alpha.
    Appearance::follow(this, [this] {
        setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 2px 8px; border-radius: 9px; color: %1; "
                                     "background: %2; }")
                          .arg(RedesignPalette::text2.resolve(this).name(QColor::HexArgb),
                               RedesignPalette::surface2.resolve(this).name(QColor::HexArgb)));
    });
}

} // namespace tolvane
