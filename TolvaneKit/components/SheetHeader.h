#pragma once
// The header row of a sheet opened from the session rail: the bold title
// (announced as a heading), an optional note beside it, a flexible space and a
// 44-point close button in the console accent that Escape presses too.

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace tolvane {

class DesignLabel;
class SheetCloseButton;

class SheetHeader : public QWidget {
    Q_OBJECT
public:
    SheetHeader(const QString& title, std::optional<QString> note, std::optional<QString> noteID,
        const QString& closeLabel, const QString& closeID, std::function<void()> dismiss, QWidget* parent = nullptr);

    DesignLabel* titleLabel() const { return m_title; }
    /// Null when there is no note.
    DesignLabel* noteLabel() const { return m_note; }
    SheetCloseButton* closeButton() const { return m_close; }

private:
    DesignLabel* m_title;
    DesignLabel* m_note = nullptr;
    SheetCloseButton* m_close;
    std::function<void()> m_dismiss;
};

} // namespace tolvane
