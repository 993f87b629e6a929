#pragma once
// One parsed block of a message: heading, paragraph, bullet or numbered
// item, quote (its nested blocks inside, each level with its own bar), rule,
// code panel with "Copy code", or table. Links in any text are reported
// through `linkActivated`; what a click does is the readable content's.

#include "TolvaneKit/models/presentation/SessionMarkdownBlock.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace tolvane {

class MacMarkdownBlockView final : public QWidget {
    Q_OBJECT
public:
    MacMarkdownBlockView(const SessionMarkdownBlock& block, bool allowFilePaths,
                         const std::optional<QString>& fileMachine, bool inQuote, bool userOutline = false,
                         QWidget* parent = nullptr);

    const SessionMarkdownBlock& block() const { return m_block; }

Q_SIGNALS:
    void linkActivated(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SessionMarkdownBlock m_block;
    bool m_userOutline;
};

} // namespace tolvane
