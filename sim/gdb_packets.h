// The GDB remote protocol's packets on a connected socket: the framing ($payload#checksum),
// the acknowledgements (+ and -), and the interrupt byte. Reads are buffered and bounded (a
// packet larger than the stub takes is read past, not kept); writes are bounded in time (a
// debugger that takes nothing is let go). Nothing here knows what a packet means: the stub does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace phone::sim {

// The value of a hex digit in either case, or -1.
int hexDigit(char c);

class GdbConnection {
 public:
  // The largest payload taken, said to the debugger in qSupported (PacketSize, in hex): a
  // register set or a memory block of 8 KB (as hex) fits with room to spare.
  static constexpr size_t kMaxPayload = 0x4000;

  struct Limits {
    size_t maxPayload = kMaxPayload;
    int sendStallMs = 5000;  // a debugger that takes nothing this long has stopped reading
    int mostResends = 8;     // `-` in a row for the same packet: the line is broken
  };

  // Takes over `fd`, a connected stream socket (closed with this object).
  explicit GdbConnection(int fd) : GdbConnection(fd, Limits{}) {}
  GdbConnection(int fd, Limits limits);
  ~GdbConnection();
  GdbConnection(const GdbConnection&) = delete;
  GdbConnection& operator=(const GdbConnection&) = delete;

  enum class Got {
    Packet,     // a packet whose checksum holds, acknowledged with + (in ack mode)
    Oversize,   // a packet larger than maxPayload: acknowledged, its bytes dropped
    Interrupt,  // Ctrl-C (0x03) between packets
    Nothing,    // nothing complete within the wait
    Gone,       // the debugger closed the connection or it failed: lost() says why
  };
  // The next thing the debugger sent, waiting up to `waitMs` for it (0: only what has come).
  // A packet with a wrong checksum is answered with - and dropped (the debugger sends it
  // again); a - from the debugger sends the last packet again.
  Got receive(std::string& payload, int waitMs);

  // Sends `payload` as a packet. False when the debugger is gone or took nothing for
  // sendStallMs (lost() says why); it is then gone for good.
  bool send(std::string_view payload);

  // Acknowledgements on (as a connection starts) or off (after QStartNoAckMode).
  void setAcks(bool on);
  bool acks() const { return acks_; }

  bool gone() const { return fd_ < 0; }
  const std::string& lost() const { return lost_; }

  // "$payload#cs": the packet as it goes on the wire.
  static std::string frame(std::string_view payload);

 private:
  Got next(std::string& payload);
  bool fill(int waitMs);
  bool sendRaw(std::string_view bytes);
  void drop(const std::string& why);

  int fd_;
  Limits limits_;
  std::string in_;         // received, not yet taken
  std::string packet_;     // the payload being read
  std::string lastSent_;   // for a resend on `-` (ack mode)
  enum class State { Between, Payload, Checksum } state_ = State::Between;
  uint8_t sum_ = 0;
  bool oversize_ = false;
  bool acks_ = true;
  int resends_ = 0;
  std::string lost_;
};

}  // namespace phone::sim
