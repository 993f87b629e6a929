/*
 * Implements the shared confirmation as a small state machine over three steps. `open`, `proceed`,
 * `close` and the two protected setters change the step, busy flag or error and then call
 * `render`, which derives visibility and enabled states from those fields. A subclass supplies
 * `confirmed` for the action and may override `armed` to hide the whole confirmation. The subclass
 * also ends the busy state itself, since closing leaves that flag alone. The report sender at the
 * top serves the controls' failures and needs no widget.
 */
#include "TolvaneKit/views/machines/MachineConfirmControl.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/stores/ErrorOutbox.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

void MachineControlReports::send(QObject* owner, const MachineControlContext& context, const QString& kind,
                                 const QString& machine, const QString& text)
{
    ErrorOutbox* outbox = context.errors;
    if (!outbox) return;
    // Machine "studio" and text "timed out" give the detail "studio: timed out".
    const QString detail = machine + QStringLiteral(": ") + text;
    const QString build = AppLogBuild::current();
    // The task holds copies of the strings and the outbox pointer, so it does not need the context
    // after this call returns. The outbox itself must outlive the task.
    OwnedTask::start(owner, kind + QStringLiteral(" report"), [outbox, kind, build, detail](CancellationToken) {
        return outbox->report(kind, build, detail);
    });
}

namespace {

QPushButton* confirmControlButton(const QString& text, const QString& id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(id);
    button->setAccessibleName(text);
    return button;
}

QWidget* confirmControlPanel(const QString& id, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(id);
    // Lets the plain widget paint the background that `render` gives it through a style sheet.
    panel->setAttribute(Qt::WA_StyledBackground);
    // Callers add to this layout through `layout()` and cast it to QVBoxLayout to add rows, so its
    // type must stay the same.
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    return panel;
}

} // namespace

MachineConfirmControl::MachineConfirmControl(MachineControlContext context, QString machine, QString name, Texts texts,
                                             QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_machine(std::move(machine))
    , m_name(std::move(name))
    , m_texts(std::move(texts))
{
    // `partName` reads the texts and the machine key, so it can be used only once those members
    // are set.
    setObjectName(partName(QStringLiteral("control")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_lead = new QWidget(this);
    auto* lead = new QHBoxLayout(m_lead);
    lead->setContentsMargins(0, 0, 0, 0);
    m_icon = new QToolButton(m_lead);
    m_icon->setObjectName(partName(QStringLiteral("button")));
    m_icon->setAccessibleName(m_texts.iconLabel);
    m_icon->setToolTip(m_texts.iconLabel);
    m_icon->setFixedSize(38, 38);
    m_icon->setIconSize(QSize(18, 18));
    connect(m_icon, &QToolButton::clicked, this, &MachineConfirmControl::open);
    lead->addWidget(m_icon);
    lead->addStretch(1);
    column->addWidget(m_lead);

    m_explain = confirmControlPanel(partName(QStringLiteral("explain")), this);
    auto* explanation = new QLabel(m_texts.explanation, m_explain);
    explanation->setTextFormat(Qt::PlainText);
    explanation->setWordWrap(true);
    m_explain->layout()->addWidget(explanation);
    auto* explainRow = new QHBoxLayout;
    auto* cancelExplain = confirmControlButton(QStringLiteral("Cancel"), partName(QStringLiteral("cancel")), m_explain);
    connect(cancelExplain, &QPushButton::clicked, this, &MachineConfirmControl::close);
    auto* proceedButton = confirmControlButton(QStringLiteral("Continue"), partName(QStringLiteral("continue")), m_explain);
    proceedButton->setDefault(true);
    connect(proceedButton, &QPushButton::clicked, this, &MachineConfirmControl::proceed);
    explainRow->addWidget(cancelExplain);
    explainRow->addWidget(proceedButton);
    explainRow->addStretch(1);
    static_cast<QVBoxLayout*>(m_explain->layout())->addLayout(explainRow);
    column->addWidget(m_explain);

    m_confirm = confirmControlPanel(partName(QStringLiteral("confirm-panel")), this);
    const QString prompt = QStringLiteral("Type ") + m_name + QStringLiteral(" to confirm");
    auto* promptLabel = new QLabel(prompt, m_confirm);
    promptLabel->setTextFormat(Qt::PlainText);
    promptLabel->setWordWrap(true);
    m_confirm->layout()->addWidget(promptLabel);
    m_field = new QLineEdit(m_confirm);
    m_field->setObjectName(partName(QStringLiteral("field")));
    m_field->setPlaceholderText(prompt);
    m_field->setAccessibleName(prompt);
    // Each edit renders again, which is how the action button becomes enabled on the keystroke
    // that completes the name and disabled on the next one.
    connect(m_field, &QLineEdit::textChanged, this, &MachineConfirmControl::render);
    m_confirm->layout()->addWidget(m_field);
    auto* confirmRow = new QHBoxLayout;
    auto* cancelConfirm = confirmControlButton(QStringLiteral("Cancel"), partName(QStringLiteral("cancel-confirm")), m_confirm);
    connect(cancelConfirm, &QPushButton::clicked, this, &MachineConfirmControl::close);
    m_action = confirmControlButton(m_texts.actionLabel, partName(QStringLiteral("confirm")), m_confirm);
    connect(m_action, &QPushButton::clicked, this, [this] {
        // The same condition as the button's enabled state, tested again at the press so that the
        // action does not depend on the last render.
        if (!m_busy && confirms(m_field->text(), m_name)) confirmed();
    });
    confirmRow->addWidget(cancelConfirm);
    confirmRow->addWidget(m_action);
    confirmRow->addStretch(1);
    static_cast<QVBoxLayout*>(m_confirm->layout())->addLayout(confirmRow);
    column->addWidget(m_confirm);

    m_busyLine = new QLabel(m_texts.busyLabel, this);
    m_busyLine->setObjectName(partName(QStringLiteral("busy")));
    column->addWidget(m_busyLine);
    m_errorLine = new QLabel(this);
    m_errorLine->setObjectName(partName(QStringLiteral("error")));
    m_errorLine->setTextFormat(Qt::PlainText);
    m_errorLine->setWordWrap(true);
    column->addWidget(m_errorLine);

    // There is no direct call to `render` here: it asks the virtual `armed`, and an override is
    // not reached while the base is being constructed. The subclass makes the first call at the
    // end of its own constructor.
    Appearance::follow(this, [this] { render(); });
}

QString MachineConfirmControl::partName(const QString& part) const
{
    // Control "disconnect", part "field" and machine "studio" give
    // "machine-disconnect-field-studio".
    return QStringLiteral("machine-") + m_texts.control + QLatin1Char('-') + part + QLatin1Char('-') + m_machine;
}

bool MachineConfirmControl::confirms(const QString& typed, const QString& name)
{
    // An "é" typed as "e" plus a combining accent is two code points and the single letter is one;
    // both normalise to the same text and match. "studio" does not match "Studio", nor does a name
    // with a trailing space.
    return typed.normalized(QString::NormalizationForm_C) == name.normalized(QString::NormalizationForm_C);
}

void MachineConfirmControl::open()
{
    // Pressing the icon during the typing step leads back to the explanation. An earlier error
    // stays in view until `proceed` or `close` clears it.
    m_step = Step::explain;
    render();
    Q_EMIT confirmationChanged(true);
}

void MachineConfirmControl::proceed()
{
    // Text left from an earlier pass must not count, so the owner types the name anew each time
    // this step is entered.
    m_field->clear();
    m_error.reset();
    m_step = Step::confirm;
    // The panel has to be visible before its field can take the focus, so the render comes first.
    render();
    m_field->setFocus(Qt::OtherFocusReason);
}

void MachineConfirmControl::close()
{
    // The busy flag is left as it is: a subclass may close the confirmation while its work still
    // runs.
    m_step = Step::closed;
    m_field->clear();
    m_error.reset();
    m_field->clearFocus();
    render();
    // Sent last, so a listener that asks for the step or the error already sees the closed state.
    Q_EMIT confirmationChanged(false);
}

void MachineConfirmControl::setBusy(bool busy)
{
    m_busy = busy;
    render();
}

void MachineConfirmControl::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    render();
}

void MachineConfirmControl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_step != Step::closed) {
        close();
        // Accepting the key keeps it from the parent widgets, so one Escape ends the confirmation
        // without also closing what surrounds it. When the step is closed, the key takes the
        // default path.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Reads the state and writes it to the widgets without changing the step or emitting anything, so
// it can be repeated at will. It must run after each change of a field it reads.
void MachineConfirmControl::render()
{
    const QColor danger = RedesignPalette::danger.resolve(this);
    const double dpr = devicePixelRatioF();
    // At a pixel ratio of 2 the image is 36 pixels wide and, marked with that ratio, is drawn at
    // 18 logical pixels. Without the mark it would count as 36 logical pixels.
    QImage image = SymbolIcon::symbolImage(m_texts.symbol, int(18 * dpr), danger);
    image.setDevicePixelRatio(dpr);
    m_icon->setIcon(QIcon(QPixmap::fromImage(image)));
    // When not armed, the icon and both panels are hidden whatever the step; the busy and error
    // lines below still follow their own fields.
    const bool on = armed();
    m_icon->setVisible(on);
    const QString panelStyle = QStringLiteral("background: %1; border-radius: 10px;")
                                   .arg(ConsolePalette::panelRaised.resolve(this).name());
    // The object name selector keeps the background and rounding on the panel; a bare declaration
    // would pass to the labels and buttons inside it.
    m_explain->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(m_explain->objectName(), panelStyle));
    m_confirm->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(m_confirm->objectName(), panelStyle));
    m_explain->setVisible(on && m_step == Step::explain);
    m_confirm->setVisible(on && m_step == Step::confirm);
    m_action->setEnabled(!m_busy && confirms(m_field->text(), m_name));
    m_action->setStyleSheet(QStringLiteral("color: %1;").arg(danger.name()));
    m_busyLine->setVisible(m_busy);
    m_errorLine->setVisible(m_error.has_value());
    m_errorLine->setText(m_error.value_or(QString()));
    m_errorLine->setStyleSheet(QStringLiteral("color: %1;").arg(danger.name()));
}

} // namespace tolvane
