#pragma once
// The note under an owner message whose leftover input-box text was cleared
// before it was typed, with "Copy" for that text when there is one.

#include <QtWidgets/QWidget>

#include <optional>

namespace tolvane {

class ClearedInputNote final : public QWidget {
    Q_OBJECT
public:
    ClearedInputNote(const QString& text, const std::optional<QString>& copy, QWidget* parent = nullptr);
};

} // namespace tolvane
