#pragma once
// The scroll container of a conversation transcript. Rows come from a list
// model (ids and kinds in two roles) and are drawn by widgets the row
// provider makes; only the rows in the viewport plus one viewport of
// overscan (half above, half below) have widgets, recycled per kind. Row
// heights live in a cache: an estimate at first, the measured height once a
// row was shown or refined in idle slices of at most 4 ms.
//
// Layout is from the bottom: while the reader follows the newest row every
// change keeps the end in view; otherwise the first row in view (or the row
// to keep visible after an older page) stays exactly where it was when rows
// are inserted above it or heights above it change. Scrolling by hand more
// than 80 points from the end shows the jump-to-latest button, which counts
// the arrivals since the reader left. `scrollToRow` centres a row (0.2 s)
// and highlights it for 1.5 s. Whether a move is the reader's own comes from
// `ChatScrollInteractionTracking` (press, drag, wheel and scroll keys in the
// transcript). Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/ChatScrollPolicy.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractScrollArea>

#include <optional>
#include <vector>

class QTimer;
class QVariantAnimation;

namespace tolvane {

class ChatJumpToLatestButton;
class ChatTranscriptRowProvider;
class ChatScrollInteractionTracking;
class Clock;

class ChatTranscriptScrollView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    static inline const QString bottomID = QStringLiteral("chat-transcript-latest");
    static constexpr int rowSpacing = 10;
    static constexpr int horizontalPadding = 12;
    static constexpr qint64 refineSliceMs = 4;
    static constexpr qint64 highlightMs = 1500;
    static constexpr int centringMs = 200;

    /// `idRole` and `kindRole` name the model roles of a row's id and kind.
    ChatTranscriptScrollView(ChatTranscriptRowProvider* provider, int idRole, Clock* clock = nullptr,
                             QWidget* parent = nullptr);
    ~ChatTranscriptScrollView() override;

    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return m_model; }

    void setVerticalPadding(int padding);
    /// Height of the dock that covers the bottom of the transcript.
    void setDockInset(int inset);
    /// The running count of arrived messages; the jump button counts from it.
    void setArrivals(qint64 arrivals);
    /// Keeps the row with this id in place through the next insertion above it
    /// (a new serial only; an older or equal serial is ignored).
    void setKeepVisible(const QString& id, qint64 serial);
    /// While on, the reader's text selection holds the view: no following.
    void setSelectionMode(bool on);
    /// Whether the transcript can be seen (its tab shown, the window active).
    void setShown(bool shown);

    bool follows() const { return m_policy.followsLatest; }
    /// The reader is scrolling by hand now (see `ChatScrollInteractionTracking`).
    bool isUserScrolling() const { return m_userScrolling; }
    double distanceFromBottom() const;
    bool showsJump() const { return m_showsJump; }
    qint64 newArrivals() const;
    std::optional<QString> highlightedAnchorID() const { return m_highlighted; }
    /// The transcript's content height.
    double contentHeight() const;
    /// The number of rows that have a widget now, and of widgets made so far.
    int liveWidgetCount() const { return int(m_live.size()); }
    int createdWidgetCount() const { return m_created; }
    /// The widget showing the row with this id, if it is in view.
    QWidget* widgetFor(const QString& id) const { return m_live.value(id); }
    /// The top of the row in content coordinates (-1 for an unknown id).
    double rowTop(const QString& id);
    int rowHeight(const QString& id);
    /// Rows whose height is still an estimate.
    int unmeasuredCount() const;
    /// Measures estimated rows for up to `budgetMs`; true when some remain.
    bool refineSlice(qint64 budgetMs = refineSliceMs);

    /// Follows the newest row again (the jump button's action).
    void jumpToLatest();
    /// Stops following and centres the row, then highlights it for 1.5 s.
    /// False when no row has the id.
    bool scrollToRow(const QString& id, bool animated = true);

    /// Lays out now (tests and benchmarks; otherwise it runs on every change).
    void layoutNow();

    /// Holds the layout while the model changes in several steps (rows
    /// removed, rows inserted, rows changed): each step keeps the row list and
    /// heights, and the view lays out once when the last hold ends.
    class LayoutHold {
    public:
        explicit LayoutHold(ChatTranscriptScrollView* view);
        ~LayoutHold();
        LayoutHold(const LayoutHold&) = delete;
        LayoutHold& operator=(const LayoutHold&) = delete;

    private:
        QPointer<ChatTranscriptScrollView> m_view;
    };
    /// A shown row changed its own height: measure it again.
    void remeasure(const QString& id);

Q_SIGNALS:
    /// Following started (true) or stopped (false); told on changes only.
    void followChanged(bool follows);
    /// Every geometry change: the content height.
    void contentHeightChanged(double height);
    void highlightedAnchorChanged(const QString& id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Anchor {
        QString id;
        double screenY = 0;
    };

    void rebuildFromModel();
    void onRowsAboutToChange();
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onRowsRemoved(const QModelIndex& parent, int first, int last);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void onModelReset();
    QString idAt(int row) const;
    int contentWidth() const;
    void ensureTops() const;
    int rowAtY(double y) const;
    std::optional<Anchor> currentAnchor();
    void relayout();
    /// Binds and measures the rows near the viewport and places their
    /// widgets; when a measured height changed, placing waits for the next
    /// pass of `relayout` unless this is its last.
    void placeWidgets(bool lastPass = false);
    void release(const QString& id);
    void setOffset(double offset);
    void syncScrollBar();
    void sample(bool userInitiated);
    void positionJumpButton();
    void scheduleRefine();
    int measure(QWidget* widget, int width) const;

    ChatTranscriptRowProvider* m_provider;
    int m_idRole;
    Clock* m_clock;
    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;

    // Per row, in model order.
    QStringList m_ids;
    std::vector<int> m_heights;
    std::vector<char> m_measured;
    std::vector<quint32> m_versions;
    mutable std::vector<double> m_tops;
    mutable bool m_topsDirty = true;
    int m_measuredWidth = -1;

    double m_offset = 0;
    int m_verticalPadding = 12;
    int m_dockInset = 0;
    bool m_shown = true;
    bool m_selectionMode = false;
    bool m_inLayout = false;
    bool m_syncingBar = false;
    int m_layoutHolds = 0;
    bool m_layoutHeld = false;

    ChatScrollPolicy m_policy;
    bool m_reportedFollow = true;
    bool m_showsJump = false;
    qint64 m_arrivals = 0;
    qint64 m_arrivalsWhenLeft = 0;
    bool m_userScrolling = false;
    ChatScrollInteractionTracking* m_interaction = nullptr;

    std::optional<Anchor> m_pendingAnchor;
    std::optional<QString> m_keepVisibleID;
    qint64 m_keepVisibleSerial = 0;
    bool m_keepVisiblePending = false;

    QHash<QString, QWidget*> m_live;
    QHash<QString, quint32> m_boundVersion;
    QHash<QWidget*, int> m_kindOfWidget;
    QHash<int, QList<QWidget*>> m_pool;
    mutable QHash<int, QWidget*> m_measurers;
    int m_created = 0;

    ChatJumpToLatestButton* m_jump;
    QVariantAnimation* m_centring = nullptr;
    std::optional<QString> m_highlighted;
    CancellationToken m_highlightTask = CancellationToken::none();
    QTimer* m_refineTimer;
};

} // namespace tolvane
