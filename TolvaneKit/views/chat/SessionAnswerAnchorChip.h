#pragma once
// The chip linking an owner question and the agent's answer: "Answer ↓" on
// the question, "↑ Your question: <snippet>" (or "Loading…" while older
// history loads) on the answer. Plain button; the owner connects `clicked`.

#include <QtWidgets/QPushButton>

#include <optional>

namespace tolvane {

class SessionAnswerAnchorChip final : public QPushButton {
    Q_OBJECT
public:
    enum class Kind { answer, question };

    SessionAnswerAnchorChip(Kind kind, const std::optional<QString>& snippet, bool loading,
                            const QString& identifier = QStringLiteral("answer-anchor"), QWidget* parent = nullptr);

    /// The chip's title for its kind, snippet and loading state.
    static QString title(Kind kind, const std::optional<QString>& snippet, bool loading);
};

} // namespace tolvane
