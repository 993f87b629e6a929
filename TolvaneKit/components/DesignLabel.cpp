#include "TolvaneKit/components/DesignLabel.h"

#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>

namespace tolvane {

namespace {

class HeadingAccessible final : public QAccessibleWidget {
public:
    explicit HeadingAccessible(DesignLabel* label)
        : QAccessibleWidget(label, QAccessible::Heading)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        auto* label = static_cast<DesignLabel*>(widget());
        if (kind == QAccessible::Name)
            return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* headingFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("tolvane::DesignLabel") || !object) return nullptr;
    auto* label = qobject_cast<DesignLabel*>(object);
    if (!label || !label->isHeading()) return nullptr;
    return new HeadingAccessible(label);
}

} // namespace

DesignLabel::DesignLabel(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent)
    : QLabel(parent)
    , m_color(color)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    // Roles are fixed so that a label inside a button still draws as text.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    Appearance::follow(this, [this] { applyAppearance(); });
}

void DesignLabel::setColor(const DynamicColor& color)
{
    m_color = color;
    applyAppearance();
}

void DesignLabel::setHeading(bool heading)
{
    m_heading = heading;
}

void DesignLabel::applyAppearance()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_color.resolve(this));
    setPalette(palette);
}

QLabel* wrappedLabel(const QString& text, const QFont& font, const DynamicColor* color, QWidget* parent)
{
    QLabel* label = color ? new DesignLabel(text, font, *color, parent) : new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

} // namespace tolvane
