#pragma once
// The Session tab: the Helpers, AI tasks and Files sections, each under a
// header (chevron, symbol, title, count for Helpers and Files) that opens or
// closes it. The open states are shared by every session's panel and kept
// under "rail.session.{helpers,aiTasks,files}.open.v2" (false at first). A
// section request of the store (also the one it holds when the tab comes on
// screen) opens its section and, 80 ms later on the clock, asks the
// container to scroll it to the top (`scrollToSection`).

#include "TolvaneKit/models/organizer/RailQuestions.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <optional>

class QAbstractButton;

namespace tolvane {

class RailAITasksView;
class RailFilesView;
class RailHelpersView;
class RailStore;
struct RailHelper;

class RailSessionView : public QWidget {
    Q_OBJECT
public:
    RailSessionView(RailStore* store, std::optional<QUrl> base, QWidget* parent = nullptr);

    static QString openKey(RailSessionSection section);
    bool isOpen(RailSessionSection section) const;
    void setOpen(RailSessionSection section, bool open);
    /// The header of a section ("rail-session-<id>-toggle").
    QAbstractButton* header(RailSessionSection section) const;
    /// The section's block (its identity for scrolling), objectName = its id.
    QWidget* sectionWidget(RailSessionSection section) const;
    qint64 helperCount() const;
    qint64 fileCount() const;

    RailHelpersView* helpersView() const { return m_helpers; }
    RailFilesView* filesView() const { return m_files; }
    RailAITasksView* aiTasksView() const { return m_aiTasks; }

Q_SIGNALS:
    void helperRequested(const RailHelper& helper);
    void linkRequested(const QUrl& url);
    void pathRequested(const QString& path);
    void scrollToSection(RailSessionSection section);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void navigate(const std::optional<RailSessionSectionRequest>& request);
    void refreshHeaders();
    void build(RailSessionSection section);

    RailStore* m_store;
    std::optional<QUrl> m_base;
    QWidget* m_blocks[3] = {};
    QAbstractButton* m_headers[3] = {};
    RailHelpersView* m_helpers = nullptr;
    RailAITasksView* m_aiTasks = nullptr;
    RailFilesView* m_files = nullptr;
};

} // namespace tolvane
