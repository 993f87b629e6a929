#pragma once
// The rows of the To Do tab. `RailTodoEntryRow`: a to-do of the owner's
// list with its check box (ticks it off, or reopens it as needing the
// owner), its text, the date line with the state pill, the "Try: " hints
// and, when expanded, where it came from. `RailTodoTestRow`: a test the
// session asks the owner to try, with "Working", "Not working" and "Can't
// test" (the last two open the tab's one note box first), or, once
// answered, a dimmed card with "Change". Server texts are plain text. The
// rows call the store; the tab owns the shared state they read.

#include "TolvaneKit/models/sidepanel/RailRecords.h"
#include "TolvaneKit/views/sidepanel/RailCard.h"

#include <QtCore/QSet>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tolvane {

class RailStatePill;
class RailStore;

class RailTodoEntryRow : public RailCard {
    Q_OBJECT
public:
    RailTodoEntryRow(RailStore* store, QWidget* parent = nullptr);

    void setTodo(const RailTodo& todo, bool expanded);
    const RailTodo& todo() const { return m_todo; }
    QPushButton* checkBox() const { return m_check; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QLabel* detailLabel() const { return m_detail; }

Q_SIGNALS:
    void toggleExpandRequested(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RailStore* m_store;
    RailTodo m_todo;
    bool m_waiting = false;
    QPushButton* m_check;
    QWidget* m_textColumn;
    QLabel* m_text;
    QWidget* m_dateLine;
    QLabel* m_subtitle;
    RailStatePill* m_pill;
    QLabel* m_hints;
    QLabel* m_detail;
};

/// The tab's one note box and answer-change state, shared by every test row.
struct RailTestNoteState {
    std::optional<QString> activeNoteTestId;
    RailTestResult activeNoteMode = RailTestResult::problem;
    QString noteText;
    QSet<QString> changingAnswerTestIds;
};

namespace RailTodoAnswers {
/// Sends the owner's answer to `test` and calls `changed` at once (the rows
/// redraw). When the server does not take a noted answer, the note box of
/// `state` opens again with the note as typed and `changed` is called again.
/// Nothing runs after `context` is gone.
void send(RailStore* store, RailTestNoteState* state, const RailTest& test, const QString& result,
          const std::optional<QString>& note, QObject* context, std::function<void()> changed);
} // namespace RailTodoAnswers

class RailTodoTestRow : public RailCard {
    Q_OBJECT
public:
    RailTodoTestRow(RailStore* store, RailTestNoteState* state, QWidget* parent = nullptr);

    void setTest(const RailTest& test);
    const RailTest& test() const { return m_test; }
    bool showsAnsweredCard() const;

    QPushButton* button(const QString& objectName) const;
    QPlainTextEdit* noteField() const { return m_note; }

Q_SIGNALS:
    /// The shared note state changed: every test row redraws.
    void noteStateChanged();
    /// The owner answered; the tab sends it (`RailTodoAnswers::send`).
    void answerRequested(const tolvane::RailTest& test, const QString& result, const std::optional<QString>& note);

private:
    void rebuild();
    void answer(const QString& result, const std::optional<QString>& note);

    RailStore* m_store;
    RailTestNoteState* m_state;
    RailTest m_test;
    QWidget* m_open;
    QLabel* m_what;
    QLabel* m_whereExpect;
    QLabel* m_helper;
    QWidget* m_buttons;
    QWidget* m_noteBox;
    QPlainTextEdit* m_note;
    QPushButton* m_send;
    QWidget* m_answered;
    QLabel* m_answeredWhat;
    QLabel* m_answeredSubtitle;
};

} // namespace tolvane
