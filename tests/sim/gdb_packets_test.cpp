// The debugger's packet layer on a socket pair: what the stub takes, answers and sends for each
// kind of input a debugger (or anything else on the port) may send.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gdb_packets.h"

namespace phone::testing {
namespace {

using sim::GdbConnection;
using Got = GdbConnection::Got;

// The debugger's end of a socket pair whose other end the connection takes.
class Pair {
 public:
  explicit Pair(GdbConnection::Limits limits = {}) {
    int fds[2];
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    // The stub gets fds[1]; this end keeps fds[0] and closes it only in the destructor, so close()
    // below can end the stream while the descriptor stays valid.
    debugger_ = fds[0];
    stub = std::make_unique<GdbConnection>(fds[1], limits);
  }
  ~Pair() { ::close(debugger_); }
  // False when the stub's end went away first.
  bool write(const std::string& bytes) const {
    for (size_t at = 0; at < bytes.size();) {
      // send may take only part of the bytes, so the loop resends the rest. MSG_NOSIGNAL makes a
      // vanished stub end give a failing return here instead of a SIGPIPE that would kill the test
      // process.
      const ssize_t n = ::send(debugger_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += size_t(n);
    }
    return true;
  }
  // What the stub sent so far.
  std::string read() const {
    std::string out;
    char chunk[4096];
    // MSG_DONTWAIT makes recv fail once nothing is queued, so this drains only what the stub has
    // already sent and never blocks waiting for more.
    for (ssize_t n; (n = ::recv(debugger_, chunk, sizeof chunk, MSG_DONTWAIT)) > 0;) out.append(chunk, size_t(n));
    return out;
  }
  // shutdown rather than close: the stub sees end of stream, and a thread blocked sending on this
  // end fails and returns.
  void close() { ::shutdown(debugger_, SHUT_RDWR); }
  std::unique_ptr<GdbConnection> stub;

 private:
  int debugger_ = -1;
};

// What the stub takes from the pieces, one receive after each, and what it sends back.
struct Seen {
  std::vector<std::string> taken;  // "packet:PAYLOAD", "oversize", "interrupt", "gone"
  std::string sent;
};

Seen feed(Pair& pair, const std::vector<std::string>& pieces) {
  Seen seen;
  for (const std::string& piece : pieces) {
    EXPECT_TRUE(pair.write(piece));
    // Drains until the stub reports Nothing, so one piece holding two packets gives both. It stops
    // at Gone because nothing follows a lost connection.
    for (;;) {
      std::string payload;
      const Got got = pair.stub->receive(payload, 10);
      if (got == Got::Nothing) break;
      seen.taken.push_back(got == Got::Packet      ? "packet:" + payload
                           : got == Got::Oversize  ? "oversize"
                           : got == Got::Interrupt ? "interrupt"
                                                   : "gone");
      if (got == Got::Gone) break;
    }
  }
  // Read once after all pieces, so acks and resends for the whole case arrive as one string in
  // order.
  seen.sent = pair.read();
  return seen;
}

TEST(GdbPackets, EachKindOfInputIsTakenAnsweredOrDropped) {
  // One byte over kMaxPayload, the smallest payload the stub must refuse.
  const std::string big(GdbConnection::kMaxPayload + 1, 'm');
  // pieces are written one at a time with receives between them. taken and sent are the exact
  // expected results, sent byte for byte. A checksum is the payload's byte sum mod 256 in two hex
  // digits: 'g' is 0x67, so "$g#67".
  const struct Case {
    const char* name;
    bool acks;
    std::vector<std::string> pieces;
    std::vector<std::string> taken;
    std::string sent;
  } cases[] = {
      {"a packet, acknowledged", true, {"$g#67"}, {"packet:g"}, "+"},
      {"its checksum in capitals", true, {"$g#67", "$qC#B4"}, {"packet:g", "packet:qC"}, "++"},
      {"a garbled checksum: - and dropped, then the resend", true, {"$g#68", "$g#67"}, {"packet:g"}, "-+"},
      {"a checksum that is no number", true, {"$g#zz"}, {}, "-"},
      {"split anywhere", true, {"$m1", "0,4", "#", "2", "e"}, {"packet:m10,4"}, "+"},
      {"two in one piece, with acks between", true, {"+$g#67+$?#3f"}, {"packet:g", "packet:?"}, "++"},
      {"noise between packets", true, {"xyz\r\n$g#67"}, {"packet:g"}, "+"},
      {"Ctrl-C between packets", true, {"\x03"}, {"interrupt"}, ""},
      {"one larger than PacketSize: refused, nothing kept",
       true,
       {"$" + big.substr(0, 100), big.substr(100), "#" + std::string(GdbConnection::frame(big).substr(big.size() + 2))},
       {"oversize"},
       "+"},
      {"no-ack mode: nothing acknowledged, a bad one dropped", false, {"$g#67", "$g#00", "$?#3f"}, {"packet:g", "packet:?"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh pair for each case, so ack mode and any half-read packet never carry into the next
    // case.
    Pair pair;
    pair.stub->setAcks(c.acks);
    const Seen seen = feed(pair, c.pieces);
    EXPECT_EQ(seen.taken, c.taken);
    EXPECT_EQ(seen.sent, c.sent);
  }
}

TEST(GdbPackets, PacketsGoOutWithTheirChecksumAndAgainOnMinus) {
  EXPECT_EQ(GdbConnection::frame(""), "$#00");
  // 'O' (0x4F) plus 'K' (0x4B) is 0x9A, written in lower case.
  EXPECT_EQ(GdbConnection::frame("OK"), "$OK#9a");
  EXPECT_EQ(GdbConnection::frame("T05thread:1;"), "$T05thread:1;#d7");
  Pair pair;
  ASSERT_TRUE(pair.stub->send("OK"));
  // The stub keeps its last packet until a "+"; the "-" makes it send the frame again after the
  // first copy.
  EXPECT_EQ(feed(pair, {"-"}).sent, "$OK#9a$OK#9a") << "a - sends the last packet again";
  EXPECT_EQ(feed(pair, {"+", "-"}).sent, "") << "once acknowledged it is not sent again";
  // A line that garbles every packet is given up.
  ASSERT_TRUE(pair.stub->send("OK"));
  // Discards the new frame so that only the effect of the run of "-" is checked.
  pair.read();
  // Twenty refusals of the same packet in a row exceed what the stub tolerates, so it reports
  // Gone.
  const Seen seen = feed(pair, {std::string(20, '-')});
  EXPECT_EQ(seen.taken, std::vector<std::string>{"gone"});
  EXPECT_NE(pair.stub->lost().find("refused the same packet"), std::string::npos);
  // Without acks nothing is kept to send again.
  Pair quiet;
  quiet.stub->setAcks(false);
  ASSERT_TRUE(quiet.stub->send("OK"));
  EXPECT_EQ(feed(quiet, {"-"}).sent, "$OK#9a");
}

TEST(GdbPackets, AHugePacketIsReadPastQuicklyAndKeepsNothing) {
  Pair pair;
  pair.stub->setAcks(false);
  // A thousand times the limit: read past in chunks, none of it kept.
  const std::string bytes = "$" + std::string(16 << 20, 'x') + "#00$g#67";
  // The write runs on its own thread because it blocks whenever the socket buffer is full until
  // the stub reads more.
  std::thread writer([&] { pair.write(bytes); });
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::string> taken;
  // The 30-second cap turns a stub that never finishes into a failure instead of a hang.
  while (taken.size() < 2 && std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
    std::string payload;
    const Got got = pair.stub->receive(payload, 100);
    if (got == Got::Packet) taken.push_back(payload);
    if (got == Got::Oversize) taken.push_back("oversize");
    if (got == Got::Gone) break;
  }
  // Shutting down makes the blocked send fail, so join below returns.
  if (taken.size() < 2) pair.close();  // the writer stops too
  writer.join();
  EXPECT_EQ(taken, (std::vector<std::string>{"oversize", "g"}));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(GdbPackets, ADebuggerThatLeavesOrStopsReadingIsLetGoWithALine) {
  {
    Pair pair;
    EXPECT_TRUE(pair.write("$g#67"));
    pair.close();
    std::string payload;
    // Bytes written before the shutdown are still delivered; Gone comes only after them.
    EXPECT_EQ(pair.stub->receive(payload, 10), Got::Packet) << "what came before the close is taken";
    EXPECT_EQ(pair.stub->receive(payload, 10), Got::Gone);
    EXPECT_EQ(pair.stub->lost(), "the debugger disconnected");
    EXPECT_FALSE(pair.stub->send("OK"));
  }
  {
    GdbConnection::Limits limits;
    // With sendStallMs at 200, a send that makes no progress for 200 ms ends the connection.
    limits.sendStallMs = 200;
    Pair pair(limits);
    const auto started = std::chrono::steady_clock::now();
    bool sent = true;
    // Nothing reads the debugger's end, so the buffer fills. The loop stops at the first failed
    // send, and the 10,000 cap keeps it finite.
    for (int i = 0; i < 10000 && sent; ++i) sent = pair.stub->send(std::string(GdbConnection::kMaxPayload, 'a'));
    EXPECT_FALSE(sent);
    // Three seconds leaves ample margin over the 200 ms stall while still catching a send that
    // blocks for good.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_EQ(pair.stub->lost(), "the debugger took nothing for 200 ms; it was let go");
  }
}

}  // namespace
}  // namespace phone::testing
