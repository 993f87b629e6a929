#pragma once
// The "Read history" sheet: everything the server has recorded of one
// session's conversation as one selectable plain text, with "Copy all"
// ("Copied" after the first press) and "Done". The reader reads with a
// conversation store of its own, made when it starts and dropped with it:
// page by page while the store reports more history, yielding between pages
// (closing the sheet stops after the page in flight), without the live
// stream. The text grows page by page (appended, not rebuilt); the store's
// error shows in red and its owner warning in orange above it.
//
// The loading line also goes away when loading has ended in a failure: a
// first page that fails leaves the store without loaded history, and a
// spinner that could never end would read as still loading.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/presentation/SessionHistoryText.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tolvane {

class Clipboard;
class SessionConversationStore;

class SessionHistoryReader : public QWidget {
    Q_OBJECT
public:
    static inline const QString emptyText = QStringLiteral("No recorded messages for this exact session.");

    /// Starts loading at once; `clipboard` (not owned) takes "Copy all".
    SessionHistoryReader(APIClient client, SessionConversationTarget target, Clipboard* clipboard,
                         QWidget* parent = nullptr);
    ~SessionHistoryReader() override;

    const SessionConversationTarget& target() const { return m_target; }
    /// The reader's store (null until loading starts).
    SessionConversationStore* store() const { return m_store.get(); }
    const QString& text() const { return m_builder.text(); }
    bool isLoading() const { return m_loading; }
    bool copied() const { return m_copied; }
    /// Pages read so far.
    int pagesRead() const { return m_pages; }
    /// Times the shown text was rebuilt instead of appended to.
    int rebuilds() const { return m_rebuilds; }

    QPlainTextEdit* textView() const { return m_view; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* warningLabel() const { return m_warning; }
    QLabel* progressLabel() const { return m_progress; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* doneButton() const { return m_done; }

    void copyAll();

Q_SIGNALS:
    void loaded();

private:
    void start();
    void followStore();
    void render();

    APIClient m_client;
    SessionConversationTarget m_target;
    Clipboard* m_clipboard;
    std::unique_ptr<SessionConversationStore> m_store;
    CancellationToken m_loadToken;
    SessionHistoryTextBuilder m_builder;
    bool m_loading = false;
    bool m_copied = false;
    int m_pages = 0;
    int m_rebuilds = 0;

    QPlainTextEdit* m_view = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_warning = nullptr;
    QLabel* m_progress = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_done = nullptr;
};

} // namespace tolvane
