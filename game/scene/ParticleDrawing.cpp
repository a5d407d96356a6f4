// Particle textures and drawing: the atlases filled from the texture strips,
// a frame list per particle type, and each emitter's particles drawn as
// textured quads through gParticleGraphics, batched per particle type.
#include <algorithm>
#include <cmath>

#include "framework/display/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/particles/ParticleRaster.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/scene/ParticleManager.h"

namespace Vorn
{

Graphics* gParticleGraphics = nullptr;

namespace
{

// Shared drawing state: the atlas of the type being drawn, whether its draw
// mode is still to be set, and one batch of quads reused for every particle
// (no allocation while drawing).
Image* gCurrentAtlas = nullptr;
bool gDrawModePending = true;
constexpr int kBatchQuads = 256;
ParticleQuad gBatch[kBatchQuads];
TriVertex gTriangles[kBatchQuads * 2][3];
int gBatchQuads = 0;

// In software (a memory image that is not a 3-D screen) the quads are drawn
// straight into the pixels, additive ones added; true when done so.
bool DrawBatchInSoftware(Graphics* g)
{
    auto* aTarget = dynamic_cast<MemoryImage*>(g->mDestImage);
    auto* anAtlas = dynamic_cast<MemoryImage*>(gCurrentAtlas);
    if (aTarget == nullptr || anAtlas == nullptr || IsImageOn3DScreenHooked(aTarget))
        return false;
    const uint32_t* aTexels = anAtlas->GetPixels();
    if (aTexels == nullptr)
        return true;
    // A surface image (the screen) is drawn in its surface where that holds
    // plain 32-bit pixels, rather than read back whole and written again
    // for every batch.
    auto* aSurfaceImage = dynamic_cast<DDImage*>(aTarget);
    uint32_t* aPixels = aSurfaceImage != nullptr ? aSurfaceImage->BeginArgbSurfaceDraw() : nullptr;
    const bool inSurface = aPixels != nullptr;
    // A surface image whose surface cannot be read has no pixels: nothing.
    if (!inSurface)
        aPixels = aTarget->GetPixels();
    if (aPixels == nullptr)
        return true;
    if (g->GetColorizeImages())
    {
        // The graphics' colour tints particles as it tints images.
        const Color& c = g->GetColor();
        for (int i = 0; i < gBatchQuads; i++)
        {
            uint32_t p = gBatch[i].mColor;
            uint32_t a = (p >> 24) * static_cast<uint32_t>(c.mAlpha) / 255;
            uint32_t r = ((p >> 16) & 0xFF) * static_cast<uint32_t>(c.mRed) / 255;
            uint32_t gg = ((p >> 8) & 0xFF) * static_cast<uint32_t>(c.mGreen) / 255;
            uint32_t b = (p & 0xFF) * static_cast<uint32_t>(c.mBlue) / 255;
            gBatch[i].mColor = a << 24 | r << 16 | gg << 8 | b;
        }
    }
    const Rect& aClip = g->mClipRect;
    ParticleTarget aDest{aPixels, aTarget->mWidth, aTarget->mHeight, aClip.mX, aClip.mY,
                         aClip.mX + aClip.mWidth, aClip.mY + aClip.mHeight};
    DrawParticleQuads(aDest, ParticleTexels{aTexels, anAtlas->mWidth, anAtlas->mHeight}, gBatch, gBatchQuads,
                      g->GetDrawMode() == DRAWMODE_ADDITIVE);
    if (inSurface)
        aSurfaceImage->EndArgbSurfaceDraw();
    else
        aTarget->MarkPixelsChanged();
    return true;
}

// Elsewhere (the 3-D screen, other images) as two textured triangles each.
void DrawBatchAsTriangles(Graphics* g)
{
    for (int i = 0; i < gBatchQuads; i++)
    {
        const ParticleQuad& q = gBatch[i];
        TriVertex v1(q.mX[0], q.mY[0], q.mLeft, q.mTop, q.mColor);
        TriVertex v2(q.mX[1], q.mY[1], q.mRight, q.mTop, q.mColor);
        TriVertex v3(q.mX[2], q.mY[2], q.mRight, q.mBottom, q.mColor);
        TriVertex v4(q.mX[3], q.mY[3], q.mLeft, q.mBottom, q.mColor);
        TriVertex* aFirst = gTriangles[i * 2];
        TriVertex* aSecond = gTriangles[i * 2 + 1];
        aFirst[0] = v1;
        aFirst[1] = v2;
        aFirst[2] = v4;
        aSecond[0] = v2;
        aSecond[1] = v3;
        aSecond[2] = v4;
    }
    g->DrawTrianglesTextured(gCurrentAtlas, gTriangles, gBatchQuads * 2);
}

void FlushBatch()
{
    if (gBatchQuads == 0)
        return;
    if (gParticleGraphics != nullptr && gCurrentAtlas != nullptr)
    {
        // Particles stand in absolute window coordinates, whatever the
        // caller's translation.
        float aTransX = gParticleGraphics->mTransX, aTransY = gParticleGraphics->mTransY;
        gParticleGraphics->mTransX = 0;
        gParticleGraphics->mTransY = 0;
        if (!DrawBatchInSoftware(gParticleGraphics))
            DrawBatchAsTriangles(gParticleGraphics);
        gParticleGraphics->mTransX = aTransX;
        gParticleGraphics->mTransY = aTransY;
    }
    gBatchQuads = 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Atlases

MP_Atlas_WRAP::MP_Atlas_WRAP(MP_Manager* theManager, int theWidth, int theHeight, Image* theImage)
    : MP_Atlas(theWidth, theHeight), mManager(theManager), mImage(theImage)
{
    if (auto* aMemory = dynamic_cast<MemoryImage*>(mImage))
    {
        aMemory->Create(theWidth, theHeight);
        aMemory->Clear();
    }
}

MP_Atlas_WRAP::~MP_Atlas_WRAP() { delete mImage; }

void MP_Atlas_WRAP::LoadTexture(const ParticleTexture& theTexture, const MP_String& theFolder)
{
    auto* anAtlas = dynamic_cast<MemoryImage*>(mImage);
    if (anAtlas == nullptr || theTexture.mFile.empty() || !mManager->mImageLoader)
        return;
    std::string aPath = std::string(theFolder.c_str()) + theTexture.mFile;
    // The loader tries every picture format (and alpha files) itself.
    size_t aDot = aPath.rfind('.');
    if (aDot != std::string::npos && aPath.find('/', aDot) == std::string::npos)
        aPath.resize(aDot);
    std::unique_ptr<Image> aPicture(mManager->mImageLoader(aPath));
    auto* aSource = dynamic_cast<MemoryImage*>(aPicture.get());
    if (aSource == nullptr || aSource->mWidth <= 0 || aSource->mHeight <= 0)
        return; // the atlas keeps transparent black there
    const uint32_t* aFrom = aSource->GetPixels();
    uint32_t* aTo = anAtlas->GetPixels();
    if (aFrom == nullptr || aTo == nullptr)
        return;
    int aFrames = std::max(theTexture.mFrames, 1);
    int aFrameSourceWidth = std::max(aSource->mWidth / aFrames, 1);
    int aSourceX = std::min(theTexture.mFrame, aFrames - 1) * aFrameSourceWidth;
    int aLeft = static_cast<int>(mWidth * std::min(theTexture.mLeft, theTexture.mRight));
    int aTop = static_cast<int>(mHeight * std::min(theTexture.mTop, theTexture.mBottom));
    // Nearest-neighbour scale of the frame into its rectangle.
    for (int y = 0; y < theTexture.mFrameHeight && aTop + y < mHeight; y++)
    {
        int sy = std::min(static_cast<int>(static_cast<int64_t>(y) * aSource->mHeight / theTexture.mFrameHeight),
                          aSource->mHeight - 1);
        for (int x = 0; x < theTexture.mFrameWidth && aLeft + x < mWidth; x++)
        {
            int sx = std::min(static_cast<int>(static_cast<int64_t>(x) * aFrameSourceWidth / theTexture.mFrameWidth),
                              aFrameSourceWidth - 1);
            // A strip narrower than its frame count ends at its last column.
            int aColumn = std::min(aSourceX + sx, aSource->mWidth - 1);
            aTo[(aTop + y) * mWidth + aLeft + x] = aFrom[sy * aSource->mWidth + aColumn];
        }
    }
    anAtlas->MarkPixelsChanged();
}

MP_Atlas_WRAP* MP_Manager::LoadTextureIntoAtlas(int theAtlas, const ParticleTexture& theTexture)
{
    if (theAtlas < 0 || theAtlas > 255)
        return nullptr;
    if (static_cast<size_t>(theAtlas) >= mAtlases.size())
        mAtlases.resize(static_cast<size_t>(theAtlas) + 1);
    auto& anAtlas = mAtlases[static_cast<size_t>(theAtlas)];
    if (!anAtlas)
    {
        Image* anImage = mAtlasMaker ? mAtlasMaker() : nullptr;
        if (anImage == nullptr)
        {
            if (gAppBase != nullptr && gAppBase->mDDInterface != nullptr)
                anImage = new DDImage(gAppBase->mDDInterface);
            else
                anImage = new MemoryImage();
        }
        anAtlas = std::make_unique<MP_Atlas_WRAP>(this, theTexture.mAtlasWidth, theTexture.mAtlasHeight, anImage);
    }
    anAtlas->LoadTexture(theTexture, mAtlasFolder);
    return anAtlas.get();
}

void MP_Manager::CreateAtlases(const char* theFolder, int theWidth, int theHeight, int theStep, float)
{
    mAtlasFolder = theFolder;
    mAtlasFolder.AddTrailingSlash();
    if (!mImageLoader)
        mImageLoader = [](const std::string& thePath) -> Image* {
            return gAppBase != nullptr ? gAppBase->LoadImage(thePath, true) : nullptr;
        };
    PackParticleAtlases(mEffects, theWidth, theHeight, theStep);
    for (auto& anEmitter : mEmitters)
        anEmitter->CreateFrames();
}

MP_FrameList* MP_Manager::AddFrameList()
{
    mFrameLists.push_back(std::make_unique<MP_FrameList>(this));
    return mFrameLists.back().get();
}

// ---------------------------------------------------------------------------
// Frames

MP_Frame_WRAP* MP_FrameList::AddFrame()
{
    mFrames.push_back(std::make_unique<MP_Frame_WRAP>(this));
    return mFrames.back().get();
}

void MP_Frame::SetTexture(const ParticleTexture& theTexture) { mTexture = theTexture; }

void MP_Frame_WRAP::SetTexture(const ParticleTexture& theTexture)
{
    MP_Frame::SetTexture(theTexture);
    mList->GetManager()->LoadTextureIntoAtlas(mList->mAtlasIndex, theTexture);
}

void MP_Frame_WRAP::BeginDraw()
{
    MP_Atlas_WRAP* anAtlas = mList->GetManager()->GetAtlas(mList->mAtlasIndex);
    gCurrentAtlas = anAtlas != nullptr ? anAtlas->GetImage() : nullptr;
    gDrawModePending = true;
}

void MP_Frame_WRAP::EndDraw()
{
    FlushBatch();
    gDrawModePending = true;
}

void MP_Frame_WRAP::SetIntensive(bool isIntensive)
{
    if (!gDrawModePending || gParticleGraphics == nullptr)
        return;
    FlushBatch();
    gParticleGraphics->SetDrawMode(isIntensive ? DRAWMODE_ADDITIVE : DRAWMODE_NORMAL);
    gDrawModePending = false;
}

void MP_Frame_WRAP::DrawParticle(const Particle& theParticle, int32_t theTint)
{
    uint32_t aTintAlpha = static_cast<uint32_t>(theTint) >> 24;
    uint32_t aParticleAlpha = theParticle.mColor >> 24;
    // tint alpha / 255 x particle alpha / 255 x 255, truncated, in integers
    // so that an opaque tint keeps the particle's alpha exactly.
    uint32_t anAlpha = aTintAlpha * aParticleAlpha / 255;
    // A vertex colour of 0 would mean "no colour" (drawn unmodulated): an
    // invisible particle is simply not drawn.
    if (anAlpha == 0)
        return;
    ParticleQuad& q = gBatch[gBatchQuads];
    q.mColor = anAlpha << 24 | (theParticle.mColor & 0xFFFFFF);
    float c[8];
    ParticleEmitter::GetCorners(theParticle, c);
    for (int k = 0; k < 4; k++)
    {
        q.mX[k] = gScale != 1.0f ? c[2 * k] * gScale : c[2 * k];
        q.mY[k] = gScale != 1.0f ? c[2 * k + 1] * gScale : c[2 * k + 1];
    }
    q.mLeft = mTexture.mLeft;
    q.mTop = mTexture.mTop;
    q.mRight = mTexture.mRight;
    q.mBottom = mTexture.mBottom;
    if (++gBatchQuads == kBatchQuads)
        FlushBatch();
}

// ---------------------------------------------------------------------------
// Emitters

void MP_Emitter::CreateFrames()
{
    for (int j = 0; j < mHandle->GetTypeCount(); j++)
    {
        ParticleTypeDef& aType = mHandle->GetType(j);
        MP_FrameList* aList = mManager->AddFrameList();
        aList->mAtlasIndex = aType.mAtlas;
        aType.mTextureId = mManager->GetFrameListCount() - 1;
        for (int k = 0; k < aType.mFrames; k++)
            aList->AddFrame()->SetTexture(GetParticleTexture(aType, k));
    }
}

int MP_Emitter::Render(int32_t theTint)
{
    if (mState == kStopped || !mHandle->InInterval())
        return 0;
    int aCount = 0;
    for (int j = mHandle->GetTypeCount() - 1; j >= 0; j--)
    {
        MP_FrameList* aList = mManager->GetFrameList(mHandle->GetType(j).mTextureId);
        if (aList == nullptr || aList->GetFrameCount() == 0)
            continue;
        MP_Frame_WRAP* aFirst = aList->GetFrame(0);
        aFirst->BeginDraw();
        bool isIntensive = mHandle->GetType(j).mIntensive;
        for (int k = 0; k < aList->GetFrameCount(); k++)
            aList->GetFrame(k)->SetIntensive(isIntensive);
        for (const Particle& p : mHandle->GetParticles(j))
        {
            // A frame outside the list draws with the first one.
            MP_Frame_WRAP* aFrame = aList->GetFrame(p.mFrame);
            (aFrame != nullptr ? aFrame : aFirst)->DrawParticle(p, theTint);
            aCount++;
        }
        aFirst->EndDraw();
        if (isIntensive)
            for (int k = 0; k < aList->GetFrameCount(); k++)
                aList->GetFrame(k)->SetIntensive(false);
    }
    return aCount;
}

} // namespace Vorn
