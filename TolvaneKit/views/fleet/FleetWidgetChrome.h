#pragma once
// The frame of the small and medium status widgets: the content built from
// the report, pinned to the top-leading corner; for a failure a card titled
// "Fleet status unavailable" with the failure text; without a sign-in a card
// titled "Open Tolvane" asking the owner to sign in. It fills the space it is
// given.

#include "TolvaneKit/views/fleet/FleetStatusResult.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace tolvane {

class FleetWidgetChrome : public QWidget {
    Q_OBJECT
public:
    /// Builds the content of a report inside `parent`.
    using Content = std::function<QWidget*(const DozozazivizStatus& report, QWidget* parent)>;

    FleetWidgetChrome(FleetStatusResult result, Content content, QWidget* parent = nullptr);

    const FleetStatusResult& result() const { return m_result; }
    /// The report's content; null for the two message cards.
    QWidget* content() const { return m_content; }

private:
    QWidget* message(const QString& title, const QString& detail, const QString& symbol);

    FleetStatusResult m_result;
    QWidget* m_content = nullptr;
};

} // namespace tolvane
