#pragma once
// Fatal signals for the crash report: SIGSEGV, SIGBUS, SIGILL, SIGFPE and
// SIGABRT are caught on an alternate stack (so a stack overflow is caught
// too); the handler gets the signal, the exception code a Windows program
// would have seen, the registers from the signal context and the return
// addresses of the stack. Only one thread reports: a second thread that
// crashes meanwhile waits, and a crash inside the report ends the process.
//
// Everything here that the handler may call is async-signal-safe: SafeText
// formats into a fixed buffer, WriteFileSafely uses open, write and rename,
// DescribeAddress looks in a module table taken beforehand... except where a
// comment says otherwise.
#include <cstddef>
#include <cstdint>

namespace Vorn::Platform
{

struct CrashRegister
{
    const char* mName; // "RAX", ...
    uint64_t mValue;
    int mDigits;       // hexadecimal digits to print
};

struct CrashContext
{
    int mSignal = 0;
    int mSignalCode = 0;        // si_code
    uint32_t mExceptionCode = 0; // the Windows exception code of the same fault
    uintptr_t mFaultAddress = 0; // the address touched (SIGSEGV, SIGBUS), else the instruction
    long mSenderPid = 0;         // the process that sent the signal (0: the fault itself)
    uintptr_t mPC = 0;
    uintptr_t mSP = 0;
    long mThreadId = 0;
    static constexpr int kMaxRegisters = 32;
    CrashRegister mRegisters[kMaxRegisters];
    int mNumRegisters = 0;
    static constexpr int kMaxFrames = 64;
    void* mFrames[kMaxFrames];  // from the faulting instruction outwards
    int mNumFrames = 0;
};

using CrashHandlerFn = void (*)(const CrashContext& theContext);

// Installs the handler for the fatal signals (on an alternate stack of its
// own); a second call replaces the function. Not signal-safe.
bool InstallCrashSignals(CrashHandlerFn theHandler);
// Puts the previous actions back.
void RemoveCrashSignals();
// The running thread's kernel id.
long CurrentThreadId();
// "SIGSEGV", ...; "signal" for another number.
const char* SignalName(int theSignal);
// Ends the process as the signal would have, without running any handler.
[[noreturn]] void EndProcessAfterCrash(int theSignal);
// Sleeps (signal-safe).
void SafeSleepMs(int theMs);

// The module holding an address, and the nearest exported symbol below it
// when there is one. dladdr is not on POSIX's list of safe functions, but it
// only reads the loader's tables, which a crash in the program leaves alone.
struct AddressInfo
{
    const char* mModulePath = nullptr;
    uintptr_t mModuleBase = 0;
    const char* mSymbol = nullptr;
    uintptr_t mSymbolAddress = 0;
};
bool DescribeAddress(uintptr_t theAddress, AddressInfo& theInfo);

// System facts for the report: kernel name, release, version and machine.
bool GetSystemDescription(char* theBuffer, size_t theSize);

// Text in a caller's fixed buffer; it never allocates, and what does not fit
// is dropped (the text stays terminated).
class SafeText
{
public:
    SafeText(char* theBuffer, size_t theCapacity);
    SafeText& Add(const char* theText);
    SafeText& Add(const char* theText, size_t theLength);
    SafeText& AddChar(char c);
    // Upper-case hexadecimal, at least theDigits digits.
    SafeText& AddHex(uint64_t theValue, int theDigits = 1, bool lowerCase = false);
    SafeText& AddDec(int64_t theValue, int theDigits = 1);
    const char* Get() const { return mBuffer; }
    size_t Length() const { return mLength; }

private:
    char* mBuffer;
    size_t mCapacity;
    size_t mLength = 0;
};

// Writes the bytes to a temporary file beside thePath and renames it over
// thePath, making the missing folders of the path first; false when any
// step failed.
bool WriteFileSafely(const char* thePath, const char* theData, size_t theSize);

} // namespace Vorn::Platform
