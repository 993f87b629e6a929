#pragma once
// The rows of the "CLIs" page as a flat list model: per machine a header item
// (name, note) followed by one item per CLI (label, version, state line in
// its tone, the pills it offers) and, under the open row, a card item whose
// height the page gives (the card itself is a widget placed over it). Built
// from the list store's machines, the open target and the time; an update
// with the same items in the same order changes only the items that differ.
// No networking, no painting.

#include "TolvaneKit/stores/clisignin/CLISignInRows.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QDateTime>

#include <functional>

namespace tolvane {

class CLISignInRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { machine, row, card };
    enum class Tone { muted, danger, green };
    /// Where an item sits in its machine's group.
    enum class Place { first, middle, last, only };

    enum Role {
        KindRole = Qt::UserRole + 1,
        /// The item's id: "cli-machine-<machine>", "cli-row-item-<machine>-<cli>", "cli-row-card-<machine>-<cli>".
        IdRole,
        /// "machine/cli" for rows and cards; the machine for headers.
        TargetRole,
        /// Header: the machine's name; row: the CLI's label.
        LabelRole,
        /// Header: its note, or the no-sign-in line when it has neither note nor rows.
        NoteRole,
        /// "Version <v>", empty without a version.
        VersionRole,
        StateLineRole,
        /// `Tone` of the state line.
        ToneRole,
        /// The pills in order (update pill, then "Sign in" / "Sign in again" unless open).
        PillsRole,
        /// The update pill's title, empty without one.
        UpdatePillRole,
        /// "Sign in" / "Sign in again", empty when none or while the row is open.
        ActionRole,
        /// Whether the more-actions menu is offered.
        MenuRole,
        OpenRole,
        DisconnectedRole,
        /// `Place` in the machine's group.
        PlaceRole,
        /// The CLI key of a row or card.
        CliRole,
    };

    struct Item {
        Kind kind = Kind::machine;
        QString id;
        QString target;
        QString label;
        QString note;
        QString version;
        QString stateLine;
        Tone tone = Tone::muted;
        QString updatePill;
        QString action;
        bool menu = false;
        bool open = false;
        bool disconnected = false;
        Place place = Place::only;
        std::optional<CLISignInTarget> signInTarget;
        friend bool operator==(const Item&, const Item&) = default;
    };

    /// The update pill's title of a row; none for no pill.
    using UpdatePill = std::function<std::optional<QString>(const CLISignInRow&)>;

    explicit CLISignInRowModel(QObject* parent = nullptr);

    /// The items of `machines` at `now`, with the card under the `open` row.
    static QList<Item> items(const QList<CLISignInMachine>& machines, const std::optional<CLISignInTarget>& open, const QDateTime& now,
                             const UpdatePill& updatePill = {});

    void setItems(QList<Item> items);
    const QList<Item>& itemList() const { return m_items; }
    /// The card item's height (its widget's height for the list's width).
    void setCardHeight(int height);
    int cardHeight() const { return m_cardHeight; }

    /// The index of the item with that id (see `IdRole`), invalid when none.
    QModelIndex indexOfId(const QString& id) const;
    /// The row item of a target.
    QModelIndex indexOfTarget(const CLISignInTarget& target) const;
    /// The card item, invalid when no row is open.
    QModelIndex cardIndex() const;
    std::optional<CLISignInTarget> targetAt(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Item> m_items;
    int m_cardHeight = 0;
};

} // namespace tolvane
