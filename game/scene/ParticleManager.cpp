// The particle manager and its emitters: loading the particle file, lookups
// by name, copies for the emitter pool, and each emitter's state machine.
#include "game/scene/ParticleManager.h"

#include "framework/core/Common.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"

namespace Vorn
{

// ---------------------------------------------------------------------------
// MP_String

char MP_String::CharAt(int theIndex) const
{
    // An empty text gives 0; otherwise the index is clamped to the first or last character.
    if (mText.empty())
        return 0;
    if (theIndex < 0)
        return mText.front();
    if (theIndex >= GetLength())
        return mText.back();
    return mText[static_cast<size_t>(theIndex)];
}

void MP_String::AddTrailingSlash()
{
    if (!mText.empty() && mText.back() != '/' && mText.back() != '\\')
        mText += '/';
}

// ---------------------------------------------------------------------------
// MP_Emitter

MP_Emitter::MP_Emitter(MP_Manager* theManager, std::unique_ptr<ParticleEmitter> theHandle)
    : mManager(theManager), mHandle(std::move(theHandle))
{
}

MP_Emitter::~MP_Emitter() = default;

std::string MP_Emitter::GetName() const { return mHandle->GetName(); }

void MP_Emitter::SetPosition(float x, float y, float z)
{
    // Only x and y reach the library emitter; z is kept in the wrapper alone.
    mHandle->SetPosition(x, y);
    mZ = z;
}

void MP_Emitter::Move(float x, float y, float z, bool theRestart)
{
    if (theRestart)
    {
        Restart();
        SetPosition(x, y, z);
        return;
    }
    // Position mode is switched on just for this move, so the living particles move along, and it
    // is then put back to off.
    bool wasOff = !mHandle->GetPositionMode();
    if (wasOff)
        mHandle->SetPositionMode(true);
    SetPosition(x, y, z);
    if (wasOff)
        mHandle->SetPositionMode(false);
}

void MP_Emitter::SetLoopMode(int theMode) { mHandle->SetLoopMode(theMode); }

void MP_Emitter::RewindIfIdle()
{
    // Starting a stopped or finished emitter takes it back to the start of
    // its effect; a running one goes on where it is. A fresh one is
    // rewound by its first update instead.
    if (!mFirstUpdatePending && (mState == kStopped || !mHandle->InInterval()))
        mHandle->ToStartOffset(mHandle->HasStartState());
}

void MP_Emitter::SetState(int theState)
{
    // Asking for the current state again does nothing: no rewind and no stop.
    if (theState == mState)
        return;
    switch (theState)
    {
    case kStopped:
        // An interrupted emitter is marked stopped without calling Stop on its handle.
        if (mState != kInterrupted)
            mHandle->Stop();
        break;
    case kRunning:
        if (mHandle->IsInterrupt())
            mHandle->SetInterrupt(false);
        RewindIfIdle();
        break;
    case kInterrupted:
        // An idle emitter is rewound before the interrupt flag is set.
        RewindIfIdle();
        mHandle->SetInterrupt(true);
        break;
    default:
        break;
    }
    mState = theState;
}

void MP_Emitter::Restart()
{
    // The effect goes to its start offset when it has one, else it is restarted. Clearing the
    // pending flag keeps Update from restarting it again.
    mHandle->ForgetStartState();
    if (mHandle->HasStartOffset())
        mHandle->ToStartOffset(true);
    else
        mHandle->Restart();
    mFirstUpdatePending = false;
}

void MP_Emitter::Update(double theMs)
{
    if (mState != kRunning && mState != kInterrupted)
        return;
    // A new emitter, or a copy, is restarted on its first update.
    if (mFirstUpdatePending)
        Restart();
    // With interpolation, the caller's milliseconds are used. Without it, theMs is ignored and the
    // handle's own update time is used.
    double aTime = mHandle->IsInterpolation() ? theMs : mHandle->GetUpdateTime();
    // When the handle's update returns false, the emitter becomes stopped. That calls Stop unless
    // it was interrupted.
    if (!mHandle->Update(aTime))
        SetState(kStopped);
}

void MP_Emitter::CopyFrom(const MP_Emitter& theSource, uint32_t theSalt)
{
    mState = theSource.mState;
    mZ = theSource.mZ;
    // mFirstUpdatePending is not copied, so a fresh copy keeps its own true and restarts on its
    // first update.
    mHandle = theSource.mHandle->Duplicate(theSalt);
}

// ---------------------------------------------------------------------------
// MP_Manager

MP_Manager::MP_Manager() = default;

MP_Manager::~MP_Manager()
{
    // Emitters are cleared first, then frame lists, then atlases. Members would otherwise be
    // destroyed in reverse order of declaration, atlases before emitters.
    mEmitters.clear();
    mFrameLists.clear();
    mAtlases.clear();
}

void MP_Manager::Configure(int theInterpolationMode, int theLoopMode, bool thePositionMode)
{
    mInterpolationMode = theInterpolationMode;
    mLoopMode = theLoopMode;
    mPositionMode = thePositionMode;
}

int MP_Manager::OpenFile(const std::string& thePath)
{
    auto aFile = std::make_unique<ParticleFile>();
    // On failure no emitter is added, the previous file is kept, and the reason is left in
    // mLastError.
    if (!aFile->Load(thePath, &mLastError))
        return -2;
    mFile = std::move(aFile);
    LoadFolder(mFile->GetRoot());
    return -1;
}

void MP_Manager::LoadFolder(const ParticleFolder& theFolder)
{
    // An entry with an emitter is loaded as that emitter even if it also has a folder; folders are
    // walked recursively.
    for (const ParticleFolder::Entry& anEntry : theFolder.mEntries)
    {
        if (anEntry.mEmitter)
            LoadEmitter(anEntry.mEmitter);
        else if (anEntry.mFolder)
            LoadFolder(*anEntry.mFolder);
    }
}

void MP_Manager::LoadEmitter(const std::shared_ptr<ParticleEffectDef>& theEffect)
{
    auto aHandle = std::make_unique<ParticleEmitter>(theEffect);
    // Any non-zero interpolation mode turns interpolation on. The position mode also sets the
    // direction mode.
    if (mInterpolationMode != 0)
        aHandle->SetInterpolation(true);
    aHandle->SetLoopMode(mLoopMode);
    aHandle->SetPositionMode(mPositionMode);
    aHandle->SetDirectionMode(mPositionMode);
    // The effect definitions are kept for packing the atlases in CreateAtlases.
    mEffects.push_back(theEffect);
    mEmitters.push_back(std::make_unique<MP_Emitter>(this, std::move(aHandle)));
}

void MP_Manager::CloseFiles() { mFile.reset(); }

void MP_Manager::StopAll()
{
    for (auto& anEmitter : mEmitters)
        anEmitter->SetState(MP_Emitter::kStopped);
}

MP_Emitter* MP_Manager::FindEmitter(const std::string& theName) const
{
    // Both names are lower-cased on every call, and the first match in list order is returned.
    std::string aName = StringToLower(theName);
    for (const auto& anEmitter : mEmitters)
        if (StringToLower(anEmitter->GetName()) == aName)
            return anEmitter.get();
    return nullptr;
}

int MP_Manager::Duplicate(MP_Emitter* theEmitter)
{
    if (theEmitter == nullptr)
        return -1;
    // The copy is made with no handle; CopyFrom gives it a duplicate. Its salt, the list size
    // before the push, is its own index.
    auto aCopy = std::make_unique<MP_Emitter>(this, nullptr);
    // Each copy has its own generator, seeded by its place in the list, so
    // a replay that makes the same copies gets the same particles.
    aCopy->CopyFrom(*theEmitter, static_cast<uint32_t>(mEmitters.size()));
    mEmitters.push_back(std::move(aCopy));
    // The copy's index. A null emitter gives -1, which PoolSource::Duplicate turns into null
    // through GetEmitter.
    return GetEmitterCount() - 1;
}

void MP_Manager::UpdateAll(double theMs)
{
    // Stopped emitters are skipped.
    for (auto& anEmitter : mEmitters)
        if (anEmitter->GetState() == MP_Emitter::kRunning || anEmitter->GetState() == MP_Emitter::kInterrupted)
            anEmitter->Update(theMs);
}

void MP_Manager::PoolSource::Rewind(MP_Emitter* theEmitter)
{
    // A pooled emitter plays its effect from the very beginning.
    if (theEmitter != nullptr)
        theEmitter->GetHandle()->SetStartOffset(0);
}

// ---------------------------------------------------------------------------
// Start-up and shut-down

void CreateParticleManager(const std::string& theFile)
{
    // Any earlier manager is destroyed first, pool included.
    DestroyParticleManager();
    auto* aManager = new MP_Manager();
    gParticleManager = aManager;
    // Interpolation on, loop mode 0, position mode off. These apply to every emitter loaded by
    // OpenFile, so Configure must come first.
    aManager->Configure(1, 0, false);
    // A failed load is only logged. The manager stays installed, with its atlases made for
    // whatever was loaded.
    if (aManager->OpenFile(theFile) != -1)
        DebugPrint(L"Particles: %s\r\n", aManager->GetLastError().c_str());
    aManager->CreateAtlases("images/particles", 1024, 1024, 0, 0.1f);
    // Closing the file leaves the effect definitions held in mEffects.
    aManager->CloseFiles();
    // Emitters begin in the running state, so all are stopped here until asked to run.
    aManager->StopAll();
    if (gAppBase != nullptr)
        gAppBase->GetEmitterPool().SetSource(aManager->GetPoolSource());
}

void DestroyParticleManager()
{
    if (gParticleManager == nullptr)
        return;
    // The pool is cleared only when it draws on this manager. It is cleared before the delete, so
    // it keeps no emitter of the deleted manager.
    if (gAppBase != nullptr && gAppBase->GetEmitterPool().GetSource() == gParticleManager->GetPoolSource())
    {
        gAppBase->GetEmitterPool().Clear();
        gAppBase->GetEmitterPool().SetSource(nullptr);
    }
    delete gParticleManager;
    gParticleManager = nullptr;
}

} // namespace Vorn
