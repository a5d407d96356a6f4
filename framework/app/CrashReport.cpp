// The crash report: the exception table, the signal-safe formatting of the
// report and its writing, the map-file symbols, and the steps that follow
// once the report is on disk.
#include "framework/app/CrashReport.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <vector>

#include "framework/app/CrashWindows.h"
#include "framework/app/VornAppBase.h"
#include "framework/core/Common.h"
#include "platform/os/Clock.h"
#include "platform/os/CrashSignals.h"
#include "platform/os/Files.h"

namespace Vorn
{

// The handler reads this once with load(); when it is null the report has no application lines,
// nothing is hidden, no demo is saved, and the crash window offers no sending.
std::atomic<VornAppBase*> gCrashReportApp{nullptr};
std::string gCrashTitle;
// Holds the report without the extra final line end that the file on disk carries; the crash
// window shows it and the upload sends it as "errortext".
std::string gCrashText;
std::wstring gCrashAttachmentPath;
// BuildCrashReport clears this on each run and sets it only when a demo was saved or the
// application named an extra file.
bool gCrashAttach = false;
// ShowCrashWindow clears this on entry; either window sets it to end the crash window's loop.
std::atomic<bool> gCrashWindowClose{false};

namespace
{

using Platform::SafeText;

// Written before any crash, read by the handler: a plain character array.
char gCrashPath[4096] = "crash.txt";
// The report buffer of the handler (no allocation after a crash).
char gReportBuffer[128 * 1024];

struct ExceptionName
{
    uint32_t mCode;
    const char* mName;
};
// GetExceptionName scans this in order and returns the first matching name; a code that is not
// listed gives null, and the report then reads "Unknown exception".
const ExceptionName kExceptionNames[] = {
    {0x40000005, "Segment Notification"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},
    {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},
    {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},
};

// The file-name part of a path, without copying (signal-safe).
const char* FileNamePart(const char* thePath)
{
    // A null path gives an empty name, so a caller may pass a module path that the lookup left
    // unset.
    if (thePath == nullptr)
        return "";
    // Keeps a pointer just past the last separator seen, so "bin/x/game.so" gives "game.so", and a
    // path that ends in a separator gives "".
    const char* aName = thePath;
    for (const char* p = thePath; *p; p++)
        if (*p == '/' || *p == '\\')
            aName = p + 1;
    return aName;
}

// A code address as module, section 1 (the whole module) and offset.
void AddLogicalAddress(SafeText& theText, uintptr_t theAddress, Platform::AddressInfo& theInfo, bool& theFound)
{
    // The result also goes out through theFound and theInfo, so the caller can print the module
    // and symbol from this same lookup without a second one.
    theFound = Platform::DescribeAddress(theAddress, theInfo);
    uint64_t anOffset = theFound ? theAddress - theInfo.mModuleBase : 0;
    // Prints section 1 and the offset from the module base when the address is found, and
    // 0000:00000000 when it is not; an address 0x401234 in a module based at 0x400000 prints
    // "0001:00001234", the form ApplyMapFileSymbols later replaces.
    theText.AddHex(theFound ? 1 : 0, 4).AddChar(':').AddHex(anOffset, 8);
}

// The cast matters because passing a negative char to isxdigit is undefined behaviour.
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::string Demangle(const std::string& theName)
{
    int aStatus = 0;
    // __cxa_demangle returns a malloc'd buffer, so both paths free it; when demangling fails (a
    // plain C name, for example) the name comes back unchanged.
    char* aText = abi::__cxa_demangle(theName.c_str(), nullptr, nullptr, &aStatus);
    if (aText == nullptr || aStatus != 0)
    {
        std::free(aText);
        return theName;
    }
    std::string aResult = aText;
    std::free(aText);
    return aResult;
}

void OnCrashSignal(const Platform::CrashContext& theContext) { BuildCrashReport(theContext); }

#if defined(__SANITIZE_ADDRESS__)
// Set for GCC's address sanitizer, or for clang's address or undefined-behaviour sanitizer.
#define VORN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define VORN_SANITIZED 1
#endif
#endif

// Installed before the entry point, removed at process exit. Builds with
// the sanitizers keep their own reports.
struct CrashHandlerInstaller
{
    // A namespace-scope object, so this constructor runs during static initialisation, before
    // main.
    CrashHandlerInstaller()
    {
#ifndef VORN_SANITIZED
        InstallCrashHandler();
#endif
    }
    // Runs in sanitized builds too, where nothing was installed.
    ~CrashHandlerInstaller() { RemoveCrashHandler(); }
} gCrashHandlerInstaller;

} // namespace

bool InstallCrashHandler()
{
    GetTickCountMs(); // the clock's origin is taken now, not in the handler
    return Platform::InstallCrashSignals(OnCrashSignal);
}

void RemoveCrashHandler() { Platform::RemoveCrashSignals(); }

void SetCrashReportFolder(const std::string& theFolder)
{
    // Backslashes become slashes, and a slash is added only to a non-empty folder, so "C:\Data"
    // gives "C:/Data/crash.txt" and "" gives "crash.txt" in the current folder.
    std::string aPath = theFolder;
    for (char& c : aPath)
        if (c == '\\')
            c = '/';
    if (!aPath.empty() && aPath.back() != '/' && aPath.back() != '\\')
        aPath += '/';
    aPath += "crash.txt";
    // The +1 counts the terminator; a path too long for the fixed array falls back to "crash.txt"
    // instead of being cut short.
    if (aPath.size() + 1 > sizeof(gCrashPath))
        aPath = "crash.txt";
    // Copies the terminator too, so the handler reads a complete C string without touching any
    // std::string.
    std::memcpy(gCrashPath, aPath.c_str(), aPath.size() + 1);
}

std::string GetCrashReportPath() { return gCrashPath; }

const char* GetExceptionName(uint32_t theCode)
{
    for (const ExceptionName& anEntry : kExceptionNames)
        if (anEntry.mCode == theCode)
            return anEntry.mName;
    return nullptr;
}

std::string GetFileNamePart(const std::string& thePath) { return FileNamePart(thePath.c_str()); }

bool ParseHexDigits(const std::string& theText, uint32_t& theValue)
{
    // Taking at most 8 digits keeps the value within 32 bits. "1A3f" gives 0x1A3F = 6719. On
    // false, theValue may hold the digits accumulated so far, so callers must ignore it.
    theValue = 0;
    if (theText.empty() || theText.size() > 8)
        return false;
    for (char c : theText)
    {
        if (!IsHex(c))
            return false;
        theValue = theValue * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                             ? c - '0'
                                                             : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    return true;
}

void FormatCrashAppLines(SafeText& theText, const VornAppBase& theApp, uint32_t theNowTick)
{
    // Unsigned subtraction keeps the difference correct across a wrap of the tick counter; 3725000
    // ms gives 3725 s, shown as "01:02:05".
    uint32_t aSeconds = (theNowTick - theApp.mStartTick) / 1000;
    theText.Add("Product: ").Add(theApp.mProdName.c_str()).Add("\r\n");
    theText.Add("Version: ").Add(theApp.mProductVersion.c_str()).Add("\r\n");
    theText.Add("Time Loaded: ")
        .AddDec(aSeconds / 3600, 2)
        .AddChar(':')
        .AddDec(aSeconds / 60 % 60, 2)
        .AddChar(':')
        .AddDec(aSeconds % 60, 2);
    // The value printed is the inverse of mIsWindowed.
    theText.Add("\r\nFullscreen: ").Add(theApp.mIsWindowed ? "No" : "Yes");
    theText.Add("\r\nPrimary ThreadId: ").AddHex(static_cast<uint64_t>(theApp.mCrashMainThreadId)).Add("\r\n");
}

void FormatCrashReport(SafeText& theText, const Platform::CrashContext& c, const VornAppBase* theApp,
                       uint32_t theNowTick)
{
    const char* aName = GetExceptionName(c.mExceptionCode);
    if (aName != nullptr)
        theText.Add("Exception: ").Add(aName).Add(" (code 0x");
    else
        theText.Add("Unknown exception: (code 0x");
    theText.AddHex(c.mExceptionCode, 1, true).Add(") at address ").AddHex(c.mPC, 8);
    theText.Add(" in thread ").AddHex(static_cast<uint64_t>(c.mThreadId)).Add("\r\n");
    theText.Add("Signal: ").Add(Platform::SignalName(c.mSignal)).Add(" (").AddDec(c.mSignal).Add("), code ");
    theText.AddDec(c.mSignalCode);
    // A non-zero sender pid means another process sent the signal, so the pid is printed in place
    // of the fault address.
    if (c.mSenderPid != 0)
        theText.Add(", sent by process ").AddDec(c.mSenderPid).Add("\r\n");
    else
        theText.Add(", fault address ").AddHex(c.mFaultAddress, 8).Add("\r\n");

    Platform::AddressInfo anInfo;
    // This lookup serves only the Module line; AddLogicalAddress repeats it and overwrites anInfo
    // and aFound.
    bool aFound = Platform::DescribeAddress(c.mPC, anInfo);
    theText.Add("Module: ").Add(aFound ? FileNamePart(anInfo.mModulePath) : "").Add("\r\n");
    theText.Add("Logical Address: ");
    AddLogicalAddress(theText, c.mPC, anInfo, aFound);
    theText.Add("\r\n\r\n");

    // The stack: address, logical address, module, and the nearest exported
    // symbol with the distance from it.
    for (int i = 0; i < c.mNumFrames; i++)
    {
        uintptr_t anAddress = reinterpret_cast<uintptr_t>(c.mFrames[i]);
        theText.AddHex(anAddress, 16).Add("  ");
        // anInfo and aFound are refreshed for each frame here, so the module and symbol printed
        // after it belong to this frame.
        AddLogicalAddress(theText, anAddress, anInfo, aFound);
        theText.AddChar(' ').Add(aFound ? FileNamePart(anInfo.mModulePath) : "");
        if (aFound && anInfo.mSymbol != nullptr)
            theText.AddChar(' ').Add(anInfo.mSymbol).Add("+0x").AddHex(anAddress - anInfo.mSymbolAddress);
        theText.Add("\r\n");
    }
    theText.Add("\r\n");

    // Registers, six to a line.
    for (int i = 0; i < c.mNumRegisters; i++)
    {
        const Platform::CrashRegister& r = c.mRegisters[i];
        theText.Add(r.mName).AddChar(':').AddHex(r.mValue, r.mDigits);
        // Ends a line after every sixth register and after the last; eight registers give a line
        // of six and a line of two.
        theText.Add(i + 1 == c.mNumRegisters || (i + 1) % 6 == 0 ? "\r\n" : " ");
    }
    theText.Add("\r\n");

    // A fixed stack buffer, so no allocation; the OS line is left out when the description fails.
    char aSystem[512];
    if (Platform::GetSystemDescription(aSystem, sizeof(aSystem)))
        theText.Add("OS Ver: ").Add(aSystem).Add("\r\n");

    // BuildCrashReport passes null and adds these lines itself, so it knows where the body ends.
    if (theApp != nullptr)
    {
        theText.Add("\r\n");
        FormatCrashAppLines(theText, *theApp, theNowTick);
    }
}

std::string ApplyMapFileSymbols(const std::string& theReport, const std::string& theMapText)
{
    using Key = std::pair<uint32_t, uint32_t>;
    // Keyed by (segment, offset) in sorted order, so upper_bound followed by one step back finds
    // the nearest symbol at or below an address.
    std::map<Key, std::string> aSymbols;
    struct LineEntry
    {
        std::string mFile;
        int mLine;
    };
    std::map<Key, LineEntry> aLines;

    std::string aSourceFile;
    size_t aPos = 0;
    while (aPos < theMapText.size())
    {
        size_t anEnd = theMapText.find('\n', aPos);
        if (anEnd == std::string::npos)
            anEnd = theMapText.size();
        // Each line is cut at 4096 characters; at the last line anEnd equals the size, so aPos
        // moves past the end and the loop stops.
        std::string aLine = theMapText.substr(aPos, std::min<size_t>(anEnd - aPos, 4096));
        aPos = anEnd + 1;
        if (!aLine.empty() && aLine.back() == '\r')
            aLine.pop_back();

        uint32_t aSegment, anOffset;
        // A symbol line has segment digits at columns 1 to 4, a colon at 5, offset digits at 6 to
        // 13, a blank at 20 and a name from 21 up to the next blank; a name with no blank after it
        // is skipped.
        if (aLine.size() > 22 && aLine[5] == ':')
        {
            if (!ParseHexDigits(aLine.substr(1, 4), aSegment) || !ParseHexDigits(aLine.substr(6, 8), anOffset))
                continue;
            if (aLine[20] == ' ')
            {
                size_t aBlank = aLine.find(' ', 21);
                if (aBlank != std::string::npos)
                    aSymbols[{aSegment, anOffset}] = aLine.substr(21, aBlank - 21);
            }
        }
        else if (aLine.compare(0, 12, "Line numbers") == 0)
        {
            // The source file is taken from between the first '(' and the last ')', or is the
            // whole line when they are missing, and it applies to every 80-character line that
            // follows.
            size_t anOpen = aLine.find('(');
            size_t aClose = aLine.rfind(')');
            size_t aFrom = anOpen == std::string::npos ? 0 : anOpen + 1;
            size_t aTo = aClose == std::string::npos || aClose < aFrom ? aLine.size() : aClose;
            aSourceFile = aLine.substr(aFrom, aTo - aFrom);
        }
        else if (!aSourceFile.empty() && aLine.size() == 80)
        {
            for (size_t c = 0; c < 80; c += 20)
            {
                if (!ParseHexDigits(aLine.substr(c + 7, 4), aSegment) ||
                    !ParseHexDigits(aLine.substr(c + 12, 8), anOffset))
                    continue;
                aLines[{aSegment, anOffset}] = LineEntry{aSourceFile, std::atoi(aLine.substr(c, 6).c_str())};
            }
        }
    }
    // A map that yields nothing leaves the report as it was.
    if (aSymbols.empty() && aLines.empty())
        return theReport;

    // Each address is looked up once and the scan goes on after what was
    // put in its place, so the scan ends whatever the names hold.
    std::string aResult;
    size_t aCopied = 0;
    // Starting at 4 leaves room for the four segment digits; the bound leaves room for the eight
    // offset digits after the colon.
    for (size_t p = 4; p + 9 <= theReport.size(); p++)
    {
        if (theReport[p] != ':')
            continue;
        uint32_t aSegment, anOffset;
        // Any colon with four hex digits before it and eight after it is taken as an address,
        // whatever line it sits in.
        if (!ParseHexDigits(theReport.substr(p - 4, 4), aSegment) ||
            !ParseHexDigits(theReport.substr(p + 1, 8), anOffset))
            continue;
        auto aSymbol = aSymbols.upper_bound({aSegment, anOffset});
        // An address with no symbol at or below it in the same segment is left as it stands.
        if (aSymbol == aSymbols.begin() || (--aSymbol)->first.first != aSegment)
            continue;
        std::string aText = Demangle(aSymbol->second);
        // A symbol at 0001:00001200 and an address 0001:00001234 give "Name+0x34"; an exact match
        // gets no suffix.
        uint32_t aDistance = anOffset - aSymbol->first.second;
        if (aDistance != 0)
            aText += FormatString("+0x%X", aDistance);
        auto aLineEntry = aLines.upper_bound({aSegment, anOffset});
        if (aLineEntry != aLines.begin() && (--aLineEntry)->first.first == aSegment)
            aText += FormatString("\r\n    %s line %d +0x%X", aLineEntry->second.mFile.c_str(),
                                  aLineEntry->second.mLine, anOffset - aLineEntry->first.second);
        // Copies the text since the last replacement, up to the first of the four segment digits.
        aResult.append(theReport, aCopied, p - 4 - aCopied);
        aResult += aText;
        // Resumes copying after the eight offset digits, so the address itself is dropped.
        aCopied = p + 9;
        p = aCopied + 3; // the next ':' can be no nearer than 4 characters on
    }
    // When nothing was replaced, aCopied is still 0 and the result equals the report.
    aResult.append(theReport, aCopied, std::string::npos);
    return aResult;
}

void BuildCrashReport(const Platform::CrashContext& theContext)
{
    // 1. The report, on disk with signal-safe calls only.
    VornAppBase* anApp = gCrashReportApp.load();
    SafeText aReport(gReportBuffer, sizeof(gReportBuffer));
    // Passing null ends the body before the application lines; aBodyLength marks that point so the
    // application's own text can later take their place.
    FormatCrashReport(aReport, theContext, nullptr, GetTickCountMs());
    const size_t aBodyLength = aReport.Length();
    if (anApp != nullptr)
    {
        aReport.Add("\r\n");
        FormatCrashAppLines(aReport, *anApp, GetTickCountMs());
    }
    const size_t aReportLength = aReport.Length();
    aReport.Add("\r\n"); // the file holds the report and one more line end
    // The disk copy is written before anything that may allocate, so a second fault later still
    // leaves this report behind.
    Platform::WriteFileSafely(gCrashPath, aReport.Get(), aReport.Length());

    // 2. The rest may allocate and call into the window system: the report
    // is already safe.
    {
        Platform::AddressInfo anInfo;
        bool aFound = Platform::DescribeAddress(theContext.mPC, anInfo);
        // Uses the same section and offset as the Logical Address line, with the offset cast to 32
        // bits.
        gCrashTitle = FormatString("Exception at %04X:%08X", aFound ? 1 : 0,
                                   aFound ? static_cast<unsigned>(theContext.mPC - anInfo.mModuleBase) : 0u);
    }
    gCrashText.assign(aReport.Get(), aReportLength);
    bool aRewrite = false;
    if (anApp != nullptr)
    {
        // Hidden first, so the crash window is not drawn beneath the game.
        anApp->HideForCrashReport();
        // The application's own lines: a game may add to the base ones.
        std::string anInfo = anApp->BuildCrashInfoText();
        std::string aText(aReport.Get(), aBodyLength);
        if (!anInfo.empty())
            aText += "\r\n" + anInfo;
        // aRewrite records that the text now differs from what is on disk.
        aRewrite = aText != gCrashText;
        gCrashText = aText;
    }

    // Symbols of a linker map file in the working folder, when there is one.
    std::string aFolder = anApp != nullptr ? anApp->mChangeDirTo : Platform::GetCurrentFolder();
    Platform::FindData aData;
    // Only the first file that matches *.map is read.
    Platform::FindHandle aFind = Platform::FindFirstFile(AddTrailingSlash(aFolder) + "*.map", &aData);
    if (aFind != Platform::kInvalidFindHandle)
    {
        std::vector<uint8_t> aMap;
        // A failed read, or a map larger than 64 MiB, leaves the report without symbols.
        if (Platform::ReadWholeFile(AddTrailingSlash(aFolder) + aData.mFileName, aMap, 64u << 20))
        {
            std::string aText = ApplyMapFileSymbols(gCrashText, std::string(aMap.begin(), aMap.end()));
            aRewrite = aRewrite || aText != gCrashText;
            gCrashText = aText;
        }
        // Closed whether or not the read succeeded.
        Platform::FindClose(aFind);
    }
    // The file is rewritten only when the text changed, with the same trailing line end as the
    // first write.
    if (aRewrite)
    {
        std::string aText = gCrashText + "\r\n";
        Platform::WriteFileSafely(gCrashPath, aText.data(), aText.size());
    }

    // A demo being recorded is saved and offered as the attachment.
    gCrashAttach = false;
    if (anApp != nullptr)
    {
        // A demo is offered only when one was being recorded and saving it succeeds.
        if (anApp->mRecordingDemo && anApp->SaveDemoAfterCrash())
        {
            gCrashAttachmentPath = anApp->mDemoFileName;
            gCrashAttach = true;
        }
        std::string anExtra = anApp->GetExtraCrashInfo();
        // A non-empty extra path replaces the demo as the attachment.
        if (!anExtra.empty())
        {
            gCrashAttachmentPath = ToWideString(anExtra);
            gCrashAttach = true;
        }
        anApp->mRecordingDemo = false;
        anApp->mPlayingDemo = false;
    }

    // Blocks until a button or the round limit closes the window.
    ShowCrashWindow();
}

} // namespace Vorn
