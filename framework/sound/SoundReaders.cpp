// WAV, AU and Ogg Vorbis readers over the bytes of a sound file.
#include "framework/sound/SoundReaders.h"

#include <tremor/ivorbiscodec.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstring>

#include "framework/core/PakInterface.h"
#include "platform/os/Files.h"

namespace Vorn
{

namespace
{

// A bounded cursor over the bytes: every read that would pass the end fails.
class ByteReader
{
public:
    ByteReader(const uint8_t* theData, size_t theSize) : mData(theData), mSize(theSize) {}
    size_t Pos() const { return mPos; }
    // Never wraps: Bytes keeps mPos within the data and SeekTo clamps it.
    size_t Left() const { return mSize - mPos; }
    bool AtEnd() const { return mPos >= mSize; }
    // A chunk size that runs past the data leaves the cursor at the end, where the chunk loop's
    // AtEnd check stops.
    void SeekTo(uint64_t thePos) { mPos = static_cast<size_t>(std::min<uint64_t>(thePos, mSize)); }
    bool Bytes(void* theOut, size_t theCount)
    {
        // Comparing with Left rather than mPos + theCount means a huge count cannot wrap around
        // and pass.
        if (theCount > Left())
            return false;
        std::memcpy(theOut, mData + mPos, theCount);
        mPos += theCount;
        return true;
    }
    bool U8(uint8_t& theOut) { return Bytes(&theOut, 1); }
    bool U16LE(uint16_t& theOut)
    {
        uint8_t b[2];
        if (!Bytes(b, 2))
            return false;
        theOut = uint16_t(b[0] | b[1] << 8);
        return true;
    }
    bool U32LE(uint32_t& theOut)
    {
        uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        theOut = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool U32BE(uint32_t& theOut)
    {
        uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        theOut = uint32_t(b[3]) | uint32_t(b[2]) << 8 | uint32_t(b[1]) << 16 | uint32_t(b[0]) << 24;
        return true;
    }
    const uint8_t* Here() const { return mData + mPos; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// Copies the bytes, each combined with theKey by exclusive-or, eight at a
// time: loading a cache file is mostly this loop.
void XorCopy(uint8_t* theOut, const uint8_t* theIn, size_t theCount, uint8_t theKey)
{
    if (theKey == 0)
    {
        std::memcpy(theOut, theIn, theCount);
        return;
    }
    // Multiplying by 0x0101010101010101 repeats the key in all eight bytes, so one 64-bit XOR
    // covers eight samples.
    const uint64_t aKey = 0x0101010101010101ull * theKey;
    size_t i = 0;
    for (; i + 8 <= theCount; i += 8)
    {
        uint64_t aWord;
        // Copying through a local word lets the buffers have any alignment.
        std::memcpy(&aWord, theIn + i, 8);
        aWord ^= aKey;
        std::memcpy(theOut + i, &aWord, 8);
    }
    // The last theCount % 8 bytes, one at a time.
    for (; i < theCount; i++)
        theOut[i] = theIn[i] ^ theKey;
}

bool IsTag(const char theTag[4], const char* theName) { return std::memcmp(theTag, theName, 4) == 0; }

} // namespace

bool ParseWav(const uint8_t* theData, size_t theSize, DecodedSound& theSound)
{
    ByteReader aReader(theData, theSize);
    char aTag[4];
    uint32_t aRiffSize = 0;
    if (!aReader.Bytes(aTag, 4) || !IsTag(aTag, "RIFF") || !aReader.U32LE(aRiffSize) || !aReader.Bytes(aTag, 4) ||
        !IsTag(aTag, "WAVE"))
        return false;
    // The default format stands when no "fmt " chunk comes before "data".
    Platform::PcmFormat aFormat; // 1 channel, 22050 Hz, 16 bits
    uint8_t aScramble = 0;
    // Chunks are read in file order until "data" succeeds or a read fails; unknown chunks are
    // skipped.
    for (;;)
    {
        if (aReader.AtEnd())
            return false;
        uint32_t aChunkSize = 0;
        if (!aReader.Bytes(aTag, 4) || !aReader.U32LE(aChunkSize))
            return false;
        // Kept so the next chunk is found by its declared size whatever this chunk's reading
        // consumed, e.g. an "fmt " of 18 bytes.
        uint64_t aChunkStart = aReader.Pos();
        if (IsTag(aTag, "fmt "))
        {
            uint16_t aTagValue = 0, aChannels = 0, aBlockAlign = 0, aBits = 0;
            uint32_t aRate = 0, aBytesPerSecond = 0;
            if (!aReader.U16LE(aTagValue) || !aReader.U16LE(aChannels) || !aReader.U32LE(aRate) ||
                !aReader.U32LE(aBytesPerSecond) || !aReader.U16LE(aBlockAlign) || !aReader.U16LE(aBits))
                return false;
            // Only uncompressed PCM (format tag 1) is accepted; the byte rate and block align are
            // read only to move past them.
            if (aTagValue != 1)
                return false;
            aFormat.mChannels = aChannels;
            aFormat.mSampleRate = aRate;
            aFormat.mBitsPerSample = aBits;
        }
        else if (IsTag(aTag, "dep "))
        {
            uint16_t aLength = 0;
            if (!aReader.U16LE(aLength))
                return false;
            // At most 255 name bytes are taken, the writer's cap, before the two time words.
            aLength = std::min<uint16_t>(aLength, 255);
            std::string aName(aLength, '\0');
            uint32_t aLow = 0, aHigh = 0;
            if (!aReader.Bytes(aName.data(), aLength) || !aReader.U32LE(aLow) || !aReader.U32LE(aHigh))
                return false;
            // A source whose write time has changed since caching, or which is gone, makes the
            // whole file fail, so the source is decoded again.
            if (GetSourceWriteTime(aName) != (uint64_t(aHigh) << 32 | aLow))
                return false;
        }
        else if (IsTag(aTag, "xor "))
        {
            if (!aReader.U8(aScramble))
                return false;
        }
        else if (IsTag(aTag, "data"))
        {
            // The data must be in the file and of a format the mixer plays.
            if (aChunkSize > aReader.Left() || aChunkSize > Platform::kMaxPcmBytes || !aFormat.IsValid() ||
                aChunkSize == 0)
                return false;
            theSound.mFormat = aFormat;
            theSound.mSamples.resize(aChunkSize);
            // With no "xor " chunk the key stays 0 and this is a plain copy.
            XorCopy(theSound.mSamples.data(), aReader.Here(), aChunkSize, aScramble);
            return true;
        }
        uint64_t aNext = aChunkStart + aChunkSize;
        // A standard writer pads an odd chunk with a zero byte; a cache file's 1-byte "xor " chunk
        // is followed directly by 'd', which is not skipped.
        if ((aChunkSize & 1) != 0 && aNext < theSize && theData[aNext] == 0)
            aNext++; // the pad byte of a standard RIFF file
        aReader.SeekTo(aNext);
    }
}

int16_t MuLawToLinear(uint8_t theByte)
{
    // The byte's bits are inverted, with the sign bit ignored: 0xFF gives k = 0 and magnitude 0;
    // 0x00 gives k = 127, e = 7, m = 15, magnitude (248 << 7) - 128 = 31616, negative since the
    // byte is below 128.
    int k = 255 - (theByte | 128);
    int e = k / 16;
    int m = k % 16;
    int aMagnitude = ((8 * m + 128) << e) - 128;
    return static_cast<int16_t>(theByte < 128 ? -aMagnitude : aMagnitude);
}

bool ParseAu(const uint8_t* theData, size_t theSize, DecodedSound& theSound)
{
    ByteReader aReader(theData, theSize);
    char aMagic[4];
    uint32_t anOffset = 0, aSize = 0, anEncoding = 0, aRate = 0, aChannels = 0;
    if (!aReader.Bytes(aMagic, 4) || !IsTag(aMagic, ".snd") || !aReader.U32BE(anOffset) || !aReader.U32BE(aSize) ||
        !aReader.U32BE(anEncoding) || !aReader.U32BE(aRate) || !aReader.U32BE(aChannels))
        return false;
    // The data start after the 24-byte header and no later than the end of the file.
    if (anOffset < 24 || anOffset > theSize)
        return false;
    uint64_t anAvailable = theSize - anOffset;
    // 0xFFFFFFFF means "unknown": the data run to the end of the file.
    uint64_t aDataSize = aSize == 0xFFFFFFFFu ? anAvailable : aSize;
    // A declared size larger than what follows the offset, or zero, is refused.
    if (aDataSize > anAvailable || aDataSize == 0)
        return false;
    Platform::PcmFormat aFormat;
    // A huge channel count becomes 3, which IsValid rejects, instead of wrapping in the int cast.
    aFormat.mChannels = static_cast<int>(std::min<uint32_t>(aChannels, 3));
    aFormat.mSampleRate = aRate;
    // Encoding 1 is mu-law, expanded to 16 bits; encoding 2 is 8-bit linear.
    if (anEncoding == 1)
        aFormat.mBitsPerSample = 16;
    else if (anEncoding == 2)
        aFormat.mBitsPerSample = 8;
    else
        return false;
    // Sizes in 64 bits: a doubled 32-bit size does not wrap.
    uint64_t aPcmLength = anEncoding == 1 ? 2 * aDataSize : aDataSize;
    if (!aFormat.IsValid() || aPcmLength > Platform::kMaxPcmBytes)
        return false;
    const uint8_t* aSource = theData + anOffset;
    theSound.mFormat = aFormat;
    theSound.mSamples.resize(static_cast<size_t>(aPcmLength));
    uint8_t* anOut = theSound.mSamples.data();
    for (uint64_t i = 0; i < aDataSize; i++)
    {
        if (anEncoding == 1)
        {
            int16_t aSample = MuLawToLinear(aSource[i]);
            // Stored low byte first, the little-endian 16-bit layout the mixer takes.
            anOut[2 * i] = static_cast<uint8_t>(aSample & 0xFF);
            anOut[2 * i + 1] = static_cast<uint8_t>((aSample >> 8) & 0xFF);
        }
        else
            anOut[i] = static_cast<uint8_t>(aSource[i] ^ 0x80);
    }
    return true;
}

namespace
{

struct MemoryFile
{
    const uint8_t* mData;
    size_t mSize;
    size_t mPos;
};

size_t MemoryRead(void* theOut, size_t theSize, size_t theCount, void* theSource)
{
    auto* aFile = static_cast<MemoryFile*>(theSource);
    if (theSize == 0)
        return 0;
    // Only whole items of theSize bytes are copied; a partial one at the end is left unread.
    size_t aCount = std::min(theCount, (aFile->mSize - aFile->mPos) / theSize);
    if (aCount == 0)
        return 0; // an empty file has no data pointer to copy from
    std::memcpy(theOut, aFile->mData + aFile->mPos, aCount * theSize);
    aFile->mPos += aCount * theSize;
    return aCount;
}

int MemorySeek(void* theSource, ogg_int64_t theOffset, int theOrigin)
{
    auto* aFile = static_cast<MemoryFile*>(theSource);
    // Any origin other than SEEK_SET or SEEK_CUR is taken as SEEK_END.
    int64_t aBase = theOrigin == SEEK_SET ? 0 : theOrigin == SEEK_CUR ? int64_t(aFile->mPos) : int64_t(aFile->mSize);
    int64_t aPos = aBase + theOffset;
    // A target before the start or past the end fails with -1 and leaves the position unchanged.
    if (aPos < 0 || aPos > int64_t(aFile->mSize))
        return -1;
    aFile->mPos = static_cast<size_t>(aPos);
    return 0;
}

int MemoryClose(void*) { return 0; }

long MemoryTell(void* theSource) { return static_cast<long>(static_cast<MemoryFile*>(theSource)->mPos); }

} // namespace

bool DecodeOgg(const uint8_t* theData, size_t theSize, DecodedSound& theSound)
{
    MemoryFile aFile{theData, theSize, 0};
    ov_callbacks aCallbacks{MemoryRead, MemorySeek, MemoryClose, MemoryTell};
    OggVorbis_File aVorbis;
    // On an open failure nothing is decoded and false is returned straight away.
    if (ov_open_callbacks(&aFile, &aVorbis, nullptr, 0, aCallbacks) < 0)
        return false;
    bool anOk = false;
    vorbis_info* anInfo = ov_info(&aVorbis, -1);
    // Passing -1 asks for the info and the length in samples per channel over the whole file.
    ogg_int64_t aTotal = ov_pcm_total(&aVorbis, -1);
    if (anInfo != nullptr && anInfo->channels >= 1 && anInfo->channels <= 2 && aTotal > 0)
    {
        Platform::PcmFormat aFormat;
        aFormat.mChannels = anInfo->channels;
        aFormat.mBitsPerSample = 16;
        // Clamped so the cast cannot wrap; IsValid then rejects rates outside the playable range.
        aFormat.mSampleRate = static_cast<uint32_t>(std::clamp<long>(anInfo->rate, 0, 1000000));
        // For example, 44100 stereo samples at 16 bits have a block align of 4 and give 176400
        // bytes.
        uint64_t aLength = uint64_t(aTotal) * uint64_t(aFormat.BlockAlign());
        // A negative or huge total length is refused before anything is allocated.
        if (aFormat.IsValid() && aTotal <= ogg_int64_t(Platform::kMaxPcmBytes) && aLength <= Platform::kMaxPcmBytes)
        {
            theSound.mFormat = aFormat;
            theSound.mSamples.clear();
            char aChunk[4096];
            int aBitstream = 0;
            // Reads stop at the expected length, at the end of the stream (0) or on an error
            // (negative); only an exact length succeeds.
            while (theSound.mSamples.size() < aLength)
            {
                long aWant = static_cast<long>(std::min<uint64_t>(sizeof(aChunk), aLength - theSound.mSamples.size()));
                long aGot = ov_read(&aVorbis, aChunk, static_cast<int>(aWant), &aBitstream);
                if (aGot <= 0)
                    break;
                theSound.mSamples.insert(theSound.mSamples.end(), aChunk, aChunk + aGot);
            }
            anOk = theSound.mSamples.size() == aLength;
        }
    }
    // Reached on every path after a successful open, so the decoder state is always freed.
    ov_clear(&aVorbis);
    return anOk;
}

namespace
{

bool ReadOpenFile(PakFileHandle* theFile, std::vector<uint8_t>& theBytes)
{
    // Each path below closes a non-null file before returning.
    if (theFile == nullptr)
        return false;
    theBytes.clear();
    // One read when the size is known, so the bytes are copied once.
    if (PakSeek(theFile, 0, SEEK_END) == 0)
    {
        int aSize = PakTell(theFile);
        PakSeek(theFile, 0, SEEK_SET);
        // A negative or oversized size falls through to the chunked read, which applies the same
        // cap.
        if (aSize >= 0 && size_t(aSize) <= kMaxSoundFileBytes)
        {
            theBytes.resize(size_t(aSize));
            bool anOk = PakRead(theBytes.data(), 1, theBytes.size(), theFile) == theBytes.size();
            PakCloseFile(theFile);
            return anOk;
        }
    }
    // The size is unknown here, so 64 KiB chunks are appended until a short read.
    PakSeek(theFile, 0, SEEK_SET);
    uint8_t aChunk[65536];
    bool anOk = true;
    for (;;)
    {
        size_t aGot = PakRead(aChunk, 1, sizeof(aChunk), theFile);
        // Going past kMaxSoundFileBytes fails the whole read rather than returning a cut-off file.
        if (theBytes.size() + aGot > kMaxSoundFileBytes)
        {
            anOk = false;
            break;
        }
        theBytes.insert(theBytes.end(), aChunk, aChunk + aGot);
        // A read shorter than the chunk ends the loop, whether at the end of the file or on an
        // error.
        if (aGot < sizeof(aChunk))
            break;
    }
    PakCloseFile(theFile);
    return anOk;
}

} // namespace

bool ReadSoundFile(const std::string& thePath, std::vector<uint8_t>& theBytes)
{
    return ReadOpenFile(PakOpenFile(thePath), theBytes);
}

bool ReadSoundFileFromDisk(const std::wstring& thePath, std::vector<uint8_t>& theBytes)
{
    return ReadOpenFile(PakOpenFileWide(thePath), theBytes);
}

uint64_t GetSourceWriteTime(const std::string& thePath)
{
    if (thePath.empty())
        return 0;
    // An archive entry's time wins over the disk file of the same name.
    if (PakInterface* aPak = GetSharedPakInterface())
        if (const PakRecord* aRecord = aPak->FindRecord(thePath))
            return aRecord->mFileTime;
    return Platform::GetFileWriteTime(thePath);
}

} // namespace Vorn
