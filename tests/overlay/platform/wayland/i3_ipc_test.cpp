#include <gtest/gtest.h>

#include <vector>

#include "overlay/platform/wayland/i3_ipc.h"

namespace orv::testing {
namespace {

using i3_ipc::Frame;

// A reply and an event as sway sends them, back to back.
const QByteArray REPLY = i3_ipc::message(i3_ipc::RUN_COMMAND, R"([{"success":true}])");
const QByteArray EVENT = i3_ipc::message(i3_ipc::BINDING_EVENT, R"({"change":"run"})");

TEST(I3IpcTest, MessageIsMagicLengthTypeAndPayload) {
  const QByteArray m = i3_ipc::message(i3_ipc::SUBSCRIBE, "[\"binding\"]");
  ASSERT_EQ(m.size(), 14 + 11);
  EXPECT_EQ(m.left(6), "i3-ipc");
  uint32_t header[2];
  memcpy(header, m.constData() + 6, sizeof(header));
  EXPECT_EQ(header[0], 11u);
  EXPECT_EQ(header[1], 2u);
  EXPECT_EQ(m.mid(14), "[\"binding\"]");
}

// However the bytes are cut into reads, the same frames come out whole.
TEST(I3IpcTest, FramesWholeHoweverTheReadsCutThem) {
  const QByteArray stream = REPLY + EVENT + i3_ipc::message(i3_ipc::WORKSPACE_EVENT, "");
  for (int cut : {1, 3, 6, 13, 14, 15, REPLY.size(), REPLY.size() + 1, stream.size()}) {
    I3IpcReader reader;
    std::vector<Frame> got;
    for (int at = 0; at < stream.size(); at += cut) {
      reader.feed(stream.mid(at, cut));
      while (std::optional<Frame> f = reader.next()) got.push_back(*f);
    }
    ASSERT_EQ(got.size(), 3u) << "reads of " << cut;
    EXPECT_EQ(got[0].type, i3_ipc::RUN_COMMAND);
    EXPECT_EQ(got[0].payload, R"([{"success":true}])");
    EXPECT_EQ(got[1].type, i3_ipc::BINDING_EVENT);
    EXPECT_EQ(got[1].payload, R"({"change":"run"})");
    EXPECT_EQ(got[2].type, i3_ipc::WORKSPACE_EVENT);
    EXPECT_TRUE(got[2].payload.isEmpty());
    EXPECT_FALSE(reader.broken());
  }
}

TEST(I3IpcTest, AStreamThatIsNoFramesBreaksForGood) {
  static const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"another magic", QByteArray("i3-ipx") + REPLY.mid(6)},
      {"text", "HTTP/1.1 400"},
      {"a frame, then garbage", REPLY + "xx"},
      {"a length past any reply", QByteArray("i3-ipc\xff\xff\xff\x7f\0\0\0\0", 14)},
  };
  for (const auto& c : cases) {
    I3IpcReader reader;
    reader.feed(c.bytes);
    while (reader.next()) {
    }
    EXPECT_TRUE(reader.broken()) << c.name;
    reader.feed(EVENT);
    EXPECT_FALSE(reader.next()) << c.name << ": a frame read past the break";
  }
}

}  // namespace
}  // namespace orv::testing
