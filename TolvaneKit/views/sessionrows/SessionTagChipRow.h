#pragma once
// The chips of a list of tags on one line, 4 apart, in the given order. With
// a remove action every owner's chip gets a × that calls it with its own tag.
// An empty list draws nothing and takes no room.

#include "TolvaneKit/models/organizer/SessionTags.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace tolvane {

class SessionTagChip;

class SessionTagChipRow : public QWidget {
    Q_OBJECT
public:
    SessionTagChipRow(QList<SessionTag> tags, std::function<void(const SessionTag&)> onRemove, QWidget* parent = nullptr);

    const QList<SessionTagChip*>& chips() const { return m_chips; }

private:
    QList<SessionTagChip*> m_chips;
};

} // namespace tolvane
