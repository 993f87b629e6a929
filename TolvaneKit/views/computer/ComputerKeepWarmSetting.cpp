/*
 * Shows a saved on/off setting and lets the user change it, with the model as the one holder of
 * its state. A press on the switch or a reload starts a task on the model; when the model emits
 * changed, sync rewrites the widgets from its getters. No handler writes a result into a widget
 * itself, so what the row displays follows the model even when a save fails. The row has a fixed
 * width and computes its own height after each update.
 */
#include "TolvaneKit/views/computer/ComputerKeepWarmSetting.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/computer/ComputerKeepWarmModel.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

void computerKeepWarmColour(QLabel* label, const DynamicColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour.resolve(label));
    label->setPalette(palette);
}

} // namespace

ComputerKeepWarmSetting::ComputerKeepWarmSetting(ComputerClient client, QWidget* parent)
    : QWidget(parent)
    , m_model(new ComputerKeepWarmModel(std::move(client), this))
{
    setObjectName(QStringLiteral("computer-keepwarm"));
    setFixedWidth(rowWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(AccentSwitch::kSpacing);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    m_title = new QLabel(QStringLiteral("Keep Computer 1 running"), this);
    m_title->setFont(DesignFont::system(14, QFont::DemiBold));
    m_detail = new QLabel(QStringLiteral("Computer 1 stays on, so your logins and open pages are ready at once."), this);
    m_detail->setFont(DesignFont::system(12));
    m_detail->setWordWrap(true);
    labels->addWidget(m_title);
    labels->addWidget(m_detail);
    row->addLayout(labels, 1);
    m_switch = new AccentSwitch(QString(), this);
    m_switch->setObjectName(QStringLiteral("computer-keepwarm-switch"));
    m_switch->setAccessibleName(QStringLiteral("Keep Computer 1 running"));
    m_switch->setCheckable(true);
    row->addWidget(m_switch, 0, Qt::AlignTop);
    column->addLayout(row);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("computer-keepwarm-status"));
    m_status->setFont(DesignFont::system(12.5));
    m_status->setWordWrap(true);
    column->addWidget(m_status);

    m_retry = new QPushButton(QStringLiteral("Try again"), this);
    m_retry->setObjectName(QStringLiteral("computer-keepwarm-retry"));
    m_retry->setAccessibleName(QStringLiteral("Try again"));
    m_retry->setFlat(true);
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setFont(DesignFont::system(13, QFont::DemiBold));
    column->addWidget(m_retry, 0, Qt::AlignLeft);

    // The button has already toggled when clicked arrives, so "on" is the wanted value. With a
    // saved value of off, a press gives on = true, sync puts the switch back to off, and the task
    // then asks the model for true. setChecked does not emit clicked, so sync cannot start another
    // save.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) {
        // The switch shows the saved list until the server confirms.
        sync();
        ComputerKeepWarmModel* model = m_model;
        OwnedTask::start(this, QStringLiteral("computer keep-warm save"),
                         [model, on](CancellationToken token) { return model->set(on, token); });
    });
    connect(m_retry, &QPushButton::clicked, this, &ComputerKeepWarmSetting::reload);
    connect(m_model, &ComputerKeepWarmModel::changed, this, &ComputerKeepWarmSetting::sync);
    // Palette colours are resolved to plain values in sync, so a change of appearance has to run
    // it again.
    Appearance::follow(this, [this] { sync(); });
    sync();
}

void ComputerKeepWarmSetting::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reload();
}

// Shared by showEvent and the retry button. The result is not handled here; it reaches the row
// through the model's changed signal.
void ComputerKeepWarmSetting::reload()
{
    ComputerKeepWarmModel* model = m_model;
    OwnedTask::start(this, QStringLiteral("computer keep-warm read"),
                     [model](CancellationToken token) { return model->load(token); });
}

void ComputerKeepWarmSetting::sync()
{
    m_switch->setChecked(m_model->isOn());
    // Locked until a value has been read, since there would be nothing true to toggle from, and
    // while the model is busy, so that a second press cannot overlap the first.
    m_switch->setEnabled(m_model->loaded() && !m_model->busy());
    m_status->setText(m_model->status());
    m_status->setVisible(!m_model->status().isEmpty());
    // Needs both conditions: after a successful read, a failed save shows its error text without
    // the retry button, because retry reads and does not save.
    m_retry->setVisible(!m_model->loaded() && m_model->statusIsError());
    computerKeepWarmColour(m_title, RedesignPalette::text);
    computerKeepWarmColour(m_detail, RedesignPalette::muted);
    computerKeepWarmColour(m_status, m_model->statusIsError() ? RedesignPalette::danger : RedesignPalette::text2);
    QPalette accent = m_retry->palette();
    accent.setColor(QPalette::ButtonText, RedesignPalette::accent.resolve(m_retry));
    m_retry->setPalette(accent);
    // The wrapped lines decide the row's height at its fixed width.
    layout()->activate();
    // Measured after the texts and visibilities above are set, since they decide the height. Of
    // the 300 points, the side margins of 14 leave 272 for the content. A height of zero or less
    // is ignored, which keeps the previous one.
    if (const int height = layout()->totalHeightForWidth(rowWidth); height > 0) setFixedHeight(height);
}

} // namespace tolvane
