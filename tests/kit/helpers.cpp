// The helper routines at work: a program whose code makes the compiler call them (division,
// 64-bit arithmetic, structure copies and clears, new and delete with a virtual call), and on
// the phone calls the ABI's routines by name too. It checks each result against the value
// worked out by hand and prints one debug line per wrong result and a summary; then any key
// divides by zero. Built as both kinds of image; tests/kit runs both and reads the summary, and
// sees the phone image's division by zero stop in __aeabi_idiv0.
#include <phone.h>

extern "C" {
UINT32 Lib(const char* path, UINT32 second, UINT32 ev_code);
UINT32 startApp(EVENT_STACK_T* ev_st, REG_ID_T reg_id);
UINT32 destroyApp(EVENT_STACK_T* ev_st, APPLICATION_T* app);
UINT32 Granted(EVENT_STACK_T* ev_st, APPLICATION_T* app);
UINT32 Divide(EVENT_STACK_T* ev_st, APPLICATION_T* app);
void* memmove(void* to, const void* from, __SIZE_TYPE__ n);
#ifdef __arm__
unsigned long long __aeabi_llsl(unsigned long long v, int n);
unsigned long long __aeabi_llsr(unsigned long long v, int n);
long long __aeabi_lasr(long long v, int n);
long long __aeabi_lmul(long long a, long long b);
void __aeabi_memset(void* to, __SIZE_TYPE__ n, int value);
void __aeabi_memclr4(void* to, __SIZE_TYPE__ n);
void __aeabi_memcpy8(void* to, const void* from, __SIZE_TYPE__ n);
#endif
}

namespace {

typedef unsigned long long U64;
typedef long long I64;

UINT32 evcode_base;
UINT32 checked = 0, failed = 0;

// Inputs through volatile variables: nothing is worked out while compiling.
template <typename T>
T opaque(T v) {
  volatile T x = v;
  return x;
}

void check(const char* what, U64 got, U64 expected) {
  ++checked;
  if (got == expected) return;
  ++failed;
  PFprintf("%s: 0x%08x%08x, not 0x%08x%08x\n", what, (UINT32)(got >> 32), (UINT32)got,
           (UINT32)(expected >> 32), (UINT32)expected);
}

struct Division32 {
  UINT32 n, d, quotient, remainder;
};
// Unsigned: the edges of the loop (a quotient of 0 and of every bit), the largest values.
const Division32 kUnsigned[] = {
    {0, 1, 0, 0},           {7, 2, 3, 1},         {1, 0xFFFFFFFF, 0, 1},
    {0xFFFFFFFF, 1, 0xFFFFFFFF, 0}, {0xFFFFFFFF, 0xFFFFFFFF, 1, 0}, {0x80000000, 3, 0x2AAAAAAA, 2},
    {1000000007, 10, 100000000, 7}, {0x12345678, 0x1234, 0x10004, 0x0DA8},
};
struct SignedDivision32 {
  INT32 n, d, quotient, remainder;
};
// Signed: rounded towards zero, the remainder with the dividend's sign.
const SignedDivision32 kSigned[] = {
    {7, 2, 3, 1},     {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1},
    {-2147483647 - 1, 1, -2147483647 - 1, 0}, {-2147483647 - 1, 7, -306783378, -2},
    {2147483647, -10, -214748364, 7},
};
struct Division64 {
  U64 n, d, quotient, remainder;
};
const Division64 kUnsigned64[] = {
    {0, 5, 0, 0},
    {0xFFFFFFFFFFFFFFFFull, 1, 0xFFFFFFFFFFFFFFFFull, 0},
    {0xFFFFFFFFFFFFFFFFull, 0x100000000ull, 0xFFFFFFFFull, 0xFFFFFFFFull},
    {1000000000000000000ull, 3, 333333333333333333ull, 1},
    {0x123456789ABCDEF0ull, 0x1234567ull, 0x1000000790ull, 0x400ull},
    {5, 0xFFFFFFFFFFFFFFFFull, 0, 5},
};
struct SignedDivision64 {
  I64 n, d, quotient, remainder;
};
const SignedDivision64 kSigned64[] = {
    {-7, 2, -3, -1},
    {7, -2, -3, 1},
    {-1000000000000000000ll, 7, -142857142857142857ll, -1},
    {(-9223372036854775807ll - 1), 3, -3074457345618258602ll, -2},
};

struct Shape {
  virtual ~Shape() {}
  virtual UINT32 corners() const = 0;
};
struct Square : Shape {
  UINT32 corners() const override { return 4; }
};

struct Record {
  UINT32 words[40];
  UINT8 bytes[37];
};

void run() {
  for (const Division32& c : kUnsigned) {
    check("unsigned /", opaque(c.n) / opaque(c.d), c.quotient);
    check("unsigned %", opaque(c.n) % opaque(c.d), c.remainder);
  }
  for (const SignedDivision32& c : kSigned) {
    check("signed /", (UINT32)(opaque(c.n) / opaque(c.d)), (UINT32)c.quotient);
    check("signed %", (UINT32)(opaque(c.n) % opaque(c.d)), (UINT32)c.remainder);
  }
  for (const Division64& c : kUnsigned64) {
    check("64-bit unsigned /", opaque(c.n) / opaque(c.d), c.quotient);
    check("64-bit unsigned %", opaque(c.n) % opaque(c.d), c.remainder);
  }
  for (const SignedDivision64& c : kSigned64) {
    check("64-bit signed /", (U64)(opaque(c.n) / opaque(c.d)), (U64)c.quotient);
    check("64-bit signed %", (U64)(opaque(c.n) % opaque(c.d)), (U64)c.remainder);
  }
  check("64-bit <<", opaque(0x8000000180000001ull) << opaque(1), 0x0000000300000002ull);
  check("64-bit >>", opaque(0x8000000180000001ull) >> opaque(33), 0x40000000ull);
  check("64-bit signed >>", (U64)(opaque(-0x100000000ll) >> opaque(4)), (U64)-0x10000000ll);
  check("64-bit *", (U64)(opaque(-123456789012ll) * opaque(1000003ll)), (U64)-123457159382367036ll);
#ifdef __arm__
  check("__aeabi_llsl", __aeabi_llsl(opaque(0x1ull), 63), 0x8000000000000000ull);
  check("__aeabi_llsl by 64", __aeabi_llsl(opaque(0x1ull), 64), 0);
  check("__aeabi_llsr", __aeabi_llsr(opaque(0x8000000000000000ull), 63), 1);
  check("__aeabi_lasr", (U64)__aeabi_lasr(opaque(-0x8000000000000000ll), 62), (U64)-2ll);
  check("__aeabi_lasr by 64", (U64)__aeabi_lasr(opaque(-5ll), 64), (U64)-1ll);
  check("__aeabi_lmul", (U64)__aeabi_lmul(opaque(0x100000001ll), opaque(0x100000001ll)),
        0x0000000200000001ull);
#endif

  // Copies and clears of structures: memcpy and memset where the compiler calls them.
  static Record a, b;
  for (UINT32 i = 0; i < 40; ++i) a.words[i] = i * 0x01010101u;
  for (UINT32 i = 0; i < 37; ++i) a.bytes[i] = (UINT8)(i + 1);
  b = *opaque(&a);
  check("structure copy", b.words[39] + b.bytes[36], 39 * 0x01010101u + 37);
  b = Record{};
  UINT32 sum = 0;
  for (UINT32 w : b.words) sum += w;
  for (UINT8 c : b.bytes) sum += c;
  check("structure clear", sum, 0);
  // Overlapping moves both ways, and an odd start.
  UINT8 text[16] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 0};
  memmove(text + 2, text, 5);
  check("memmove up", text[2] == 'a' && text[6] == 'e' && text[7] == 'h', 1);
  memmove(text + 1, text + 3, 4);
  check("memmove down", text[1] == 'b' && text[4] == 'e' && text[5] == 'd', 1);
#ifdef __arm__
  __aeabi_memset(text, 3, 'z');
  check("__aeabi_memset", text[0] == 'z' && text[2] == 'z' && text[3] == 'd', 1);
  __aeabi_memclr4(a.words, 8);
  check("__aeabi_memclr4", a.words[0] + a.words[1], 0);
  __aeabi_memcpy8(b.words, a.words + 2, 16);
  check("__aeabi_memcpy8", b.words[3], 5 * 0x01010101u);
#endif

  // new, a virtual call, delete.
  Shape* shape = new Square;
  check("new", shape != 0, 1);
  if (shape) {
    check("virtual call", opaque(shape)->corners(), 4);
    delete shape;
  }
}

EVENT_HANDLER_ENTRY_T any_state_handlers[] = {{EV_CODE_END, 0}};
EVENT_HANDLER_ENTRY_T init_state_handlers[] = {{EV_GRANT_TOKEN, Granted}, {EV_CODE_END, 0}};
EVENT_HANDLER_ENTRY_T main_state_handlers[] = {{EV_KEY_PRESS, Divide}, {EV_CODE_END, 0}};
STATE_HANDLERS_ENTRY_T states[] = {
    {STATE_ANY, {0, 0, 0}, 0, 0, any_state_handlers},
    {1, {0, 0, 0}, 0, 0, init_state_handlers},
    {2, {0, 0, 0}, 0, 0, main_state_handlers},
};

}  // namespace

extern "C" {

UINT32 Lib(const char* path, UINT32 second, UINT32 ev_code) {
  evcode_base = ev_code;
  APP_Register(&evcode_base, 1, states, 3, startApp);
  LdrStartApp(evcode_base);
  return 1;
}

UINT32 startApp(EVENT_STACK_T* ev_st, REG_ID_T reg_id) {
  APPLICATION_T* app =
      APP_InitAppData(APP_HandleEvent, sizeof(APPLICATION_T), reg_id, 0, 1, 1, 1, 1, 0);
  if (app == 0) return 1;
  APP_Start(ev_st, app, 1, states, destroyApp, "helpers", 0);
  return 0;
}

// Given the screen, the program runs its checks and waits for a key.
UINT32 Granted(EVENT_STACK_T* ev_st, APPLICATION_T* app) {
  UINT32 r = APP_HandleUITokenGranted(ev_st, app);
  run();
  PFprintf("%u checks, %u failed\n", checked, failed);
  return r == 0 ? APP_UtilChangeState(2, ev_st, app) : r;
}

// A division by zero: on the phone the helper routine stops the program.
UINT32 Divide(EVENT_STACK_T* ev_st, APPLICATION_T* app) {
  checked = checked / opaque(0u);
  APP_ConsumeEv(ev_st, app);
  return 0;
}

UINT32 destroyApp(EVENT_STACK_T* ev_st, APPLICATION_T* app) {
  UINT32 r = APP_Exit(ev_st, app, 0);
  LdrUnloadELF((void*)Lib);
  return r;
}

}  // extern "C"
