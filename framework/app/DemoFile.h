#pragma once
// The demo file and its event stream: the file layout (magic, version, seed,
// version text, markers, length, events), the bit encoding of every event,
// and a checking decoder that turns a loaded stream into a list of events
// or refuses it. Demo files travel between machines, so nothing read from
// one is trusted: every count, length and code is bounded here, before a
// replay acts on any of it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vorn
{

class Buffer;

constexpr uint32_t kDemoMagic = 0x42BEEF78;
constexpr uint32_t kDemoFormatVersion = 2;
constexpr size_t kDemoMaxVersionText = 255;
// The largest block an answer may carry (registry values, synchronised
// data): a file as large as the game's XML readers take (4 MiB) with a few bytes
// of head, such as the players' file a run starts from.
constexpr uint32_t kDemoMaxBlock = (4u << 20) + 16;
// The most events a demo may hold: hours of recorded input (a decoded
// event takes some 50 bytes, so the list stays near 50 MiB).
constexpr size_t kDemoMaxEvents = size_t(1) << 20;
// Bounds checked before anything is decoded, so that a hostile file costs
// little more than its size: the file (one largest block and hours of
// input), the recorded run's steps (8 hours at 100 a second) and its markers.
constexpr size_t kDemoMaxFileSize = size_t(48) << 20;
constexpr int32_t kDemoMaxLength = 8 * 3600 * 100;
constexpr uint32_t kDemoMaxMarkers = 4096;

// Command codes of the event stream (kind 0).
enum DemoCommand
{
    kDemoMouseTo = 0,
    kDemoActivate = 1,
    kDemoMinimize = 2,
    kDemoKeyDown = 3,
    kDemoKeyUp = 4,
    kDemoChar = 5,
    kDemoClose = 6,
    kDemoMouseEnter = 7,
    kDemoMouseLeave = 8,
    kDemoLoadingCompleted = 9,
    kDemoRegistryRead = 11,
    kDemoRegistryWrite = 12,
    kDemoFileExists = 14,
    kDemoHttpResult = 17,
    kDemoSyncData = 18,
    kDemoWheel = 21,
    kDemoDisplayMode = 23,
    kDemoNoOp = 31,
};

// Mouse event types (kind 1).
enum DemoMouseType
{
    kDemoMouseRelative = 0,
    kDemoMouseButton = 1,
};

struct DemoMarker
{
    std::string mName;
    int32_t mStep = 0;
};

// One decoded event. mA and mB hold the small fields of the payload:
// relative move dx, dy; button down, button code; position x, y; the bit of
// codes 1, 12 and 14; minimised; key; character (mB 1 for the wide form);
// wheel steps; windowed, refresh rate; the success bit of a registry read;
// the result code of an HTTP answer. mType is a registry read's value type
// or an HTTP answer's transfer id; mData the bytes of a registry value, a
// data block or an HTTP answer's content.
struct DemoEvent
{
    int32_t mStep = 0;
    bool mMouse = false;
    int mCode = 0;
    int mA = 0;
    int mB = 0;
    uint32_t mType = 0;
    std::vector<uint8_t> mData;
};

struct DemoFileContents
{
    uint32_t mVersion = kDemoFormatVersion;
    uint32_t mSeed = 0;
    std::string mVersionText;
    std::vector<DemoMarker> mMarkers;
    int32_t mLength = 0; // update steps of the recorded run
    std::vector<uint8_t> mEvents;
};

// Reads a demo file's bytes. theAppVersion must equal the recorded version
// text. On failure theError is the text to show: "Invalid demo file." or
// "This demo file appears to be for '<version>'".
bool ParseDemoFile(const uint8_t* theData, size_t theSize, const std::string& theAppVersion,
                   DemoFileContents& theContents, std::string& theError);
// The bytes of a demo file (format version 2).
std::vector<uint8_t> BuildDemoFile(const DemoFileContents& theContents);

// Recording: filler events while the gap to the last event is above 15
// steps, then the header's delta; theLastStep follows.
void WriteDemoHeader(Buffer& theStream, int32_t& theLastStep, int32_t theStep);
// The kind, the type or code and the payload of an event.
void WriteDemoBody(Buffer& theStream, const DemoEvent& theEvent);

// Decodes and checks a whole event stream: known codes only, payloads
// within the stream, every step within the demo's length, at most one
// loading-completed event, which carries the loading thread's file checks
// (a data block right behind it) into theLoadingAnswers. Fillers are
// dropped; a no-op that ends the stream (a recording stopped by a crash) is
// kept, so a replay runs up to its step. At most theMaxEvents events are
// taken (a decoded event takes some 40 times the bits it is stored in).
// False, with a reason for the
// developer, when anything is wrong.
bool DecodeDemoEvents(const uint8_t* theData, size_t theSize, int32_t theLength, std::vector<DemoEvent>& theEvents,
                      std::vector<uint8_t>& theLoadingAnswers, std::string& theWhy,
                      size_t theMaxEvents = kDemoMaxEvents);

// Absolute mouse positions are stored in 12 bits. They are read back sign
// extended, so a position left or above the window (the mouse captured
// outside it) replays as itself; the recorder keeps positions in this range.
constexpr int kDemoMinPosition = -2048;
constexpr int kDemoMaxPosition = 2047;

// Events that answer a question the program asks (registry, file checks,
// HTTP, data blocks): the asking operation consumes them, never the replay loop.
bool IsDemoAnswer(const DemoEvent& theEvent);

} // namespace Vorn
