#pragma once
// The context rows of a CLI prompt, top to bottom: a "tool" row as a semibold
// muted caption, a "code" row as a command block cut to `codeLines` lines,
// any other kind as wrapping caption text. A command block shows "Show full
// command" when the cut hides text and "Show less" while open; an open block
// in a boxed view scrolls inside at most 220 points. One open/closed state
// serves every command of the view; the host may own it (`setExpanded`,
// `expandedChanged`).

#include "TolvaneKit/models/interaction/SessionInteraction.h"

#include <QtWidgets/QWidget>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tolvane {

class SessionInteractionCommandText;

class SessionInteractionContextView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBoxedMaxHeight = 220;

    SessionInteractionContextView(QList<SessionInteraction::ContextRow> rows, bool boxed, int codeLines,
                                  bool expanded = false, QWidget* parent = nullptr);

    int codeLines() const { return m_codeLines; }
    void setCodeLines(int lines);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool commandCut() const { return m_commandCut; }
    /// The toggle of the first command block (null without one).
    QPushButton* toggle() const { return m_toggles.isEmpty() ? nullptr : m_toggles.first(); }
    QList<SessionInteractionCommandText*> commands() const { return m_commands; }
    /// The height the rows take at `width` with `lines` code lines, closed.
    int heightFor(int width, int lines) const;

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    void refresh();

    QList<SessionInteraction::ContextRow> m_rows;
    bool m_boxed;
    int m_codeLines;
    bool m_expanded;
    bool m_commandCut = false;
    QList<SessionInteractionCommandText*> m_commands;
    QList<QPushButton*> m_toggles;
    QList<QScrollArea*> m_boxes;
    QList<QWidget*> m_others;
};

} // namespace tolvane
