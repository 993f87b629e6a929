#pragma once
// The memory of one chat's ask-card surface: which cards the stack shows and
// how (waiting cards newest first, a card that finished in view kept 3 s, a
// compact bar, one card with a count of more), the one record each finished
// card leaves in the transcript, and the next moment the layout changes by
// itself. A plain value; every rule is a function of its members, the cards
// and a given moment. `AskCardSummaryRow` sums up an answered card.

#include "TolvaneKit/models/askcards/AskCard.h"
#include "TolvaneKit/models/chat/AskCardRecord.h"

#include <QtCore/QSet>

namespace tolvane {

struct AskCardTray {
    static constexpr qint64 finishedMs = 3000;
    static constexpr double heightFraction = 0.4;
    static constexpr int compactBarHeight = 44;

    struct Layout {
        std::optional<QString> compactTitle;
        QList<AskCard> shown;
        qint64 moreCount = 0;
        bool showsFewerBar = false;
        bool operator==(const Layout&) const = default;
    };

    QSet<QString> waitingSeen;
    QMap<QString, QDateTime> finishedAt;
    QSet<QString> neverPin;
    QSet<QString> recorded;
    QSet<QString> removed;
    QList<AskCard> cards;

    /// Takes the list; returns the records of cards newly seen finished.
    QList<AskCardRecord> update(const QList<AskCard>& list, const QDateTime& now);
    void remove(const QString& cardId) { removed.insert(cardId); }
    void reset() { *this = AskCardTray(); }
    bool isPinned(const AskCard& card, const QDateTime& now) const;
    Layout layout(const QDateTime& now, bool keyboardUp, bool editingInCard, bool barExpanded, bool listExpanded) const;
    std::optional<QDateTime> nextChange(const QDateTime& now) const;

    /// "Card: " + 80 characters of the title + " - " + the outcome.
    static QString recordLine(const AskCard& card, AskCardState outcome, const QDateTime& now);

    bool operator==(const AskCardTray&) const = default;
};

struct AskCardSummaryRow {
    static inline const QString secureText = QStringLiteral("\u2022\u2022\u2022\u2022 sent securely");

    QString id;
    QString label;
    QString text;
    bool secure = false;

    static QList<AskCardSummaryRow> rows(const AskCard& card, const AskAnswers& localAnswers,
                                         const QStringList& localSent);
    bool operator==(const AskCardSummaryRow&) const = default;
};

} // namespace tolvane
