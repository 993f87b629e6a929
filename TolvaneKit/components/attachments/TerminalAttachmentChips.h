#pragma once
// The row above a terminal's attachment field: failed selections with one
// "Remove failed attachment(s)" button, uploads in flight or failed (retry,
// remove), staged files (remove), then the store's error and notice texts.
// Reads a `TerminalAttachmentStore` and rebuilds on its `changed`; removing
// controls are disabled while the store types into the terminal.

#include <QtWidgets/QWidget>

class QLabel;
class QVBoxLayout;

namespace tolvane {

class TerminalAttachmentStore;

class TerminalAttachmentChips : public QWidget {
    Q_OBJECT
public:
    explicit TerminalAttachmentChips(TerminalAttachmentStore& store, QWidget* parent = nullptr);
    /// Builds the rows from the store (also called on every change).
    void rebuild();
    QLabel* errorLabel() const { return m_error; }
    QLabel* noticeLabel() const { return m_notice; }

private:
    TerminalAttachmentStore& m_store;
    QWidget* m_rows = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_notice = nullptr;
};

} // namespace tolvane
