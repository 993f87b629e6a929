#pragma once
// The "Machine icons & names" page: one card per ready machine of the
// registry, in registry order, with its icon, display name and status pill,
// a note when it needs attention, and the controls that act on it: reconnect
// an unreachable machine, "Fix connection", disconnect or connect, remove,
// edit the name and icon (one editor open at a time, edited in a draft and
// saved for all of the owner's devices through `MachineDisplayStore`), and
// look again for its agent CLIs. The home server ("server") and this
// computer's own card carry no controls.
//
// Each time the page is shown it reloads the registry, then the names and
// icons, resets the draft and runs the connection check. The page reads the
// application's registry store (the registry snapshot's one writer).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/machines/MachineDisplay.h"
#include "TolvaneKit/views/machines/MachineControlContext.h"

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tolvane {

class MachineCLIScanStore;
class MachineConnectionRepair;
class MachineDisplayCard;
class MachineDisplayStore;
class MachineRegistryStore;
struct MachineRow;

class MachineDisplaySettingsView : public QWidget {
    Q_OBJECT
public:
    MachineDisplaySettingsView(MachineDisplayStore* store, MachineRegistryStore* registry,
                               MachineControlContext context, bool embedded = false, QWidget* parent = nullptr);
    ~MachineDisplaySettingsView() override;

    MachineDisplayStore* store() const { return m_store; }
    MachineRegistryStore* registry() const { return m_registry; }
    MachineConnectionRepair* repair() const { return m_repair; }
    MachineCLIScanStore* scanStore() const { return m_scanStore; }
    const MachineControlContext& context() const { return m_context; }

    const QMap<QString, MachineDisplay>& draft() const { return m_draft; }
    bool saving() const { return m_saving; }
    const std::optional<QString>& editingMachine() const { return m_editing; }
    const std::optional<QString>& statusMessage() const { return m_statusMessage; }
    const QSet<QString>& openConfirmations() const { return m_openConfirmations; }
    /// Whether a confirmation of `machine` is open.
    bool hasOpenConfirmation(const QString& machine) const;

    /// The registry row of a machine, if any.
    std::optional<MachineRow> row(const QString& machine) const;
    QString machineStatus(const QString& machine) const;
    std::optional<QString> machineStatusNote(const QString& machine) const;

    QString draftName(const QString& machine) const;
    void setDraftName(const QString& machine, const QString& name);
    QString draftIcon(const QString& machine) const;
    void setDraftIcon(const QString& machine, const QString& icon);

    /// The edit button: toggles this machine's editor, resetting the draft.
    void toggleEditor(const QString& machine);
    /// "Cancel" of the editor.
    void cancelEditing();
    /// "Save" of the editor.
    void saveMachineDisplay();
    void updateConfirmation(const QString& machine, const QString& control, bool isOpen);
    void setStatusMessage(std::optional<QString> message);
    /// Reloads the registry, then runs the connection check.
    QCoro::Task<void> reloadAndCheck();

    /// The load that runs each time the page is shown.
    void load();
    /// Whether a load has finished since the page was made.
    bool isLoaded() const { return m_loaded; }
    /// The card of a machine; null when none.
    MachineDisplayCard* card(const QString& machine) const { return m_cards.value(machine); }

    static QString savedMessage() { return QStringLiteral("Saved across your devices."); }

Q_SIGNALS:
    /// A load has finished (tests, screens).
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    MachineDisplayStore* m_store;
    MachineRegistryStore* m_registry;
    MachineControlContext m_context;
    bool m_embedded;
    QMap<QString, MachineDisplay> m_draft;
    bool m_saving = false;
    bool m_loaded = false;
    std::optional<QString> m_editing;
    std::optional<QString> m_statusMessage;
    MachineCLIScanStore* m_scanStore = nullptr;
    QSet<QString> m_openConfirmations;
    MachineConnectionRepair* m_repair;
    QVBoxLayout* m_cardsColumn;
    QMap<QString, MachineDisplayCard*> m_cards;
    QLabel* m_storeError;
    QLabel* m_status;
    // The page's loads and saves: cancelled by the destructor, so a task
    // that resumes at the cancel finds the page whole and its token
    // cancelled, never a page its base classes are taking apart.
    CancellationToken m_lifetime;
};

} // namespace tolvane
