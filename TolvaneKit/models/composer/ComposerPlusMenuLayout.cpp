#include "TolvaneKit/models/composer/ComposerPlusMenuLayout.h"

#include "TolvaneKit/models/ModelSearch.h"

namespace tolvane::ComposerPlusMenuLayout {

namespace {
bool composerPlusKeeps(const QString& title, const QString& query)
{
    return !ModelSearch::search(QStringList{title}, query.trimmed(), [](const QString& t) { return QStringList{t}; }).isEmpty();
}
} // namespace

QList<ComposerPlusTileKey> visibleTiles(const QList<ComposerPlusTileKey>& tiles, const QString& query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) return tiles;
    return ModelSearch::search(tiles, trimmed, [](const ComposerPlusTileKey& t) { return QStringList{t.title, t.id}; });
}

bool showsSkills(bool hasSkills, const QString& query)
{
    if (!hasSkills) return false;
    if (query.trimmed().isEmpty()) return true;
    return composerPlusKeeps(QStringLiteral("Skills"), query);
}

bool showsExtra(bool hasExtra, const std::optional<QString>& extraSearchTitle, const QString& query)
{
    if (!hasExtra) return false;
    if (query.trimmed().isEmpty() || !extraSearchTitle) return true;
    return composerPlusKeeps(*extraSearchTitle, query);
}

QStringList navEntries(const QList<ComposerPlusTileKey>& tiles, bool hasSkills, bool hasExtra,
                       const std::optional<QString>& extraSearchTitle, const QString& query)
{
    QStringList ids;
    for (const ComposerPlusTileKey& t : visibleTiles(tiles, query)) ids.append(QStringLiteral("tile-") + t.id);
    if (showsSkills(hasSkills, query)) ids.append(QStringLiteral("skills"));
    if (showsExtra(hasExtra, extraSearchTitle, query)) ids.append(QStringLiteral("extra"));
    return ids;
}

} // namespace tolvane::ComposerPlusMenuLayout
