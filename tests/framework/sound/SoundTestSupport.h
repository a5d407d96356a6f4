/*
 * Builds sound files as strings for the reader and manager tests. Put16 and Put32 append integers
 * little-endian and Put32BE big-endian. Chunk puts an id and size before a body, Fmt and Riff nest
 * such chunks into a RIFF WAVE image, and Au lays a 24-byte header before its data. Bytes turns
 * any of these strings into the byte vector the parsers take. ProgramFolder switches the
 * process-wide current folder and data folder for its lifetime and puts both back in its
 * destructor.
 */
#pragma once
// Sound suite helpers: WAV and AU files written byte by byte, and a scratch
// program folder that is the current folder, with its own data folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Common.h"
#include "platform/os/Files.h"
#include "support/ScratchFolder.h"

namespace SoundTest
{

inline void Put16(std::string& o, uint32_t v) { o += char(v & 0xFF), o += char((v >> 8) & 0xFF); }
inline void Put32(std::string& o, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        o += char((v >> (8 * i)) & 0xFF);
}
inline void Put32BE(std::string& o, uint32_t v)
{
    for (int i = 3; i >= 0; i--)
        o += char((v >> (8 * i)) & 0xFF);
}

// No pad byte follows an odd-sized body, so a row that wants one appends it itself.
inline std::string Chunk(const std::string& theId, const std::string& theBody)
{
    std::string o = theId;
    Put32(o, uint32_t(theBody.size()));
    return o + theBody;
}

inline std::string Fmt(int theTag, int theChannels, uint32_t theRate, int theBits)
{
    std::string o;
    Put16(o, uint32_t(theTag));
    Put16(o, uint32_t(theChannels));
    Put32(o, theRate);
    // For 2 channels of 16 bits at 44100 Hz the block is 4 bytes and the byte rate is 176400.
    Put32(o, theRate * uint32_t(theChannels * theBits / 8));
    Put16(o, uint32_t(theChannels * theBits / 8));
    Put16(o, uint32_t(theBits));
    return Chunk("fmt ", o);
}

inline std::string Riff(const std::string& theChunks)
{
    std::string o = "RIFF";
    // The size counts the four "WAVE" bytes plus the chunks, leaving out the first eight bytes.
    Put32(o, uint32_t(theChunks.size() + 4));
    return o + "WAVE" + theChunks;
}

inline std::string Samples16(const std::vector<int16_t>& theSamples)
{
    std::string o;
    for (int16_t s : theSamples)
        Put16(o, uint16_t(s));
    return o;
}

inline std::string Wav16(int theChannels, uint32_t theRate, const std::vector<int16_t>& theSamples)
{
    return Riff(Fmt(1, theChannels, theRate, 16) + Chunk("data", Samples16(theSamples)));
}

inline std::string Au(uint32_t theOffset, uint32_t theSize, uint32_t theEncoding, uint32_t theRate,
                      uint32_t theChannels, const std::string& theData)
{
    std::string o = ".snd";
    Put32BE(o, theOffset);
    Put32BE(o, theSize);
    Put32BE(o, theEncoding);
    Put32BE(o, theRate);
    Put32BE(o, theChannels);
    // Only offsets between 24 and 1024 are padded with zeros up to the offset. Any other offset
    // leaves the data right after the header, so an offset can point inside the header or past the
    // file.
    if (theOffset > 24 && theOffset < 1024)
        o += std::string(theOffset - 24, '\0');
    return o + theData;
}

inline std::vector<uint8_t> Bytes(const std::string& theText) { return std::vector<uint8_t>(theText.begin(), theText.end()); }

// A scratch folder made the current folder, with data/ as the data folder.
class ProgramFolder : public ScratchFolder
{
public:
    ProgramFolder()
    {
        mOldFolder = Vorn::Platform::GetCurrentFolder();
        Vorn::Platform::SetCurrentFolder(Root().string());
        mOldDataFolder = Vorn::GetAppDataFolder();
        Vorn::SetAppDataFolder(Vorn::StringToWString(Path("data") + "/"));
    }
    ~ProgramFolder()
    {
        Vorn::Platform::SetCurrentFolder(mOldFolder);
        // Restores the saved value by assigning gAppDataFolder directly, then flushes the path
        // cache once both folders are back.
        Vorn::gAppDataFolder = mOldDataFolder;
        Vorn::Platform::FlushPathCache();
    }

private:
    std::string mOldFolder;
    std::wstring mOldDataFolder;
};

} // namespace SoundTest
