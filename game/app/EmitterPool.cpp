// The emitter pool.
#include "game/app/EmitterPool.h"

#include <algorithm>

#include "framework/core/Common.h"

namespace Vorn
{

MP_Emitter* CEmitterPool::Acquire(const std::string& theName)
{
    if (mSource == nullptr)
        return nullptr;
    // Names match without regard to letter case, as the particle file's
    // lookup does, so a free copy is found under any spelling.
    MP_Emitter* anEmitter = nullptr;
    // The requested name is lowered once. Each free emitter's name is lowered while scanning, so
    // "Smoke" and "SMOKE" reuse the same free copy.
    std::string aName = StringToLower(theName);
    for (auto it = mFree.begin(); it != mFree.end(); ++it)
        if (StringToLower(mSource->GetEmitterName(*it)) == aName)
        {
            anEmitter = *it;
            // The iterator is dead after erase, which is why the loop breaks at once.
            mFree.erase(it);
            break;
        }
    if (anEmitter == nullptr)
    {
        MP_Emitter* anOriginal = mSource->FindEmitter(theName);
        if (anOriginal == nullptr)
            return nullptr;
        // A miss always duplicates the particle file's emitter rather than handing it out, so the
        // original is never in either list.
        anEmitter = mSource->Duplicate(anOriginal);
        if (anEmitter == nullptr)
            return nullptr;
    }
    mActive.push_back(anEmitter);
    // Every emitter handed out is rewound, a reused one as well as a new copy, so it starts fresh.
    mSource->Rewind(anEmitter);
    return anEmitter;
}

void CEmitterPool::Release(MP_Emitter* theEmitter)
{
    if (theEmitter == nullptr)
        return;
    // An emitter that is not active is still filed as free, and the check on the free list keeps a
    // second release from adding it twice.
    auto it = std::find(mActive.begin(), mActive.end(), theEmitter);
    if (it != mActive.end())
        mActive.erase(it);
    if (std::find(mFree.begin(), mFree.end(), theEmitter) == mFree.end())
        mFree.push_back(theEmitter);
}

bool CEmitterPool::IsPooled(MP_Emitter* theEmitter) const
{
    // Both lists are linear scans, so the cost grows with the pool's size.
    return std::find(mActive.begin(), mActive.end(), theEmitter) != mActive.end() ||
           std::find(mFree.begin(), mFree.end(), theEmitter) != mFree.end();
}

void CEmitterPool::Clear()
{
    // Only the pointers go; the source keeps ownership and stays set.
    mFree.clear();
    mActive.clear();
}

} // namespace Vorn
