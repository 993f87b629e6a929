/*
 * Draws a CLI's update state as one small control and swaps that control when the state changes.
 * The constructor and setInputs store the inputs and end in rebuild, which lets
 * CLIUpdatePillFace::of reduce them to a face, a kind with its texts, and builds a body widget for
 * that kind. The outer widget and its layout stay while the body is replaced, and a press on a
 * pill leaves as a signal.
 */
#include "TolvaneKit/views/cliupdates/CLIUpdatePillButton.h"

#include "TolvaneKit/views/clisignin/CLISignInPill.h"
#include "TolvaneKit/views/cliupdates/CLIUpdateCapsules.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

CLIUpdatePillButton::CLIUpdatePillButton(CLISignInTarget target, std::optional<QString> installedVersion,
                                         std::optional<QString> latestVersion, CellUpdateState state, bool fullWidth, QWidget* parent)
    : QWidget(parent), m_target(std::move(target)), m_installed(std::move(installedVersion)), m_latest(std::move(latestVersion)),
      m_state(std::move(state)), m_fullWidth(fullWidth)
{
    setObjectName(QStringLiteral("cli-update-pill-") + m_target.machine + QLatin1Char('-') + m_target.cli);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void CLIUpdatePillButton::setInputs(std::optional<QString> installedVersion, std::optional<QString> latestVersion, CellUpdateState state)
{
    m_installed = std::move(installedVersion);
    m_latest = std::move(latestVersion);
    m_state = std::move(state);
    rebuild();
}

void CLIUpdatePillButton::rebuild()
{
    const CLIUpdatePillFace face = CLIUpdatePillFace::of(m_installed, m_latest, m_state);
    // An equal face keeps the existing body, so repeated inputs do not replace a button the user
    // may be pressing. The test of m_body makes the first call build even if the computed face
    // equals the default one.
    if (m_body && face == m_face) return;
    m_face = face;
    if (m_body) {
        // Deletion is deferred because updateRequested may lead straight back here through
        // setInputs while the old pill is still emitting its click. Hiding takes the old body off
        // the screen and out of the layout's space until then.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    m_body->setObjectName(objectName() + QStringLiteral("-body"));
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const Qt::Alignment edge = m_fullWidth ? Qt::AlignLeft : Qt::AlignRight;
    const auto addPill = [&](const QString& title) {
        auto* pill = new CLISignInPill(title, true, false, QStringLiteral("cli-update-pill-button"), m_body);
        // The pill is added without an alignment here, since an aligned item would stay at its
        // preferred width instead of filling the column.
        if (m_fullWidth) {
            pill->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            pill->setMinimumWidth(0);
            column->addWidget(pill);
        } else {
            column->addWidget(pill, 0, edge);
        }
        connect(pill, &QPushButton::clicked, this, &CLIUpdatePillButton::updateRequested);
    };
    using Kind = CLIUpdatePillFace::Kind;
    switch (face.kind) {
    case Kind::none: break;
    case Kind::updateAvailable: addPill(face.title); break;
    case Kind::upToDateNote: column->addWidget(cliupdates::mutedCaption(face.title, QStringLiteral("cli-update-pill-note"), m_body), 0, edge); break;
    case Kind::updating: {
        QWidget* capsule = cliupdates::updatingCapsule(QStringLiteral("cli-update-pill-updating"), m_body);
        // An empty alignment lets the capsule use the whole column width; otherwise it sits at the
        // right edge.
        column->addWidget(capsule, 0, m_fullWidth ? Qt::Alignment() : edge);
        break;
    }
    case Kind::updated: column->addWidget(cliupdates::updatedBadge(face.title, QStringLiteral("cli-update-pill-updated"), true, m_body), 0, edge); break;
    case Kind::retry: {
        addPill(face.title);
        QLabel* message = cliupdates::dangerCaption(face.message, QStringLiteral("cli-update-pill-message"), m_body);
        message->setAlignment(m_fullWidth ? Qt::AlignLeft : Qt::AlignRight);
        column->addWidget(message);
        break;
    }
    case Kind::upToDate: {
        QLabel* done = cliupdates::mutedCaption(QStringLiteral("\u2713 Up to date"), QStringLiteral("cli-update-pill-up-to-date"), m_body);
        done->setAccessibleName(QStringLiteral("Up to date"));
        column->addWidget(done, 0, edge);
        break;
    }
    }
    layout()->addWidget(m_body);
    setAccessibleName(face.title);
    // With nothing to say the whole control is hidden, so it takes no space in the surrounding
    // layout, and it returns with the next face that has content.
    setVisible(face.kind != Kind::none);
}

} // namespace tolvane
