#pragma once
// The preview sheet of a file on a session's machine: reads it with GET
// "/api/home/session-file" (machine, cli, id, path) and shows it from memory
// by what its bytes are: a picture, a PDF's pages, text, or, for anything
// else, its name and size with "Open with…", which hands the file's address
// on the server to the URL opener (the owner's browser, signed in on its
// own); its bytes are never shown as text. Nothing the server names is ever
// written to disk. "Loading file…", then the file, or "Could not open this
// file." with "Retry".

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneMac/transcript/SessionFileKinds.h"

#include <QtWidgets/QDialog>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QPlainTextEdit;

namespace tolvane {

class SessionFilePdfView;
class URLOpener;

class SessionFileQuickPreview final : public QDialog {
    Q_OBJECT
public:
    /// `opener` null: no "Open with…".
    SessionFileQuickPreview(QString path, SessionConversationTarget target, APIClient client, QWidget* parent = nullptr,
                            URLOpener* opener = nullptr);

    /// The route path with its escaped query.
    static QString routePath(const SessionConversationTarget& target, const QString& path);

    enum class State { loading, failed, shown };
    State state() const { return m_state; }
    /// What the loaded file shows as; none before it has loaded.
    std::optional<SessionFileKind> shownKind() const { return m_kind; }
    SessionFilePdfView* pdfView() const { return m_pdf; }
    void load();

Q_SIGNALS:
    void stateChanged();

private:
    void present(const QByteArray& bytes);
    void presentOther(qint64 size, bool damagedPdf);
    void openOutside();

    QString m_path;
    SessionConversationTarget m_target;
    APIClient m_client;
    URLOpener* m_opener;
    State m_state = State::loading;
    std::optional<SessionFileKind> m_kind;
    QStackedWidget* m_stack;
    QLabel* m_loading;
    QWidget* m_failure;
    QLabel* m_image;
    QPlainTextEdit* m_text;
    SessionFilePdfView* m_pdf;
    QWidget* m_other;
    QLabel* m_otherSize;
    QLabel* m_otherNote;
    QLabel* m_openRefused;
    CancellationToken m_task = CancellationToken::none();
};

} // namespace tolvane
