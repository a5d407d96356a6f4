#pragma once
// The particle file: named emitters in folders, read from our own XML format
// (see docs/scenes.md, "The particle library"). Reading bounds every count and value and refuses
// texture names that could leave the texture folder; a file that breaks a
// rule is refused as a whole with a message, never half read.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorn
{

// Limits of the reader.
constexpr size_t kParticleFileMaxBytes = 4u << 20;
constexpr int kParticleMaxEmitters = 1024;
constexpr int kParticleMaxTypes = 16;
constexpr int kParticleMaxFrames = 64;
constexpr int kParticleMaxLive = 5000;
constexpr int kParticleMaxFolderDepth = 16;

// One particle type of an emitter: how its particles are born, move, age
// and look. Angles in degrees, 0 to the right, 90 upward; lengths in design
// pixels; times in seconds; colours 0xRRGGBB.
struct ParticleTypeDef
{
    std::string mTexture;        // frame strip in the texture folder
    int mFrames = 1;             // frames side by side in the strip
    int mFrameWidth = 32;        // size of one frame in the atlas
    int mFrameHeight = 32;
    float mFrameRate = 0;        // frames per second; 0 gives each particle a random frame
    bool mIntensive = false;     // additive drawing
    float mRate = 50;            // particles per second while emitting
    int mBurst = 0;              // particles born at once when the effect starts
    int mMaxLive = 500;
    float mLife = 1, mLifeVar = 0;
    float mSpeed = 50, mSpeedVar = 0;
    float mDirection = 90, mSpread = 0;
    float mGravityX = 0, mGravityY = 0;
    float mRadius = 0;           // birth within this distance of the emitter
    float mSizeStart = 16, mSizeEnd = 16, mSizeVar = 0;
    float mSpin = 0, mSpinVar = 0, mAngleVar = 0;
    uint32_t mColorStart = 0xFFFFFF, mColorEnd = 0xFFFFFF;
    float mAlphaStart = 1, mAlphaMid = 1, mAlphaEnd = 0;

    // Set by the atlas packing: the atlas of the type's frames, and per
    // frame its rectangle there as fractions (left, top, right, bottom).
    int mAtlas = -1;
    int mAtlasWidth = 0, mAtlasHeight = 0;
    std::vector<float> mFrameRects;
    // A value the drawing side keeps per type (the frame list's index);
    // copies of an emitter share it.
    int mTextureId = -1;
};

struct ParticleEffectDef
{
    std::string mName;
    float mDuration = 1;         // seconds of emission
    bool mLoop = false;          // the file's own looping, used in loop mode 2
    float mStart = 0;            // seconds into the effect at which it starts
    uint32_t mSeed = 1;
    std::vector<ParticleTypeDef> mTypes;
};

struct ParticleFolder
{
    struct Entry
    {
        std::string mName;
        std::unique_ptr<ParticleFolder> mFolder;          // a folder entry
        std::shared_ptr<ParticleEffectDef> mEmitter;      // or an emitter entry
    };
    std::string mName;
    std::vector<Entry> mEntries;
};

class ParticleFile
{
public:
    // Parses the text; false with theError set when it breaks a rule.
    bool Parse(const char* theText, size_t theSize, std::string* theError = nullptr);
    // Reads the file from the disk.
    bool Load(const std::string& thePath, std::string* theError = nullptr);

    const ParticleFolder& GetRoot() const { return mRoot; }
    int GetEmitterCount() const { return mEmitterCount; }

private:
    ParticleFolder mRoot;
    int mEmitterCount = 0;
};

// A texture name that stays inside its folder: letters, digits, "_", "-",
// "." and "/" between parts, no empty, "." or ".." part, at most 128 bytes.
bool IsSafeTextureName(const std::string& theName);

} // namespace Vorn
