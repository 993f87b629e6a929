#include "TolvaneMac/sessionactions/MacResumeOnSheet.h"

#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/networking/sessionlifecycle/SessionResumePreflight.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneMac/auth/FleetError.h"
#include "TolvaneMac/sessionactions/MacFlowErrorText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// One destination: symbol, name, "· original location", spinner while checked.
class ResumeOnMachineButton final : public QPushButton {
public:
    ResumeOnMachineButton(MachineID machine, bool original, QWidget* parent)
        : QPushButton(parent), m_machine(std::move(machine)), m_original(original)
    {
        m_name = m_machine.nameOnThisMac();
        setAccessibleName(m_name);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(34);
        spinner = new ActivitySpinner(this, 14);
        spinner->hide();
    }
    ActivitySpinner* spinner = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QPushButton::resizeEvent(e);
        spinner->move(width() - 14 - 12, (height() - 14) / 2);
    }
    void paintEvent(QPaintEvent* e) override
    {
        QPushButton::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = isEnabled() ? palette().color(QPalette::ButtonText)
                                       : palette().color(QPalette::Disabled, QPalette::ButtonText);
        SymbolIcon::paint(p, QRectF(12, (height() - 16) / 2.0, 16, 16), m_machine.symbolName(), ink);
        p.setPen(ink);
        p.setFont(DesignFont::body());
        const QFontMetrics m(p.font());
        const int nameWidth = m.horizontalAdvance(m_name);
        p.drawText(QRect(36, 0, nameWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, m_name);
        if (m_original) {
            p.setFont(DesignFont::system(11));
            p.setPen(SystemColors::secondary.resolve(this));
            p.drawText(QRect(36 + nameWidth + 6, 0, width() - nameWidth - 70, height()), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("\u00B7 original location"));
        }
    }

private:
    MachineID m_machine;
    QString m_name;
    bool m_original;
};

} // namespace

QString MacResumeOnSheet::rowName(const MachineID& machine)
{
    if (const std::optional<MachineRow> row = MachineRegistrySnapshot::row(machine)) return row->name;
    return machine.rawValue;
}

QString MacResumeOnSheet::savedOnText(const SessionAccessTarget& target)
{
    return QStringLiteral("Saved on ") + rowName(target.machine) + QStringLiteral(" \u00B7 ") + target.cli.displayName();
}

QString MacResumeOnSheet::progressText(const SessionAccessTarget& target, const MachineID& destination)
{
    if (destination == target.machine) return QStringLiteral("Checking ") + rowName(destination) + QStringLiteral("\u2026");
    return QStringLiteral("Moving the saved conversation to ") + rowName(destination) +
           QStringLiteral(" and resuming it there\u2026");
}

SelectedTerminal MacResumeOnSheet::remoteDestination(const SessionAccessTarget& target, const MachineID& destination)
{
    if (destination == MachineID::server() && target.cli == CLIKind::opencode()) {
        SessionAccessTarget onServer = target;
        onServer.machine = MachineID::server();
        return SelectedTerminal::conversation(onServer);
    }
    return SelectedTerminal::remote(RemoteTarget{destination, target.cli, target.sessionID, target.title});
}

QString MacResumeOnSheet::buttonIdentifier(const MachineID& machine)
{
    return QStringLiteral("resume-on-machine-") + machine.rawValue;
}

MacResumeOnSheet::MacResumeOnSheet(MacResumeOnRequest request, Parts parts, QWidget* parent)
    : QWidget(parent), m_request(std::move(request)), m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("resume-on-sheet"));
    setFixedWidth(440);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(14);
    const SessionAccessTarget& target = m_request.target;
    v->addWidget(wrappedLabel(QStringLiteral("Resume on\u2026"), DesignFont::system(15, QFont::DemiBold), nullptr, this));
    QLabel* title = wrappedLabel(target.title, DesignFont::headline(), nullptr, this);
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    v->addWidget(title);
    v->addWidget(wrappedLabel(savedOnText(target), DesignFont::body(), &SystemColors::secondary, this));
    v->addWidget(wrappedLabel(
        QStringLiteral("This continues the same provider conversation on the machine you choose. It does not stop or replace "
                       "the original. Choosing another machine moves the saved conversation to that machine and resumes it "
                       "there; Tolvane never creates an empty replacement."),
        DesignFont::system(11), &SystemColors::secondary, this));
    for (const MachineID& machine : MachineRegistrySnapshot::orderedIDs()) {
        auto* button = new ResumeOnMachineButton(machine, machine == target.machine, this);
        button->setObjectName(buttonIdentifier(machine));
        connect(button, &QPushButton::clicked, this, [this, machine] { resumeOn(machine); });
        m_buttons.append({machine, button});
        v->addWidget(button);
    }
    m_statusLabel = wrappedLabel(QString(), DesignFont::system(11), nullptr, this);
    m_statusLabel->setObjectName(QStringLiteral("resume-on-status"));
    m_statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(m_statusLabel);
    // The sheet has a fixed width: wrapped texts get the height their lines need.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->wordWrap() && label != m_statusLabel) label->setMinimumHeight(label->heightForWidth(400));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("resume-on-cancel"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { Q_EMIT closeRequested(); });
    row->addWidget(m_cancel);
    v->addLayout(row);
    Appearance::follow(m_statusLabel, [this] { updateView(); });
    updateView();
}

QPushButton* MacResumeOnSheet::machineButton(const MachineID& machine) const
{
    for (const auto& [id, button] : m_buttons)
        if (id == machine) return button;
    return nullptr;
}

void MacResumeOnSheet::updateView()
{
    for (const auto& [id, button] : m_buttons) {
        button->setEnabled(!m_checking);
        auto* b = static_cast<ResumeOnMachineButton*>(button);
        const bool mine = m_checking && *m_checking == id;
        b->spinner->setVisible(mine);
    }
    m_cancel->setEnabled(!m_checking);
    m_statusLabel->setVisible(m_status.has_value());
    if (m_status) {
        // The status mark is drawn as text so the line stays one selectable label.
        m_statusLabel->setText((m_failed ? QStringLiteral("\u26A0 ") : QStringLiteral("\u2714 ")) + *m_status);
        QPalette p = m_statusLabel->palette();
        p.setColor(QPalette::WindowText, m_failed ? ConsolePalette::danger.resolve(this) : QColor(52, 199, 89));
        m_statusLabel->setPalette(p);
        m_statusLabel->setMinimumHeight(m_statusLabel->heightForWidth(400));
    }
}

void MacResumeOnSheet::resumeOn(const MachineID& destination)
{
    if (m_checking) return;
    m_checking = destination;
    m_failed = false;
    m_status = progressText(m_request.target, destination);
    updateView();

    QPointer<MacResumeOnSheet> self(this);
    const SessionAccessTarget target = m_request.target;
    const Parts parts = m_parts;
    // The attempt is never cancelled: it runs on when the sheet closes.
    OwnedTask::start(QCoreApplication::instance(), QStringLiteral("resume-on"),
                     [self, target, parts, destination](CancellationToken) -> QCoro::Task<void> {
                         std::optional<QString> failure;
                         std::optional<SelectedTerminal> tab;
                         try {
                             const SessionResumePreflight preflight(parts.makeClient());
                             QCoro::Task<TriggerResponse> resume =
                                 preflight.resume(target.cli, target.sessionID, target.machine, destination);
                             co_await std::move(resume);
                             const std::optional<MachineID> here = parts.thisComputer ? parts.thisComputer() : std::nullopt;
                             if (here && *here == destination) {
                                 QCoro::Task<std::optional<QString>> local = parts.resumeLocal(target.cli.rawValue, target.sessionID);
                                 const std::optional<QString> name = co_await std::move(local);
                                 const std::optional<LocalSession> session = name ? parts.justStarted(*name) : std::nullopt;
                                 if (!session) {
                                     const std::optional<QString> last = parts.lastError ? parts.lastError() : std::nullopt;
                                     throw FleetError::http(
                                         200, last.value_or(QStringLiteral("The exact saved session did not attach on this Mac.")));
                                 }
                                 tab = SelectedTerminal::local(*session);
                             } else {
                                 tab = remoteDestination(target, destination);
                             }
                         } catch (...) {
                             failure = MacFlowErrorText::of(std::current_exception());
                         }
                         if (failure)
                             Log::failure(QStringLiteral("resume-on %1 failed: %2").arg(destination.rawValue, *failure));
                         if (!self) co_return;
                         if (tab) {
                             Q_EMIT self->opened(*tab);
                             Q_EMIT self->closeRequested();
                         }
                         if (!self) co_return;
                         self->finishAttempt(failure, destination);
                     });
}

void MacResumeOnSheet::finishAttempt(std::optional<QString> failure, const MachineID&)
{
    if (failure) {
        m_failed = true;
        m_status = std::move(failure);
    }
    m_checking.reset();
    updateView();
    Q_EMIT attemptFinished();
}

} // namespace tolvane
