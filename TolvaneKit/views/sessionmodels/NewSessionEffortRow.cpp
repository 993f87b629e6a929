/*
 * Offers the effort levels that the server lists for a machine, CLI and model. New inputs cancel
 * the running load and start another; the load stores options, default and error in fields, and
 * refresh derives the widgets from those fields. Any change to the fields therefore has to be
 * followed by refresh. Listeners hear separately about a changed selection and about a finished
 * load.
 */
#include "TolvaneKit/views/sessionmodels/NewSessionEffortRow.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/TitleSheetType.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/sessionmodels/SessionEffort.h"
#include "TolvaneKit/models/sessionmodels/SessionModelAnswers.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

// Everything but the error line sits in one body widget, so the choices and the error can be shown
// independently. The closing refresh hides both, as nothing has been loaded yet.
NewSessionEffortRow::NewSessionEffortRow(APIClient client, bool sectionTitle, QWidget* parent)
    : QWidget(parent)
    , m_client(std::move(client))
    , m_sectionTitle(sectionTitle)
{
    setObjectName(QStringLiteral("new-session-effort-row"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, sectionTitle ? 12 : 6, 0, 0);
    column->setSpacing(6);
    auto* heading = new QLabel(sectionTitle ? QStringLiteral("EFFORT") : QStringLiteral("Effort"), m_body);
    heading->setObjectName(QStringLiteral("new-session-effort-heading"));
    QFont hf = sectionTitle ? TitleSheetType::secondary() : heading->font();
    hf.setWeight(QFont::DemiBold);
    heading->setFont(hf);
    column->addWidget(heading);
    m_segmentBox = new QWidget(m_body);
    m_segmentBox->setObjectName(QStringLiteral("new-session-effort"));
    m_segmentBox->setAccessibleName(QStringLiteral("Effort"));
    m_segmentRow = new QHBoxLayout(m_segmentBox);
    m_segmentRow->setContentsMargins(0, 0, 0, 0);
    m_segmentRow->setSpacing(0);
    column->addWidget(m_segmentBox);
    m_useDefault = new QPushButton(QStringLiteral("Use the CLI default"), m_body);
    m_useDefault->setObjectName(QStringLiteral("new-session-effort-default"));
    m_useDefault->setAccessibleName(QStringLiteral("Use the CLI default"));
    m_useDefault->setFlat(true);
    m_useDefault->setFont(TitleSheetType::secondary());
    column->addWidget(m_useDefault, 0, Qt::AlignLeft);
    m_caption = new QLabel(m_body);
    m_caption->setObjectName(QStringLiteral("new-session-effort-caption"));
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setFont(TitleSheetType::secondary());
    column->addWidget(m_caption);
    outer->addWidget(m_body);
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("new-session-effort-error"));
    // The message contains text from a failed request, so any markup in it is shown literally.
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFont(TitleSheetType::secondary());
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(RedesignPalette::danger.resolve(this).name()));
    outer->addWidget(m_errorLabel);
    connect(m_useDefault, &QPushButton::clicked, this, [this] { setSelection(std::nullopt); });
    refresh();
}

NewSessionEffortRow::~NewSessionEffortRow()
{
    // After its await, load writes to this object's fields; cancelling makes it return at the
    // token check before that.
    m_task.cancel();
}

void NewSessionEffortRow::setSelection(std::optional<QString> selection)
{
    if (selection == m_selection) return;
    m_selection = std::move(selection);
    // The widgets are updated before the signal goes out, so a listener finds the row already
    // showing the new value.
    refresh();
    Q_EMIT selectionChanged();
}

// Empty while a level is chosen. A default whose label is "High" gives "CLI default (High)";
// without a known default the bracket is dropped.
QString NewSessionEffortRow::defaultCaption() const
{
    if (m_selection) return {};
    QString text = QStringLiteral("CLI default");
    if (m_effortDefault) text += QStringLiteral(" (") + SessionEffort::label(*m_effortDefault) + QStringLiteral(")");
    return text;
}

void NewSessionEffortRow::setInputs(const QString& machine, const QString& cli, const std::optional<QString>& model)
{
    // Machine "m", CLI "c" and model "x" give "m|c|x". No model and an empty model name give the
    // same key, so switching between them does not load again.
    const QString key = machine + QLatin1Char('|') + cli + QLatin1Char('|') + model.value_or(QString());
    if (m_hasKey && key == m_key) return;
    m_hasKey = true;
    m_key = key;
    // The old token has to be cancelled before it is replaced: the other way round would stop the
    // new load and let the old one run on.
    m_task.cancel();
    m_task = CancellationToken();
    OwnedTask::start(this, QStringLiteral("effort options load"),
                     [this, machine, cli, model](CancellationToken token) -> QCoro::Task<void> {
                         QCoro::Task<void> run = load(machine, cli, model, token);
                         co_await std::move(run);
                     },
                     m_task);
}

// The arguments are taken by value so that the coroutine holds its own copies while it is
// suspended; references could outlive what they point to.
QCoro::Task<void> NewSessionEffortRow::load(QString machine, QString cli, std::optional<QString> model, CancellationToken token)
{
    // A disconnected machine gets no request and no error text: with options and error both empty,
    // the whole row disappears.
    if (MachineRegistrySnapshot::isDisconnected(MachineID(machine))) {
        m_options.clear();
        m_effortDefault.reset();
        m_error.reset();
        refresh();
        Q_EMIT optionsChanged();
        co_return;
    }
    std::optional<SessionEffortOptionsResponse> answer;
    // Keeping the exception until after the try block lets one cancellation check cover success
    // and failure alike.
    std::exception_ptr failure;
    try {
        const Endpoint endpoint = Endpoint::sessionModelEffortOptions(MachineID(machine), CLIKind(cli), model);
        QCoro::Task<SessionEffortOptionsResponse> get = m_client.get<SessionEffortOptionsResponse>(endpoint, token);
        answer = co_await std::move(get);
    } catch (...) {
        failure = std::current_exception();
    }
    // Must come before any field is touched, since a cancelled load belongs to earlier inputs or
    // to a row being destroyed.
    if (token.isCancelled()) co_return;
    if (answer) {
        m_options = SessionEffort::offered(answer->effortOptions);
        m_effortDefault = answer->effortDefault;
        m_error.reset();
        // Tested against the new options, which are already stored: with "high" chosen and only
        // "low" and "medium" offered, the choice is dropped. selectionChanged then goes out before
        // optionsChanged.
        if (m_selection && !m_options.contains(*m_selection)) setSelection(std::nullopt);
    } else {
        const APIError error = APIError::from(failure);
        // A cancelled request is not a failure to report; the fields keep their values.
        if (error.kind() == APIError::Case::cancelled) co_return;
        m_options.clear();
        m_effortDefault.reset();
        m_error = QStringLiteral("Effort levels could not load: ") + error.errorDescription();
        Log::failure(QStringLiteral("effort-options failed: ") + error.errorDescription());
        // With no levels left to choose from, a kept choice could be neither seen nor changed in
        // this row.
        if (m_selection) setSelection(std::nullopt);
    }
    refresh();
    Q_EMIT optionsChanged();
}

void NewSessionEffortRow::refresh()
{
    const bool hasOptions = !m_options.isEmpty();
    m_body->setVisible(hasOptions);
    // The error appears only in place of the choices, not beside them.
    m_errorLabel->setVisible(!hasOptions && m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    QStringList shown;
    for (QPushButton* b : m_segments) shown.append(b->property("level").toString());
    // Buttons are rebuilt only when the levels or their order differ, so a mere change of
    // selection keeps the existing ones.
    if (shown != m_options) {
        // Deletion waits for the event loop, so a button whose click is still being handled stays
        // valid until then.
        for (QPushButton* b : m_segments) b->deleteLater();
        m_segments.clear();
        for (const QString& level : m_options) {
            auto* segment = new QPushButton(SessionEffort::label(level), m_segmentBox);
            segment->setObjectName(QStringLiteral("new-session-effort-") + level);
            segment->setAccessibleName(SessionEffort::label(level));
            segment->setCheckable(true);
            // Stores the raw level, since the visible label may differ; the comparison above and
            // the check below both read it back.
            segment->setProperty("level", level);
            connect(segment, &QPushButton::clicked, this, [this, level] { setSelection(level); });
            m_segmentRow->addWidget(segment, 1);
            m_segments.append(segment);
        }
    }
    for (QPushButton* b : m_segments) b->setChecked(m_selection && *m_selection == b->property("level").toString());
    // The reset button and the default caption alternate: one shows while a level is chosen, the
    // other while none is.
    m_useDefault->setVisible(m_selection.has_value());
    m_caption->setVisible(!m_selection.has_value());
    m_caption->setText(defaultCaption());
}

} // namespace tolvane
