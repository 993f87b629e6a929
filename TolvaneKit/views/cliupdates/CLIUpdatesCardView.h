#pragma once
// The "CLI updates" card of the CLIs page (setting id "clis.updates"): the
// summary of how the fleet's CLIs stand against the newest known versions
// with "Update all", the results of the last fleet run machine by machine,
// one row per CLI that is behind (badge, label, "v" and the latest version,
// the machines, and "Update" / "Updating…" / "Updated" / "Retry" with the
// message / "Up to date"), a divider and the automatic-update controls the
// embedding page hands in. A pure view over `CLIUpdatesStore` and the matrix
// it is given: it redraws on every store change it reads. A press starts a
// task owned by the application (the run goes on when the page closes) that
// polls every second and then awaits `onRefreshMatrix`. Main thread.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/harness/HarnessMatrix.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QAbstractButton;
class QVBoxLayout;

namespace tolvane {

class CLIUpdatesStore;
class SettingsV2SettingHighlight;

class CLIUpdatesCardView : public QWidget {
    Q_OBJECT
public:
    static inline const QString settingID = QStringLiteral("clis.updates");

    struct Options {
        std::optional<QString> highlightedSetting;
        /// Reloads the embedding page's matrix after a run.
        std::function<QCoro::Task<void>()> onRefreshMatrix;
        /// The brand colour of a CLI's badge.
        std::function<QColor(const CLIKind&)> brand;
        /// The automatic-update controls at the end (the card takes it).
        QWidget* autoUpdateContent = nullptr;
    };

    CLIUpdatesCardView(CLIUpdatesStore* updates, std::optional<HarnessMatrix> matrix, Options options, QWidget* parent = nullptr);

    void setMatrix(std::optional<HarnessMatrix> matrix);
    SettingsV2SettingHighlight* highlight() const { return m_highlight; }
    QAbstractButton* updateAllButton() const { return m_updateAll; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildResults(QWidget* parent);
    QWidget* buildRows(QWidget* parent);
    void startUpdateAll();

    QPointer<CLIUpdatesStore> m_updates;
    std::optional<HarnessMatrix> m_matrix;
    Options m_options;
    SettingsV2SettingHighlight* m_highlight = nullptr;
    QWidget* m_dynamic = nullptr;
    QVBoxLayout* m_dynamicLayout = nullptr;
    QAbstractButton* m_updateAll = nullptr;
    bool m_stacked = false;
    bool m_rebuildQueued = false;
};

} // namespace tolvane
