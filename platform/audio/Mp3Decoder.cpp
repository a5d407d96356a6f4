// The mpg123 binding.
#include "platform/audio/Mp3Decoder.h"

#include <mpg123.h>

#include <mutex>

#include "platform/os/Files.h"

namespace Vorn::Platform
{

namespace
{
std::mutex gLibraryLock;
int gLibraryUsers = 0;
bool gLibraryStarted = false;
} // namespace

Mp3Library::Mp3Library()
{
    std::lock_guard<std::mutex> aGuard(gLibraryLock);
    // Only the first live object starts the library. If that start failed, later objects made
    // while it still has users do not retry and get the generic message below.
    if (gLibraryUsers++ == 0)
    {
        int aResult = mpg123_init();
        gLibraryStarted = aResult == MPG123_OK;
        if (!gLibraryStarted)
            mError = mpg123_plain_strerror(aResult);
    }
    mReady = gLibraryStarted;
    if (!mReady && mError.empty())
        mError = "the MP3 decoder did not start";
}

Mp3Library::~Mp3Library()
{
    std::lock_guard<std::mutex> aGuard(gLibraryLock);
    // The last object to be destroyed stops the library, and only if the library started.
    if (--gLibraryUsers == 0 && gLibraryStarted)
    {
        mpg123_exit();
        gLibraryStarted = false;
    }
}

bool Mp3Library::DecodeFile(const std::string& thePath, PcmFormat& theFormat, std::vector<uint8_t>& theSamples)
{
    if (!mReady)
        return false;
    int anError = 0;
    mpg123_handle* aHandle = mpg123_new(nullptr, &anError);
    if (aHandle == nullptr)
        return false;
    bool anOk = false;
    long aRate = 0;
    int aChannels = 0;
    int anEncoding = 0;
    // 16-bit output at whatever rate and channel count the file has.
    mpg123_param(aHandle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // All formats are cleared and then only signed 16-bit at the listed rates is allowed, so every
    // decode is 16-bit. This is why mBitsPerSample is set to 16 without checking anEncoding.
    mpg123_format_none(aHandle);
    for (long aRateChoice : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(aHandle, aRateChoice, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    std::string aPath = ResolvePath(thePath);
    if (mpg123_open(aHandle, aPath.c_str()) == MPG123_OK && mpg123_getformat(aHandle, &aRate, &aChannels, &anEncoding) == MPG123_OK)
    {
        theFormat.mChannels = aChannels;
        theFormat.mBitsPerSample = 16;
        theFormat.mSampleRate = static_cast<uint32_t>(aRate);
        theSamples.clear();
        unsigned char aChunk[16384];
        for (;;)
        {
            size_t aDone = 0;
            int aResult = mpg123_read(aHandle, aChunk, sizeof(aChunk), &aDone);
            // The limit is checked before appending, so a file whose PCM would exceed kMaxPcmBytes
            // stops here with anOk still false.
            if (theSamples.size() + aDone > kMaxPcmBytes)
                break;
            theSamples.insert(theSamples.end(), aChunk, aChunk + aDone);
            // Bytes read together with MPG123_DONE are kept, and only this result marks success.
            if (aResult == MPG123_DONE)
            {
                anOk = true;
                break;
            }
            if (aResult == MPG123_NEW_FORMAT)
                break; // one format for the whole sound
            if (aResult != MPG123_OK)
                break;
        }
        // Success also needs at least one byte of samples and a format that passes IsValid.
        anOk = anOk && !theSamples.empty() && theFormat.IsValid();
        mpg123_close(aHandle);
    }
    mpg123_delete(aHandle);
    return anOk;
}

} // namespace Vorn::Platform
