// The recording 3-D device (see Device3DRecorder.h).
#include "platform/video/Device3DRecorder.h"

namespace Vorn::Platform
{

namespace
{

// Gives the recorder's textures a sequence number, so recorded calls can name a texture by an id
// instead of by its address.
class RecordedTexture : public Texture3D
{
public:
    RecordedTexture(int32_t theWidth, int32_t theHeight, uint32_t theFormat, int32_t theId)
        : Texture3D(theWidth, theHeight, theFormat), mId(theId)
    {
        // Zero-filled texels of the full size, so GetTexels works before any upload; for example,
        // a 4 x 2 R5G6B5 texture holds 16 zero bytes.
        mTexels.assign(size_t(theWidth) * size_t(theHeight) * TextureBytesPerTexel(theFormat), 0);
    }
    int32_t mId;
};

} // namespace

// The test may overwrite the caps and adapter fields after construction; these are only the
// starting values.
Device3DRecorder::Device3DRecorder(int32_t theWidth, int32_t theHeight)
{
    mTargetWidth = theWidth;
    mTargetHeight = theHeight;
    mCaps.mMinTextureWidth = 1;
    mCaps.mMinTextureHeight = 1;
    mCaps.mMaxTextureWidth = 1024;
    mCaps.mMaxTextureHeight = 1024;
    mCaps.mMaxTextureAspect = 0;
    // Palette8 is left out, so CreateTexture refuses it with kDisplayErrInvalidParams.
    mCaps.mTextureFormats = kTextureA8R8G8B8 | kTextureA4R4G4B4 | kTextureR5G6B5;
    mAdapter.mDescription = "recording device";
    mAdapter.mDriver = "recorder";
    mAdapter.mVideoMemoryKnown = true;
    // 256 MiB, which is 268435456 bytes.
    mAdapter.mVideoMemory = uint64_t(256) << 20;
}

Device3DRecorder::~Device3DRecorder()
{
    // Runs before the members are destroyed, so the callback still sees mCalls complete.
    if (mOnDestroy)
        mOnDestroy(*this);
}

void Device3DRecorder::InjectFailure(Recorded3DCall::Kind theKind, int32_t theTimes)
{
    // Entries are only ever added. Failing looks at them in the order they were injected, so a
    // later entry for the same kind takes over only once the earlier ones are used up.
    mFailures.emplace_back(theKind, theTimes);
}

// Consumes one failure of the kind: the first entry with a nonzero count answers. A positive count
// goes down by one on each call until it reaches 0, after which the entry is skipped. A negative
// count, such as the default -1, never changes, so that kind fails forever.
bool Device3DRecorder::Failing(Recorded3DCall::Kind theKind)
{
    for (auto& aFailure : mFailures)
        if (aFailure.first == theKind && aFailure.second != 0)
        {
            if (aFailure.second > 0)
                --aFailure.second;
            mLastError = "injected failure";
            return true;
        }
    return false;
}

// Snapshots the current states into a fresh record; each caller then fills in its own
// call-specific fields.
Recorded3DCall Device3DRecorder::State(Recorded3DCall::Kind theKind) const
{
    Recorded3DCall aCall;
    aCall.mKind = theKind;
    aCall.mSource = mSource;
    aCall.mDest = mDest;
    aCall.mLinear = mLinear;
    aCall.mTexture = mTexture;
    aCall.mClipped = mClipped;
    aCall.mClip = mClip;
    return aCall;
}

int32_t Device3DRecorder::TextureId(const Texture3D* theTexture)
{
    // A texture of any other Texture3D type, or null, gives -1, the same id as "no texture".
    auto* aTexture = dynamic_cast<const RecordedTexture*>(theTexture);
    return aTexture != nullptr ? aTexture->mId : -1;
}

std::vector<Recorded3DCall> Device3DRecorder::Draws() const
{
    std::vector<Recorded3DCall> aDraws;
    for (const Recorded3DCall& aCall : mCalls)
        if (aCall.mKind == Recorded3DCall::Draw)
            aDraws.push_back(aCall);
    return aDraws;
}

// The states are reset before the call is recorded, so the BeginScene record shows the defaults
// the scene starts with.
DisplayResult Device3DRecorder::BeginScene()
{
    mSource = Blend3D::SrcAlpha;
    mDest = Blend3D::InvSrcAlpha;
    mLinear = false;
    mTexture = -1;
    mClipped = false;
    // Each call is recorded before the injected failure is checked, so a failed call still appears
    // in mCalls.
    mCalls.push_back(State(Recorded3DCall::BeginScene));
    return Failing(Recorded3DCall::BeginScene) ? kDisplayErrGeneric : kDisplayOk;
}

DisplayResult Device3DRecorder::EndScene()
{
    mCalls.push_back(State(Recorded3DCall::EndScene));
    return Failing(Recorded3DCall::EndScene) ? kDisplayErrGeneric : kDisplayOk;
}

DisplayResult Device3DRecorder::Clear(uint32_t theArgb)
{
    Recorded3DCall aCall = State(Recorded3DCall::Clear);
    aCall.mValue = theArgb;
    mCalls.push_back(aCall);
    return Failing(Recorded3DCall::Clear) ? kDisplayErrGeneric : kDisplayOk;
}

DisplayResult Device3DRecorder::SetBlend(Blend3D theSource, Blend3D theDest)
{
    mSource = theSource;
    mDest = theDest;
    mCalls.push_back(State(Recorded3DCall::SetBlend));
    return Failing(Recorded3DCall::SetBlend) ? kDisplayErrGeneric : kDisplayOk;
}

DisplayResult Device3DRecorder::SetLinearFilter(bool isLinear)
{
    mLinear = isLinear;
    mCalls.push_back(State(Recorded3DCall::SetFilter));
    return Failing(Recorded3DCall::SetFilter) ? kDisplayErrGeneric : kDisplayOk;
}

DisplayResult Device3DRecorder::SetTexture(Texture3D* theTexture)
{
    mTexture = TextureId(theTexture);
    mCalls.push_back(State(Recorded3DCall::SetTexture));
    return Failing(Recorded3DCall::SetTexture) ? kDisplayErrGeneric : kDisplayOk;
}

DisplayResult Device3DRecorder::SetClipRect(const SurfaceRect* theRect)
{
    mClipped = theRect != nullptr;
    // With no rectangle the stored clip is a default SurfaceRect, so records compare equal
    // whatever clip was set earlier.
    mClip = theRect != nullptr ? *theRect : SurfaceRect();
    mCalls.push_back(State(Recorded3DCall::SetClip));
    return Failing(Recorded3DCall::SetClip) ? kDisplayErrGeneric : kDisplayOk;
}

DisplayResult Device3DRecorder::DrawPrimitive(Primitive3D thePrimitive, const Vertex3D* theVertices, int32_t theCount)
{
    Recorded3DCall aCall = State(Recorded3DCall::Draw);
    aCall.mPrimitive = thePrimitive;
    // A negative count records an empty vertex list.
    aCall.mVertices.assign(theVertices, theVertices + std::max(0, theCount));
    mCalls.push_back(std::move(aCall));
    return Failing(Recorded3DCall::Draw) ? kDisplayErrGeneric : kDisplayOk;
}

DisplayResult Device3DRecorder::CreateTexture(int32_t theWidth, int32_t theHeight, uint32_t theFormat,
                                              std::unique_ptr<Texture3D>& theTexture)
{
    Recorded3DCall aCall = State(Recorded3DCall::CreateTexture);
    aCall.mWidth = theWidth;
    aCall.mHeight = theHeight;
    aCall.mValue = theFormat;
    mCalls.push_back(aCall);
    theTexture.reset();
    // An injected failure here reports kDisplayErrOutOfVideoMemory, not kDisplayErrGeneric, and
    // leaves theTexture null.
    if (Failing(Recorded3DCall::CreateTexture))
        return kDisplayErrOutOfVideoMemory;
    if ((mCaps.mTextureFormats & theFormat) == 0 || theWidth <= 0 || theHeight <= 0)
        return Fail(kDisplayErrInvalidParams, "texture refused");
    // The id counter advances only on success, so ids count successful creations: the first
    // texture is 0.
    theTexture = std::make_unique<RecordedTexture>(theWidth, theHeight, theFormat, mNextTexture++);
    return kDisplayOk;
}

DisplayResult Device3DRecorder::UploadTexels(Texture3D* theTexture)
{
    Recorded3DCall aCall = State(Recorded3DCall::Upload);
    aCall.mTexture = TextureId(theTexture);
    aCall.mWidth = theTexture->GetWidth();
    aCall.mHeight = theTexture->GetHeight();
    aCall.mValue = theTexture->GetFormat();
    mCalls.push_back(aCall);
    return Failing(Recorded3DCall::Upload) ? kDisplayErrGeneric : kDisplayOk;
}

DisplayResult Device3DRecorder::ReadPixels(const SurfaceRect& theRect, uint32_t* theArgb)
{
    mCalls.push_back(State(Recorded3DCall::ReadPixels));
    if (Failing(Recorded3DCall::ReadPixels))
        return kDisplayErrGeneric;
    if (mReadBack)
        mReadBack(theRect, theArgb);
    else
        std::fill(theArgb, theArgb + size_t(theRect.Width()) * size_t(theRect.Height()), mReadColor);
    return kDisplayOk;
}

DisplayResult Device3DRecorder::Present()
{
    // Present only counts calls and never fails; it does not add to mCalls.
    ++mPresents;
    return kDisplayOk;
}

} // namespace Vorn::Platform
