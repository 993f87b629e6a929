#pragma once
// Fitting text into a width: one line that shrinks down to a minimum scale
// before it is cut at the end, or wrapped lines up to an optional limit with the
// last one cut.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>

#include <optional>

namespace tolvane::TextFit {

struct Line {
    QFont font;
    QString text;
};

/// One line of `text` in at most `width`: as is when it fits, else in a font
/// scaled down towards `minimumScale`, else at that scale and cut at the end.
Line fitLine(const QString& text, const QFont& font, qreal width, qreal minimumScale);

/// `text` wrapped at word boundaries into `width`; with `maxLines`, the last kept
/// line is cut at the end when more text follows.
QStringList wrap(const QString& text, const QFont& font, qreal width, std::optional<int> maxLines = std::nullopt);

/// The height of `lines` wrapped lines in `font`.
int linesHeight(const QFont& font, int lines);

} // namespace tolvane::TextFit
