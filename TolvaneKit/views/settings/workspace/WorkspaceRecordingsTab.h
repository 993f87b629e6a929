#pragma once
// The Workspace recordings tab: always the recordings pane over its own store.

#include "TolvaneKit/networking/APIClient.h"

#include <QtWidgets/QWidget>

namespace tolvane {

class Clock;
class ErrorOutbox;
class RecordingsView;

class WorkspaceRecordingsTab final : public QWidget {
    Q_OBJECT
public:
    WorkspaceRecordingsTab(APIClient client, ErrorOutbox* errors, Clock* clock, QWidget* parent = nullptr);
    RecordingsView* pane() const { return m_pane; }

private:
    RecordingsView* m_pane;
};

} // namespace tolvane
