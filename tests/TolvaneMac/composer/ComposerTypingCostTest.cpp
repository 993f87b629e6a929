// What a keystroke costs in the composer card: what it repaints (the field
// alone, in the card's colour), which lines the spell check looks at, and
// which words it checks.
#include "TolvaneMac/composer/ComposerCardFixture.h"

#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextLayout>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

class ComposerTyping : public composertest::ComposerCard {};

/// Counts the paint events a widget receives.
class ComposerCardPaintCount : public QObject {
public:
    explicit ComposerCardPaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(ComposerTyping, TypingRepaintsTheFieldAloneInTheCardsOwnColour)
{
    open();
    ASSERT_TRUE(catalogLoaded());
    // The placeholder and Send change with the first letter; after it a key
    // changes the text alone.
    type(QStringLiteral("a"));
    QCoreApplication::processEvents();
    ComposerCardPaintCount cardPaints(card.get());
    ComposerCardPaintCount surfacePaints(card->cardFrame());
    ComposerCardPaintCount fieldPaints(card->field());
    ComposerCardPaintCount textPaints(view()->viewport());
    for (const QChar letter : QStringLiteral("ll the words")) {
        type(QString(letter));
        QCoreApplication::processEvents();
    }
    EXPECT_GE(textPaints.paints, 12);
    // Nothing behind the field paints again for a key (every widget under a
    // transparent field did, the card's shadow included).
    EXPECT_EQ(cardPaints.paints, 0);
    EXPECT_EQ(surfacePaints.paints, 0);
    EXPECT_EQ(fieldPaints.paints, 0);

    // The field fills itself with the card's colour, light and dark: an empty
    // corner of the field is the colour of the card beside the controls.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Appearance::setSchemeOverride(card.get(), scheme);
        QCoreApplication::processEvents();
        const QImage shot = card->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        const auto colourAt = [&](QPoint point) { return shot.pixelColor(QPoint(int(point.x() * ratio), int(point.y() * ratio))); };
        const QRect frame = card->cardFrame()->geometry();
        const QPoint besideTheControls(frame.left() + 40, frame.bottom() - 20);
        const QWidget* viewport = view()->viewport();
        const QPoint emptyFieldCorner = viewport->mapTo(card.get(), QPoint(viewport->width() - 30, viewport->height() - 4));
        const QColor surface = colourAt(besideTheControls);
        EXPECT_EQ(colourAt(emptyFieldCorner), surface) << int(scheme);
        EXPECT_EQ(surface.lightness() < 128, scheme == ColorScheme::dark) << int(scheme);
    }
}

TEST_F(ComposerTyping, LettersThatLengthenTheWordBeingTypedLookAtNoLine)
{
    open();
    ComposerSpellHighlighter* spell = view()->spellHighlighter();
    if (!spell) GTEST_SKIP() << "no hunspell dictionary";
    type(QStringLiteral("the helo wrld and "));
    ASSERT_EQ(underlinedWords(), QStringList({QStringLiteral("helo"), QStringLiteral("wrld")}));
    const int checked = spell->linesChecked();
    type(QStringLiteral("qwzx")); // a new word: its first letter checks the line, the rest nothing
    EXPECT_EQ(spell->linesChecked(), checked + 1);
    type(QStringLiteral(" ")); // the caret leaves the word: it is checked
    EXPECT_EQ(spell->linesChecked(), checked + 2);
    EXPECT_EQ(underlinedWords(), QStringList({QStringLiteral("helo"), QStringLiteral("wrld"), QStringLiteral("qwzx")}));
    // Inside a line, before underlined words, every letter moves them: the line is checked.
    key(Qt::Key_Home);
    type(QStringLiteral("so"));
    key(Qt::Key_End);
    EXPECT_EQ(underlinedWords(), QStringList({QStringLiteral("sothe"), QStringLiteral("helo"), QStringLiteral("wrld"),
                                         QStringLiteral("qwzx")}));
    EXPECT_EQ(view()->toPlainText(), QStringLiteral("sothe helo wrld and qwzx "));
    // Letters typed at a word's end with text right after it check the line too.
    QTextCursor caret = view()->textCursor();
    caret.setPosition(2);
    view()->setTextCursor(caret);
    type(QStringLiteral("qq"));
    key(Qt::Key_End);
    EXPECT_EQ(underlinedWords(), QStringList({QStringLiteral("soqqthe"), QStringLiteral("helo"), QStringLiteral("wrld"),
                                         QStringLiteral("qwzx")}));
}

TEST_F(ComposerTyping, OnlyWordsOfLettersWithALowerCaseLetterAreSpellChecked)
{
    open();
    if (!view()->spellHighlighter()) GTEST_SKIP() << "no hunspell dictionary";
    const struct {
        const char* line; // entered, then the caret leaves it
        QStringList underlined;
    } cases[] = {
        {"the helo wrld", {QStringLiteral("helo"), QStringLiteral("wrld")}},
        {"an ABCQX and a Qwzx", {QStringLiteral("Qwzx")}},             // capitals only: an abbreviation
        {"ÉQXZ and Éqxz", {QStringLiteral("Éqxz")}},                   // beyond ASCII too
        {"a qwzx9 /qwzx qwzx@host x", {}},                             // digits, commands, addresses, one letter
        {"ﬁqwz and ǅqwz", {QStringLiteral("ﬁqwz"), QStringLiteral("ǅqwz")}}, // lower and title case letters
    };
    for (const auto& c : cases) {
        view()->clear();
        view()->insertPlainText(QString::fromUtf8(c.line)); // key events carry Latin-1 letters only
        key(Qt::Key_Home);
        EXPECT_EQ(underlinedWords(), c.underlined) << c.line;
    }
}

} // namespace
