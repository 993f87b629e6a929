/*
 * Builds rail rows from organised sessions and serves them to a Qt view. `rowFor` makes one row;
 * entries holding such rows go to `setRows` as a whole list, which is compared with the held one
 * before replacing it. `data` answers from the held entries and works out tooltips and part
 * identifiers on request, so nothing derived has to be kept in step with the rows.
 */
#include "TolvaneKit/models/rail/SessionRailListModel.h"

#include "TolvaneKit/models/rail/SessionRailRowModel.h"

namespace tolvane {

SessionRailListModel::SessionRailListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

QSet<QString> SessionRailListModel::setRows(Entries entries)
{
    QSet<QString> changed;
    // The pointers lead into `m_entries`, so the lookups through them must be finished before that
    // list is replaced further down. If a key occurs twice, the later entry is the one compared
    // against.
    QHash<QString, const Entry*> old;
    for (const Entry& e : std::as_const(m_entries)) old.insert(e.key, &e);
    // The first fill reports nothing, since otherwise each row would count as new. Removed keys
    // are not reported either, because only the new list is walked.
    if (m_filled)
        for (const Entry& e : std::as_const(entries)) {
            const Entry* before = old.value(e.key);
            if (!before || !(*before == e)) changed.insert(e.key);
        }
    // Rows can be updated in place only if each position keeps its key. A different size stops the
    // loop before `at(i)` could run past the shorter list. Going from A, B to B, A resets the
    // model, yet returns an empty set if both entries are otherwise equal.
    bool sameKeys = entries.size() == m_entries.size();
    for (qsizetype i = 0; sameKeys && i < entries.size(); ++i) sameKeys = entries.at(i).key == m_entries.at(i).key;
    if (sameKeys) {
        // Positions are gathered while both lists exist but signalled only after the move, because
        // a view may call `data` from inside `dataChanged` and has to find the new rows there.
        QList<int> differing;
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (!(entries.at(i) == m_entries.at(i))) differing.append(int(i));
        m_entries = std::move(entries);
        for (int i : differing) Q_EMIT dataChanged(index(i), index(i));
    } else {
        // Insertions, removals and reorderings all end here. The replacement must stay between the
        // two calls, and views lose their persistent indexes and selection with it.
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
    }
    // Set for an empty list too: after an empty first fill, the next call reports all its keys as
    // new.
    m_filled = true;
    return changed;
}

int SessionRailListModel::indexOfKey(const QString& key) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).key == key) return int(i);
    return -1;
}

int SessionRailListModel::rowCount(const QModelIndex& parent) const
{
    // Items of a flat list have no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant SessionRailListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size()) return {};
    const Entry& e = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return e.row.title;
    case Qt::AccessibleTextRole: return e.row.spokenLabel();
    case Qt::AccessibleDescriptionRole: return e.row.accessibilityDetail.value_or(QString());
    case Qt::ToolTipRole: return escapedToolTip(e.row);
    case RowRole: return QVariant::fromValue(e.row);
    case KeyRole: return e.key;
    case CLIRole: return e.cli;
    case PartsRole: return partIdentifiers(e.row);
    default: return {};
    }
}

QHash<int, QByteArray> SessionRailListModel::roleNames() const
{
    // Starting from the base names keeps roles such as `display` and `toolTip` reachable by name
    // beside the ones added here.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(RowRole, "row");
    names.insert(KeyRole, "key");
    names.insert(CLIRole, "cli");
    names.insert(PartsRole, "parts");
    return names;
}

QString SessionRailListModel::escapedToolTip(const CompactSessionRailRow& row)
{
    const QString help = row.hoverHelp();
    // No help gives an empty string instead of an empty rich text wrapper.
    if (help.isEmpty()) return {};
    // Escaping has to come before line breaks become break tags; the other way round the tags
    // would be escaped too and appear as text.
    return QStringLiteral("<qt>") + help.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
        + QStringLiteral("</qt>");
}

QStringList SessionRailListModel::partIdentifiers(const CompactSessionRailRow& row)
{
    const SessionRailRowModel m = row.model();
    QStringList ids{QStringLiteral("rail-session-title"),
                    m.status ? QStringLiteral("rail-status-dot") : QStringLiteral("rail-status-dot-saved"),
                    QStringLiteral("rail-relative-time")};
    // Restarting takes the place of the activity, so at most one of the two is listed; a row with
    // neither a restart nor a status lists none.
    if (row.showsRestartingIndicator()) ids.append(QStringLiteral("rail-activity-restarting"));
    else if (m.status) ids.append(row.activityIdentifier());
    if (row.machineName) ids.append(QStringLiteral("rail-machine"));
    using Mark = SessionRailRowModel::DetailMark;
    if (m.detailMarks.contains(Mark::resumeOnRestart)) ids.append(QStringLiteral("rail-resume-badge"));
    // One mark stands for two possible chips: queued if the restart was queued by hand and is
    // waiting, otherwise update pending.
    if (m.detailMarks.contains(Mark::updatePending) && row.continuity)
        ids.append(SessionRailRowModel::showsRestartQueuedChip(row.continuity) ? QStringLiteral("rail-restart-queued")
                                                                                : QStringLiteral("rail-update-pending"));
    if (m.detailMarks.contains(Mark::handoff)) ids.append(QStringLiteral("handoff-mark"));
    if (m.detailMarks.contains(Mark::attached)) ids.append(QStringLiteral("rail-attached"));
    if (m.typeBadge) ids.append(QStringLiteral("rail-type-chip"));
    if (row.showsRestartNowButton()) ids.append(QStringLiteral("rail-restart-now"));
    if (row.feedbackLine()) ids.append(QStringLiteral("rail-restart-feedback"));
    if (row.restartStateMessage()) ids.append(QStringLiteral("rail-session-restart-state"));
    if (row.showsResumeButton()) ids.append(QStringLiteral("rail-resume-it"));
    if (SessionRailRowModel::showsContinuityLine(row.continuity)) ids.append(QStringLiteral("rail-continuity"));
    return ids;
}

CompactSessionRailRow SessionRailListModel::rowFor(const OrganizedSession& organized,
                                                   const std::optional<ContinuitySessionState>& continuity,
                                                   const std::optional<QString>& machineName,
                                                   const std::optional<QString>& machineIcon,
                                                   const SessionOrganizerLookup* lookup)
{
    const FleetSearchSession& s = organized.session;
    CompactSessionRailRow row;
    row.title = s.displayTitle();
    row.detail = s.cliName.isEmpty() ? s.cli.displayName() : s.cliName;
    // The time text follows the clock where it is shown (`shownRelativeTime`,
    // `spokenLabel`): working it out here, in local time, for every row
    // organised would cost more than the rest of the row. A row without an
    // activity date has no time text at all.
    if (const auto date = s.parsedActivityDate()) row.relativeTimeDate = *date;
    row.isLive = s.live;
    // A session without a type counts as main and gets no chip.
    const SessionType type = s.type.value_or(SessionType::main);
    if (type == SessionType::worker) row.typeChip = QStringLiteral("Worker");
    else if (type == SessionType::automation) row.typeChip = QStringLiteral("Automation");
    row.isPinned = organized.isPinned();
    row.resumeOnRestart = s.resumeOnRestart.toOptional();
    row.continuity = continuity;
    if (!organized.inCatalog) row.detailNote = QStringLiteral("Not in current catalog · status unknown");
    QStringList accessibility;
    if (row.detailNote) accessibility.append(*row.detailNote);
    if (type == SessionType::worker) {
        const QString status = organized.status().value_or(QStringLiteral("unknown"));
        const auto parent = organized.parent();
        QString parentLabel = QStringLiteral("Parent not recorded");
        if (parent) {
            // The parent's label comes from its own session title if the lookup finds it, else
            // from the label in the parent reference; the fixed text stays only when there is no
            // reference at all.
            const OrganizedSession* parentRow = lookup ? lookup->parentSession(organized) : nullptr;
            parentLabel = parentRow ? parentRow->session.displayTitle() : parent->displayLabel();
        }
        row.agentDetail = QStringLiteral("Status: ") + status + QStringLiteral(" · Main: ") + parentLabel;
        accessibility.append(QStringLiteral("Status: ") + status);
        accessibility.append(QStringLiteral("Main: ") + parentLabel);
    }
    // A catalogued worker with status "idle" and parent "Build" gives "Status: idle. Main: Build".
    // A catalogued session of another type adds no parts, and the field stays unset.
    if (!accessibility.isEmpty()) row.accessibilityDetail = accessibility.join(QStringLiteral(". "));
    // The name passed in wins, even an empty one; then the session's own machine name, then the
    // raw machine value. The field is therefore set on each row built here.
    row.machineName = machineName ? machineName : std::optional<QString>(s.machineName.isEmpty() ? s.machine.rawValue : s.machineName);
    row.machineIcon = machineIcon;
    row.machineIdentity = s.machine.rawValue;
    row.handoff = s.handoff.toOptional();
    row.canOpenHandoffRef = true;
    row.activity = s.activity;
    row.isAttached = s.attached;
    row.restartStatus = s.restart;
    row.canResumeRestart = s.restart && s.restart->state == QLatin1String("failed");
    row.canRestartNow = true;
    return row;
}

} // namespace tolvane
