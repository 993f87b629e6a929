#include "TolvaneKit/views/rail/RailHost.h"

#include "TolvaneKit/stores/rail/RailQuestionNavigation.h"

#include <QtWidgets/QWidget>

namespace tolvane {

RailHost::RailHost(QWidget* content) : QObject(content)
{
    setObjectName(QStringLiteral("rail-host"));
}

RailHost* RailHost::wrap(QWidget* content)
{
    if (!content) return nullptr;
    if (RailHost* existing = of(content)) return existing;
    return new RailHost(content);
}

RailHost* RailHost::of(const QWidget* widget)
{
    if (!widget) return nullptr;
    return widget->findChild<RailHost*>(QString(), Qt::FindDirectChildrenOnly);
}

RailQuestionNavigation* RailHost::railQuestionNavigation(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (RailHost* host = of(w)) return host->questionNavigation();
    }
    return nullptr;
}

QWidget* RailHost::content() const
{
    return static_cast<QWidget*>(parent());
}

RailQuestionNavigation* RailHost::questionNavigation()
{
    if (!m_questionNavigation) m_questionNavigation = new RailQuestionNavigation(this);
    return m_questionNavigation;
}

} // namespace tolvane
