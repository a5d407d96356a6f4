// Fatal-signal handling for the crash report: the alternate stack, the
// handler that collects the context, and the signal-safe helpers.
#include "platform/os/CrashSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace Vorn::Platform
{

namespace
{

// The caught signals; gPrevious keeps, at the same index, the action each had before, for
// RemoveCrashSignals.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kNumSignals = sizeof(kSignals) / sizeof(kSignals[0]);
// Large enough for the crash window, which runs on it after the report.
constexpr size_t kAltStackSize = 1u << 20;

// The handler reads it with one atomic load, since a later InstallCrashSignals may replace it at
// any time.
std::atomic<CrashHandlerFn> gHandler{nullptr};
struct sigaction gPrevious[kNumSignals];
bool gInstalled = false;
void* gAltStack = nullptr;
// Kernel id of the thread writing the report, 0 while none is; OnFatalSignal claims it by
// compare-and-swap, so exactly one thread reports.
std::atomic<long> gReportingThread{0};

// Windows exception codes of the same faults (the report names them so).
uint32_t ExceptionCodeOf(int theSignal, int theCode)
{
    // An unknown SIGFPE code takes the same value as FPE_FLTINV, and a signal outside kSignals
    // gives 0.
    switch (theSignal)
    {
    case SIGSEGV: return 0xC0000005; // access violation
    case SIGBUS: return theCode == BUS_ADRALN ? 0x80000002 : 0xC0000006; // misalignment, in-page error
    case SIGILL: return theCode == ILL_PRVOPC || theCode == ILL_PRVREG ? 0xC0000096 : 0xC000001D;
    case SIGFPE:
        switch (theCode)
        {
        case FPE_INTDIV: return 0xC0000094;
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return 0xC000008E;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTUND: return 0xC0000093;
        case FPE_FLTRES: return 0xC000008F;
        case FPE_FLTINV: return 0xC0000090;
        case FPE_FLTSUB: return 0xC000008C;
        default: return 0xC0000090;
        }
    case SIGABRT: return 0x40000015; // fatal application exit
    default: return 0;
    }
}

// On an architecture other than x86-64 and aarch64 no register is added, and mPC and mSP keep the
// zeros OnFatalSignal set before the call.
void ReadRegisters(const ucontext_t* theContext, CrashContext& theOut)
{
    // Registers past kMaxRegisters are dropped: x86-64 adds 21 (17 general, three segments, flags)
    // and aarch64 exactly 32 (X0..X28, FP, LR, SP).
    auto anAdd = [&theOut](const char* theName, uint64_t theValue, int theDigits) {
        if (theOut.mNumRegisters < CrashContext::kMaxRegisters)
            theOut.mRegisters[theOut.mNumRegisters++] = CrashRegister{theName, theValue, theDigits};
    };
#if defined(__x86_64__)
    const greg_t* r = theContext->uc_mcontext.gregs;
    static const struct
    {
        const char* mName;
        int mIndex;
    } kRegs[] = {{"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX}, {"RSI", REG_RSI},
                 {"RDI", REG_RDI}, {"R8", REG_R8},   {"R9", REG_R9},   {"R10", REG_R10}, {"R11", REG_R11},
                 {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14}, {"R15", REG_R15}, {"RIP", REG_RIP},
                 {"RSP", REG_RSP}, {"RBP", REG_RBP}};
    for (const auto& aReg : kRegs)
        anAdd(aReg.mName, static_cast<uint64_t>(r[aReg.mIndex]), 16);
    // REG_CSGSFS packs CS, GS and FS as 16-bit fields from the low bits up.
    uint64_t aSegments = static_cast<uint64_t>(r[REG_CSGSFS]);
    anAdd("CS", aSegments & 0xFFFF, 4);
    anAdd("GS", (aSegments >> 16) & 0xFFFF, 4);
    anAdd("FS", (aSegments >> 32) & 0xFFFF, 4);
    anAdd("Flags", static_cast<uint64_t>(r[REG_EFL]), 8);
    theOut.mPC = static_cast<uintptr_t>(r[REG_RIP]);
    theOut.mSP = static_cast<uintptr_t>(r[REG_RSP]);
#elif defined(__aarch64__)
    static const char* const kNames[] = {"X0",  "X1",  "X2",  "X3",  "X4",  "X5",  "X6",  "X7",  "X8",  "X9",
                                         "X10", "X11", "X12", "X13", "X14", "X15", "X16", "X17", "X18", "X19",
                                         "X20", "X21", "X22", "X23", "X24", "X25", "X26", "X27", "X28", "FP",
                                         "LR"};
    for (int i = 0; i < 31; i++)
        anAdd(kNames[i], theContext->uc_mcontext.regs[i], 16);
    anAdd("SP", theContext->uc_mcontext.sp, 16);
    theOut.mPC = static_cast<uintptr_t>(theContext->uc_mcontext.pc);
    theOut.mSP = static_cast<uintptr_t>(theContext->uc_mcontext.sp);
#else
    (void)theContext;
    (void)anAdd;
#endif
}

void OnFatalSignal(int theSignal, siginfo_t* theInfo, void* theContext)
{
    const long aThread = CurrentThreadId();
    long anIdle = 0;
    // Moves gReportingThread from 0 to this id; on failure anIdle receives the id of the thread
    // already reporting, which tells a crash inside the report from another thread's crash.
    if (!gReportingThread.compare_exchange_strong(anIdle, aThread))
    {
        // A crash inside the report ends the process at once; another
        // thread's crash waits for the report to end it.
        if (anIdle == aThread)
            EndProcessAfterCrash(theSignal);
        // Never returns: the reporting thread ends the process, and this thread with it.
        for (;;)
            SafeSleepMs(1000);
    }

    // Static, so the large context stays off the alternate stack; only the thread that won the
    // claim writes it.
    static CrashContext sContext;
    CrashContext& c = sContext;
    c.mSignal = theSignal;
    // theInfo may be null; then the code is 0 and neither a sender nor a fault address is taken
    // from it.
    c.mSignalCode = theInfo ? theInfo->si_code : 0;
    c.mExceptionCode = ExceptionCodeOf(theSignal, c.mSignalCode);
    c.mThreadId = aThread;
    c.mNumRegisters = 0;
    c.mPC = 0;
    c.mSP = 0;
    ReadRegisters(static_cast<const ucontext_t*>(theContext), c);
    // A signal another process (or kill, raise) sent names its sender
    // instead of an address.
    c.mSenderPid = theInfo != nullptr && theInfo->si_code <= 0 ? static_cast<long>(theInfo->si_pid) : 0;
    // Only a SIGSEGV or SIGBUS the kernel raised (si_code above 0) reports si_addr, otherwise the
    // instruction address. The check after it takes a fault from 64 KiB below mSP to 4 KiB above
    // it: with mSP 0x20000, addresses 0x10001 to 0x20FFF.
    c.mFaultAddress = (theSignal == SIGSEGV || theSignal == SIGBUS) && theInfo && theInfo->si_code > 0
                          ? reinterpret_cast<uintptr_t>(theInfo->si_addr)
                          : c.mPC;
    // A fault just below the stack pointer is the stack running out.
    if (theSignal == SIGSEGV && c.mSP != 0 && c.mFaultAddress < c.mSP + 4096 && c.mFaultAddress + 65536 > c.mSP)
        c.mExceptionCode = 0xC00000FD;

    // The walk starts in this handler: keep what lies beyond the frame of
    // the faulting instruction (or beyond the signal trampoline).
    void* aFrames[CrashContext::kMaxFrames + 8];
    // Eight spare slots hold the handler's own frames and the trampoline, leaving room for
    // kMaxFrames frames beyond them.
    int aCount = backtrace(aFrames, CrashContext::kMaxFrames + 8);
    int aStart = -1;
    for (int i = 0; i < aCount && aStart < 0; i++)
        if (reinterpret_cast<uintptr_t>(aFrames[i]) == c.mPC)
            aStart = i;
    c.mNumFrames = 0;
    if (aStart < 0)
    {
        // No frame is the faulting instruction (abort's signal is raised
        // inside the C library): the instruction first, then what follows
        // this function and the trampoline.
        if (c.mPC != 0)
            c.mFrames[c.mNumFrames++] = reinterpret_cast<void*>(c.mPC);
        // Two frames are skipped as this handler and the trampoline; with two frames or fewer,
        // nothing from the walk is kept after mPC.
        aStart = aCount > 2 ? 2 : aCount;
    }
    for (int i = aStart; i < aCount && c.mNumFrames < CrashContext::kMaxFrames; i++)
        c.mFrames[c.mNumFrames++] = aFrames[i];

    // Without a handler the process still ends with the signal.
    CrashHandlerFn aHandler = gHandler.load();
    if (aHandler != nullptr)
        aHandler(c);
    EndProcessAfterCrash(theSignal);
}

} // namespace

long CurrentThreadId() { return static_cast<long>(syscall(SYS_gettid)); }

const char* SignalName(int theSignal)
{
    switch (theSignal)
    {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

bool InstallCrashSignals(CrashHandlerFn theHandler)
{
    // Stored before the check, so a second call only replaces the function and returns true at
    // once.
    gHandler = theHandler;
    if (gInstalled)
        return true;
    // The first backtrace loads the unwinder; do it now, not in a handler.
    void* aWarm[2];
    backtrace(aWarm, 2);

    // Allocated once and kept for the life of the process; RemoveCrashSignals leaves it allocated
    // and registered.
    if (gAltStack == nullptr)
        gAltStack = std::malloc(kAltStackSize);
    if (gAltStack == nullptr)
        return false;
    stack_t aStack{};
    aStack.ss_sp = gAltStack;
    aStack.ss_size = kAltStackSize;
    if (sigaltstack(&aStack, nullptr) != 0)
        return false;

    struct sigaction anAction{};
    anAction.sa_sigaction = OnFatalSignal;
    // SA_SIGINFO hands over siginfo_t and the ucontext that ReadRegisters reads; SA_ONSTACK runs
    // the handler on the alternate stack, which still has room when the thread's own stack has run
    // out.
    anAction.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&anAction.sa_mask);
    for (int i = 0; i < kNumSignals; i++)
        sigaction(kSignals[i], &anAction, &gPrevious[i]);
    gInstalled = true;
    return true;
}

void RemoveCrashSignals()
{
    if (!gInstalled)
        return;
    for (int i = 0; i < kNumSignals; i++)
        sigaction(kSignals[i], &gPrevious[i], nullptr);
    gInstalled = false;
    gHandler = nullptr;
}

void EndProcessAfterCrash(int theSignal)
{
    // Back to SIG_DFL first, so the raise ends the process instead of entering OnFatalSignal
    // again.
    struct sigaction aDefault{};
    aDefault.sa_handler = SIG_DFL;
    sigemptyset(&aDefault.sa_mask);
    sigaction(theSignal, &aDefault, nullptr);
    sigset_t aSet;
    sigemptyset(&aSet);
    sigaddset(&aSet, theSignal);
    // Inside the handler the signal being handled is blocked, so it is unblocked for the raise to
    // be delivered at once.
    sigprocmask(SIG_UNBLOCK, &aSet, nullptr);
    raise(theSignal);
    _exit(128 + theSignal);
}

void SafeSleepMs(int theMs)
{
    timespec aTime{theMs / 1000, (theMs % 1000) * 1000000L};
    // nanosleep writes the time left into aTime, so an interrupted sleep resumes for the remainder
    // only.
    while (nanosleep(&aTime, &aTime) != 0 && errno == EINTR)
    {
    }
}

bool DescribeAddress(uintptr_t theAddress, AddressInfo& theInfo)
{
    Dl_info anInfo{};
    if (theAddress == 0 || dladdr(reinterpret_cast<void*>(theAddress), &anInfo) == 0)
        return false;
    theInfo.mModulePath = anInfo.dli_fname;
    theInfo.mModuleBase = reinterpret_cast<uintptr_t>(anInfo.dli_fbase);
    theInfo.mSymbol = anInfo.dli_sname;
    theInfo.mSymbolAddress = reinterpret_cast<uintptr_t>(anInfo.dli_saddr);
    return true;
}

bool GetSystemDescription(char* theBuffer, size_t theSize)
{
    utsname aName;
    if (uname(&aName) != 0)
        return false;
    SafeText aText(theBuffer, theSize);
    aText.Add(aName.sysname).AddChar(' ').Add(aName.release).AddChar(' ').Add(aName.version).AddChar(' ').Add(
        aName.machine);
    return true;
}

SafeText::SafeText(char* theBuffer, size_t theCapacity) : mBuffer(theBuffer), mCapacity(theCapacity)
{
    if (mCapacity > 0)
        mBuffer[0] = 0;
}

SafeText& SafeText::Add(const char* theText, size_t theLength)
{
    if (mCapacity == 0)
        return *this;
    // One byte stays free for the terminator: with capacity 8, at most 7 characters are kept and
    // the rest dropped.
    for (size_t i = 0; i < theLength && mLength + 1 < mCapacity; i++)
        mBuffer[mLength++] = theText[i];
    mBuffer[mLength] = 0;
    return *this;
}

SafeText& SafeText::Add(const char* theText) { return theText ? Add(theText, std::strlen(theText)) : *this; }

SafeText& SafeText::AddChar(char c) { return Add(&c, 1); }

SafeText& SafeText::AddHex(uint64_t theValue, int theDigits, bool lowerCase)
{
    const char* kDigits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    char aBuffer[17];
    int n = 0;
    // Digits come out lowest first and are written in reverse; 64 bits need at most 16, and 0
    // still gives one digit.
    do
    {
        aBuffer[n++] = kDigits[theValue & 15];
        theValue >>= 4;
    } while (theValue != 0 && n < 16);
    // AddHex(0xAB, 4) writes "00AB"; padding never goes past 16 digits in all.
    for (int i = n; i < theDigits && i < 16; i++)
        AddChar('0');
    while (n > 0)
        AddChar(aBuffer[--n]);
    return *this;
}

SafeText& SafeText::AddDec(int64_t theValue, int theDigits)
{
    // Negated in unsigned arithmetic, so INT64_MIN gives 9223372036854775808 without signed
    // overflow.
    uint64_t aMagnitude = theValue < 0 ? uint64_t(0) - static_cast<uint64_t>(theValue) : static_cast<uint64_t>(theValue);
    if (theValue < 0)
        AddChar('-');
    char aBuffer[21];
    int n = 0;
    do
    {
        aBuffer[n++] = static_cast<char>('0' + aMagnitude % 10);
        aMagnitude /= 10;
    } while (aMagnitude != 0);
    // Padding follows the sign: AddDec(-5, 3) writes "-005".
    for (int i = n; i < theDigits && i < 20; i++)
        AddChar('0');
    while (n > 0)
        AddChar(aBuffer[--n]);
    return *this;
}

bool WriteFileSafely(const char* thePath, const char* theData, size_t theSize)
{
    // The folders along the path (mkdir is signal-safe); existing ones stay.
    char aFolder[4200];
    size_t aLength = std::strlen(thePath);
    // Refused when the path does not fit aFolder; the temporary name below has the same limit.
    if (aLength >= sizeof(aFolder))
        return false;
    std::memcpy(aFolder, thePath, aLength + 1);
    // Each prefix ending before a '/' is made in turn, starting at index 1 so a leading '/' makes
    // no empty name; mkdir errors are ignored.
    for (size_t i = 1; i < aLength; i++)
    {
        if (aFolder[i] != '/')
            continue;
        aFolder[i] = 0;
        mkdir(aFolder, 0700);
        aFolder[i] = '/';
    }

    char aTemp[4200];
    SafeText aName(aTemp, sizeof(aTemp));
    aName.Add(thePath).Add(".tmp");
    // A shorter length means SafeText dropped part of ".tmp", so the write is refused rather than
    // going to another name.
    if (aName.Length() != std::strlen(thePath) + 4)
        return false;
    int aFd = open(aTemp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (aFd < 0)
        return false;
    bool anOk = true;
    while (theSize > 0)
    {
        ssize_t aWritten = write(aFd, theData, theSize);
        // A write cut by a signal is retried; 0 or another error abandons the file.
        if (aWritten < 0 && errno == EINTR)
            continue;
        if (aWritten <= 0)
        {
            anOk = false;
            break;
        }
        theData += aWritten;
        theSize -= static_cast<size_t>(aWritten);
    }
    // close may report a delayed write error, so its failure counts too.
    if (close(aFd) != 0)
        anOk = false;
    // rename replaces thePath in one step: readers see either the old file or the whole new one.
    if (anOk && rename(aTemp, thePath) != 0)
        anOk = false;
    // On any failure the temporary is removed and thePath stays as it was.
    if (!anOk)
        unlink(aTemp);
    return anOk;
}

} // namespace Vorn::Platform
