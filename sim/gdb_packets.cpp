/*
 * Frames and reads packets of the GDB remote protocol over a connected socket. receive waits for
 * input, with fill appending whatever bytes have arrived to in_. next then parses those bytes with
 * a three-state machine (between packets, payload, checksum) whose state lasts across calls, so a
 * packet split over several reads completes later. While acks are on, a good packet is answered
 * "+" and a bad checksum "-", and send keeps the last framed packet in lastSent_ so it can be
 * resent when the debugger answers "-". Any failure goes through drop, which closes the socket and
 * keeps the first reason given.
 */
#include "gdb_packets.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace phone::sim {

namespace {

// One recv takes at most this much: the buffer holds a chunk and a packet being read.
constexpr size_t kChunk = 16384;

}  // namespace

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // A non-hex digit gives -1, which makes the checksum test in next fail.
  return -1;
}

GdbConnection::GdbConnection(int fd, Limits limits) : fd_(fd), limits_(limits) {}

GdbConnection::~GdbConnection() {
  if (fd_ >= 0) ::close(fd_);
}

std::string GdbConnection::frame(std::string_view payload) {
  // The checksum is the byte sum modulo 256, written as two lowercase hex digits. For example,
  // "OK" is 0x4F + 0x4B = 0x9A, giving "$OK#9a". tail holds '#', two digits and the terminating
  // NUL.
  uint8_t sum = 0;
  for (char c : payload) sum = uint8_t(sum + uint8_t(c));
  char tail[4];
  std::snprintf(tail, sizeof tail, "#%02x", sum);
  std::string packet;
  packet.reserve(payload.size() + 4);
  packet += '$';
  packet += payload;
  packet += tail;
  return packet;
}

void GdbConnection::setAcks(bool on) {
  acks_ = on;
  // Clearing lastSent_ keeps a later "-" from resending a packet that was sent under the earlier
  // mode.
  lastSent_.clear();
}

void GdbConnection::drop(const std::string& why) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Only the first reason is kept, so a later drop cannot hide the cause.
  if (lost_.empty()) lost_ = why;
}

GdbConnection::Got GdbConnection::receive(std::string& payload, int waitMs) {
  // Reads go on while bytes come (a large packet streams through), until the wait is over.
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    // Bytes already in the buffer are parsed before any wait. Each successful fill loops again, so
    // reading goes on while bytes keep coming, until the deadline.
    const Got got = next(payload);
    if (got != Got::Nothing) return got;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // left is clamped to 0 because poll would wait without end on a negative timeout. When nothing
    // came, one last next still parses what is buffered.
    if (!fill(int(std::max<long long>(left, 0)))) return next(payload);
    if (Clock::now() >= deadline) return next(payload);
  }
}

// Reads what has arrived, waiting up to `waitMs` for something. False when nothing came (or
// the connection ended: what came before it is still in the buffer).
bool GdbConnection::fill(int waitMs) {
  if (gone()) return false;
  pollfd link{fd_, POLLIN, 0};
  const int ready = ::poll(&link, 1, waitMs);
  if (ready < 0 && errno != EINTR) return drop(std::string("the debugger's connection failed: ") + std::strerror(errno)), false;
  // An interrupted poll (EINTR) counts as nothing having come, not as a failure.
  if (ready <= 0) return false;
  char chunk[kChunk];
  for (;;) {
    // The read does not block, and a fill takes at most one chunk. A return of 0 means the peer
    // closed the connection.
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got > 0) {
      in_.append(chunk, size_t(got));
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    drop(got == 0 || errno == ECONNRESET ? std::string("the debugger disconnected")
                                         : std::string("the debugger's connection failed: ") + std::strerror(errno));
    return false;
  }
}

// The first complete thing in the buffer, consumed; Nothing when none is there yet (Gone when
// none will come).
GdbConnection::Got GdbConnection::next(std::string& payload) {
  // at walks in_, and the consumed bytes are erased once at the end. The loop stops at the first
  // complete result, so a call yields at most one packet or interrupt.
  size_t at = 0;
  Got got = Got::Nothing;
  while (at < in_.size() && got == Got::Nothing) {
    switch (state_) {
      case State::Between: {
        const char c = in_[at++];
        if (c == '$') {
          state_ = State::Payload;
          packet_.clear();
          sum_ = 0;
          oversize_ = false;
        } else if (c == '\x03') {
          got = Got::Interrupt;
        } else if (c == '+') {
          lastSent_.clear();
          resends_ = 0;
        } else if (c == '-' && acks_ && !lastSent_.empty()) {
          if (++resends_ > limits_.mostResends) {
            drop("the debugger refused the same packet " + std::to_string(limits_.mostResends) + " times");
          } else {
            const std::string again = lastSent_;
            sendRaw(again);
          }
        }  // anything else between packets is noise
        break;
      }
      case State::Payload: {
        const size_t end = in_.find('#', at);
        const size_t stop = end == std::string::npos ? in_.size() : end;
        // Every payload byte goes into the checksum, but packet_ keeps at most maxPayload. With a
        // limit of 4, 3 bytes kept and 5 more arriving, room is 1, one byte is appended and
        // oversize_ is set.
        for (size_t i = at; i < stop; ++i) sum_ = uint8_t(sum_ + uint8_t(in_[i]));
        const size_t room = limits_.maxPayload - std::min(limits_.maxPayload, packet_.size());
        if (stop - at > room) oversize_ = true;
        packet_.append(in_, at, std::min(stop - at, room));
        at = stop;
        if (end != std::string::npos) {
          ++at;
          state_ = State::Checksum;
        }
        break;
      }
      case State::Checksum: {
        // With fewer than two digits buffered, the rest is kept for the next call and the state
        // stays Checksum.
        if (in_.size() - at < 2) {
          in_.erase(0, at);
          return gone() ? Got::Gone : Got::Nothing;
        }
        const int hi = hexDigit(in_[at]), lo = hexDigit(in_[at + 1]);
        at += 2;
        state_ = State::Between;
        // A bad checksum discards the packet and returns to Between.
        if (hi < 0 || lo < 0 || uint8_t(hi << 4 | lo) != sum_) {
          if (acks_) sendRaw("-");  // garbled on the way: the debugger sends it again
          break;
        }
        if (acks_) sendRaw("+");
        // An oversized packet is still acknowledged, but it is reported as Oversize with no
        // payload.
        if (oversize_) {
          packet_.clear();
          got = Got::Oversize;
        } else {
          payload = std::move(packet_);
          packet_.clear();
          got = Got::Packet;
        }
        break;
      }
    }
  }
  in_.erase(0, at);
  // What came before the connection ended is still taken.
  return got == Got::Nothing && gone() ? Got::Gone : got;
}

bool GdbConnection::send(std::string_view payload) {
  if (gone()) return false;
  std::string packet = frame(payload);
  if (!sendRaw(packet)) return false;
  if (acks_) {
    // Only with acks on is the framed packet kept for a resend.
    lastSent_ = std::move(packet);
    resends_ = 0;
  }
  return true;
}

bool GdbConnection::sendRaw(std::string_view bytes) {
  using Clock = std::chrono::steady_clock;
  // The deadline restarts after each piece is sent, so sendStallMs limits the time without
  // progress, not the whole send. A limit of 2500 is reported as "2500 ms" and 3000 as "3 s".
  auto deadline = Clock::now() + std::chrono::milliseconds(limits_.sendStallMs);
  while (!bytes.empty() && !gone()) {
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      bytes.remove_prefix(size_t(n));
      deadline = Clock::now() + std::chrono::milliseconds(limits_.sendStallMs);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd link{fd_, POLLOUT, 0};
      // When the deadline has passed or the wait for room times out, drop ends the loop at its
      // next test.
      if (left <= 0 || ::poll(&link, 1, int(left)) == 0)
        drop("the debugger took nothing for " +
             (limits_.sendStallMs % 1000 ? std::to_string(limits_.sendStallMs) + " ms"
                                         : std::to_string(limits_.sendStallMs / 1000) + " s") +
             "; it was let go");
      continue;
    }
    // MSG_NOSIGNAL makes a closed peer show up as EPIPE here instead of raising a signal.
    drop(n == 0 || errno == EPIPE || errno == ECONNRESET
             ? std::string("the debugger disconnected")
             : std::string("the debugger's connection failed: ") + std::strerror(errno));
  }
  return !gone();
}

}  // namespace phone::sim
