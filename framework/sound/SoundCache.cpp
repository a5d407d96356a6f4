// Cache file paths and layout.
#include "framework/sound/SoundCache.h"

#include "framework/core/Common.h"
#include "platform/os/Files.h"

namespace Vorn
{

std::wstring GetSoundCachePath(const std::string& theName)
{
    // A second character of ':' counts as a drive letter; such names, and rooted ones, get no
    // cache file.
    if (theName.size() <= 2 || theName[0] == '\\' || theName[0] == '/' || theName[1] == ':')
        return std::wstring();
    for (const std::string& aPart : Platform::SplitPath(theName))
        if (aPart == "..")
            return std::wstring();
    // Without a data folder there is nowhere to cache, so the empty path means "no cache".
    std::wstring aFolder = GetAppDataFolder();
    if (aFolder.empty())
        return std::wstring();
    // For example "sfx/hit" gives the data folder followed by "cached/sfx/hit.wav".
    return aFolder + L"cached/" + StringToWString(theName) + L".wav";
}

namespace
{

// Little-endian, lowest byte first, as RIFF stores its numbers.
void Put32(std::vector<uint8_t>& theOut, uint32_t theValue)
{
    for (int i = 0; i < 4; i++)
        theOut.push_back(static_cast<uint8_t>(theValue >> (8 * i)));
}

void Put16(std::vector<uint8_t>& theOut, uint16_t theValue)
{
    theOut.push_back(static_cast<uint8_t>(theValue));
    theOut.push_back(static_cast<uint8_t>(theValue >> 8));
}

void PutTag(std::vector<uint8_t>& theOut, const char* theTag) { theOut.insert(theOut.end(), theTag, theTag + 4); }

} // namespace

std::vector<uint8_t> BuildCachedWav(const Platform::PcmFormat& theFormat, const uint8_t* theSamples,
                                    uint32_t theLength, const std::string& theSourcePath, uint64_t theSourceTime,
                                    uint8_t theScramble)
{
    // The "dep " chunk holds a 16-bit length; the reader takes at most 255.
    std::string aSource = theSourcePath.substr(0, 255);
    uint32_t n = static_cast<uint32_t>(aSource.size());
    std::vector<uint8_t> anOut;
    // The 71 fixed bytes: 12 for the RIFF header, 24 for "fmt ", 18 for "dep " besides the name, 9
    // for "xor " and 8 for the "data" header.
    anOut.reserve(71 + size_t(n) + theLength);
    PutTag(anOut, "RIFF");
    // The RIFF size leaves out its own tag and size field: 71 - 8 = 63, plus the name and the
    // data.
    Put32(anOut, 63 + n + theLength);
    PutTag(anOut, "WAVE");
    PutTag(anOut, "fmt ");
    Put32(anOut, 16);
    uint16_t aBlockAlign = static_cast<uint16_t>(theFormat.BlockAlign());
    Put16(anOut, 1);
    Put16(anOut, static_cast<uint16_t>(theFormat.mChannels));
    Put32(anOut, theFormat.mSampleRate);
    Put32(anOut, theFormat.mSampleRate * aBlockAlign);
    Put16(anOut, aBlockAlign);
    Put16(anOut, static_cast<uint16_t>(theFormat.mBitsPerSample));
    PutTag(anOut, "dep ");
    // The chunk holds a 2-byte length, the name and an 8-byte time: n + 10 bytes.
    Put32(anOut, n + 10);
    Put16(anOut, static_cast<uint16_t>(n));
    anOut.insert(anOut.end(), aSource.begin(), aSource.end());
    // The 64-bit write time goes low word first, matching how ParseWav rebuilds it from aLow and
    // aHigh.
    Put32(anOut, static_cast<uint32_t>(theSourceTime));
    Put32(anOut, static_cast<uint32_t>(theSourceTime >> 32));
    PutTag(anOut, "xor ");
    // A 1-byte chunk with no pad byte after it; ParseWav skips a pad only when it is zero, and the
    // next byte here is the 'd' of "data".
    Put32(anOut, 1);
    anOut.push_back(theScramble);
    PutTag(anOut, "data");
    Put32(anOut, theLength);
    // Each sample byte is XORed with the scramble byte, so XORing again with the same byte, as
    // ParseWav does, restores it.
    for (uint32_t i = 0; i < theLength; i++)
        anOut.push_back(theSamples[i] ^ theScramble);
    return anOut;
}

} // namespace Vorn
