#pragma once
// "Skills on every machine": the card of the fleet-wide skills sync status.
// Per machine its label, "Fix all" while one of its skills files is out of
// step, "Unreachable: <why>" when it did not answer, and per CLI a dot in
// the CLI's colour, its label, its state and "Fix" while that state can be
// fixed, over the not-current skills (or, for an unsupported or not
// installed CLI, the server's detail). Then "Check skills" and the
// explanation. It draws a `SkillsStatusStore` and calls only its load and
// fix; while shown it has the store load (and retry while the server is not
// answering). Main thread.

#include "TolvaneKit/models/skills/SkillsStatusResponse.h"

#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <functional>

class QVBoxLayout;

namespace tolvane {

class CLIKind;
class SkillActionButton;
class SkillsStatusStore;

class SkillsStatusSection : public QWidget {
    Q_OBJECT
public:
    using MachineLabel = std::function<QString(const QString&)>;
    using BrandColor = std::function<QColor(const QString& cli)>;

    SkillsStatusSection(SkillsStatusStore& store, QSet<QString> hidden, MachineLabel machineLabel, BrandColor brand = {},
                        QWidget* parent = nullptr);

    SkillsStatusStore& store() const { return m_store; }
    /// A button of the card by its title and, for a fix, the machine block it is in.
    SkillActionButton* button(const QString& title, const QString& machine = {}) const;
    /// "Whether each CLI has Tolvane's current skills (…). They sync …".
    static QString explanation(const QStringList& skillNames);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QWidget* machineBlock(const SkillsMachineStatus& machine, QWidget* parent);

    SkillsStatusStore& m_store;
    QSet<QString> m_hidden;
    MachineLabel m_machineLabel;
    BrandColor m_brand;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_layout;
};

} // namespace tolvane
