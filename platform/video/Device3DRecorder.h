#pragma once
// The recording 3-D device: draws nothing and keeps every call, each drawing
// call with the states in force (blend factors, filter, texture, clip), so
// that tests can check exactly what the display sends. Its capabilities and
// adapter are set by the test; read-backs come from a function the test
// gives (a fixed colour by default), so a device with a wrong read-back can
// be played. Failures of any call can be injected.
#include <functional>

#include "platform/video/Device3D.h"

namespace Vorn::Platform
{

struct Recorded3DCall
{
    enum Kind
    {
        BeginScene,
        EndScene,
        Clear,
        SetBlend,
        SetFilter,
        SetTexture,
        SetClip,
        Draw,
        CreateTexture,
        Upload,
        ReadPixels,
    };
    Kind mKind = Draw;
    // States in force (for Draw) or set (for the Set calls).
    Blend3D mSource = Blend3D::SrcAlpha;
    Blend3D mDest = Blend3D::InvSrcAlpha;
    bool mLinear = false;
    int32_t mTexture = -1;     // texture id (creation order), -1 for none
    bool mClipped = false;
    SurfaceRect mClip;
    // Draw
    Primitive3D mPrimitive = Primitive3D::TriangleList;
    std::vector<Vertex3D> mVertices;
    // Clear colour; CreateTexture / Upload: width, height, format
    uint32_t mValue = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

class Device3DRecorder : public Device3D
{
public:
    Device3DRecorder(int32_t theWidth, int32_t theHeight);
    ~Device3DRecorder() override;
    // Called with the device's record when it is destroyed (a test keeps the
    // calls of a device its owner drops).
    std::function<void(const Device3DRecorder&)> mOnDestroy;

    const Device3DCaps& GetCaps() const override { return mCaps; }
    Adapter3DInfo GetAdapterInfo() const override { return mAdapter; }
    bool IsRecording() const override { return true; }

    DisplayResult BeginScene() override;
    DisplayResult EndScene() override;
    DisplayResult Clear(uint32_t theArgb) override;
    DisplayResult SetBlend(Blend3D theSource, Blend3D theDest) override;
    DisplayResult SetLinearFilter(bool isLinear) override;
    DisplayResult SetTexture(Texture3D* theTexture) override;
    DisplayResult SetClipRect(const SurfaceRect* theRect) override;
    DisplayResult DrawPrimitive(Primitive3D thePrimitive, const Vertex3D* theVertices, int32_t theCount) override;
    DisplayResult CreateTexture(int32_t theWidth, int32_t theHeight, uint32_t theFormat,
                                std::unique_ptr<Texture3D>& theTexture) override;
    DisplayResult ReadPixels(const SurfaceRect& theRect, uint32_t* theArgb) override;
    DisplayResult Present() override;

    // The id of a texture made by this device (creation order), -1 for null.
    static int32_t TextureId(const Texture3D* theTexture);
    // The draw calls only.
    std::vector<Recorded3DCall> Draws() const;

    Device3DCaps mCaps;
    Adapter3DInfo mAdapter;
    std::vector<Recorded3DCall> mCalls;
    int32_t mPresents = 0;
    // Fills a read-back; the default gives mReadColor everywhere.
    std::function<void(const SurfaceRect&, uint32_t*)> mReadBack;
    uint32_t mReadColor = 0xFF000000;
    // The next calls of a kind fail with kDisplayErrGeneric (count; -1 all).
    void InjectFailure(Recorded3DCall::Kind theKind, int32_t theTimes = -1);

protected:
    DisplayResult UploadTexels(Texture3D* theTexture) override;

private:
    bool Failing(Recorded3DCall::Kind theKind);
    Recorded3DCall State(Recorded3DCall::Kind theKind) const;

    Blend3D mSource = Blend3D::SrcAlpha;
    Blend3D mDest = Blend3D::InvSrcAlpha;
    bool mLinear = false;
    int32_t mTexture = -1;
    bool mClipped = false;
    SurfaceRect mClip;
    int32_t mNextTexture = 0;
    std::vector<std::pair<Recorded3DCall::Kind, int32_t>> mFailures;
};

} // namespace Vorn::Platform
