#pragma once
// The transcript benchmarks' conversation and view: events that alternate
// between the owner's questions and short markdown answers, a prepared
// conversation (its lookup index built and the render cache of its newest
// rows warm) and a transcript view over its own model and row widgets.

#include "TolvaneKit/models/chat/ChatTranscriptMemoizer.h"
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"
#include "TolvaneKit/models/presentation/SessionConversationLookupIndex.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneMac/transcript/ChatContext.h"
#include "TolvaneMac/transcript/ChatTranscriptModel.h"
#include "TolvaneMac/transcript/ChatTranscriptRowWidgets.h"
#include "TolvaneMac/transcript/ChatTranscriptRows.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <map>
#include <memory>

namespace tolvane::bench {

inline const SessionConversationTarget kTranscriptBenchTarget{QStringLiteral("workstation"), QStringLiteral("claude"), QStringLiteral("bench")};

inline SessionConversationEvent benchEvent(int i)
{
    SessionConversationEvent e;
    e.eventID = QStringLiteral("evt-%1").arg(i);
    e.at = QString::number(1750000000 + i);
    const bool owner = i % 2 == 0;
    e.type = owner ? QStringLiteral("user.message") : QStringLiteral("assistant.output");
    e.source = owner ? QStringLiteral("protocol") : QStringLiteral("native");
    e.content = owner ? QStringLiteral("Check package %1 for known advisories.").arg(i / 2)
                      : QStringLiteral("Package %1: **no advisories**; the pinned version is current.\n\n"
                                       "- licence unchanged\n- last release `%2` days ago")
                            .arg(i / 2)
                            .arg(i % 90);
    return e;
}

inline QList<SessionConversationEvent> conversation(int count)
{
    QList<SessionConversationEvent> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) out.append(benchEvent(i));
    return out;
}

inline bool shownEvent(const SessionConversationEvent& e)
{
    return ChatTranscriptRows::isShown(e, false);
}

/// One conversation with its index built and its render cache warm.
struct Prepared {
    QList<SessionConversationEvent> events;
    SessionConversationLookupIndex index;
    explicit Prepared(int count)
        : events(conversation(count))
        , index(events)
    {
        for (qsizetype i = std::max<qsizetype>(0, events.size() - 400); i < events.size(); ++i)
            (void)SessionConversationDisplay::markdownBlocks(events[i].content.value_or(QString()), true);
    }
};

inline Prepared& prepared(int count)
{
    static std::map<int, std::unique_ptr<Prepared>> cache;
    auto& slot = cache[count];
    if (!slot) slot = std::make_unique<Prepared>(count);
    return *slot;
}

/// One turn of the event loop between two frames or arrivals, as the app's
/// loop makes it: posted events, then the widgets handed to `deleteLater`
/// (a row shown again drops its old content that way). A bare
/// `processEvents` outside a running loop never deletes them, so the
/// benchmark would keep every dropped row and its heap would grow with each
/// append.
inline void eventLoopTurn()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// A transcript view over its own model and row widgets.
struct TranscriptView {
    ChatTranscriptModel model;
    std::shared_ptr<ChatContext> context = std::make_shared<ChatContext>();
    ChatTranscriptRowWidgets rows{&model, context, nullptr};
    ChatTranscriptScrollView view{&rows, ChatTranscriptModel::IdRole};
    ChatTranscriptWindow window;
    ChatTranscriptMemoizer memo;
    ChatTranscriptRows::Builder rowBuilder;
    SessionUndoSendProjection projection;
    QImage image{720, 900, QImage::Format_ARGB32_Premultiplied};

    TranscriptView()
    {
        view.resize(720, 900);
        view.setModel(&model);
        view.show();
    }
    void update(const QList<SessionConversationEvent>& events, const SessionConversationLookupIndex& index, qint64 revision)
    {
        // A conversation without undone sends: the projection shares its events.
        if (projection.events.constData() != events.constData()) projection.events = events;
        ChatTranscriptMemoizer::Inputs in;
        in.undoProjection = &projection;
        in.events = &events;
        in.contentRevision = revision;
        in.prefixGeneration = 0;
        in.prebuiltIndex = index;
        in.window = &window;
        in.isShown = shownEvent;
        const ChatTranscriptMemoizer::Result result = memo.snapshot(in);
        ChatTranscriptRows::Inputs rowInputs;
        rowInputs.hasLoadedHistory = true;
        rowInputs.rowContext.target = kTranscriptBenchTarget;
        rowInputs.rowContext.latestUserMessageID = result.snapshot->latestAllUserMessageID;
        const ChatTranscriptScrollView::LayoutHold hold(&view);
        model.setRows(rowBuilder.build(*result.snapshot, *result.index, rowInputs));
    }
    Q_NEVER_INLINE void paint()
    {
        QPainter painter(&image);
        view.viewport()->render(&painter);
    }
    /// Paints what the window would paint on its next frame: the regions
    /// made dirty since the last one, into the window's backing store.
    Q_NEVER_INLINE void repaintDirty()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(view.window(), QEvent::UpdateRequest);
    }
};

} // namespace tolvane::bench
