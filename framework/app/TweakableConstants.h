#pragma once
// Tweakable constants: a constant written in the source as M(value) (or M1
// to M9, for several on one line) registers itself where it is first used,
// and a developer key (Ctrl+R during a demo playback) reads the source files
// of every registered constant again when one of them changed since the
// program was built, storing the new values in the constants' records.
//
// The marker of a constant is "VORNMODVAL" followed by its source file, a
// counter, ',' and its line; the counter orders constants of one line.
#include <cstdint>
#include <string>

namespace Vorn
{

struct ModValRecord
{
    bool mChanged = false; // a reparse stored a value
    int32_t mInt = 0;
    double mDouble = 0;
    std::string mString;
};

// Registers the constant of the marker (once; the same record after); null
// for a marker without a counter and line.
ModValRecord* RegisterModVal(const char* theMarker);
// Reads the source files of the registered constants again. True when one
// was newer than the program (or the last reparse); every failure and the
// "no change" warning is shown in a message box, and the result is false.
bool ReparseModValues();
// The text of the last message box ReparseModValues showed.
std::string GetModValMessage();
// Forgets every registration and the baseline date (tests).
void ResetModValues();

inline int ModValue(ModValRecord* theRecord, int theValue) { return theRecord && theRecord->mChanged ? theRecord->mInt : theValue; }
inline double ModValue(ModValRecord* theRecord, double theValue)
{
    return theRecord && theRecord->mChanged ? theRecord->mDouble : theValue;
}
inline float ModValue(ModValRecord* theRecord, float theValue)
{
    return theRecord && theRecord->mChanged ? float(theRecord->mDouble) : theValue;
}
inline const char* ModValue(ModValRecord* theRecord, const char* theValue)
{
    return theRecord && theRecord->mChanged ? theRecord->mString.c_str() : theValue;
}

} // namespace Vorn

#define VORN_MODVAL_STR2(x) #x
#define VORN_MODVAL_STR(x) VORN_MODVAL_STR2(x)
#define VORN_MODVAL(value)                                                                                         \
    ::Vorn::ModValue(                                                                                              \
        [] {                                                                                                       \
            static ::Vorn::ModValRecord* aRecord =                                                                 \
                ::Vorn::RegisterModVal("VORNMODVAL" __FILE__ VORN_MODVAL_STR(__COUNTER__) "," VORN_MODVAL_STR(__LINE__)); \
            return aRecord;                                                                                        \
        }(),                                                                                                       \
        value)
