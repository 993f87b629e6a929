/*
 * Pins the exact bytes of the terminal protocol in both directions: compact JSON for the
 * handshake, then one leading ASCII command character for input, resize, output and title
 * messages. Decoding picks the kind from that first byte and treats the rest as payload.
 */
#include "TolvaneKit/networking/streams/TtydProtocol.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(TtydProtocol, EncodesHandshakeInputAndResizeExactly)
{
    EXPECT_EQ(TtydProtocol::subprotocol, "tty");
    EXPECT_EQ(TtydProtocol::handshake("", 80, 24), R"({"AuthToken":"","columns":80,"rows":24})");
    EXPECT_EQ(TtydProtocol::handshake("", 80, 24).size(), 39);
    EXPECT_EQ(TtydProtocol::handshake("ab+/=9", -1, 0), R"({"AuthToken":"ab+/=9","columns":-1,"rows":0})");
    EXPECT_EQ(TtydProtocol::handshake("a\"b\\", 1, 2), R"({"AuthToken":"a\"b\\","columns":1,"rows":2})");
    EXPECT_EQ(TtydProtocol::encodeResize(120, 40), QByteArray("1{\"columns\":120,\"rows\":40}"));
    EXPECT_EQ(TtydProtocol::encodeResize(0, 0), QByteArray("1{\"columns\":0,\"rows\":0}"));
    // Input is the digit 0 (0x30) followed by the UTF-8 text; the carriage return must pass
    // through unchanged.
    EXPECT_EQ(TtydProtocol::encodeInput("ls\r"), QByteArray("\x30\x6C\x73\x0D"));
    EXPECT_EQ(TtydProtocol::encodeInput(QString::fromUtf8("é")), QByteArray("0\xC3\xA9"));
    EXPECT_EQ(TtydProtocol::encodeInputBytes({}), QByteArray("0"));
}

TEST(TtydProtocol, DecodesOutputTitleAndUnknown)
{
    using namespace TtydProtocol;
    // With no command byte there is nothing to classify, so the result holds no value.
    EXPECT_FALSE(decode({}));
    EXPECT_EQ(decode("0hello"), Inbound(Output{"hello"}));
    EXPECT_EQ(decode("0"), Inbound(Output{}));
    EXPECT_EQ(decode("1My title"), Inbound(Title{"My title"}));
    EXPECT_EQ(decode("1"), Inbound(Title{}));
    // 0xFF and 0xFE can never occur in UTF-8, so the title comes back empty, without replacement
    // characters.
    EXPECT_EQ(decode(QByteArray("1\xff\xfe", 3)), Inbound(Title{}));
    EXPECT_EQ(decode("2x"), Inbound(Unknown{0x32}));
    EXPECT_EQ(decode("{"), Inbound(Unknown{0x7B}));
    // Built by count because a "\0" literal would convert to an empty array.
    EXPECT_EQ(decode(QByteArray(1, '\0')), Inbound(Unknown{0}));
}
