/*
 * Lists the session's questions newest first and turns a click into a jump request. The store's
 * signals run refresh, which sets the error line, the empty text and the rows from the store's
 * current state. choose sorts the snapshot with the same function as the rows, so a row number
 * picks the question shown there. Retry goes straight to the store and changes nothing here
 * itself.
 */
#include "TolvaneKit/views/sidepanel/RailQuestionsView.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/sidepanel/RailTime.h"
#include "TolvaneKit/stores/rail/RailQuestionNavigation.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/views/sidepanel/RailEmpty.h"
#include "TolvaneKit/views/sidepanel/RailRowList.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace tolvane {

QString RailQuestionTime::label(const std::optional<QString>& at, const QDateTime& now)
{
    // Tests the parsed date and not just the optional, so a string that is there but cannot be
    // read also gives "Time unknown".
    if (!RailTime::date(at)) return QStringLiteral("Time unknown");
    return RailTime::shortText(at, now);
}

RailQuestionsView::RailQuestionsView(RailStore* store, RailQuestionNavigation* navigation, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_navigation(navigation)
    , m_model(new RailRowModel(this))
{
    setObjectName(QStringLiteral("rail-questions"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_errorLine = new QWidget(this);
    auto* errorLayout = new QHBoxLayout(m_errorLine);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(8);
    m_error = new QLabel(m_errorLine);
    m_error->setObjectName(QStringLiteral("rail-questions-error"));
    // Shows the error's characters as they stand; by default a QLabel may take text for rich text.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setFont(DesignFont::system(12.5));
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(RedesignPalette::danger.resolve(this).name()));
    m_retry = new QPushButton(QStringLiteral("Retry"), m_errorLine);
    m_retry->setObjectName(QStringLiteral("rail-questions-retry"));
    m_retry->setAccessibleName(QStringLiteral("Retry"));
    m_retry->setFlat(true);
    m_retry->setFont(DesignFont::system(12.5, QFont::DemiBold));
    m_retry->setCursor(Qt::PointingHandCursor);
    // The stretch of 1 gives the spare width to the wrapping message, and both stay at the top
    // when it runs over several lines.
    errorLayout->addWidget(m_error, 1, Qt::AlignTop);
    errorLayout->addWidget(m_retry, 0, Qt::AlignTop);
    m_empty = new RailEmpty(QStringLiteral("No questions in this session yet."), this);
    m_list = new RailRowList(m_model, QStringLiteral("rail-questions-list"), this);
    layout->addWidget(m_errorLine);
    layout->addWidget(m_empty);
    layout->addWidget(m_list);
    layout->addStretch(1);
    connect(m_retry, &QPushButton::clicked, store, &RailStore::startRetry);
    connect(m_list, &RailRowList::rowActivated, this, &RailQuestionsView::choose);
    connect(store, &RailStore::snapshotChanged, this, &RailQuestionsView::refresh);
    connect(store, &RailStore::statusChanged, this, &RailQuestionsView::refresh);
    refresh();
}

QList<RailQuestion> RailQuestionsView::sorted(const QList<RailQuestion>& questions)
{
    QList<RailQuestion> out = questions;
    // Stable, so questions with equal times keep their incoming order, in the rows and in choose
    // alike.
    std::stable_sort(out.begin(), out.end(), [](const RailQuestion& a, const RailQuestion& b) {
        return RailTime::sortSeconds(a.at) > RailTime::sortSeconds(b.at);
    });
    return out;
}

QList<RailRow> RailQuestionsView::rows(const QList<RailQuestion>& questions, const QDateTime& now)
{
    QList<RailRow> rows;
    for (const RailQuestion& q : sorted(questions)) {
        RailRow row;
        row.key = q.eventId;
        row.accessibleId = QStringLiteral("rail-question-row-") + q.eventId;
        // answeredBy picks the hint, the pill and the tint, and choose takes its target from the
        // same field, so the words match what a click does.
        row.accessibleHint = q.answeredBy ? QStringLiteral("Opens the answer and highlights it") : QStringLiteral("Opens your question");
        row.title = q.preview.trimmed();
        row.footRight = RailQuestionTime::label(q.at, now);
        row.pill = q.answeredBy ? QStringLiteral("Answered") : QStringLiteral("Waiting");
        row.pillTint = q.answeredBy ? RedesignPalette::statusLive : RedesignPalette::muted;
        rows.append(row);
    }
    return rows;
}

void RailQuestionsView::choose(int row)
{
    // A list of its own, so q below stays valid even if the jump leads the store to replace its
    // snapshot.
    const QList<RailQuestion> questions = sorted(m_store->snapshot().questions);
    if (row < 0 || row >= questions.size()) return;
    const RailQuestion& q = questions[row];
    // A question e1 answered by e7 sends jump(e7, e1); without an answer it sends jump(e1, e1).
    // The QPointer turns null when the navigation object is destroyed, and the click then sends no
    // jump.
    if (m_navigation) m_navigation->jump(q.answeredBy.value_or(q.eventId), q.eventId);
    // Comes after the jump, and also when there is no navigation, so listeners hear of each click
    // on a valid row.
    Q_EMIT questionSelected();
}

void RailQuestionsView::refresh()
{
    const std::optional<QString>& error = m_store->questionError();
    // Without an error the text is cleared as well as hidden, so errorLabel() keeps no old
    // message.
    m_error->setText(error.value_or(QString()));
    m_errorLine->setVisible(error.has_value());
    const QList<RailQuestion>& questions = m_store->snapshot().questions;
    // An error outranks the empty text: with no questions and an error set, only the error line
    // shows.
    m_empty->setVisible(questions.isEmpty() && m_store->showsEmpty(RailTab::questions) && !error);
    m_model->setRows(rows(questions, m_store->clock().now()));
}

} // namespace tolvane
