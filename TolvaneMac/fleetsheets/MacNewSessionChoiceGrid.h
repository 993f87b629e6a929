#pragma once
// The left column of the new-session sheet: a searchable grid of machine
// tiles (3 columns) and one of CLI tiles (4 columns). It keeps no choice of
// its own: it shows the sheet's machine and CLI, the offered and the waiting
// CLI keys, and reports a pick; a waiting CLI cannot be picked. Tiles are
// made once per key and only shown, hidden and placed as the query changes.

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <optional>

class QGridLayout;
class QLabel;

namespace tolvane {

class NewSessionTile;
template <class Item> class FilterableGridContainer;

struct NewSessionGridItem {
    QString id;
    friend bool operator==(const NewSessionGridItem&, const NewSessionGridItem&) = default;
};

class MacNewSessionChoiceGrid : public QWidget {
    Q_OBJECT
public:
    struct State {
        QString machineRaw;
        QString cliRaw;
        QStringList clis;
        QStringList waiting;
    };

    explicit MacNewSessionChoiceGrid(QWidget* parent = nullptr);
    ~MacNewSessionChoiceGrid() override;

    void setState(State state);
    const State& state() const { return m_state; }

    /// The registry's ready machines, in order.
    QStringList machines() const;
    /// The machines shown for a query: all for a blank one, else the matches best first.
    QList<NewSessionGridItem> filteredMachines(const QString& query) const;
    /// The CLI tiles before searching.
    QStringList displayedCLIs() const;
    QList<NewSessionGridItem> filteredCLIs(const QString& query) const;
    bool isWaiting(const QString& key) const;

    NewSessionTile* machineTile(const QString& key) const { return m_machineTiles.value(key); }
    NewSessionTile* cliTile(const QString& key) const { return m_cliTiles.value(key); }
    FilterableGridContainer<NewSessionGridItem>* machineGrid() const { return m_machineGrid; }
    FilterableGridContainer<NewSessionGridItem>* cliGrid() const { return m_cliGrid; }

Q_SIGNALS:
    void machinePicked(const QString& key);
    void cliPicked(const QString& key);

private:
    NewSessionTile* ensureMachineTile(const QString& key);
    NewSessionTile* ensureCLITile(const QString& key);
    void placeMachines(const QList<NewSessionGridItem>& items, const std::optional<QString>& highlighted);
    void placeCLIs(const QList<NewSessionGridItem>& items, const std::optional<QString>& highlighted);
    void pickCLI(const QString& key);

    State m_state;
    QWidget* m_machineArea;
    QGridLayout* m_machineLayout;
    QWidget* m_cliArea;
    QGridLayout* m_cliLayout;
    QLabel* m_cliLoading;
    FilterableGridContainer<NewSessionGridItem>* m_machineGrid = nullptr;
    FilterableGridContainer<NewSessionGridItem>* m_cliGrid = nullptr;
    QHash<QString, NewSessionTile*> m_machineTiles;
    QHash<QString, NewSessionTile*> m_cliTiles;
};

} // namespace tolvane
