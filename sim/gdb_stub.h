// The debugger's end of a run: serves the GDB remote protocol on 127.0.0.1 for the phone images
// the session loads, so that gdb-multiarch stops the program on the emulated CPU, steps it,
// reads and writes its registers and memory, and sees its faults.
//
// Everything happens on the run's own thread: the program stands still because the stub does
// not return from the image's hook while the debugger looks; meanwhile it hands the front-end
// Session::whileStopped() every few tens of milliseconds (the window stays drawn and can be
// closed). A debugger that detaches or kills the program, or a window closed while stopped,
// ends the run once the call in progress returns (Session::requestEnd).
// So does a debugger that goes away unasked (lost() says so, and the run fails): the program
// is the debugger's, as gdb's qAttached 0 tells it. Packets go through GdbConnection
// (gdb_packets.h: checksums, acknowledgements, size limit, bounded reads and sends); each kind
// is served by its row of kHandlers.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gdb_packets.h"
#include "image/debug_hooks.h"

namespace phone {
class PhoneImage;
}

namespace phone::sim {

class Session;

class GdbStub final : public ImageWatcher {
 public:
  // Listens on 127.0.0.1:`port` (0: a free port the system picks). Throws std::runtime_error
  // naming the address and the cause (the port is in use).
  GdbStub(Session& session, uint16_t port);
  ~GdbStub() override;
  GdbStub(const GdbStub&) = delete;
  GdbStub& operator=(const GdbStub&) = delete;

  uint16_t port() const { return port_; }

  // Watches an image the session loads. The first time: writes the image with its sections at
  // the addresses the loader chose (for the debugger's symbols), says on standard error the
  // command that connects, waits for the debugger and stops before the first instruction.
  // Throws std::runtime_error when the copy cannot be written.
  void attach(PhoneImage& image);
  // The run has ended with `status`: a debugger still connected hears that the program exited
  // (or was ended by its fault), and the connection closes.
  void finish(int status);
  // Why the debugger went away unasked ("the debugger disconnected"), or "" when it is still
  // there or left as a debugger does (detach, kill, quit).
  const std::string& lost() const { return lost_; }
  // The same after a look at the connection: a debugger gone while the program waited for
  // input is found now. True when it went away unasked.
  bool lostNow();

  // The gdb-multiarch command for the image copy at `symbols` and this port.
  std::string command(const std::filesystem::path& symbols) const;

  // ImageWatcher
  Wants wants() const override { return {.instructions = true, .frames = true}; }
  void instruction(uint32_t address) override;
  void callEnds(unsigned depth) override;
  void fault(const std::string& what, uint32_t pc) override;
  void imageGone() override;

 private:
  enum class Link { Waiting, Connected, Gone };
  enum class Resume { Stay, Continue, Step, End };
  struct Handler;
  static const Handler kHandlers[];

  void accept();
  // Serves the debugger while the program stands still at `pc` for `signal`; `announce`: the
  // debugger waits for a stop reply (it asked to continue or step).
  void stop(int signal, uint32_t pc, bool announce);
  // The packet served by its row of kHandlers.
  Resume answer(std::string_view packet);
  void leave(const std::string& why);  // "" when the debugger left as asked
  void send(const std::string& payload);
  void pollInterrupt();

  // The packet handlers, one a row of kHandlers; each gets what follows the packet's name.
  Resume reply(const std::string& payload);
  Resume supported(std::string_view);
  Resume noAcks(std::string_view);
  Resume targetXml(std::string_view);
  Resume why(std::string_view);
  Resume attached(std::string_view);
  Resume currentThread(std::string_view);
  Resume firstThreads(std::string_view);
  Resume moreThreads(std::string_view);
  Resume ok(std::string_view);
  Resume readRegisters(std::string_view);
  Resume writeRegisters(std::string_view);
  Resume readRegister(std::string_view);
  Resume writeRegister(std::string_view);
  Resume readMemory(std::string_view);
  Resume writeMemory(std::string_view);
  Resume insertBreakpoint(std::string_view);
  Resume removeBreakpoint(std::string_view);
  Resume resumeActions(std::string_view);
  Resume resumeAction(std::string_view);
  Resume continueAt(std::string_view);
  Resume stepAt(std::string_view);
  Resume continueWithSignal(std::string_view);
  Resume stepWithSignal(std::string_view);
  Resume detach(std::string_view);
  Resume kill(std::string_view);
  Resume killProcess(std::string_view);

  std::string registers() const;
  uint32_t reg(unsigned n) const;
  void setReg(unsigned n, uint32_t value);

  Session& session_;
  int listen_ = -1;
  std::unique_ptr<GdbConnection> link_;
  uint16_t port_ = 0;
  Link state_ = Link::Waiting;
  PhoneImage* image_ = nullptr;
  std::filesystem::path dir_;  // the image copies for the debugger's symbols
  static constexpr size_t kMostBreakpoints = 256;
  std::vector<uint32_t> breakpoints_;
  bool stepping_ = false, acks_ = true, interrupted_ = false;
  uint32_t pc_ = 0;         // where the program stands
  int lastSignal_ = 0;      // the signal of the last stop (a fault's, when it ends the run)
  uint32_t untilPoll_ = 0;  // instructions until the next look for the debugger's interrupt
  std::chrono::steady_clock::time_point lastPoll_{};
  std::vector<std::string> pending_;  // packets that came while the program ran ("": too large)
  std::string lost_;
};

}  // namespace phone::sim
