#pragma once
// "Load earlier messages": one full-width borderless button above the oldest
// shown message. Its hint says how many more it shows.

#include <QtWidgets/QPushButton>

namespace tolvane {

class ChatLoadEarlierButton final : public QPushButton {
    Q_OBJECT
public:
    explicit ChatLoadEarlierButton(QWidget* parent = nullptr);
};

} // namespace tolvane
