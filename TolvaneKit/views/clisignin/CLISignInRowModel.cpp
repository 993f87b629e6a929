/*
 * Turns machines, the open target and a time into one flat list of items, and serves that list to
 * the view through roles. items() is a pure builder: its result goes to setItems(), which compares
 * ids to choose between a full reset and updates of single items. The card's height comes
 * separately, through setCardHeight(), because it depends on a widget and not on the machines.
 * Lookups by target rebuild the same id string that the builder wrote, so both must keep one
 * format.
 */
#include "TolvaneKit/views/clisignin/CLISignInRowModel.h"

#include <QtCore/QSize>

namespace tolvane {

namespace {

// Machine "m1" and CLI "c1" give "m1-c1"; items() and indexOfTarget() share this, so a row's id
// can be found again from its target.
QString rowModelIdPart(const CLISignInTarget& target)
{
    return target.machine + QLatin1Char('-') + target.cli;
}

// Compares ids by position, so a reordered list counts as different even when it holds the same
// items. Texts and flags are left out on purpose of the caller, which compares those item by item.
bool rowModelSameKeys(const QList<CLISignInRowModel::Item>& a, const QList<CLISignInRowModel::Item>& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id) return false;
    return true;
}

} // namespace

CLISignInRowModel::CLISignInRowModel(QObject* parent) : QAbstractListModel(parent) {}

QList<CLISignInRowModel::Item> CLISignInRowModel::items(const QList<CLISignInMachine>& machines, const std::optional<CLISignInTarget>& open,
                                                       const QDateTime& now, const UpdatePill& updatePill)
{
    QList<Item> out;
    for (const CLISignInMachine& machine : machines) {
        const qsizetype first = out.size();
        Item header;
        header.kind = Kind::machine;
        header.id = QStringLiteral("cli-machine-") + machine.machineName;
        header.target = machine.machineName;
        header.label = machine.label;
        // A note that is present but empty still wins; the fallback sentence needs both a missing
        // note and no rows.
        header.note = machine.note.value_or(machine.rows.isEmpty() ? QStringLiteral("No CLI here has a sign-in Tolvane can run.") : QString());
        header.disconnected = machine.disconnected;
        out.append(header);
        for (const CLISignInRow& row : machine.rows) {
            const QString part = rowModelIdPart(row.target);
            Item item;
            item.kind = Kind::row;
            item.id = QStringLiteral("cli-row-item-") + part;
            item.target = row.target.id();
            item.signInTarget = row.target;
            item.label = row.label;
            if (row.version) item.version = QStringLiteral("Version ") + *row.version;
            item.stateLine = row.stateLine(now);
            // A rejection can arrive as the row's own flag or as the auth state, and it outranks a
            // signed-in row when the tone is chosen below.
            const bool rejected = row.signInRejected || (row.auth && row.auth->state == QStringLiteral("sign_in_rejected"));
            item.tone = rejected ? Tone::danger : row.signedIn() ? Tone::green : Tone::muted;
            // An empty optional equals no target, so without an open target no row is open and no
            // card is added.
            item.open = open == row.target;
            const CLISignInRowAction action = row.action(now);
            if (!item.open && action != CLISignInRowAction::none) item.action = titleOf(action).value_or(QString());
            // Follows the row's action and not the pill, so an open row whose action is to sign in
            // again shows neither pill nor menu.
            item.menu = action != CLISignInRowAction::signInAgain;
            // Calling an empty std::function throws, so the callback is tested before use.
            if (updatePill)
                if (const std::optional<QString> pill = updatePill(row)) item.updatePill = *pill;
            item.disconnected = machine.disconnected;
            out.append(item);
            if (item.open) {
                Item card;
                card.kind = Kind::card;
                card.id = QStringLiteral("cli-row-card-") + part;
                card.target = item.target;
                // The card carries its row's target, so targetAt() gives the same CLI for both.
                card.signInTarget = row.target;
                card.label = row.label;
                card.open = true;
                card.disconnected = machine.disconnected;
                out.append(card);
            }
        }
        const qsizetype count = out.size() - first;
        // Places are set once the group is complete, as the card can be its last item. A header
        // with two rows, the second one open, gives first, middle, middle, last; a header alone
        // gives only.
        for (qsizetype i = first; i < out.size(); ++i)
            out[i].place = count == 1 ? Place::only : i == first ? Place::first : i == out.size() - 1 ? Place::last : Place::middle;
    }
    return out;
}

void CLISignInRowModel::setItems(QList<Item> items)
{
    // Opening or closing a row adds or removes a card id, so it ends in a reset; a changed state
    // line or version does not, and keeps the view's indexes valid.
    if (!rowModelSameKeys(m_items, items)) {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (m_items[i] == items[i]) continue;
        // The item is stored before the signal goes out, since listeners read the new values back
        // through data().
        m_items[i] = std::move(items[i]);
        const QModelIndex changed = index(int(i));
        Q_EMIT dataChanged(changed, changed);
    }
}

// The height is kept even when there is no card item, and a card added later starts with it.
// Returning early on an equal value stops the list's measuring from setting itself off again.
void CLISignInRowModel::setCardHeight(int height)
{
    if (height == m_cardHeight) return;
    m_cardHeight = height;
    const QModelIndex card = cardIndex();
    if (card.isValid()) Q_EMIT dataChanged(card, card, {Qt::SizeHintRole});
}

QModelIndex CLISignInRowModel::indexOfId(const QString& id) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items[i].id == id) return index(int(i));
    return {};
}

QModelIndex CLISignInRowModel::indexOfTarget(const CLISignInTarget& target) const
{
    return indexOfId(QStringLiteral("cli-row-item-") + rowModelIdPart(target));
}

QModelIndex CLISignInRowModel::cardIndex() const
{
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items[i].kind == Kind::card) return index(int(i));
    return {};
}

// Headers have no sign-in target, so they give an empty result just as an invalid index does.
std::optional<CLISignInTarget> CLISignInRowModel::targetAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_items.size()) return std::nullopt;
    return m_items[index.row()].signInTarget;
}

int CLISignInRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant CLISignInRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size()) return {};
    const Item& item = m_items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole: return item.label;
    case Qt::AccessibleTextRole: {
        if (item.kind == Kind::card) return QStringLiteral("Sign in to ") + item.label;
        QStringList parts{item.label};
        // Empty parts are skipped to avoid stray commas: label "A", version "Version 1.2" and no
        // state line read as "A, Version 1.2".
        for (const QString& part : {item.note, item.version, item.stateLine})
            if (!part.isEmpty()) parts.append(part);
        return parts.join(QStringLiteral(", "));
    }
    case Qt::AccessibleDescriptionRole: {
        QStringList actions;
        if (!item.updatePill.isEmpty()) actions.append(item.updatePill);
        if (!item.action.isEmpty()) actions.append(item.action);
        return actions.join(QStringLiteral(", "));
    }
    // The width of 0 carries no meaning, as the model knows just the card's height; for other
    // items the empty variant leaves the size to the delegate.
    case Qt::SizeHintRole: return item.kind == Kind::card ? QVariant(QSize(0, m_cardHeight)) : QVariant();
    case KindRole: return int(item.kind);
    case IdRole: return item.id;
    case TargetRole: return item.target;
    case NoteRole: return item.note;
    case VersionRole: return item.version;
    case StateLineRole: return item.stateLine;
    case ToneRole: return int(item.tone);
    case PillsRole: {
        QStringList pills;
        if (!item.updatePill.isEmpty()) pills.append(item.updatePill);
        if (!item.action.isEmpty()) pills.append(item.action);
        return pills;
    }
    case UpdatePillRole: return item.updatePill;
    case ActionRole: return item.action;
    case MenuRole: return item.menu;
    case OpenRole: return item.open;
    case DisconnectedRole: return item.disconnected;
    case PlaceRole: return int(item.place);
    case CliRole: return item.signInTarget ? item.signInTarget->cli : QString();
    default: return {};
    }
}

QHash<int, QByteArray> CLISignInRowModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KindRole, "kind");
    names.insert(IdRole, "identifier");
    names.insert(TargetRole, "target");
    names.insert(LabelRole, "label");
    names.insert(NoteRole, "note");
    names.insert(VersionRole, "version");
    names.insert(StateLineRole, "stateLine");
    names.insert(ToneRole, "tone");
    names.insert(PillsRole, "pills");
    names.insert(UpdatePillRole, "updatePill");
    names.insert(ActionRole, "action");
    names.insert(MenuRole, "menu");
    names.insert(OpenRole, "open");
    names.insert(DisconnectedRole, "disconnected");
    names.insert(PlaceRole, "place");
    names.insert(CliRole, "cli");
    return names;
}

} // namespace tolvane
