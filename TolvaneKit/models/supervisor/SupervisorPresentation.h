#pragma once
// The owner's reading of one supervisor answer: a title, a one-line
// message, labelled facts ("cards") and, for a session's recent activity,
// the text itself. `make` never fails: missing keys and values of another
// JSON type fall back to fixed texts or are left out.

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SupervisorPresentation {
    struct Card {
        QString title;
        QString detail;
        /// title + "|" + detail.
        QString id() const { return title + QLatin1Char('|') + detail; }
        friend bool operator==(const Card&, const Card&) = default;
    };

    /// Which answer is read: the recent activity of one session (the tail
    /// route), the fleet inspection (the inspect route), or any other route.
    enum class Shape { sessionActivity, fleetInspection, general };

    QString title;
    QString message;
    QList<Card> cards;
    std::optional<QString> tail;

    static SupervisorPresentation make(Shape shape, const QJsonObject& object);

    friend bool operator==(const SupervisorPresentation&, const SupervisorPresentation&) = default;
};

} // namespace tolvane
