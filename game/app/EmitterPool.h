#pragma once
// The pool of particle emitters: boards and scene objects take emitters by
// name and give them back once they have stopped, and a given-back emitter is
// reused for the next request of its name instead of a new copy. The pool
// never owns or deletes an emitter; the particle manager does. The particle
// manager reaches the pool through EmitterSource, which it implements once it
// exists; until then the pool has no source and gives no emitters.
#include <string>
#include <vector>

namespace Vorn
{

class MP_Emitter;

class EmitterSource
{
public:
    virtual ~EmitterSource() = default;
    // The emitter's own name.
    virtual std::string GetEmitterName(MP_Emitter* theEmitter) = 0;
    // The particle file's emitter of that name (letter case ignored), or null.
    virtual MP_Emitter* FindEmitter(const std::string& theName) = 0;
    // A new copy of the emitter, owned by the source.
    virtual MP_Emitter* Duplicate(MP_Emitter* theEmitter) = 0;
    // Back to the start of its interval.
    virtual void Rewind(MP_Emitter* theEmitter) = 0;
};

class CEmitterPool
{
public:
    void SetSource(EmitterSource* theSource) { mSource = theSource; }
    EmitterSource* GetSource() const { return mSource; }

    // A free emitter of that name (letter case ignored), else a new copy of the file's
    // emitter; rewound and counted active. Null for an unknown name.
    MP_Emitter* Acquire(const std::string& theName);
    // Moves an emitter from the active list to the free list (once).
    void Release(MP_Emitter* theEmitter);
    bool IsPooled(MP_Emitter* theEmitter) const;
    // Empties both lists (the emitters stay with their owner).
    void Clear();

    const std::vector<MP_Emitter*>& GetFree() const { return mFree; }
    const std::vector<MP_Emitter*>& GetActive() const { return mActive; }

private:
    EmitterSource* mSource = nullptr;
    std::vector<MP_Emitter*> mFree;
    std::vector<MP_Emitter*> mActive;
};

} // namespace Vorn
