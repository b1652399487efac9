#include "gdb_stub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "gdb_symbols.h"
#include "image/phone_image.h"
#include "run.h"
#include "session.h"

namespace phone::sim {

namespace {

// Signal numbers as the protocol has them (GDB's own numbering).
constexpr int kSigInt = 2, kSigIll = 4, kSigTrap = 5, kSigAbrt = 6, kSigSegv = 11;
// How long the stub waits for the debugger before the front-end has its turn.
constexpr int kIdleMs = 40;
// How many instructions run between looks for the debugger's interrupt (Ctrl-C).
constexpr uint32_t kPollEvery = 1 << 14;
// The registers the stub describes: r0-r12, sp, lr, pc, then the CPSR (GDB's number 25).
constexpr unsigned kRegisters = 17, kCpsrNumber = 25;

constexpr const char* kTargetXml = R"(<?xml version="1.0"?>
<!DOCTYPE target SYSTEM "gdb-target.dtd">
<target version="1.0">
  <architecture>arm</architecture>
  <feature name="org.gnu.gdb.arm.core">
    <reg name="r0" bitsize="32"/><reg name="r1" bitsize="32"/><reg name="r2" bitsize="32"/>
    <reg name="r3" bitsize="32"/><reg name="r4" bitsize="32"/><reg name="r5" bitsize="32"/>
    <reg name="r6" bitsize="32"/><reg name="r7" bitsize="32"/><reg name="r8" bitsize="32"/>
    <reg name="r9" bitsize="32"/><reg name="r10" bitsize="32"/><reg name="r11" bitsize="32"/>
    <reg name="r12" bitsize="32"/>
    <reg name="sp" bitsize="32" type="data_ptr"/>
    <reg name="lr" bitsize="32"/>
    <reg name="pc" bitsize="32" type="code_ptr"/>
    <reg name="cpsr" bitsize="32" regnum="25"/>
  </feature>
</target>
)";

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {kDigits[c >> 4], kDigits[c & 15]};
  return out;
}

// A big-endian word as the debugger reads it (the image's byte order).
std::string hexWord(uint32_t v) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

int digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Hex digits to bytes; false when they are not.
bool unhex(std::string_view text, std::vector<uint8_t>& out) {
  if (text.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(uint8_t(hi << 4 | lo));
  }
  return true;
}

// A hex number at the start of `text`, which moves past it.
bool number(std::string_view& text, uint32_t& value) {
  size_t used = 0;
  uint64_t v = 0;
  for (; used < text.size() && digit(text[used]) >= 0 && used < 8; ++used) v = v << 4 | digit(text[used]);
  if (!used) return false;
  value = uint32_t(v);
  text.remove_prefix(used);
  return true;
}

std::string errnoText() { return std::strerror(errno); }

bool isFault(int signal) { return signal == kSigSegv || signal == kSigIll || signal == kSigAbrt; }

// A word quoted for a POSIX shell, when it needs to be.
std::string shellWord(const std::string& word) {
  if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789_-./:=+,@%") == std::string::npos)
    return word;
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

GdbStub::GdbStub(Session& session, uint16_t port) : session_(session) {
  const std::string where = "127.0.0.1:" + std::to_string(port);
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_ < 0) throw std::runtime_error("cannot serve the debugger on " + where + ": " + errnoText());
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_, 1) != 0 ||
      ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    const std::string cause = errno == EADDRINUSE ? "the port is in use" : errnoText();
    ::close(listen_);
    throw std::runtime_error("cannot serve the debugger on " + where + ": " + cause);
  }
  port_ = ntohs(address.sin_port);
  std::string pattern = (std::filesystem::temp_directory_path() / "phone-gdb-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    ::close(listen_);
    throw std::runtime_error("cannot make a folder from " + pattern + ": " + errnoText());
  }
  dir_ = pattern;
}

GdbStub::~GdbStub() {
  if (image_) image_->unwatch(*this);
  if (link_ >= 0) ::close(link_);
  if (listen_ >= 0) ::close(listen_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string GdbStub::command(const std::filesystem::path& symbols) const {
  return "gdb-multiarch -q -ex " + shellWord("target remote 127.0.0.1:" + std::to_string(port_)) +
         " " + shellWord(symbols.string());
}

void GdbStub::attach(PhoneImage& image) {
  if (state_ == Link::Gone) return;  // the debugger has left: the run is ending
  const std::filesystem::path symbols = dir_ / image.path().filename();
  writeDebuggerImage(image, symbols);
  if (image_) image_->unwatch(*this);
  image_ = &image;
  image.watch(*this);
  // Each image stops before its first instruction: the debugger sees a restart begin.
  stepping_ = true;
  if (state_ == Link::Waiting) {
    report("waiting for the debugger: " + command(symbols));
    accept();
  }
}

namespace {

// Ctrl-C or a kill while the stub waits for the debugger: the image copies go, then the signal
// does its usual work. (A signal the process ignores stays ignored.)
volatile std::sig_atomic_t interruptedBy = 0;
void noteSignal(int signal) { interruptedBy = signal; }

class SignalsWhileWaiting {
 public:
  SignalsWhileWaiting() {
    struct sigaction note {};
    note.sa_handler = noteSignal;  // no SA_RESTART: poll() returns
    for (size_t i = 0; i < std::size(kSignals); ++i) {
      ::sigaction(kSignals[i], nullptr, &before_[i]);
      if (before_[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &note, nullptr);
    }
  }
  ~SignalsWhileWaiting() {
    for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &before_[i], nullptr);
  }

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction before_[std::size(kSignals)] {};
};

}  // namespace

void GdbStub::accept() {
  pollfd waiting{listen_, POLLIN, 0};
  {
    const SignalsWhileWaiting signals;
    for (;;) {
      const int ready = ::poll(&waiting, 1, kIdleMs);
      if (ready > 0) break;
      if (ready < 0 && errno != EINTR) throw std::runtime_error("cannot wait for the debugger: " + errnoText());
      if (interruptedBy) break;
      if (!session_.whileStopped()) return leave("");
    }
  }
  if (const int signal = interruptedBy) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    ::raise(signal);
    throw std::runtime_error("stopped while waiting for the debugger");
  }
  link_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
  if (link_ < 0) throw std::runtime_error("cannot take the debugger's connection: " + errnoText());
  const int on = 1;
  ::setsockopt(link_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ::close(listen_);  // one debugger a run
  listen_ = -1;
  state_ = Link::Connected;
}

void GdbStub::instruction(uint32_t address) {
  if (state_ != Link::Connected) return;
  if (stepping_ || (!breakpoints_.empty() &&
                    std::find(breakpoints_.begin(), breakpoints_.end(), address) != breakpoints_.end())) {
    const bool first = lastSignal_ == 0;  // the debugger asks where the program stands itself
    return stop(kSigTrap, address, !first);
  }
  if (++untilPoll_ >= kPollEvery) {
    untilPoll_ = 0;
    pollInterrupt();
    if (state_ == Link::Connected && std::exchange(interrupted_, false)) stop(kSigInt, address, true);
  }
}

void GdbStub::fault(const std::string& what, uint32_t pc) {
  if (state_ != Link::Connected) return;
  send("O" + hex("\n" + what + "\n"));
  // Memory faults are SIGSEGV, an unknown instruction SIGILL, the rest (a limit) SIGABRT.
  const bool memory = what.find(" bytes at ") != std::string::npos ||
                      what.find("memory") != std::string::npos;
  const int signal = memory ? kSigSegv : what.find("undefined instruction") != std::string::npos ? kSigIll : kSigAbrt;
  stop(signal, pc, true);
}

// A return into the platform stops where the debugger expects the caller to go on: at the
// return address, with the call's registers (the frame record below them leads further back).
void GdbStub::callEnds(unsigned) {
  if (state_ != Link::Connected || !image_ || isFault(lastSignal_)) return;
  const uint32_t to = image_->returnAddress();
  if (stepping_ || std::find(breakpoints_.begin(), breakpoints_.end(), to) != breakpoints_.end())
    stop(kSigTrap, to, true);
}

void GdbStub::imageGone() { image_ = nullptr; }

void GdbStub::finish(int status) {
  if (state_ != Link::Connected) return;
  // A run that ended with a fault the debugger saw ends "with its signal".
  const bool faulted = status != kExitOk && isFault(lastSignal_);
  char reply[8];
  std::snprintf(reply, sizeof reply, faulted ? "X%02x" : "W%02x", faulted ? lastSignal_ : status & 0xFF);
  send(reply);
  leave("");
}

void GdbStub::leave(const std::string& why) {
  if (state_ == Link::Gone) return;
  state_ = Link::Gone;
  lost_ = why;
  if (link_ >= 0) ::close(link_);
  link_ = -1;
  if (image_) image_->unwatch(*this);
  image_ = nullptr;
  session_.requestEnd();
}

void GdbStub::pollInterrupt() {
  pollfd link{link_, POLLIN, 0};
  if (::poll(&link, 1, 0) <= 0) return;
  char byte = 0;
  if (!readByte(byte)) return leave("the debugger disconnected");
  if (byte == '\x03') interrupted_ = true;
}

void GdbStub::stop(int signal, uint32_t pc, bool announce) {
  stepping_ = false;
  lastSignal_ = signal;
  pc_ = pc;
  char reply[32];
  std::snprintf(reply, sizeof reply, "T%02xthread:1;", signal);
  if (announce) send(reply);
  std::string packet;
  while (state_ == Link::Connected) {
    if (!readPacket(packet)) return;
    switch (answer(packet)) {
      case Resume::Stay: break;
      case Resume::Continue: return;
      case Resume::Step: stepping_ = true; return;
      case Resume::End: return;
    }
  }
}

GdbStub::Resume GdbStub::answer(const std::string& packet) {
  std::string_view p = packet;
  auto starts = [&](std::string_view prefix) {
    if (!p.starts_with(prefix)) return false;
    p.remove_prefix(prefix.size());
    return true;
  };
  // c, s, C, S and vCont's first action; an address given resumes there.
  auto resume = [&](char action) {
    uint32_t at = 0;
    if ((action == 'c' || action == 's') && number(p, at)) setReg(15, at);
    return action == 's' || action == 'S' ? Resume::Step : Resume::Continue;
  };
  if (starts("qSupported")) {
    send("PacketSize=4000;QStartNoAckMode+;qXfer:features:read+;vContSupported+");
  } else if (starts("QStartNoAckMode")) {
    send("OK");
    acks_ = false;
  } else if (starts("qXfer:features:read:target.xml:")) {
    uint32_t offset = 0, length = 0;
    const std::string_view xml = kTargetXml;
    if (!number(p, offset) || !starts(",") || !number(p, length)) {
      send("E01");
    } else if (offset >= xml.size()) {
      send("l");
    } else {
      const std::string_view part = xml.substr(offset, length);
      send((offset + part.size() < xml.size() ? "m" : "l") + std::string(part));
    }
  } else if (packet == "?") {
    char reply[32];
    std::snprintf(reply, sizeof reply, "T%02xthread:1;", lastSignal_ ? lastSignal_ : kSigTrap);
    send(reply);
  } else if (packet == "qAttached") {
    send("0");  // the run made the program: quitting the debugger ends it
  } else if (packet == "qC") {
    send("QC1");
  } else if (packet == "qfThreadInfo") {
    send("m1");
  } else if (packet == "qsThreadInfo") {
    send("l");
  } else if (starts("qSymbol")) {
    send("OK");
  } else if (starts("H") || starts("T")) {
    send("OK");
  } else if (packet == "g") {
    send(registers());
  } else if (starts("G")) {
    std::vector<uint8_t> bytes;
    if (!unhex(p, bytes) || bytes.size() < kRegisters * 4) {
      send("E01");
    } else {
      for (unsigned n = 0; n < kRegisters; ++n) {
        const uint8_t* b = &bytes[4 * n];
        const uint32_t v = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        if (v != reg(n)) setReg(n, v);
      }
      send("OK");
    }
  } else if (starts("p")) {
    uint32_t n = 0;
    if (!number(p, n) || (n >= 16 && n != kCpsrNumber)) send("E01");
    else send(hexWord(reg(n == kCpsrNumber ? 16 : n)));
  } else if (starts("P")) {
    uint32_t n = 0;
    std::vector<uint8_t> b;
    if (!number(p, n) || (n >= 16 && n != kCpsrNumber) || !starts("=") || !unhex(p, b) || b.size() != 4) {
      send("E01");
    } else {
      setReg(n == kCpsrNumber ? 16 : n,
             uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
      send("OK");
    }
  } else if (starts("m")) {
    send(readMemory(std::string(p)));
  } else if (starts("M")) {
    send(writeMemory(std::string(p)));
  } else if (starts("Z0,") || starts("Z1,")) {
    uint32_t at = 0;
    if (!number(p, at)) return send("E01"), Resume::Stay;
    if (std::find(breakpoints_.begin(), breakpoints_.end(), at) == breakpoints_.end())
      breakpoints_.push_back(at);
    send("OK");
  } else if (starts("z0,") || starts("z1,")) {
    uint32_t at = 0;
    if (!number(p, at)) return send("E01"), Resume::Stay;
    std::erase(breakpoints_, at);
    send("OK");
  } else if (packet == "vCont?") {
    send("vCont;c;C;s;S");
  } else if (starts("vCont;")) {
    const char action = p.empty() ? 'c' : p[0];
    if (action == 'c' || action == 'C' || action == 's' || action == 'S') {
      return action == 's' || action == 'S' ? Resume::Step : Resume::Continue;
    }
    send("E01");
  } else if (starts("c")) {
    return resume('c');
  } else if (starts("s")) {
    return resume('s');
  } else if (starts("C")) {
    return resume('C');
  } else if (starts("S")) {
    return resume('S');
  } else if (starts("D")) {
    send("OK");
    leave("");
    return Resume::End;
  } else if (packet == "k" || starts("vKill")) {
    if (packet != "k") send("OK");
    leave("");
    return Resume::End;
  } else {
    send("");  // not served here: the debugger does without it
  }
  return Resume::Stay;
}

uint32_t GdbStub::reg(unsigned n) const {
  // The program counter is where the program stands: the emulator keeps its own per block.
  return n == 15 ? pc_ : image_->reg(n);
}

void GdbStub::setReg(unsigned n, uint32_t value) {
  image_->setReg(n, value);
  if (n == 15) pc_ = value;
}

std::string GdbStub::registers() const {
  std::string out;
  for (unsigned n = 0; n < kRegisters; ++n) out += hexWord(reg(n));
  return out;
}

std::string GdbStub::readMemory(const std::string& args) const {
  std::string_view p = args;
  uint32_t at = 0, length = 0;
  if (!number(p, at) || p.empty() || p[0] != ',') return "E01";
  p.remove_prefix(1);
  if (!number(p, length) || length > 0x10000) return "E01";
  std::string bytes(length, '\0');
  if (!image_->peek(at, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()})) return "E14";
  return hex(bytes);
}

std::string GdbStub::writeMemory(const std::string& args) {
  std::string_view p = args;
  uint32_t at = 0, length = 0;
  std::vector<uint8_t> bytes;
  if (!number(p, at) || p.empty() || p[0] != ',') return "E01";
  p.remove_prefix(1);
  if (!number(p, length) || p.empty() || p[0] != ':') return "E01";
  p.remove_prefix(1);
  if (!unhex(p, bytes) || bytes.size() != length) return "E01";
  return image_->poke(at, bytes) ? "OK" : "E14";
}

bool GdbStub::readByte(char& byte) {
  for (;;) {
    const ssize_t got = ::recv(link_, &byte, 1, 0);
    if (got == 1) return true;
    if (got < 0 && errno == EINTR) continue;
    return false;
  }
}

// One packet's payload, acknowledged; the front-end has its turn while none comes. False when
// the debugger is gone (the link closed, or the window closed meanwhile).
bool GdbStub::readPacket(std::string& packet) {
  pollfd link{link_, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&link, 1, kIdleMs);
    if (ready < 0 && errno != EINTR) return leave("the debugger's connection failed: " + errnoText()), false;
    if (ready > 0) break;
    if (!session_.whileStopped()) return leave(""), false;
  }
  char byte = 0;
  do {
    if (!readByte(byte)) return leave("the debugger disconnected"), false;
  } while (byte != '$');  // acks, and an interrupt while already stopped
  packet.clear();
  for (;;) {
    if (!readByte(byte)) return leave("the debugger disconnected"), false;
    if (byte == '#') break;
    packet += byte;
  }
  char sum[2];
  if (!readByte(sum[0]) || !readByte(sum[1])) return leave("the debugger disconnected"), false;
  if (acks_) ::send(link_, "+", 1, MSG_NOSIGNAL);
  return true;
}

void GdbStub::send(const std::string& payload) {
  if (link_ < 0) return;
  uint8_t sum = 0;
  for (char c : payload) sum = uint8_t(sum + uint8_t(c));
  char tail[4];
  std::snprintf(tail, sizeof tail, "#%02x", sum);
  const std::string packet = "$" + payload + tail;
  for (size_t sent = 0; sent < packet.size();) {
    const ssize_t n = ::send(link_, packet.data() + sent, packet.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return leave("the debugger disconnected");
    sent += size_t(n);
  }
}

}  // namespace phone::sim
