/*
 * Turns a clean-up preview and the owner's choices into rows, counts, ids and texts. prepare()
 * gives what follows from the preview alone; chosenCount() and chosenIds() add the choices, and
 * both walk the registry through isChosen(), so they agree for the same input. The text functions
 * format such results and build the address of a parent chat.
 */
#include "TolvaneKit/models/cleanup/CleanupPreparation.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include <algorithm>

namespace tolvane {

namespace CleanupPreparation {

bool defaultChoice(const CleanupAgent& row)
{
    return row.eligible && !row.keep;
}

bool isChosen(const CleanupAgent& row, const CleanupChoices& choices)
{
    // An entry of false differs from no entry: an eligible row that is not kept is skipped with
    // the first and chosen with the second.
    if (choices.isEmpty()) return defaultChoice(row);
    const auto it = choices.constFind(row.id());
    return it != choices.constEnd() ? *it : defaultChoice(row);
}

// The same test as defaultChoice(), so a row whose choice is fixed has Skip as its default. Change
// the two together.
bool choiceEditable(const CleanupAgent& row)
{
    return row.eligible && !row.keep;
}

CleanupPrepared prepare(const std::optional<CleanupPreview>& preview)
{
    CleanupPrepared out;
    if (!preview) return out;
    const qsizetype legacyCount = preview->legacy ? preview->legacy->sessions.size() : 0;
    out.sortedPreviewRows.reserve(preview->registry.size() + legacyCount);
    out.sortedPreviewRows += preview->registry;
    if (preview->legacy) out.sortedPreviewRows += preview->legacy->sessions;
    // Newest activity first, compared as plain text; a row without one reads as
    // the empty text and goes last. Equal rows keep server order, registry first.
    std::stable_sort(out.sortedPreviewRows.begin(), out.sortedPreviewRows.end(),
                     [](const CleanupAgent& a, const CleanupAgent& b) {
                         // A lasting empty text lets both branches bind by reference, so no text
                         // is copied in a comparison.
                         static const QString none;
                         const QString& x = a.lastActivityAt ? *a.lastActivityAt : none;
                         const QString& y = b.lastActivityAt ? *b.lastActivityAt : none;
                         // Greater first gives descending order: "2024-05-02" comes before
                         // "2024-05-01". This matches time order only while the texts share one
                         // format and offset.
                         return QStringView(x).compare(QStringView(y)) > 0;
                     });
    // Review rows keep the order of the queue; a missing queue gives an empty list.
    out.reviewRows = preview->reviewQueue.value_or(QList<CleanupAgent>());
    // Legacy rows are left out here, so they are displayed but add nothing to the ambiguous count
    // or the eligible ids.
    for (const CleanupAgent& row : preview->registry) {
        if (row.ambiguous) ++out.ambiguousCount;
        if (row.eligible && !row.keep) out.eligibleIds.append(row.id());
    }
    return out;
}

qint64 chosenCount(const std::optional<CleanupPreview>& preview, const CleanupChoices& choices)
{
    if (!preview) return 0;
    qint64 n = 0;
    for (const CleanupAgent& row : preview->registry)
        if (isChosen(row, choices)) ++n;
    return n;
}

QStringList chosenIds(const std::optional<CleanupPreview>& preview, const CleanupChoices& choices)
{
    QStringList out;
    if (!preview) return out;
    for (const CleanupAgent& row : preview->registry)
        if (isChosen(row, choices)) out.append(row.id());
    return out;
}

} // namespace CleanupPreparation

namespace CleanupText {

QString countsLine(const CleanupPreview& preview, qint64 chosen, qint64 ambiguous)
{
    const qsizetype legacy = preview.legacy ? preview.legacy->sessions.size() : 0;
    return QStringLiteral("All helpers: ") + QString::number(preview.registry.size()) +
           QStringLiteral(" \u00b7 Set to Delete: ") + QString::number(chosen) + QStringLiteral(" \u00b7 Needs review: ") +
           QString::number(ambiguous) + QStringLiteral(" \u00b7 Earlier sessions matched by title: ") + QString::number(legacy);
}

QString deleteButton(qint64 chosen)
{
    return QStringLiteral("Delete ") + QString::number(chosen) + QStringLiteral(" helper") +
           (chosen == 1 ? QString() : QStringLiteral("s"));
}

QString digestLine(const QString& digest)
{
    // The first 16 characters as the owner counts them, never half a pair.
    qsizetype cut = 0;
    int characters = 0;
    while (cut < digest.size() && characters < 16) {
        // A surrogate pair takes two units but counts once, so a text of sixteen or more pairs is
        // cut at 32 units. An unpaired half counts as one character.
        cut += (digest.at(cut).isHighSurrogate() && cut + 1 < digest.size() && digest.at(cut + 1).isLowSurrogate()) ? 2 : 1;
        ++characters;
    }
    // The ellipsis is added to a digest shorter than 16 characters too.
    return QStringLiteral("Approval digest ") + digest.left(cut) + QStringLiteral("\u2026");
}

QString applied(const CleanupApplyReceipt& receipt)
{
    return QStringLiteral("Done: ") + QString::number(receipt.deleted.size()) + QStringLiteral(" deleted, ") +
           QString::number(receipt.skipped.size()) + QStringLiteral(" skipped. Receipt: ") + receipt.receipt;
}

QString deleted(const std::optional<QString>& backup)
{
    return QStringLiteral("Deleted. Backup: ") + backup.value_or(QStringLiteral("created")) + QStringLiteral(".");
}

QString reviewHeading(qsizetype count)
{
    return QStringLiteral("Needs your review (") + QString::number(count) + QStringLiteral(")");
}

QUrl parentAddress(const QUrl& origin, const CleanupParent& parent)
{
    // An origin without scheme or host gives an empty address, since no absolute one could be
    // built from it.
    if (!origin.isValid() || origin.scheme().isEmpty() || origin.host().isEmpty()) return {};
    QUrl url = origin;
    url.setPath(QStringLiteral("/"));
    QUrlQuery query;
    const auto add = [&query](const QString& key, const QString& value) {
        // Encoding comes before the query is assembled, so that a separator inside a value cannot
        // split it: "a&b" goes in as "a%26b". The encoded bytes are plain ASCII, so fromLatin1
        // loses nothing.
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("openChat"), QStringLiteral("1"));
    add(QStringLiteral("machine"), parent.machine);
    add(QStringLiteral("cli"), parent.cli);
    add(QStringLiteral("id"), parent.id);
    add(QStringLiteral("title"), QStringLiteral("Parent conversation"));
    // The query is fully encoded by now, so strict parsing takes it as it is, with no repair of
    // stray characters.
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    // Path and query were replaced above; dropping the fragment too leaves nothing of the page
    // that origin pointed at.
    url.setFragment(QString());
    return url.isValid() ? url : QUrl();
}

} // namespace CleanupText

} // namespace tolvane
