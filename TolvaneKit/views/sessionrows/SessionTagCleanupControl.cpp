/*
 * Runs a tag cleanup in two steps: a dry run whose result is shown for confirmation, then the real
 * run. The state lies in m_working, m_preview, m_messageText and m_failed; the handlers change
 * these and then call updateView, which derives what the widgets show. The start button leads to
 * startDryRun, and its preview offers apply or dismissPreview. Store calls run in tasks attached
 * to the application object, so they can outlast this control and must check for it before they
 * write back.
 */
#include "TolvaneKit/views/sessionrows/SessionTagCleanupControl.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/stores/tags/SessionTagsStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

QPushButton* cleanupControlButton(const QString& title, const QFont& font, QWidget* parent)
{
    auto* b = new QPushButton(title, parent);
    b->setFlat(true);
    b->setFont(font);
    b->setCursor(Qt::PointingHandCursor);
    // Inside a dialog a push button is auto-default and could be pressed by Enter; a cleanup
    // should need a deliberate click.
    b->setAutoDefault(false);
    return b;
}

// The role must suit the widget: WindowText for labels, ButtonText for buttons. color is captured
// by reference, so it has to outlive w, as the shared palette colours passed here do.
void cleanupControlInk(QWidget* w, const DynamicColor& color, QPalette::ColorRole role)
{
    Appearance::follow(w, [w, &color, role] {
        QPalette p = w->palette();
        p.setColor(role, color.resolve(w));
        w->setPalette(p);
    });
}

// A missing list and an empty one both mean that there is nothing to clean up.
bool cleanupHasSelection(const SessionTagCleanupResult& r) { return r.selected && !r.selected->isEmpty(); }

} // namespace

SessionTagCleanupControl::SessionTagCleanupControl(SessionTagsStore* store, SessionTagCleanupTarget target,
                                                   std::optional<QString> summary, QString buttonTitle, QWidget* parent)
    : QWidget(parent), m_store(store), m_target(std::move(target))
{
    setObjectName(QStringLiteral("session-tag-cleanup"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    if (summary) {
        // The trailing dot separates the summary from the button. Without a summary no label is
        // made and the row begins with the button.
        m_summary = new QLabel(*summary + QStringLiteral("  \u00B7"), this);
        m_summary->setTextFormat(Qt::PlainText);
        m_summary->setFont(DesignFont::caption2());
        cleanupControlInk(m_summary, SystemColors::secondary, QPalette::WindowText);
        first->addWidget(m_summary);
    }
    m_start = cleanupControlButton(buttonTitle, DesignFont::system(10, QFont::DemiBold), this);
    m_start->setObjectName(QStringLiteral("session-tag-cleanup-start"));
    first->addWidget(m_start);
    m_spinner = new ActivitySpinner(this, 12);
    m_spinner->hide();
    first->addWidget(m_spinner);
    first->addStretch(1);
    layout->addLayout(first);

    m_previewBlock = new QWidget(this);
    auto* pv = new QVBoxLayout(m_previewBlock);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->setSpacing(4);
    m_previewText = new QLabel(m_previewBlock);
    m_previewText->setTextFormat(Qt::PlainText);
    m_previewText->setWordWrap(true);
    m_previewText->setFont(DesignFont::system(11));
    pv->addWidget(m_previewText);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_apply = cleanupControlButton(QStringLiteral("Clean up"), DesignFont::system(11, QFont::DemiBold), m_previewBlock);
    m_apply->setObjectName(QStringLiteral("session-tag-cleanup-apply"));
    cleanupControlInk(m_apply, ConsolePalette::danger, QPalette::ButtonText);
    m_dismiss = cleanupControlButton(QStringLiteral("Cancel"), DesignFont::system(11), m_previewBlock);
    m_dismiss->setObjectName(QStringLiteral("session-tag-cleanup-dismiss"));
    buttons->addWidget(m_apply);
    buttons->addWidget(m_dismiss);
    buttons->addStretch(1);
    pv->addLayout(buttons);
    layout->addWidget(m_previewBlock);

    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setFont(DesignFont::caption2());
    layout->addWidget(m_message);

    connect(m_start, &QPushButton::clicked, this, [this] { startDryRun(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
    connect(m_dismiss, &QPushButton::clicked, this, [this] { dismissPreview(); });
    // updateView touches the start button, spinner, preview block and message, so it may be hooked
    // up and called only after all of them exist.
    Appearance::follow(m_message, [this] { updateView(); });
    updateView();
}

// A note in the result wins over the count. Otherwise three released entries give "Cleaned up 3.",
// and a result without a list counts as 0.
QString SessionTagCleanupControl::doneText(const SessionTagCleanupResult& result)
{
    if (result.note) return *result.note;
    return QStringLiteral("Cleaned up %1.").arg(result.released ? result.released->size() : 0);
}

void SessionTagCleanupControl::updateView()
{
    // A pending preview blocks a new start as well as a running task does; it has to be applied or
    // dismissed first.
    m_start->setEnabled(!m_working && !m_preview);
    m_spinner->setVisible(m_working);
    m_previewBlock->setVisible(m_preview.has_value());
    if (m_preview) {
        m_previewText->setText(m_preview->confirmText());
        // With nothing selected there is nothing to confirm, so the apply button goes and the
        // remaining one reads "OK" instead of "Cancel".
        const bool selection = cleanupHasSelection(*m_preview);
        m_apply->setVisible(selection);
        m_dismiss->setText(selection ? QStringLiteral("Cancel") : QStringLiteral("OK"));
    }
    m_message->setVisible(m_messageText.has_value());
    m_message->setText(m_messageText.value_or(QString()));
    QPalette p = m_message->palette();
    // Failure and success share one label, so its colour is set again on each update.
    p.setColor(QPalette::WindowText, (m_failed ? ConsolePalette::danger : SystemColors::secondary).resolve(m_message));
    m_message->setPalette(p);
}

// Only logs and sets state. The caller has to clear m_working and call updateView afterwards for
// the message to appear.
void SessionTagCleanupControl::showFailure(const QString& text)
{
    Log::failure(QStringLiteral("session tag cleanup failed: %1").arg(text));
    m_failed = true;
    m_messageText = QStringLiteral("Clean up failed: ") + text;
}

void SessionTagCleanupControl::startDryRun()
{
    if (m_working || m_preview) return;
    m_working = true;
    // Removes the outcome of an earlier run, so that it does not stand beside the new preview.
    // m_failed may stay set, as it matters only while a message is shown.
    m_messageText.reset();
    updateView();
    // The task holds guarded pointers and its own copy of the target, never a bare this: the
    // control or the store may be destroyed while the task is waiting.
    QPointer<SessionTagCleanupControl> self(this);
    QPointer<SessionTagsStore> store(m_store);
    const SessionTagCleanupTarget target = m_target;
    OwnedTask::start(QCoreApplication::instance(), QStringLiteral("tag cleanup preview"),
                     [self, store, target](CancellationToken) -> QCoro::Task<void> {
                         std::optional<SessionTagCleanupResult> answer;
                         QString failure;
                         try {
                             if (!store) co_return;
                             QCoro::Task<SessionTagCleanupResult> run = store->previewCleanup(target);
                             answer = co_await std::move(run);
                         } catch (...) {
                             // The exception becomes text here and answer stays empty; that
                             // emptiness is what later selects the failure path.
                             failure = ErrorUserText::of(std::current_exception());
                         }
                         // The control may have been deleted during the await, so this test must
                         // come before any access to its members.
                         if (!self) co_return;
                         if (answer)
                             self->m_preview = std::move(answer);
                         else
                             self->showFailure(failure);
                         self->m_working = false;
                         self->updateView();
                     });
}

void SessionTagCleanupControl::apply()
{
    // The real run is possible only from a shown preview. m_preview is kept while the run is under
    // way, so the block stays visible beside the spinner.
    if (m_working || !m_preview) return;
    m_working = true;
    updateView();
    QPointer<SessionTagCleanupControl> self(this);
    QPointer<SessionTagsStore> store(m_store);
    const SessionTagCleanupTarget target = m_target;
    OwnedTask::start(QCoreApplication::instance(), QStringLiteral("tag cleanup"),
                     [self, store, target](CancellationToken) -> QCoro::Task<void> {
                         std::optional<SessionTagCleanupResult> answer;
                         QString failure;
                         try {
                             if (!store) co_return;
                             QCoro::Task<SessionTagCleanupResult> run = store->cleanup(target);
                             answer = co_await std::move(run);
                         } catch (...) {
                             failure = ErrorUserText::of(std::current_exception());
                         }
                         if (!self) co_return;
                         // The preview is dropped after success and failure alike, so another
                         // attempt starts with a fresh dry run.
                         self->m_preview.reset();
                         if (answer) {
                             // An earlier failure may have left this set, and the success text
                             // would then appear in the danger colour.
                             self->m_failed = false;
                             self->m_messageText = doneText(*answer);
                         } else {
                             self->showFailure(failure);
                         }
                         // Must precede updateView, which would otherwise keep the spinner on and
                         // the start button disabled.
                         self->m_working = false;
                         self->updateView();
                     });
}

// Ends the confirmation without calling the store. Once m_preview is empty the block disappears
// and, if no task is running, the start button is enabled again.
void SessionTagCleanupControl::dismissPreview()
{
    m_preview.reset();
    updateView();
}

} // namespace tolvane
