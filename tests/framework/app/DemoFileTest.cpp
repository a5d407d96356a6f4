// The demo file layout and the event encodings, byte for byte, and the
// checks of the loader: what a damaged or foreign file gets.
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

#include "framework/app/DemoFile.h"
#include "framework/app/VornAppBase.h"
#include "framework/core/Buffer.h"
#include "framework/core/Common.h"
#include "support/ScratchFolder.h"

using namespace Vorn;

namespace
{

// A value and its width in bits; Pack keeps only the low mWidth bits of mValue, so a field can be
// built from a negative or oversized int.
struct Field
{
    int mValue;
    int mWidth;
};

// The bits of the fields, least significant first, packed into bytes.
std::vector<uint8_t> Pack(const std::vector<Field>& theFields)
{
    std::vector<uint8_t> aBytes;
    // aBit counts bits across all fields, so a field may straddle a byte boundary instead of
    // starting a new byte.
    int aBit = 0;
    for (const Field& aField : theFields)
        for (int i = 0; i < aField.mWidth; i++, aBit++)
        {
            // A fresh zero byte starts at every multiple of 8 bits, which leaves the unused top
            // bits of the last byte as zero padding: fields of widths 4, 1 and 5 make 10 bits, so
            // two bytes whose top six bits are clear.
            if (aBit % 8 == 0)
                aBytes.push_back(0);
            // The cast to uint32_t makes a negative value pack as its two's complement, so -3 in 6
            // bits packs as 61 and -5 in 12 bits as 4091.
            if ((uint32_t(aField.mValue) >> i) & 1)
                aBytes.back() |= uint8_t(1 << (aBit % 8));
        }
    return aBytes;
}

// A non-mouse event; mType and mData keep the defaults of DemoEvent, and the cases that need them
// set them afterwards.
DemoEvent Command(int theStep, int theCode, int theA = 0, int theB = 0)
{
    DemoEvent anEvent;
    anEvent.mStep = theStep;
    anEvent.mCode = theCode;
    anEvent.mA = theA;
    anEvent.mB = theB;
    return anEvent;
}

// The same fields with mMouse set, so theType lands in mCode like a command's code.
DemoEvent Mouse(int theStep, int theType, int theA, int theB)
{
    DemoEvent anEvent = Command(theStep, theType, theA, theB);
    anEvent.mMouse = true;
    return anEvent;
}

// A demo file as its fields lay it out: version 2 and later hold the marker
// block (withMarkers), version 1 none.
std::vector<uint8_t> FileBytes(uint32_t theVersion, const std::string& theText, const std::vector<uint8_t>& theMarkers,
                               bool withMarkers, uint32_t theLength, const std::vector<uint8_t>& theEvents)
{
    std::vector<uint8_t> aBytes;
    // Writes the low theCount bytes of theValue, least significant first, so every multi-byte
    // field of the file is little-endian.
    auto aPut = [&aBytes](uint32_t theValue, int theCount) {
        for (int i = 0; i < theCount; i++)
            aBytes.push_back(uint8_t(theValue >> (8 * i)));
    };
    aPut(kDemoMagic, 4);
    aPut(theVersion, 4);
    // The seed always sits at bytes 8 to 11; the writer check near the end of the file patches
    // exactly that range.
    aPut(1234, 4);
    // The text length takes two bytes, so a 300-byte text still fits and the loader sees its full
    // length.
    aPut(uint32_t(theText.size()), 2);
    aBytes.insert(aBytes.end(), theText.begin(), theText.end());
    // withMarkers is independent of theVersion, so a case can pair any version with either layout.
    // The outer four bytes give the block's size in bytes, while the block itself begins with its
    // own four-byte marker count.
    if (withMarkers)
    {
        aPut(uint32_t(theMarkers.size()), 4);
        aBytes.insert(aBytes.end(), theMarkers.begin(), theMarkers.end());
    }
    // theLength is written unchecked, so cases can give a negative length or one beyond
    // kDemoMaxLength.
    aPut(theLength, 4);
    aBytes.insert(aBytes.end(), theEvents.begin(), theEvents.end());
    return aBytes;
}

} // namespace

TEST(DemoStream, EveryEventIsEncodedBitForBitAndDecodedBack)
{
    // Four little-endian bytes of the value 7, matching the 7, 0, 0, 0 byte fields in the registry
    // case.
    std::vector<uint8_t> aValue = {7, 0, 0, 0};
    // mA is written as a single bit; only when it is 1 do mType and the 32-bit data length follow,
    // as the failed-read case with mA 0 shows.
    DemoEvent aRegistryRead = Command(0, kDemoRegistryRead, 1);
    aRegistryRead.mType = 4;
    aRegistryRead.mData = aValue;
    DemoEvent aSync = Command(0, kDemoSyncData);
    aSync.mData = {0xAB, 0xCD};
    // mData stays empty here; the case expects mType 7 in 32 bits, mA 2 in 8 bits, then a zero
    // 16-bit field.
    DemoEvent anHttp = Command(0, kDemoHttpResult, 2);
    anHttp.mType = 7;
    // Every event starts with a 4-bit step delta and a 1-bit mouse flag, followed by a 5-bit code
    // for commands. A gap of 40 steps takes two fillers of delta 15 with code 31, then delta 10
    // (15 + 15 + 10 = 40). Signed fields are stored truncated: -2 in 8 bits is 254, -3 in 6 bits
    // is 61. The last case shows a final no-op keeps its code 31 after the fillers.
    const struct
    {
        const char* mName;
        DemoEvent mEvent;
        std::vector<Field> mBits;
    } kCases[] = {
        {"key down 3 steps after the start", Command(3, kDemoKeyDown, 'A'), {{3, 4}, {0, 1}, {3, 5}, {65, 8}}},
        {"40 steps later: two fillers, then delta 10",
         Command(40, kDemoKeyUp, 'A'),
         {{15, 4}, {0, 1}, {31, 5}, {15, 4}, {0, 1}, {31, 5}, {10, 4}, {0, 1}, {4, 5}, {65, 8}}},
        {"right button down is the field 7", Mouse(0, kDemoMouseButton, 1, -1), {{0, 4}, {1, 1}, {1, 1}, {1, 1}, {7, 3}}},
        {"jump to (1023, 767)", Command(0, kDemoMouseTo, 1023, 767), {{0, 4}, {0, 1}, {0, 5}, {1023, 12}, {767, 12}}},
        {"move by (5, -3)", Mouse(0, kDemoMouseRelative, 5, -3), {{0, 4}, {1, 1}, {0, 1}, {5, 6}, {61, 6}}},
        {"a position left of the window", Command(0, kDemoMouseTo, -5, 10), {{0, 4}, {0, 1}, {0, 5}, {4091, 12}, {10, 12}}},
        {"a wide character", Command(0, kDemoChar, 0x263A, 1), {{0, 4}, {0, 1}, {5, 5}, {1, 1}, {0x263A, 16}}},
        {"a registry read and its value",
         aRegistryRead,
         {{0, 4}, {0, 1}, {11, 5}, {1, 1}, {4, 32}, {4, 32}, {7, 8}, {0, 8}, {0, 8}, {0, 8}}},
        {"a failed registry read", Command(0, kDemoRegistryRead, 0), {{0, 4}, {0, 1}, {11, 5}, {0, 1}}},
        {"a registry write", Command(0, kDemoRegistryWrite, 1), {{0, 4}, {0, 1}, {12, 5}, {1, 1}}},
        {"a file check", Command(0, kDemoFileExists, 1), {{0, 4}, {0, 1}, {14, 5}, {1, 1}}},
        {"a data block", aSync, {{0, 4}, {0, 1}, {18, 5}, {2, 32}, {0xAB, 8}, {0xCD, 8}}},
        {"an HTTP answer", anHttp, {{0, 4}, {0, 1}, {17, 5}, {7, 32}, {2, 8}, {0, 16}}},
        {"display mode", Command(0, kDemoDisplayMode, 1, 60), {{0, 4}, {0, 1}, {23, 5}, {1, 8}, {60, 8}}},
        {"wheel two steps back", Command(0, kDemoWheel, -2), {{0, 4}, {0, 1}, {21, 5}, {254, 8}}},
        {"minimised", Command(0, kDemoMinimize, 1), {{0, 4}, {0, 1}, {2, 5}, {1, 8}}},
        {"activation", Command(2, kDemoActivate, 0), {{2, 4}, {0, 1}, {1, 5}, {0, 1}}},
        {"close", Command(9, kDemoClose), {{9, 4}, {0, 1}, {6, 5}}},
        {"the no-op a crash writes last is kept, its fillers are not",
         Command(40, kDemoNoOp),
         {{15, 4}, {0, 1}, {31, 5}, {15, 4}, {0, 1}, {31, 5}, {10, 4}, {0, 1}, {31, 5}}},
    };
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        Buffer aStream;
        // WriteDemoHeader advances aLast to the event's step, emitting fillers for any gap larger
        // than one 4-bit delta can hold; the check below confirms it ends at mStep.
        int32_t aLast = 0;
        WriteDemoHeader(aStream, aLast, aCase.mEvent.mStep);
        WriteDemoBody(aStream, aCase.mEvent);
        std::vector<uint8_t> aWritten(aStream.GetData(), aStream.GetData() + aStream.GetDataLen());
        EXPECT_EQ(aWritten, Pack(aCase.mBits));
        EXPECT_EQ(aLast, aCase.mEvent.mStep);

        std::vector<DemoEvent> anEvents;
        std::vector<uint8_t> anAnswers;
        std::string aWhy;
        // A length of 100 steps exceeds every case's step (at most 40), so no case is refused for
        // running past the demo's end.
        ASSERT_TRUE(DecodeDemoEvents(aWritten.data(), aWritten.size(), 100, anEvents, anAnswers, aWhy)) << aWhy;
        ASSERT_EQ(anEvents.size(), 1u); // fillers are dropped
        const DemoEvent& aRead = anEvents[0];
        EXPECT_EQ(aRead.mStep, aCase.mEvent.mStep);
        EXPECT_EQ(aRead.mMouse, aCase.mEvent.mMouse);
        EXPECT_EQ(aRead.mCode, aCase.mEvent.mCode);
        EXPECT_EQ(aRead.mA, aCase.mEvent.mA);
        EXPECT_EQ(aRead.mType, aCase.mEvent.mType);
        EXPECT_EQ(aRead.mData, aCase.mEvent.mData);
        if (aCase.mEvent.mCode != kDemoChar)
        {
            EXPECT_EQ(aRead.mB, aCase.mEvent.mB);
        }
    }
}

TEST(DemoStream, TheDecoderRefusesWhatNoRecorderWrites)
{
    // A code 9 event followed, at the same step, by a two-byte data block holding 1 and 0. The
    // decoder takes these as the hand-over's loading answers rather than as an event.
    std::vector<uint8_t> aBlock = Pack({{0, 4}, {0, 1}, {9, 5}, {0, 4}, {0, 1}, {18, 5}, {2, 32}, {1, 8}, {0, 8}});
    // The length column bounds the steps: delta 12 against length 11 is refused, while delta 11 is
    // accepted. The cut header has 23 bits, a key down plus 5 bits of the next header, in three
    // bytes. A single zero byte has fewer bits than a 10-bit header and reads as padding, while
    // 0x08 sets one of those bits and is refused.
    const struct
    {
        const char* mName;
        std::vector<uint8_t> mBytes;
        int32_t mLength;
        bool mValid;
    } kCases[] = {
        {"an unused code", Pack({{0, 4}, {0, 1}, {10, 5}}), 10, false},
        {"code 30", Pack({{0, 4}, {0, 1}, {30, 5}}), 10, false},
        {"a registry value longer than the stream", Pack({{0, 4}, {0, 1}, {11, 5}, {1, 1}, {4, 32}, {1000, 32}}), 10,
         false},
        {"a data block longer than the stream", Pack({{0, 4}, {0, 1}, {18, 5}, {-1, 32}}), 10, false},
        {"an event past the demo's length", Pack({{12, 4}, {0, 1}, {6, 5}}), 11, false},
        {"an event at the demo's last step", Pack({{11, 4}, {0, 1}, {6, 5}}), 11, true},
        {"a header cut short", Pack({{0, 4}, {0, 1}, {3, 5}, {65, 8}, {2, 4}, {0, 1}}), 10, false},
        {"a hand-over with its loading answers", aBlock, 10, true},
        {"a hand-over without them", Pack({{0, 4}, {0, 1}, {9, 5}, {0, 4}, {0, 1}, {6, 5}}), 10, false},
        {"a loading answer that is no bit", Pack({{0, 4}, {0, 1}, {9, 5}, {0, 4}, {0, 1}, {18, 5}, {1, 32}, {2, 8}}),
         10, false},
        {"nothing but padding", std::vector<uint8_t>{0}, 0, true},
        {"stray bits in the padding", std::vector<uint8_t>{0x08}, 0, false},
    };
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        std::vector<DemoEvent> anEvents;
        std::vector<uint8_t> anAnswers;
        std::string aWhy;
        EXPECT_EQ(DecodeDemoEvents(aCase.mBytes.data(), aCase.mBytes.size(), aCase.mLength, anEvents, anAnswers, aWhy),
                  aCase.mValid)
            << aWhy;
    }
    // The valid hand-over is decoded again so its answers and its event count can be checked.
    std::vector<DemoEvent> anEvents;
    std::vector<uint8_t> anAnswers;
    std::string aWhy;
    ASSERT_TRUE(DecodeDemoEvents(aBlock.data(), aBlock.size(), 10, anEvents, anAnswers, aWhy));
    EXPECT_EQ(anAnswers, (std::vector<uint8_t>{1, 0}));
    ASSERT_EQ(anEvents.size(), 1u); // the answers block is no event of its own

    // The number of events is bounded, fillers aside: a stream cannot make
    // the loader hold more than that.
    std::vector<uint8_t> aThree =
        Pack({{0, 4}, {0, 1}, {3, 5}, {65, 8}, {15, 4}, {0, 1}, {31, 5}, {0, 4}, {0, 1}, {4, 5}, {65, 8}, {1, 4}, {0, 1}, {6, 5}});
    // The last argument caps the events kept. aThree holds a key down at step 0, one filler, a key
    // up at step 15 and a close at step 16, which are three events within length 20. A cap of 3
    // passes, and a cap of 2 fails with the message below.
    EXPECT_TRUE(DecodeDemoEvents(aThree.data(), aThree.size(), 20, anEvents, anAnswers, aWhy, 3)) << aWhy;
    EXPECT_EQ(anEvents.size(), 3u);
    EXPECT_FALSE(DecodeDemoEvents(aThree.data(), aThree.size(), 20, anEvents, anAnswers, aWhy, 2));
    EXPECT_EQ(aWhy, "more events than a demo may hold");
}

TEST(DemoFile, LayoutAndTheLoadersVerdicts)
{
    // A single close event three steps in, matching the length 3 that every loading case gives.
    std::vector<uint8_t> anEvents = Pack({{3, 4}, {0, 1}, {6, 5}});
    // One marker "end" at step 7, as the marker block stores it.
    std::vector<uint8_t> aMarkers = {1, 0, 0, 0, 3, 0, 'e', 'n', 'd', 7, 0, 0, 0};
    std::string aLong(300, 'v');
    // A marker count of 65535 followed by only two bytes, far too few for that many markers.
    std::vector<uint8_t> aHugeCount = {0xFF, 0xFF, 0, 0, 0, 0};
    // One marker more than allowed, each of them whole (an empty name, step 1).
    std::vector<uint8_t> aManyMarkers = {uint8_t((kDemoMaxMarkers + 1) & 0xFF), uint8_t((kDemoMaxMarkers + 1) >> 8), 0, 0};
    // The loop runs kDemoMaxMarkers + 1 times because of <=. Each entry is a 2-byte zero name
    // length plus a 4-byte step of 1, six bytes in all.
    for (uint32_t i = 0; i <= kDemoMaxMarkers; i++)
        aManyMarkers.insert(aManyMarkers.end(), {0, 0, 1, 0, 0, 0});
    // Valid up to the events, then padding past the bound.
    std::vector<uint8_t> aHugeFile = FileBytes(2, "1.0", {}, true, 3, anEvents);
    // The zero bytes extend the file to one byte past kDemoMaxFileSize; everything before them is
    // well formed.
    aHugeFile.resize(kDemoMaxFileSize + 1, 0);
    const struct
    {
        // The expected error repeats only the first 255 characters of a longer version text. The
        // length 0x80000000 counts as negative, and a length of 2 leaves the step-3 close past the
        // end.
        const char* mName;
        std::vector<uint8_t> mBytes;
        std::string mError; // empty: loads
    } kCases[] = {
        // Both versions of the layout load: the marker block came with 2.
        {"version 2 with a marker", FileBytes(2, "1.0", aMarkers, true, 3, anEvents), ""},
        {"version 2 without markers", FileBytes(2, "1.0", {0, 0, 0, 0}, true, 3, anEvents), ""},
        {"version 1 has no marker block", FileBytes(1, "1.0", {}, false, 3, anEvents), ""},
        {"a later version is read as version 2", FileBytes(3, "1.0", aMarkers, true, 3, anEvents), ""},
        {"another version text", FileBytes(2, "0.9", aMarkers, true, 3, anEvents),
         "This demo file appears to be for '0.9'"},
        {"version 1 of another version text", FileBytes(1, "0.9", {}, false, 3, anEvents),
         "This demo file appears to be for '0.9'"},
        {"a version text past 255 bytes", FileBytes(2, aLong, {}, true, 3, anEvents),
         "This demo file appears to be for '" + aLong.substr(0, 255) + "'"},
        {"another magic", [&] {
             std::vector<uint8_t> aBytes = FileBytes(2, "1.0", aMarkers, true, 3, anEvents);
             aBytes[0] ^= 1;
             return aBytes;
         }(),
         "Invalid demo file."},
        {"no event bytes", FileBytes(2, "1.0", aMarkers, true, 3, {}), "Invalid demo file."},
        {"version 1 without event bytes", FileBytes(1, "1.0", {}, false, 3, {}), "Invalid demo file."},
        {"fewer markers than counted", FileBytes(2, "1.0", {2, 0, 0, 0, 3, 0, 'e', 'n', 'd', 7, 0, 0, 0}, true, 3,
                                                 anEvents),
         "Invalid demo file."},
        {"a marker count no block can hold", FileBytes(2, "1.0", aHugeCount, true, 3, anEvents), "Invalid demo file."},
        {"a negative length", FileBytes(2, "1.0", {}, true, 0x80000000u, anEvents), "Invalid demo file."},
        {"a length beyond the longest run", FileBytes(2, "1.0", {}, true, uint32_t(kDemoMaxLength) + 1, anEvents),
         "Invalid demo file."},
        {"more markers than a demo may hold", FileBytes(2, "1.0", aManyMarkers, true, 3, anEvents),
         "Invalid demo file."},
        {"a file larger than any demo", aHugeFile, "Invalid demo file."},
        {"an event past the length", FileBytes(2, "1.0", {}, true, 2, anEvents), "Invalid demo file."},
    };
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        DemoFileContents aContents;
        std::string anError;
        // The expected product version is "1.0", so only a file carrying that text loads.
        bool anOk = ParseDemoFile(aCase.mBytes.data(), aCase.mBytes.size(), "1.0", aContents, anError);
        if (aCase.mError.empty())
        {
            ASSERT_TRUE(anOk) << anError;
            // 1234 is the seed FileBytes always writes.
            EXPECT_EQ(aContents.mSeed, 1234u);
            EXPECT_EQ(aContents.mLength, 3);
            EXPECT_EQ(aContents.mEvents, anEvents);
        }
        else
        {
            // The loader of the application agrees, and names the reason.
            std::vector<DemoEvent> anEvents;
            std::vector<uint8_t> anAnswers;
            // A refusal by either ParseDemoFile or the event decoder satisfies this check;
            // decoding runs only on a file that parsed.
            EXPECT_FALSE(anOk && DecodeDemoEvents(aContents.mEvents.data(), aContents.mEvents.size(),
                                                  aContents.mLength, anEvents, anAnswers, anError));
            VornAppBase anApp;
            // LoadDemoBytes compares the file's version text with mProductVersion, so it must
            // match the "1.0" the good files carry.
            anApp.mProductVersion = "1.0";
            std::string aLoadError;
            EXPECT_FALSE(anApp.LoadDemoBytes(aCase.mBytes.data(), aCase.mBytes.size(), aLoadError));
            EXPECT_EQ(aLoadError, aCase.mError);
        }
    }

    // The marker block's length must leave the length field and one event byte.
    std::vector<uint8_t> aBytes = FileBytes(2, "1.0", aMarkers, true, 3, anEvents);
    // The offset of the marker block's size field: magic 4 + version 4 + seed 4 + text length 2 +
    // "1.0" 3 = 17.
    size_t aBlockLength = 4 + 4 + 4 + 2 + 3;
    // Claims one and five bytes longer than the real block, and one near 2^32, where an unchecked
    // sum could wrap around.
    for (uint32_t aClaim : {uint32_t(aMarkers.size() + 1), uint32_t(aMarkers.size() + 5), 0xFFFFFFF0u})
    {
        std::vector<uint8_t> aCopy = aBytes;
        std::memcpy(&aCopy[aBlockLength], &aClaim, 4);
        DemoFileContents aContents;
        std::string anError;
        EXPECT_FALSE(ParseDemoFile(aCopy.data(), aCopy.size(), "1.0", aContents, anError)) << aClaim;
        EXPECT_EQ(anError, "Invalid demo file.");
    }
    // Every cut of a good file is refused, never read past its end.
    for (size_t aCut = 0; aCut < aBytes.size(); aCut++)
    {
        VornAppBase anApp;
        anApp.mProductVersion = "1.0";
        std::string anError;
        EXPECT_FALSE(anApp.LoadDemoBytes(aBytes.data(), aCut, anError)) << aCut;
        EXPECT_EQ(anError, "Invalid demo file.");
    }
    // What the writer makes, the reader reads.
    DemoFileContents aWritten;
    aWritten.mSeed = 99;
    aWritten.mVersionText = "1.0";
    aWritten.mMarkers = {{"start", 1}, {"end", 3}};
    aWritten.mLength = 3;
    aWritten.mEvents = anEvents;
    std::vector<uint8_t> aFile = BuildDemoFile(aWritten);
    // The writer lays out version 2, field by field.
    std::vector<uint8_t> aStartEnd = {2, 0, 0, 0, 5, 0, 's', 't', 'a', 'r', 't', 1, 0, 0, 0,
                                      3, 0, 'e', 'n', 'd', 3, 0, 0, 0};
    // The marker block holds a four-byte count of 2, then each name with its 2-byte length and its
    // 4-byte step.
    std::vector<uint8_t> anExpected = FileBytes(2, "1.0", aStartEnd, true, 3, anEvents);
    // Replaces the fixed seed 1234 at bytes 8 to 11 with the written seed 99.
    std::memcpy(&anExpected[8], &aWritten.mSeed, 4);
    EXPECT_EQ(aFile, anExpected);
    DemoFileContents aRead;
    std::string anError;
    ASSERT_TRUE(ParseDemoFile(aFile.data(), aFile.size(), "1.0", aRead, anError));
    EXPECT_EQ(aRead.mSeed, 99u);
    ASSERT_EQ(aRead.mMarkers.size(), 2u);
    EXPECT_EQ(aRead.mMarkers[1].mName, "end");
    EXPECT_EQ(aRead.mMarkers[1].mStep, 3);
}

TEST(DemoFile, AMissingFileIsNamedInTheError)
{
    ScratchFolder aScratch;
    VornAppBase anApp;
    // A name in the scratch folder that is never created.
    anApp.mDemoFileName = StringToWString(aScratch.Path("none.dmo"));
    std::string anError;
    EXPECT_FALSE(anApp.LoadDemo(anError));
    // Unlike the other load errors, this message carries the path that was asked for.
    EXPECT_EQ(anError, "Demo file not found: " + aScratch.Path("none.dmo"));
}

TEST(DemoFile, AFileLargerThanAnyDemoIsRefusedBeforeItIsRead)
{
    ScratchFolder aScratch;
    const std::string aPath = aScratch.Path("huge.dmo");
    // An empty file, then grown by truncate to one byte over the limit, so the refusal must come
    // from its size alone.
    aScratch.Write("huge.dmo", "");
    ASSERT_EQ(truncate(aPath.c_str(), off_t(kDemoMaxFileSize) + 1), 0); // sparse: costs no disk
    VornAppBase anApp;
    anApp.mDemoFileName = StringToWString(aPath);
    std::string anError;
    EXPECT_FALSE(anApp.LoadDemo(anError));
    EXPECT_EQ(anError, "Invalid demo file.");
}

TEST(DemoFile, AfterTheUserClosedAReplayAnswersNeedNoStream)
{
    VornAppBase anApp;
    anApp.mRegKey = "VornDemoClosed";
    anApp.mProductVersion = "1.0";
    // One close event at step 1, which is also the demo's length.
    std::vector<uint8_t> aFile = FileBytes(2, "1.0", {}, true, 1, Pack({{1, 4}, {0, 1}, {6, 5}}));
    std::string anError;
    ASSERT_TRUE(anApp.LoadDemoBytes(aFile.data(), aFile.size(), anError));
    // The replay state is set directly, without running the main loop.
    anApp.mPlayingDemo = true;
    anApp.mDemoActive = true;
    anApp.mClosedByUser = true;
    int aValue = 0;
    // After the user's close, these questions are answered with fixed results (a failed read, a
    // successful write, an existing file) and do not fail the demo, though the stream holds no
    // answers.
    EXPECT_FALSE(anApp.RegistryReadInteger("Anything", &aValue));
    EXPECT_TRUE(anApp.RegistryWriteInteger("Anything", 1));
    EXPECT_TRUE(anApp.FileExists("/no/such/file"));
    EXPECT_FALSE(anApp.mDemoFailed);

    // Before the close, an unanswered question ends the replay.
    anApp.mClosedByUser = false;
    EXPECT_FALSE(anApp.FileExists("/no/such/file"));
    EXPECT_TRUE(anApp.mDemoFailed);
    // An answer missing from the stream gets the same message as a damaged file.
    EXPECT_EQ(anApp.mDemoError, "Invalid demo file.");
}

TEST(DemoFile, ARecordedAnswerMustFitWhatTheProgramAsksAbout)
{
    std::string aText = "pearl";
    // A data block holding the string as the clipboard's synchronisation
    // writes it, then a registry read of 8 bytes.
    std::vector<Field> aBits = {{0, 4}, {0, 1}, {18, 5}, {7, 32}, {5, 8}, {0, 8}};
    // The block's 32-bit length of 7 is a 2-byte string length of 5 plus the five characters.
    for (char c : aText)
        aBits.push_back({c, 8});
    // A successful registry read of type 4 whose recorded value is 8 bytes long, the eight zero
    // bytes added next.
    std::vector<Field> aRead = {{0, 4}, {0, 1}, {11, 5}, {1, 1}, {4, 32}, {8, 32}};
    aBits.insert(aBits.end(), aRead.begin(), aRead.end());
    for (int i = 0; i < 8; i++)
        aBits.push_back({0, 8});
    // A length of 1 covers both events, which sit at step 0.
    std::vector<uint8_t> aFile = FileBytes(2, "1.0", {}, true, 1, Pack(aBits));
    VornAppBase anApp;
    anApp.mRegKey = "VornDemoFit";
    anApp.mProductVersion = "1.0";
    std::string anError;
    ASSERT_TRUE(anApp.LoadDemoBytes(aFile.data(), aFile.size(), anError)) << anError;
    anApp.mPlayingDemo = true;
    anApp.mDemoActive = true;
    // The replay gives the recorded clipboard text, not this machine's.
    EXPECT_EQ(anApp.GetClipboardText(), "pearl");
    // A 4-byte integer cannot take a recorded 8-byte value.
    int aValue = 0;
    // The recorded value's 8 bytes do not fit a 4-byte integer, so the read fails and ends the
    // replay.
    EXPECT_FALSE(anApp.RegistryReadInteger("Score", &aValue));
    EXPECT_TRUE(anApp.mDemoFailed);
    EXPECT_EQ(anApp.mDemoError, "Invalid demo file.");
}

// The recorder writes a position only when it changed: a press at (0, 0)
// before any move is the press alone, a move by (5, -3) a relative move, a
// release where the mouse already is the release alone.
TEST(DemoFile, TheRecorderWritesNothingForAnUnchangedMousePosition)
{
    VornAppBase anApp;
    anApp.mRecordingDemo = true;
    anApp.mDemoActive = true;
    anApp.mMouseIn = true;
    struct Step
    {
        uint32_t mMessage;
        int mX, mY;
    };
    // The second move repeats the first position, so under the rule above it adds nothing to the
    // stream.
    for (const Step& aStep : {Step{VM_LBUTTONDOWN, 0, 0}, Step{VM_MOUSEMOVE, 5, -3}, Step{VM_MOUSEMOVE, 5, -3},
                              Step{VM_LBUTTONUP, 5, -3}})
    {
        int x = aStep.mX, y = aStep.mY;
        anApp.RecordDemoMouse(aStep.mMessage, x, y);
    }
    std::vector<DemoEvent> anEvents;
    std::vector<uint8_t> anAnswers;
    std::string aWhy;
    // Length 1 covers events that were all recorded at step 0.
    ASSERT_TRUE(DecodeDemoEvents(anApp.mDemoBuffer.GetData(), anApp.mDemoBuffer.GetDataLen(), 1, anEvents, anAnswers,
                                 aWhy))
        << aWhy;
    ASSERT_EQ(anEvents.size(), 3u);
    // Each row gives the expected mCode, mA and mB of one event, in stream order.
    const int kExpected[3][3] = {{kDemoMouseButton, 1, 1}, {kDemoMouseRelative, 5, -3}, {kDemoMouseButton, 0, 1}};
    for (size_t i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(anEvents[i].mMouse);
        EXPECT_EQ(anEvents[i].mCode, kExpected[i][0]);
        EXPECT_EQ(anEvents[i].mA, kExpected[i][1]);
        EXPECT_EQ(anEvents[i].mB, kExpected[i][2]);
    }
}
