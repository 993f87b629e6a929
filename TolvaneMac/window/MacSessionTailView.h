#pragma once
// The read-only tail of a session: its recent output, read once when first
// shown (and again on Refresh), with a Close button that ends the tab's
// display. The header-bar-and-tail feature replaces it.

#include "TolvaneKit/networking/sessionlifecycle/SessionAccessService.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;

namespace tolvane {

class MacSessionTailView : public QWidget {
    Q_OBJECT
public:
    MacSessionTailView(SessionAccessTarget target, SessionAccessService service, std::function<void()> onClose,
                       QWidget* parent = nullptr);

    QPlainTextEdit* text() const { return m_text; }
    QLabel* status() const { return m_status; }
    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    SessionAccessTarget m_target;
    SessionAccessService m_service;
    std::function<void()> m_onClose;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_status = nullptr;
    bool m_loaded = false;
};

} // namespace tolvane
