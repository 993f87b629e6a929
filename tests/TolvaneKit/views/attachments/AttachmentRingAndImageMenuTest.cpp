// The upload ring over an attachment's thumbnail and the image menu of a
// shown attachment picture: the ring's arc and accessible texts for each
// progress, when it spins, when the preview shows or drops it as the
// progress centre changes, and the menu's items, copy and reply.
#include "TolvaneKit/models/chat/SessionMessageAttachment.h"
#include "TolvaneKit/stores/attachments/AttachmentProgressCenter.h"
#include "TolvaneKit/views/attachments/AttachmentProgressRing.h"
#include "TolvaneKit/views/attachments/AttachmentThumbnails.h"
#include "TolvaneKit/views/attachments/SessionAttachmentPreview.h"
#include "TolvaneKit/views/chat/ChatImageActions.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tolvane;

namespace {

const SessionConversationTarget kTarget{QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("s-1")};

// The local id, when present, marks an attachment sent from here and is the key for both its
// progress and its stored thumbnail. Without one the record counts as already stored.
SessionMessageAttachment sending(const QString& name, const QString& mime, std::optional<QString> local)
{
    return SessionMessageAttachment{QStringLiteral("att-") + name, name, mime, 2048, std::nullopt, std::move(local)};
}

// Lists the items by object name in menu order and skips separators, so the tests hold whatever
// the visible wording is.
QStringList menuIDs(QMenu* menu)
{
    QStringList ids;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) ids.append(action->objectName());
    return ids;
}

} // namespace

TEST(AttachmentProgressRing, ArcAndAccessibleTextsFollowProgressAndFailure)
{
    struct Case {
        const char* name;
        double progress;
        bool indeterminate;
        bool failed;
        double arc;
        QString label;
        QString value;
    };
    // NaN compares false with every number, so ordinary range checks can let it through. It has to
    // be drawn and read out as no progress.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Progress is held between 0 and 1 for the text, while the arc never falls under 0.02. Failure
    // wins over everything else and gives a full ring. With unknown progress arc and text part
    // ways: 0.6 still reads "60 percent" but draws an arc of 0.3.
    const Case cases[] = {
        {"nothing sent yet: a sliver, not an empty ring", 0, false, false, 0.02, "Sending", "0 percent"},
        {"under way", 0.42, false, false, 0.42, "Sending", "42 percent"},
        {"over one", 1.7, false, false, 1, "Sending", "100 percent"},
        {"negative", -0.5, false, false, 0.02, "Sending", "0 percent"},
        {"undefined", nan, false, false, 0.02, "Sending", "0 percent"},
        {"failed: a full ring whatever the progress", 0.1, false, true, 1, "Send failed", "Failed"},
        {"unknown progress", 0.6, true, false, 0.3, "Sending", "60 percent"},
        {"unknown and failed", 0.6, true, true, 1, "Send failed", "Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttachmentProgressRing ring;
        ring.set(c.progress, c.indeterminate, c.failed);
        // The arc is checked through the static function with the same three inputs, since the
        // widget's texts do not show it.
        EXPECT_DOUBLE_EQ(AttachmentProgressRing::arcFraction(c.progress, c.indeterminate, c.failed), c.arc);
        EXPECT_EQ(ring.accessibleName(), c.label);
        EXPECT_EQ(ring.accessibleDescription(), c.value);
        EXPECT_EQ(ring.size(), QSize(34, 34));
    }
}

TEST(AttachmentProgressRing, OnlyAShownUnknownRingSpinsAndOnlyWhileItsSurfaceIsActive)
{
    AttachmentProgressRing ring;
    ring.set(0, true, false);
    EXPECT_FALSE(ring.isSpinning()) << "not on screen";
    ring.show();
    // No surface flags have been set yet, so an unknown ring spins by default as soon as it is
    // shown.
    EXPECT_TRUE(ring.isSpinning());
    // The first three rows each switch off one flag, and each alone stops the ring. The last row
    // turns all three on, which proves it starts again and leaves it active for the checks below.
    const struct {
        bool tab, chat, surface, spins;
    } flags[] = {{false, true, true, false}, {true, false, true, false}, {true, true, false, false}, {true, true, true, true}};
    for (const auto& f : flags) {
        ring.setSurfaceFlags(f.tab, f.chat, f.surface);
        EXPECT_EQ(ring.isSpinning(), f.spins) << f.tab << f.chat << f.surface;
    }
    ring.set(0.5, false, false);
    EXPECT_FALSE(ring.isSpinning()) << "a determinate arc stands still";
    ring.set(0.5, true, true);
    EXPECT_FALSE(ring.isSpinning()) << "a failed ring stands still";
    // Puts the ring back into the unknown, unfailed state, so that hiding is the only reason left
    // for it to stand still.
    ring.set(0.5, true, false);
    ring.hide();
    EXPECT_FALSE(ring.isSpinning());
}

TEST(SessionAttachmentPreview, TheRingFollowsTheCentreUntilTheUploadCompletes)
{
    // Declared before the previews, which are given its address, so it is destroyed after them.
    AttachmentProgressCenter center;
    SessionAttachmentPreview image(sending("shot.png", "image/png", QStringLiteral("local-1")), kTarget, std::nullopt,
                                   true, SessionAttachmentPreview::Style::pending, true, 116, nullptr, &center);
    AttachmentProgressRing* ring = image.progressRing();
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->objectName(), QStringLiteral("attachment-ring-local-1"));

    struct Step {
        const char* name;
        std::function<void()> change;
        bool shown;
        double progress;
        bool failed;
    };
    // The steps run in order on one preview and build on each other. The ring is still at 0.4 when
    // another upload reports 1, and the failure comes after completion, so it has to bring back a
    // ring that was already hidden.
    const Step steps[] = {
        {"no entry yet: the ring at 0", [] {}, true, 0, false},
        {"under way", [&] { center.update(QStringLiteral("local-1"), 0.4); }, true, 0.4, false},
        {"another upload changes nothing", [&] { center.update(QStringLiteral("local-2"), 1); }, true, 0.4, false},
        {"complete: gone", [&] { center.update(QStringLiteral("local-1"), 1); }, false, 1, false},
        {"failed at 1: the failed ring", [&] { center.fail(QStringLiteral("local-1")); }, true, 1, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        // The preview itself is never shown, so isVisible() would be false throughout. isVisibleTo
        // asks whether the ring would appear if the preview did.
        EXPECT_EQ(ring->isVisibleTo(&image), s.shown);
        EXPECT_DOUBLE_EQ(ring->progress(), s.progress);
        EXPECT_EQ(ring->isFailed(), s.failed);
        EXPECT_FALSE(ring->isIndeterminate());
    }
    // Centred on the picture.
    const QSize picture = image.pictureSize();
    // One pixel of slack is needed because QRect::center rounds down: a ring of 34 at x = 41 ends
    // at 74 and reports 57, while half of a 116 wide picture is 58.
    EXPECT_LE(std::abs(ring->geometry().center().x() - picture.width() / 2), 1);
    EXPECT_LE(std::abs(ring->geometry().center().y() - picture.height() / 2), 1);

    // A document has the bar but no ring over it; an attachment not sent from here has neither.
    SessionAttachmentPreview document(sending("notes.pdf", "application/pdf", QStringLiteral("local-3")), kTarget,
                                      std::nullopt, true, SessionAttachmentPreview::Style::pending, true, 116, nullptr,
                                      &center);
    // The ring object exists for any attachment with a local id; for a document it just stays
    // hidden. Test its visibility, not the pointer.
    ASSERT_TRUE(document.progressRing());
    EXPECT_FALSE(document.progressRing()->isVisibleTo(&document));
    EXPECT_TRUE(document.progressBar());
    SessionAttachmentPreview stored(sending("old.png", "image/png", std::nullopt), kTarget, std::nullopt, true,
                                    SessionAttachmentPreview::Style::pending, true, 116, nullptr, &center);
    // With no local id there is no upload to follow, so neither widget is created and both
    // pointers are null.
    EXPECT_FALSE(stored.progressRing());
    EXPECT_FALSE(stored.progressBar());
}

TEST(SessionAttachmentPreview, AShownPictureHasTheImageMenu)
{
    // The thumbnails are shared by the whole process, so pictures left by other tests are dropped
    // first. Otherwise the preview of local-9 could find one.
    AttachmentThumbnails::reset();
    AttachmentProgressCenter center;
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    // Without a picture there is no menu.
    SessionAttachmentPreview empty(sending("shot.png", "image/png", QStringLiteral("local-9")), kTarget, std::nullopt,
                                   true, SessionAttachmentPreview::Style::pending, true, 116, nullptr, &center);
    EXPECT_FALSE(empty.makeImageMenu());

    // Stored before the previews of local-8 are built, so that they have a picture without any
    // client to load it.
    AttachmentThumbnails::store(QStringLiteral("local-8"), picture);
    // A staged chip shows its picture but has no menu, not even with a reply handler.
    SessionAttachmentPreview staged(sending("shot.png", "image/png", QStringLiteral("local-8")), kTarget, std::nullopt,
                                    true, SessionAttachmentPreview::Style::pending, true, 116, nullptr, &center);
    // Makes sure the missing menu below is due to the staged style and not to a missing picture.
    ASSERT_TRUE(staged.hasImage());
    SessionAttachmentPreview::ImageMenuServices stagedServices;
    stagedServices.reply = ReplyTarget::withSnippet(QStringLiteral("image"), QStringLiteral("Claude"), QStringLiteral("shot.png"));
    stagedServices.replyHandler = [](const ReplyTarget&) {};
    staged.setImageMenuServices(stagedServices);
    EXPECT_FALSE(staged.makeImageMenu());

    // A message's picture has it.
    SessionAttachmentPreview image(sending("shot.png", "image/png", QStringLiteral("local-8")), kTarget, std::nullopt,
                                   false, SessionAttachmentPreview::Style::message, false, 116, nullptr, &center);
    ASSERT_TRUE(image.hasImage());
    // The caller owns the returned menu, which is null when the preview offers none, so it goes
    // straight into a unique_ptr.
    std::unique_ptr<QMenu> plain(image.makeImageMenu());
    ASSERT_TRUE(plain);
    // Reply is left out until a target and a handler are set.
    EXPECT_EQ(menuIDs(plain.get()), (QStringList{"image-menu-copy", "image-menu-save"}));

    std::optional<ReplyTarget> replied;
    SessionAttachmentPreview::ImageMenuServices services;
    services.reply = ReplyTarget::withSnippet(QStringLiteral("image"), QStringLiteral("Claude"), QStringLiteral("shot.png"));
    services.replyHandler = [&replied](const ReplyTarget& target) { replied = target; };
    image.setImageMenuServices(services);
    // A menu keeps the items it was built with, so a new one is made after the services change.
    // Reply takes its place between copy and save.
    std::unique_ptr<QMenu> menu(image.makeImageMenu());
    EXPECT_EQ(menuIDs(menu.get()), (QStringList{"image-menu-copy", "image-menu-reply", "image-menu-save"}));
    menu->findChild<QAction*>(QStringLiteral("image-menu-reply"))->trigger();
    // The handler runs within trigger(), so the target can be read without waiting.
    ASSERT_TRUE(replied);
    EXPECT_EQ(replied->snippet, QStringLiteral("shot.png"));

    // Copy without a server: the shown picture goes on the clipboard.
    QGuiApplication::clipboard()->clear();
    menu->findChild<QAction*>(QStringLiteral("image-menu-copy"))->trigger();
    // The copy may finish after trigger() returns, so it gets up to two seconds.
    ASSERT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::clipboard()->image().isNull(); }, 2000));
    // The clipboard receives the stored picture at its own 60 by 40, not a version scaled for
    // display.
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), picture.size());
}
