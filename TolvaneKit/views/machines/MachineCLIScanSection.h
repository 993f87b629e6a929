#pragma once
// A machine's "Look for installed tools" section: one button that asks the
// shared `MachineCLIScanStore` to look again for the machine's agent CLIs,
// disabled (with a progress line) while that machine's look-up runs, and the
// last result line under it: muted for "Found: …" and "No tools found.", in
// the danger colour for anything else. It holds no state of its own.

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

namespace tolvane {

class MachineCLIScanStore;

class MachineCLIScanSection : public QWidget {
    Q_OBJECT
public:
    MachineCLIScanSection(QString machine, QString label, MachineCLIScanStore* store, QWidget* parent = nullptr);

    /// Whether a result line is muted (a finding) rather than an error.
    static bool isFinding(const QString& result);

private:
    void render();

    QString m_machine;
    MachineCLIScanStore* m_store;
    QPushButton* m_button;
    QLabel* m_busy;
    QLabel* m_result;
};

} // namespace tolvane
