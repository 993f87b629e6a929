// The guard in front of libvterm: long parameters cut, operating-system
// commands handed on whole (or dropped) however the output was cut into chunks.
#include "TolvaneKit/models/terminal/TerminalInputGuard.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane {
namespace {

std::string guardWhole(TerminalInputGuard& guard, const std::string& input)
{
    return std::string(guard.filter(input.data(), input.size()));
}

std::string guardBytewise(TerminalInputGuard& guard, const std::string& input)
{
    std::string out;
    for (const char byte : input) out += guard.filter(&byte, 1);
    return out;
}

TEST(TerminalInputGuard, CutsParametersAndHandsCommandsOnWholeInEveryCut)
{
    const std::string longTitle = "\x1b]0;" + std::string(TerminalInputGuard::maximumCommandBytes + 10, 'x') + "\x07";
    struct Case {
        const char* name;
        std::string input;
        std::string whole;
        std::string bytewise; // the same as `whole` when empty
    };
    const Case cases[] = {
        {"plain text and a colour", "hi \x1b[1;31mred", "hi \x1b[1;31mred", {}},
        {"a long parameter", "\x1b[1234567890H", "\x1b[12345H", {}},
        {"each parameter on its own", "\x1b[123456789;1:98765432m", "\x1b[12345;1:98765m", {}},
        {"a title ended by BEL", "a\x1b]0;title\x07z", "a\x1b]0;title\x07z", {}},
        {"a link ended by ST", "\x1b]8;;https://x\x1b\\t", "\x1b]8;;https://x\x1b\\t", {}},
        {"a command cut short by the next sequence", "\x1b]0;t\x1b[1m", "\x1b]0;t\x1b[1m", {}},
        {"a command cancelled by CAN, which goes on", "\x1b]0;t\x18x", "\x1b]0;t\x18x", {}},
        // Dropped: nothing of it goes out, or, where its ESC already went out
        // with an earlier chunk, an empty command closes that ESC.
        {"a control character inside", "\x1b]0;ti\x01tle\x07" "after", "after", "\x1b]\x07" "after"},
        {"a command over the limit", longTitle + "z", "z", "\x1b]\x07z"},
        {"a dropped command ended by ST", "\x1b]0;\x02\x1b\\ok", "ok", "\x1b]\x07ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalInputGuard whole;
        EXPECT_EQ(guardWhole(whole, c.input), c.whole);
        TerminalInputGuard bytewise;
        EXPECT_EQ(guardBytewise(bytewise, c.input), c.bytewise.empty() ? c.whole : c.bytewise);
        // Each ends back in plain text.
        EXPECT_EQ(guardWhole(whole, "\x1b[2J"), "\x1b[2J");
    }
}

TEST(TerminalInputGuard, HoldsAnOpenCommandUntilItEndsAndForgetsItOnReset)
{
    TerminalInputGuard guard;
    EXPECT_EQ(guardWhole(guard, "before\x1b]0;ab"), "before");
    EXPECT_EQ(guardWhole(guard, "cd"), "");
    EXPECT_EQ(guardWhole(guard, "ef\x07" "after"), "\x1b]0;abcdef\x07" "after");

    EXPECT_EQ(guardWhole(guard, "\x1b]0;held"), "");
    guard.reset();
    EXPECT_EQ(guardWhole(guard, "plain\x07"), "plain\x07");
}

TEST(TerminalInputGuard, PassesUnchangedOutputWithoutCopyingAndCutsTheSameAtEverySplit)
{
    // Output that passes as it is comes back as the caller's own bytes; a
    // chunk that must change is the same whichever byte the chunk before it
    // ended on.
    struct Case {
        const char* name;
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {"colours, moves and text", "ab\x1b[38;2;10;40;200mcd\x1b[12;150H\x1b[0m\r\n", {}},
        {"a sequence cancelled by CAN", "x\x1b[12\x18y", {}},
        {"an ESC before the bracket", "\x1b\x1b[1mz", {}},
        {"five digits exactly", "\x1b[12345;99999H", {}},
        {"a sixth digit", "a\x1b[123456Hb", "a\x1b[12345Hb"},
        {"a private marker keeps the count going", "\x1b[12?3456h", "\x1b[12?345h"},
        {"a new sequence inside one starts the count again", "\x1b[12\x1b[1234567m", "\x1b[12\x1b[12345m"},
        {"a title inside text", "a\x1b[1m\x1b]2;t\x07" "b", {}},
        {"a dropped command after a colour", "\x1b[31mr\x1b]0;\x01\x07ok", "\x1b[31mrok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = c.output.empty() ? c.input : c.output;
        TerminalInputGuard whole;
        const std::string_view out = whole.filter(c.input.data(), c.input.size());
        EXPECT_EQ(std::string(out), expected);
        const bool changes = c.output.size() != 0 || c.input.find("\x1b]") != std::string::npos;
        EXPECT_EQ(out.data() == c.input.data(), !changes);
        for (std::size_t cut = 0; cut <= c.input.size(); ++cut) {
            TerminalInputGuard split;
            std::string joined(split.filter(c.input.data(), cut));
            joined += split.filter(c.input.data() + cut, c.input.size() - cut);
            // A dropped command whose ESC went out before the cut is closed
            // by an empty one; everything else matches the whole chunk.
            if (std::string(c.name) != "a dropped command after a colour" || cut <= c.input.find("\x1b]")) {
                EXPECT_EQ(joined, expected) << "cut at " << cut;
            }
        }
    }
}

} // namespace
} // namespace tolvane
