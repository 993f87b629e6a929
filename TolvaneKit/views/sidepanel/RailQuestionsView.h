#pragma once
// The Questions tab: the store's question error with "Retry", "No questions
// in this session yet." (only when the store may show empty texts and no
// error shows), and one row per question, newest first. A click sends one
// jump request over the surface's channel (to the answer when there is one,
// else to the question) and then reports `questionSelected`.

#include "TolvaneKit/views/sidepanel/RailRowModel.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

namespace tolvane {

class RailEmpty;
class RailQuestionNavigation;
class RailRowList;
class RailStore;
struct RailQuestion;

namespace RailQuestionTime {
/// "Time unknown" without a readable time, else the short relative time.
QString label(const std::optional<QString>& at, const QDateTime& now);
} // namespace RailQuestionTime

class RailQuestionsView : public QWidget {
    Q_OBJECT
public:
    /// `navigation` may be null: clicks then send nothing.
    RailQuestionsView(RailStore* store, RailQuestionNavigation* navigation, QWidget* parent = nullptr);

    static QList<RailQuestion> sorted(const QList<RailQuestion>& questions);
    static QList<RailRow> rows(const QList<RailQuestion>& questions, const QDateTime& now);

    RailRowList* list() const { return m_list; }
    QLabel* errorLabel() const { return m_error; }
    RailEmpty* empty() const { return m_empty; }
    /// What a click on row `row` does.
    void choose(int row);

Q_SIGNALS:
    void questionSelected();

private:
    void refresh();

    RailStore* m_store;
    QPointer<RailQuestionNavigation> m_navigation;
    RailRowModel* m_model;
    QWidget* m_errorLine;
    QLabel* m_error;
    QPushButton* m_retry;
    RailEmpty* m_empty;
    RailRowList* m_list;
};

} // namespace tolvane
