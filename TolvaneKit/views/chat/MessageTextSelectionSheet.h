#pragma once
// The "Select text" sheet of one message: the message as a styled, read-only
// `QTextBrowser` ("message-selection-text") whose document is built block by
// block (`MessageSelectionDocument`), a copy button and "Done". The copy
// button reads "Copy" (copies the whole raw message) while nothing is
// selected, "Copy selection" while something is, and "Copied" after any copy
// for the rest of the sheet's life. Links clicked in the text go to the
// given router; the browser itself never follows or loads anything.

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace tolvane {

class TolvaneLinkRouter;

class MessageTextSelectionSheet final : public QWidget {
    Q_OBJECT
public:
    MessageTextSelectionSheet(QString text, bool html, TolvaneLinkRouter* router = nullptr, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    bool isHtml() const { return m_html; }
    QTextBrowser* browser() const { return m_browser; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* doneButton() const { return m_done; }
    const QString& selected() const { return m_selected; }
    const std::optional<QString>& feedback() const { return m_feedback; }

    /// Copies the selection, or the whole message when nothing is selected.
    void copy();

    /// Shows plain `text` in a sheet of its own over `parent`'s window; "Done" closes it.
    static MessageTextSelectionSheet* present(const QString& text, QWidget* parent);

    QSize sizeHint() const override { return {620, 520}; }

Q_SIGNALS:
    void doneRequested();

private:
    void refreshCopyButton();

    QString m_text;
    bool m_html;
    QString m_selected;
    std::optional<QString> m_feedback;
    QTextBrowser* m_browser;
    QPushButton* m_copy;
    QPushButton* m_done;
};

} // namespace tolvane
