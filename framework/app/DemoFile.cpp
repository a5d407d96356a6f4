// The demo file layout and the event stream's bit encoding, written by the
// recorder and read back, checked, by the loader.
#include "framework/app/DemoFile.h"

#include <cstring>

#include "framework/core/Buffer.h"

namespace Vorn
{

namespace
{

// Little-endian reads over a byte range that never pass its end.
class ByteReader
{
public:
    // The position starts at the first byte; each Read checks Remaining() before touching the data
    // and leaves the position unchanged when it fails.
    ByteReader(const uint8_t* theData, size_t theSize) : mData(theData), mSize(theSize) {}

    size_t Remaining() const { return mSize - mPos; }
    bool ReadU32(uint32_t& theValue)
    {
        if (Remaining() < 4)
            return false;
        theValue = uint32_t(mData[mPos]) | uint32_t(mData[mPos + 1]) << 8 | uint32_t(mData[mPos + 2]) << 16 |
                   uint32_t(mData[mPos + 3]) << 24;
        mPos += 4;
        return true;
    }
    bool ReadU16(uint16_t& theValue)
    {
        if (Remaining() < 2)
            return false;
        theValue = uint16_t(mData[mPos] | mData[mPos + 1] << 8);
        mPos += 2;
        return true;
    }
    bool ReadText(size_t theLength, std::string& theText)
    {
        if (Remaining() < theLength)
            return false;
        theText.assign(reinterpret_cast<const char*>(mData + mPos), theLength);
        mPos += theLength;
        return true;
    }
    const uint8_t* Here() const { return mData + mPos; }
    // Skip does not check its count; each caller passes at most Remaining().
    void Skip(size_t theCount) { mPos += theCount; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// Low byte first, the order ByteReader::ReadU32 reads back.
void PutU32(std::vector<uint8_t>& theOut, uint32_t theValue)
{
    for (int i = 0; i < 4; i++)
        theOut.push_back(uint8_t(theValue >> (8 * i)));
}

// The message for every structural fault; only a version mismatch gets its own text.
const char kInvalid[] = "Invalid demo file.";

bool ParseMarkers(const uint8_t* theData, size_t theSize, std::vector<DemoMarker>& theMarkers)
{
    // The count is read as the stream reads it: missing bytes count as 0.
    uint8_t aCountBytes[4] = {};
    // At most theSize bytes are copied: an empty block gives a count of 0 and no markers, while a
    // block of just "05 00" gives 5 with nothing left, which the check below refuses.
    std::memcpy(aCountBytes, theData, theSize < 4 ? theSize : 4);
    uint32_t aCount = uint32_t(aCountBytes[0]) | uint32_t(aCountBytes[1]) << 8 | uint32_t(aCountBytes[2]) << 16 |
                      uint32_t(aCountBytes[3]) << 24;
    ByteReader aReader(theData, theSize);
    aReader.Skip(theSize < 4 ? theSize : 4);
    // Each marker takes at least 6 bytes: a count beyond that is a lie.
    if (aCount > kDemoMaxMarkers || aCount > aReader.Remaining() / 6)
        return false;
    // Each marker is a 16-bit name length, the name bytes and a 32-bit step; any short read
    // refuses the whole block.
    for (uint32_t i = 0; i < aCount; i++)
    {
        uint16_t aLength = 0;
        DemoMarker aMarker;
        uint32_t aStep = 0;
        if (!aReader.ReadU16(aLength) || !aReader.ReadText(aLength, aMarker.mName) || !aReader.ReadU32(aStep))
            return false;
        // The step is stored unsigned and taken back as a signed 32-bit value.
        aMarker.mStep = int32_t(aStep);
        theMarkers.push_back(aMarker);
    }
    return true;
}

} // namespace

// Fields are read in file order: magic, format version, seed, version text length and text, the
// marker block (format 2 and later), the run's length, then the raw event bytes.
bool ParseDemoFile(const uint8_t* theData, size_t theSize, const std::string& theAppVersion,
                   DemoFileContents& theContents, std::string& theError)
{
    // Reset so nothing from an earlier call survives; after a failure the fields may still hold
    // what was read before the fault.
    theContents = DemoFileContents();
    // Set up front so every early return shows it; it is cleared only on success.
    theError = kInvalid;
    // The size bound comes before any read, so an oversized file is refused without being parsed.
    if (theSize > kDemoMaxFileSize)
        return false;
    ByteReader aReader(theData, theSize);
    uint32_t aMagic = 0;
    if (!aReader.ReadU32(aMagic) || aMagic != kDemoMagic)
        return false;
    uint16_t aTextLength = 0;
    if (!aReader.ReadU32(theContents.mVersion) || !aReader.ReadU32(theContents.mSeed) ||
        !aReader.ReadU16(aTextLength))
        return false;
    // Only the first 255 bytes of a longer text are taken; the rest is then
    // read as what follows (and the version check refuses the file).
    size_t aTaken = aTextLength > kDemoMaxVersionText ? kDemoMaxVersionText : aTextLength;
    if (!aReader.ReadText(aTaken, theContents.mVersionText))
        return false;
    if (theContents.mVersionText != theAppVersion)
    {
        // The recorded version text is quoted so the player sees which version made the file.
        theError = "This demo file appears to be for '" + theContents.mVersionText + "'";
        return false;
    }

    // A format 1 file has no marker block and goes straight to the length.
    if (theContents.mVersion >= 2)
    {
        uint32_t aBlockLength = 0;
        if (!aReader.ReadU32(aBlockLength))
            return false;
        // The block, the length and at least one byte of events must follow.
        int64_t aRest = int64_t(aReader.Remaining());
        // The int32 cast refuses block lengths of 2^31 and above; with 20 bytes remaining the
        // block may hold at most 15.
        if (int32_t(aBlockLength) < 0 || int64_t(aBlockLength) >= aRest - 4)
            return false;
        if (!ParseMarkers(aReader.Here(), aBlockLength, theContents.mMarkers))
            return false;
        aReader.Skip(aBlockLength);
    }
    uint32_t aLength = 0;
    // The int32 cast refuses lengths of 2^31 and above, kDemoMaxLength bounds the rest, and at
    // least one byte of events must remain.
    if (!aReader.ReadU32(aLength) || int32_t(aLength) < 0 || int32_t(aLength) > kDemoMaxLength ||
        aReader.Remaining() < 1)
        return false;
    theContents.mLength = int32_t(aLength);
    // The events are kept as raw bytes; DecodeDemoEvents decodes them later against mLength.
    theContents.mEvents.assign(aReader.Here(), aReader.Here() + aReader.Remaining());
    theError.clear();
    return true;
}

std::vector<uint8_t> BuildDemoFile(const DemoFileContents& theContents)
{
    std::vector<uint8_t> anOut;
    PutU32(anOut, kDemoMagic);
    // kDemoFormatVersion is written whatever mVersion holds, so built files always carry the
    // marker block.
    PutU32(anOut, kDemoFormatVersion);
    PutU32(anOut, theContents.mSeed);
    // Cut to 0xFFFF bytes so the length fits the two bytes written next, low byte first.
    std::string aText = theContents.mVersionText.substr(0, 0xFFFF);
    anOut.push_back(uint8_t(aText.size()));
    anOut.push_back(uint8_t(aText.size() >> 8));
    anOut.insert(anOut.end(), aText.begin(), aText.end());

    // The markers go into a Buffer of their own so that its byte length can be written ahead of
    // it.
    Buffer aMarkers;
    aMarkers.WriteLong(int32_t(theContents.mMarkers.size()));
    for (const DemoMarker& aMarker : theContents.mMarkers)
    {
        aMarkers.WriteString(aMarker.mName);
        aMarkers.WriteLong(aMarker.mStep);
    }
    PutU32(anOut, uint32_t(aMarkers.GetDataLen()));
    anOut.insert(anOut.end(), aMarkers.GetData(), aMarkers.GetData() + aMarkers.GetDataLen());

    PutU32(anOut, uint32_t(theContents.mLength));
    anOut.insert(anOut.end(), theContents.mEvents.begin(), theContents.mEvents.end());
    return anOut;
}

// Tracing theLastStep 0 and theStep 40: two fillers take it to 15 and then 30, and the header's
// delta is 10; each filler is 10 bits, a 4-bit delta of 15, kind 0 and the no-op code.
void WriteDemoHeader(Buffer& theStream, int32_t& theLastStep, int32_t theStep)
{
    while (theStep - theLastStep > 15)
    {
        theStream.WriteNumBits(15, 4);
        theLastStep += 15;
        theStream.WriteNumBits(0, 1);
        theStream.WriteNumBits(kDemoNoOp, 5);
    }
    // A step behind the last one (never met while recording) counts as 0.
    int32_t aDelta = theStep > theLastStep ? theStep - theLastStep : 0;
    theStream.WriteNumBits(aDelta, 4);
    theLastStep += aDelta;
}

static void WriteBlock(Buffer& theStream, const std::vector<uint8_t>& theData)
{
    // A 32-bit length, then the bytes; StreamReader::CountedBlock reads this pair back.
    theStream.WriteLong(int32_t(theData.size()));
    theStream.WriteBytes(theData.data(), theData.size());
}

void WriteDemoBody(Buffer& theStream, const DemoEvent& theEvent)
{
    // The kind bit: 1 for a mouse event, then a 1-bit type; 0 for a command, then a 5-bit code.
    theStream.WriteNumBits(theEvent.mMouse ? 1 : 0, 1);
    if (theEvent.mMouse)
    {
        theStream.WriteNumBits(theEvent.mCode, 1);
        if (theEvent.mCode == kDemoMouseRelative)
        {
            theStream.WriteNumBits(theEvent.mA, 6);
            theStream.WriteNumBits(theEvent.mB, 6);
        }
        else
        {
            // A button event is its down bit followed by a 3-bit button code.
            theStream.WriteNumBits(theEvent.mA, 1);
            theStream.WriteNumBits(theEvent.mB, 3);
        }
        return;
    }
    theStream.WriteNumBits(theEvent.mCode, 5);
    switch (theEvent.mCode)
    {
    case kDemoMouseTo:
        // 12 bits each, read back sign-extended, so positions from kDemoMinPosition to
        // kDemoMaxPosition survive the round trip.
        theStream.WriteNumBits(theEvent.mA, 12);
        theStream.WriteNumBits(theEvent.mB, 12);
        break;
    case kDemoActivate:
    case kDemoRegistryWrite:
    case kDemoFileExists:
        theStream.WriteNumBits(theEvent.mA, 1);
        break;
    case kDemoMinimize:
        theStream.WriteBoolean(theEvent.mA != 0);
        break;
    case kDemoKeyDown:
    case kDemoKeyUp:
    case kDemoWheel:
        theStream.WriteNumBits(theEvent.mA, 8);
        break;
    case kDemoChar:
        // Always the wide form: a flag of 1, then 16 bits; the reader also takes a flag of 0
        // followed by 8 bits.
        theStream.WriteNumBits(1, 1);
        theStream.WriteNumBits(theEvent.mA, 16);
        break;
    case kDemoRegistryRead:
        theStream.WriteNumBits(theEvent.mA, 1);
        // Only a successful read carries a value type and a value block.
        if (theEvent.mA != 0)
        {
            theStream.WriteLong(int32_t(theEvent.mType));
            WriteBlock(theStream, theEvent.mData);
        }
        break;
    case kDemoHttpResult:
        // ReadPayload takes this back as the 32-bit transfer id, an 8-bit result code, a 16-bit
        // content length and the content.
        theStream.WriteLong(int32_t(theEvent.mType));
        theStream.WriteByte(uint8_t(theEvent.mA));
        theStream.WriteString(std::string(theEvent.mData.begin(), theEvent.mData.end()));
        break;
    case kDemoSyncData:
        WriteBlock(theStream, theEvent.mData);
        break;
    case kDemoDisplayMode:
        theStream.WriteBoolean(theEvent.mA != 0);
        theStream.WriteByte(uint8_t(theEvent.mB));
        break;
    default: // codes without a payload
        break;
    }
}

namespace
{

// Reads fields of a stream whose every read is checked against its length.
class StreamReader
{
public:
    // theBits is the stream's length in bits; each method compares against Remaining() before
    // reading mStream, so no read runs past it.
    StreamReader(Buffer& theStream, int64_t theBits) : mStream(theStream), mBits(theBits) {}

    int64_t Remaining() const { return mBits - mStream.GetReadBitPos(); }
    bool Bits(int theCount, int& theValue, bool theSigned = false)
    {
        if (Remaining() < theCount)
            return false;
        theValue = mStream.ReadNumBits(theCount, theSigned);
        return true;
    }
    bool Long(uint32_t& theValue)
    {
        if (Remaining() < 32)
            return false;
        theValue = uint32_t(mStream.ReadLong());
        return true;
    }
    bool Block(uint32_t theLength, std::vector<uint8_t>& theData)
    {
        // The cap comes before the resize, so a hostile length allocates at most kDemoMaxBlock;
        // the 64-bit product cannot overflow for a 32-bit length.
        if (theLength > kDemoMaxBlock || int64_t(theLength) * 8 > Remaining())
            return false;
        theData.resize(theLength);
        mStream.ReadBytes(theLength, theData.data());
        return true;
    }
    bool CountedBlock(std::vector<uint8_t>& theData)
    {
        uint32_t aLength = 0;
        return Long(aLength) && Block(aLength, theData);
    }
    // The rest, when it is only the zero bits that fill the last byte.
    bool OnlyPaddingLeft()
    {
        // The smallest event is 10 bits (a payload-free command, or a mouse button: 4 + 1 + 1 + 1
        // + 3), so fewer bits can only be padding. Nonzero leftover bits are consumed here and the
        // next header read then fails.
        int64_t aLeft = Remaining();
        if (aLeft >= 10)
            return false;
        int aBits = 0;
        return Bits(int(aLeft), aBits) && aBits == 0;
    }

private:
    Buffer& mStream;
    int64_t mBits;
};

// Reads only the payload; the caller has already put the kind and code into theEvent.
bool ReadPayload(StreamReader& theReader, DemoEvent& theEvent)
{
    int aFlag = 0;
    if (theEvent.mMouse)
    {
        if (theEvent.mCode == kDemoMouseRelative)
            return theReader.Bits(6, theEvent.mA, true) && theReader.Bits(6, theEvent.mB, true);
        return theReader.Bits(1, theEvent.mA) && theReader.Bits(3, theEvent.mB, true);
    }
    switch (theEvent.mCode)
    {
    case kDemoMouseTo:
        return theReader.Bits(12, theEvent.mA, true) && theReader.Bits(12, theEvent.mB, true);
    case kDemoActivate:
    case kDemoRegistryWrite:
    case kDemoFileExists:
        return theReader.Bits(1, theEvent.mA);
    case kDemoMinimize:
        // The minimised flag, like the windowed flag of a display mode, is read as 8 bits and
        // folded to 0 or 1.
        if (!theReader.Bits(8, theEvent.mA))
            return false;
        theEvent.mA = theEvent.mA != 0;
        return true;
    case kDemoKeyDown:
    case kDemoKeyUp:
        return theReader.Bits(8, theEvent.mA);
    case kDemoWheel:
        // Wheel steps are signed; key codes are not.
        return theReader.Bits(8, theEvent.mA, true);
    case kDemoChar:
        // mB, the wide flag, picks a 16-bit or an 8-bit character.
        return theReader.Bits(1, theEvent.mB) && theReader.Bits(theEvent.mB ? 16 : 8, theEvent.mA);
    case kDemoRegistryRead:
        if (!theReader.Bits(1, theEvent.mA))
            return false;
        // A failed read (bit 0) carries nothing further.
        return theEvent.mA == 0 || (theReader.Long(theEvent.mType) && theReader.CountedBlock(theEvent.mData));
    case kDemoHttpResult:
        if (!theReader.Long(theEvent.mType) || !theReader.Bits(8, theEvent.mA) || !theReader.Bits(16, aFlag))
            return false;
        // aFlag holds the 16-bit content length here (0 to 65535), which Block also checks against
        // the bits left.
        return theReader.Block(uint32_t(aFlag), theEvent.mData);
    case kDemoSyncData:
        return theReader.CountedBlock(theEvent.mData);
    case kDemoDisplayMode:
        if (!theReader.Bits(8, theEvent.mA) || !theReader.Bits(8, theEvent.mB))
            return false;
        theEvent.mA = theEvent.mA != 0;
        return true;
    case kDemoClose:
    case kDemoMouseEnter:
    case kDemoMouseLeave:
    case kDemoLoadingCompleted:
    case kDemoNoOp:
        return true;
    default: // 10, 13, 15, 16, 19, 20, 22, 24..30: no such event
        return false;
    }
}

} // namespace

// Mouse events are never answers; of the commands only the five listed codes are.
bool IsDemoAnswer(const DemoEvent& theEvent)
{
    if (theEvent.mMouse)
        return false;
    switch (theEvent.mCode)
    {
    case kDemoRegistryRead:
    case kDemoRegistryWrite:
    case kDemoFileExists:
    case kDemoHttpResult:
    case kDemoSyncData:
        return true;
    default:
        return false;
    }
}

bool DecodeDemoEvents(const uint8_t* theData, size_t theSize, int32_t theLength, std::vector<DemoEvent>& theEvents,
                      std::vector<uint8_t>& theLoadingAnswers, std::string& theWhy, size_t theMaxEvents)
{
    theEvents.clear();
    theLoadingAnswers.clear();
    Buffer aStream;
    aStream.SetData(theData, theSize);
    // The limit is the whole buffer in bits, padding included.
    StreamReader aReader(aStream, int64_t(theSize) * 8);
    int32_t aStep = 0;
    bool aSawLoading = false;
    bool aWantLoadingAnswers = false;
    while (!aReader.OnlyPaddingLeft())
    {
        DemoEvent anEvent;
        int aDelta = 0;
        int aKind = 0;
        // Header: a 4-bit step delta, the kind bit, then a 1-bit mouse type or a 5-bit command
        // code.
        if (!aReader.Bits(4, aDelta) || !aReader.Bits(1, aKind) || !aReader.Bits(aKind ? 1 : 5, anEvent.mCode))
        {
            theWhy = "the stream ends inside an event header";
            return false;
        }
        // Steps are the running sum of deltas, so they never fall; deltas 15, 15 and 10 put an
        // event at step 40.
        aStep += aDelta;
        anEvent.mStep = aStep;
        anEvent.mMouse = aKind != 0;
        if (aStep > theLength)
        {
            theWhy = "an event lies beyond the demo's length";
            return false;
        }
        if (!ReadPayload(aReader, anEvent))
        {
            theWhy = "unknown event code " + std::to_string(anEvent.mCode) + " or a payload past the stream's end";
            return false;
        }
        if (aWantLoadingAnswers)
        {
            // The loading thread's file checks, one byte each, 0 or 1.
            aWantLoadingAnswers = false;
            // The answers must be a data block at the same step (delta 0); they go to
            // theLoadingAnswers and are not added to theEvents.
            if (anEvent.mMouse || anEvent.mCode != kDemoSyncData || aDelta != 0)
            {
                theWhy = "the loading hand-over lacks the loading thread's answers";
                return false;
            }
            for (uint8_t anAnswer : anEvent.mData)
                if (anAnswer > 1)
                {
                    theWhy = "a loading-thread answer is neither 0 nor 1";
                    return false;
                }
            theLoadingAnswers = anEvent.mData;
            continue;
        }
        if (!anEvent.mMouse && anEvent.mCode == kDemoNoOp)
        {
            // Fillers only ever come before another event; a no-op that
            // ends the stream marks the step where the recording stopped
            // (a crash), and the replay runs up to it.
            if (aReader.Remaining() < 10)
                theEvents.push_back(std::move(anEvent));
            continue;
        }
        if (!anEvent.mMouse && anEvent.mCode == kDemoLoadingCompleted)
        {
            // The loading-completed event itself falls through and is kept in theEvents; only the
            // block after it is taken out.
            if (aSawLoading)
            {
                theWhy = "a second loading hand-over";
                return false;
            }
            aSawLoading = true;
            aWantLoadingAnswers = true;
        }
        // Checked before each push, so theEvents holds at most theMaxEvents apart from a closing
        // no-op.
        if (theEvents.size() >= theMaxEvents)
        {
            theWhy = "more events than a demo may hold";
            return false;
        }
        theEvents.push_back(std::move(anEvent));
    }
    // The stream ended right after the loading-completed event, with no block of answers.
    if (aWantLoadingAnswers)
    {
        theWhy = "the loading hand-over lacks the loading thread's answers";
        return false;
    }
    return true;
}

} // namespace Vorn
