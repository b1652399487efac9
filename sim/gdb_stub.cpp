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
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "gdb_packets.h"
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
// How many instructions run between looks for the debugger's interrupt (Ctrl-C), and how long
// at most between looks when the program runs little.
constexpr uint32_t kPollEvery = 1 << 14;
constexpr auto kPollInterval = std::chrono::milliseconds(100);
// Packets kept that came while the program ran.
constexpr size_t kMostPending = 16;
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

// Hex digits to bytes; false when they are not.
bool unhex(std::string_view text, std::vector<uint8_t>& out) {
  if (text.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(uint8_t(hi << 4 | lo));
  }
  return true;
}

// A hex number at the start of `text`, which moves past it.
bool number(std::string_view& text, uint32_t& value) {
  size_t used = 0;
  uint64_t v = 0;
  for (; used < text.size() && hexDigit(text[used]) >= 0 && used < 8; ++used) v = v << 4 | hexDigit(text[used]);
  if (!used) return false;
  value = uint32_t(v);
  text.remove_prefix(used);
  return true;
}

// `c` at the start of `text`, which moves past it.
bool skip(std::string_view& text, char c) {
  if (text.empty() || text[0] != c) return false;
  text.remove_prefix(1);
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
  const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot take the debugger's connection: " + errnoText());
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  link_ = std::make_unique<GdbConnection>(fd);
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
  // A program that runs little between its calls (a clock's tick) still hears the debugger's
  // interrupt, or that it went away, within a tenth of a second.
  if (const auto now = std::chrono::steady_clock::now(); now - lastPoll_ >= kPollInterval) {
    lastPoll_ = now;
    pollInterrupt();
    if (state_ != Link::Connected) return;
  }
  const uint32_t to = image_->returnAddress();
  if (stepping_ || std::find(breakpoints_.begin(), breakpoints_.end(), to) != breakpoints_.end())
    stop(kSigTrap, to, true);
}

void GdbStub::imageGone() { image_ = nullptr; }

void GdbStub::finish(int status) {
  if (state_ != Link::Connected) return;
  pollInterrupt();  // a debugger that went away meanwhile is said, not told the end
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
  link_.reset();
  if (image_) image_->unwatch(*this);
  image_ = nullptr;
  session_.requestEnd();
}

bool GdbStub::lostNow() {
  if (state_ == Link::Connected) pollInterrupt();
  return !lost_.empty();
}

void GdbStub::pollInterrupt() {
  std::string packet;
  switch (link_->receive(packet, 0)) {
    case GdbConnection::Got::Interrupt: interrupted_ = true; break;
    case GdbConnection::Got::Gone: return leave(link_->lost());
    // A packet while the program runs is served at the next stop (a debugger in all-stop mode
    // sends none: a few are kept, a flood is no debugger).
    case GdbConnection::Got::Packet: pending_.push_back(std::move(packet)); break;
    case GdbConnection::Got::Oversize: pending_.emplace_back(); break;
    case GdbConnection::Got::Nothing: break;
  }
  if (pending_.size() > kMostPending)
    leave("the debugger sent " + std::to_string(pending_.size()) + " packets while the program ran; it was let go");
}

void GdbStub::stop(int signal, uint32_t pc, bool announce) {
  stepping_ = false;
  lastSignal_ = signal;
  pc_ = pc;
  char reply[32];
  std::snprintf(reply, sizeof reply, "T%02xthread:1;", signal);
  if (announce) send(reply);
  while (state_ == Link::Connected) {
    std::string packet;
    if (!pending_.empty()) {
      packet = std::move(pending_.front());
      pending_.erase(pending_.begin());
      if (packet.empty()) {  // one that was too large
        send("E01");
        continue;
      }
    } else {
      switch (link_->receive(packet, kIdleMs)) {
        case GdbConnection::Got::Packet: break;
        case GdbConnection::Got::Oversize: send("E01"); continue;
        case GdbConnection::Got::Interrupt: continue;  // it stands already
        case GdbConnection::Got::Gone: return leave(link_->lost());
        case GdbConnection::Got::Nothing:
          if (!session_.whileStopped()) return leave("");
          continue;
      }
    }
    switch (answer(packet)) {
      case Resume::Stay: break;
      case Resume::Continue: return;
      case Resume::Step: stepping_ = true; return;
      case Resume::End: return;
    }
  }
}

// The packets served, as the well-known stubs keep them: the first row whose name the packet
// starts with (or is, for a row that takes no arguments) serves it with what follows the name.
// Anything else is answered with an empty packet: not served here, the debugger does without.
struct GdbStub::Handler {
  std::string_view name;
  bool arguments;
  Resume (GdbStub::*serve)(std::string_view);
};

const GdbStub::Handler GdbStub::kHandlers[] = {
    {"qSupported", true, &GdbStub::supported},
    {"QStartNoAckMode", false, &GdbStub::noAcks},
    {"qXfer:features:read:target.xml:", true, &GdbStub::targetXml},
    {"qAttached", true, &GdbStub::attached},
    {"qC", false, &GdbStub::currentThread},
    {"qfThreadInfo", false, &GdbStub::firstThreads},
    {"qsThreadInfo", false, &GdbStub::moreThreads},
    {"qSymbol", true, &GdbStub::ok},
    {"H", true, &GdbStub::ok},
    {"T", true, &GdbStub::ok},
    {"?", false, &GdbStub::why},
    {"g", false, &GdbStub::readRegisters},
    {"G", true, &GdbStub::writeRegisters},
    {"p", true, &GdbStub::readRegister},
    {"P", true, &GdbStub::writeRegister},
    {"m", true, &GdbStub::readMemory},
    {"M", true, &GdbStub::writeMemory},
    {"Z0,", true, &GdbStub::insertBreakpoint},
    {"Z1,", true, &GdbStub::insertBreakpoint},
    {"z0,", true, &GdbStub::removeBreakpoint},
    {"z1,", true, &GdbStub::removeBreakpoint},
    {"vCont?", false, &GdbStub::resumeActions},
    {"vCont;", true, &GdbStub::resumeAction},
    {"vKill", true, &GdbStub::killProcess},
    {"k", false, &GdbStub::kill},
    {"c", true, &GdbStub::continueAt},
    {"s", true, &GdbStub::stepAt},
    {"C", true, &GdbStub::continueWithSignal},
    {"S", true, &GdbStub::stepWithSignal},
    {"D", true, &GdbStub::detach},
};

GdbStub::Resume GdbStub::answer(std::string_view packet) {
  for (const Handler& handler : kHandlers)
    if (handler.arguments ? packet.starts_with(handler.name) : packet == handler.name)
      return (this->*handler.serve)(packet.substr(handler.name.size()));
  send("");
  return Resume::Stay;
}

GdbStub::Resume GdbStub::reply(const std::string& payload) {
  send(payload);
  return Resume::Stay;
}

GdbStub::Resume GdbStub::supported(std::string_view) {
  char sizes[32];
  std::snprintf(sizes, sizeof sizes, "PacketSize=%zx", GdbConnection::kMaxPayload);
  return reply(std::string(sizes) + ";QStartNoAckMode+;qXfer:features:read+;vContSupported+");
}

GdbStub::Resume GdbStub::noAcks(std::string_view) {
  send("OK");  // still acknowledged
  link_->setAcks(false);
  return Resume::Stay;
}

GdbStub::Resume GdbStub::targetXml(std::string_view p) {
  uint32_t offset = 0, length = 0;
  const std::string_view xml = kTargetXml;
  if (!number(p, offset) || !skip(p, ',') || !number(p, length)) return reply("E01");
  if (offset >= xml.size()) return reply("l");
  const std::string_view part = xml.substr(offset, std::min<size_t>(length, GdbConnection::kMaxPayload - 1));
  return reply((offset + part.size() < xml.size() ? "m" : "l") + std::string(part));
}

GdbStub::Resume GdbStub::why(std::string_view) {
  char reply[32];
  std::snprintf(reply, sizeof reply, "T%02xthread:1;", lastSignal_ ? lastSignal_ : kSigTrap);
  return this->reply(reply);
}

// The run made the program: quitting the debugger ends it.
GdbStub::Resume GdbStub::attached(std::string_view) { return reply("0"); }
GdbStub::Resume GdbStub::currentThread(std::string_view) { return reply("QC1"); }
GdbStub::Resume GdbStub::firstThreads(std::string_view) { return reply("m1"); }
GdbStub::Resume GdbStub::moreThreads(std::string_view) { return reply("l"); }
GdbStub::Resume GdbStub::ok(std::string_view) { return reply("OK"); }
GdbStub::Resume GdbStub::readRegisters(std::string_view) { return reply(registers()); }

GdbStub::Resume GdbStub::writeRegisters(std::string_view p) {
  std::vector<uint8_t> bytes;
  if (!unhex(p, bytes) || bytes.size() < kRegisters * 4) return reply("E01");
  for (unsigned n = 0; n < kRegisters; ++n) {
    const uint8_t* b = &bytes[4 * n];
    const uint32_t v = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    if (v != reg(n)) setReg(n, v);
  }
  return reply("OK");
}

GdbStub::Resume GdbStub::readRegister(std::string_view p) {
  uint32_t n = 0;
  if (!number(p, n) || (n >= 16 && n != kCpsrNumber)) return reply("E01");
  return reply(hexWord(reg(n == kCpsrNumber ? 16 : n)));
}

GdbStub::Resume GdbStub::writeRegister(std::string_view p) {
  uint32_t n = 0;
  std::vector<uint8_t> b;
  if (!number(p, n) || (n >= 16 && n != kCpsrNumber) || p.empty() || p[0] != '=' ||
      !unhex(p.substr(1), b) || b.size() != 4)
    return reply("E01");
  setReg(n == kCpsrNumber ? 16 : n, uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
  return reply("OK");
}

// A block of the program's memory; an address or length outside it is an error, never a read
// of anything else. A block longer than a reply holds is answered in part, as the protocol lets.
GdbStub::Resume GdbStub::readMemory(std::string_view p) {
  uint32_t at = 0, length = 0;
  if (!number(p, at) || !skip(p, ',') || !number(p, length) || !p.empty())
    return reply("E01");
  std::string bytes(std::min<size_t>(length, GdbConnection::kMaxPayload / 2), '\0');
  if (!image_->peek(at, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()})) return reply("E14");
  return reply(hex(bytes));
}

GdbStub::Resume GdbStub::writeMemory(std::string_view p) {
  uint32_t at = 0, length = 0;
  std::vector<uint8_t> bytes;
  if (!number(p, at) || !skip(p, ',') || !number(p, length) || !skip(p, ':') || !unhex(p, bytes) ||
      bytes.size() != length)
    return reply("E01");
  return reply(image_->poke(at, bytes) ? "OK" : "E14");
}

GdbStub::Resume GdbStub::insertBreakpoint(std::string_view p) {
  uint32_t at = 0;
  if (!number(p, at)) return reply("E01");
  if (std::find(breakpoints_.begin(), breakpoints_.end(), at) != breakpoints_.end()) return reply("OK");
  // Each block looks through them all: a debugger may not slow the run without bound.
  if (breakpoints_.size() >= kMostBreakpoints) return reply("E0E");
  breakpoints_.push_back(at);
  return reply("OK");
}

GdbStub::Resume GdbStub::removeBreakpoint(std::string_view p) {
  uint32_t at = 0;
  if (!number(p, at)) return reply("E01");
  std::erase(breakpoints_, at);
  return reply("OK");
}

GdbStub::Resume GdbStub::resumeActions(std::string_view) { return reply("vCont;c;C;s;S"); }

// vCont's first action: the program has one thread.
GdbStub::Resume GdbStub::resumeAction(std::string_view p) {
  const char action = p.empty() ? 'c' : p[0];
  if (action == 'c' || action == 'C') return Resume::Continue;
  if (action == 's' || action == 'S') return Resume::Step;
  return reply("E01");
}

// c and s may name where to go on from.
GdbStub::Resume GdbStub::continueAt(std::string_view p) {
  uint32_t at = 0;
  if (number(p, at)) setReg(15, at);
  return Resume::Continue;
}

GdbStub::Resume GdbStub::stepAt(std::string_view p) {
  continueAt(p);
  return Resume::Step;
}

GdbStub::Resume GdbStub::continueWithSignal(std::string_view) { return Resume::Continue; }
GdbStub::Resume GdbStub::stepWithSignal(std::string_view) { return Resume::Step; }

GdbStub::Resume GdbStub::detach(std::string_view) {
  send("OK");
  leave("");
  return Resume::End;
}

// k is not answered (the debugger does not wait for it); vKill is.
GdbStub::Resume GdbStub::kill(std::string_view) {
  leave("");
  return Resume::End;
}

GdbStub::Resume GdbStub::killProcess(std::string_view) {
  send("OK");
  leave("");
  return Resume::End;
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

void GdbStub::send(const std::string& payload) {
  if (link_ && !link_->send(payload)) leave(link_->lost());
}

}  // namespace phone::sim
