#pragma once
// The game's particle effects: MP_Manager loads every emitter of the particle
// file, finds them by name and makes copies; MP_Emitter wraps one emitter of
// the particle library with the game's state machine (stopped, running,
// interrupted), its position and its update; the frame lists, frames and
// atlases turn the library's particles into textured quads drawn through
// gParticleGraphics. The manager also serves the application's emitter pool.
//
// Files: ParticleManager.cpp (manager, emitters, strings), ParticleDrawing.cpp
// (atlases, frames, rendering).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/TriVertex.h"
#include "framework/particles/ParticleAtlas.h"
#include "framework/particles/ParticleEmitter.h"
#include "framework/particles/ParticleFile.h"
#include "game/app/EmitterPool.h"

namespace Vorn
{

class Graphics;
class Image;
class MP_Manager;
class MP_FrameList;

// The entry at theIndex, or null outside the list.
template <class T>
T* ItemAt(const std::vector<std::unique_ptr<T>>& theList, int theIndex)
{
    if (theIndex < 0 || static_cast<size_t>(theIndex) >= theList.size())
        return nullptr;
    return theList[static_cast<size_t>(theIndex)].get();
}

// The Graphics of the board draw pass in progress; particles are drawn on it.
extern Graphics* gParticleGraphics;

// The wrapper's small string: an owned terminated text; an empty string
// still owns its terminator.
class MP_String
{
public:
    MP_String() = default;
    MP_String(const char* theText) : mText(theText != nullptr ? theText : "") {}
    virtual ~MP_String() = default;
    MP_String& operator=(const char* theText)
    {
        mText = theText != nullptr ? theText : "";
        return *this;
    }
    MP_String& operator+=(const MP_String& theOther)
    {
        mText += theOther.mText;
        return *this;
    }
    MP_String& operator+=(char c)
    {
        mText += c;
        return *this;
    }
    // A negative index gives the first character, one past the end the last.
    char CharAt(int theIndex) const;
    int GetLength() const { return static_cast<int>(mText.size()); }
    bool IsEmpty() const { return mText.empty(); }
    const char* c_str() const { return mText.c_str(); }
    // Appends "/" unless empty or already ending in "/" or "\".
    void AddTrailingSlash();

private:
    std::string mText;
};

class MP_Emitter
{
public:
    enum
    {
        kStopped = 0,
        kRunning = 1,
        kInterrupted = 2,
    };

    MP_Emitter(MP_Manager* theManager, std::unique_ptr<ParticleEmitter> theHandle);
    virtual ~MP_Emitter();

    std::string GetName() const;
    void SetPosition(float x, float y, float z);
    // With theRestart the effect starts anew at the place; without it the
    // living particles move along.
    void Move(float x, float y, float z, bool theRestart);
    void SetLoopMode(int theMode);
    void SetState(int theState);
    int GetState() const { return mState; }
    void Update(double theMs);
    // Draws the living particles on gParticleGraphics; theTint's alpha (a
    // packed 0xAARRGGBB, -1 for none) scales theirs. Returns the count drawn.
    int Render(int32_t theTint);
    // Takes the source's state and z and a copy of its effect.
    void CopyFrom(const MP_Emitter& theSource, uint32_t theSalt);
    // One frame list per particle type, filled from the atlases.
    void CreateFrames();
    void Restart();

    ParticleEmitter* GetHandle() const { return mHandle.get(); }
    float GetZ() const { return mZ; }
    bool IsFirstUpdatePending() const { return mFirstUpdatePending; }

private:
    void RewindIfIdle();

    int mState = kRunning;
    MP_Manager* mManager;
    std::unique_ptr<ParticleEmitter> mHandle;
    float mZ = 0;
    bool mFirstUpdatePending = true;
};

// One picture of a particle type, in its atlas.
class MP_Frame
{
public:
    explicit MP_Frame(MP_FrameList* theList) : mList(theList) {}
    virtual ~MP_Frame() = default;
    virtual void SetTexture(const ParticleTexture& theTexture);
    virtual void BeginDraw() {}
    virtual void EndDraw() {}
    virtual void DrawParticle(const Particle& theParticle, int32_t theTint) = 0;
    virtual void SetIntensive(bool isIntensive) = 0;
    const ParticleTexture& GetTexture() const { return mTexture; }

protected:
    MP_FrameList* mList;
    ParticleTexture mTexture;
};

class MP_Frame_WRAP : public MP_Frame
{
public:
    using MP_Frame::MP_Frame;
    void SetTexture(const ParticleTexture& theTexture) override;
    void BeginDraw() override;
    void EndDraw() override;
    void DrawParticle(const Particle& theParticle, int32_t theTint) override;
    void SetIntensive(bool isIntensive) override;
};

class MP_FrameList
{
public:
    explicit MP_FrameList(MP_Manager* theManager) : mManager(theManager) {}
    virtual ~MP_FrameList() = default;
    MP_Frame_WRAP* AddFrame();
    MP_Frame_WRAP* GetFrame(int theIndex) const { return ItemAt(mFrames, theIndex); }
    int GetFrameCount() const { return static_cast<int>(mFrames.size()); }
    MP_Manager* GetManager() const { return mManager; }
    int mAtlasIndex = -1;

private:
    MP_Manager* mManager;
    std::vector<std::unique_ptr<MP_Frame_WRAP>> mFrames;
};

class MP_Atlas
{
public:
    MP_Atlas(int theWidth, int theHeight) : mWidth(theWidth), mHeight(theHeight) {}
    virtual ~MP_Atlas() = default;
    virtual void LoadTexture(const ParticleTexture& theTexture, const MP_String& theFolder) = 0;
    int mWidth, mHeight;
};

class MP_Atlas_WRAP : public MP_Atlas
{
public:
    // theImage: an empty image to hold the atlas (a display image where one
    // exists); it is sized and cleared to transparent black here.
    MP_Atlas_WRAP(MP_Manager* theManager, int theWidth, int theHeight, Image* theImage);
    ~MP_Atlas_WRAP() override;
    void LoadTexture(const ParticleTexture& theTexture, const MP_String& theFolder) override;
    Image* GetImage() const { return mImage; }

private:
    MP_Manager* mManager;
    Image* mImage;
};

class MP_Manager
{
public:
    MP_Manager();
    virtual ~MP_Manager();

    void Configure(int theInterpolationMode, int theLoopMode, bool thePositionMode);
    // -1 when every emitter of the file was loaded, -2 when the file could
    // not be read (nothing is loaded then).
    int OpenFile(const std::string& thePath);
    const std::string& GetLastError() const { return mLastError; }
    void CreateAtlases(const char* theFolder, int theWidth, int theHeight, int theStep, float theScale);
    void CloseFiles();
    void StopAll();
    MP_Emitter* GetEmitter(int theIndex) const { return ItemAt(mEmitters, theIndex); }
    int GetEmitterCount() const { return static_cast<int>(mEmitters.size()); }
    // Letter case ignored; the first in list order (the file's own emitter).
    MP_Emitter* FindEmitter(const std::string& theName) const;
    int Duplicate(MP_Emitter* theEmitter);
    void UpdateAll(double theMs);

    MP_Atlas_WRAP* LoadTextureIntoAtlas(int theAtlas, const ParticleTexture& theTexture);
    MP_FrameList* AddFrameList();
    MP_FrameList* GetFrameList(int theIndex) const { return ItemAt(mFrameLists, theIndex); }
    int GetFrameListCount() const { return static_cast<int>(mFrameLists.size()); }
    int GetAtlasCount() const { return static_cast<int>(mAtlases.size()); }
    MP_Atlas_WRAP* GetAtlas(int theIndex) const { return ItemAt(mAtlases, theIndex); }
    const MP_String& GetAtlasFolder() const { return mAtlasFolder; }

    // Loads a picture (path without extension) for an atlas; the default
    // uses the application's image loader. The caller owns the result.
    std::function<Image*(const std::string&)> mImageLoader;
    // Makes an empty atlas image; the default a display image when the
    // application has a display, else a memory image.
    std::function<Image*()> mAtlasMaker;

    // The emitter pool's source: names, lookups and copies of this manager;
    // a handed-out emitter is rewound to the start of its effect.
    EmitterSource* GetPoolSource() { return &mPoolSource; }

private:
    class PoolSource : public EmitterSource
    {
    public:
        explicit PoolSource(MP_Manager* theManager) : mManager(theManager) {}
        std::string GetEmitterName(MP_Emitter* theEmitter) override { return theEmitter->GetName(); }
        MP_Emitter* FindEmitter(const std::string& theName) override { return mManager->FindEmitter(theName); }
        MP_Emitter* Duplicate(MP_Emitter* theEmitter) override
        {
            return mManager->GetEmitter(mManager->Duplicate(theEmitter));
        }
        void Rewind(MP_Emitter* theEmitter) override;

    private:
        MP_Manager* mManager;
    };

    void LoadFolder(const ParticleFolder& theFolder);
    void LoadEmitter(const std::shared_ptr<ParticleEffectDef>& theEffect);

    std::vector<std::unique_ptr<MP_Emitter>> mEmitters;
    std::vector<std::unique_ptr<MP_FrameList>> mFrameLists;
    std::vector<std::unique_ptr<MP_Atlas_WRAP>> mAtlases;
    std::vector<std::shared_ptr<ParticleEffectDef>> mEffects;
    std::unique_ptr<ParticleFile> mFile;
    int mInterpolationMode = 1;
    int mLoopMode = 1;
    bool mPositionMode = false;
    MP_String mAtlasFolder;
    std::string mLastError;
    PoolSource mPoolSource{this};
};

// Creates gParticleManager and fills it from "particles/particles_pak.ptc"
// (the start-up of the game application), and deletes it.
void CreateParticleManager(const std::string& theFile = "particles/particles_pak.ptc");
void DestroyParticleManager();

} // namespace Vorn
