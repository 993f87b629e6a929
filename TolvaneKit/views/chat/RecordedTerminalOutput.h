#pragma once
// Text observed in a CLI's terminal pane or taken from a saved transcript: a
// tinted rounded block with a header naming it and the cleaned text in a
// 13-point monospaced font, web addresses linked (file paths are not).

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <QtWidgets/QWidget>

namespace tolvane {

class ReadableTextView;

class RecordedTerminalOutput final : public QWidget {
    Q_OBJECT
public:
    explicit RecordedTerminalOutput(QWidget* parent = nullptr);
    void setEvent(const SessionConversationEvent& event);
    QString shownText() const;
    QString headerText() const;

Q_SIGNALS:
    void linkActivated(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Header;
    Header* m_header;
    ReadableTextView* m_text;
};

} // namespace tolvane
