// The game's busiest frame: the store of a player who owns item scenes, with
// its visitors, the money counter, the row of offers up, a description panel,
// the keeper's guide, coins flying and the bubbles' particles, at 1024 x 768,
// through the real application started headless in the built program folder
// (content in "main.pak").
//
// store_frame/ours: the widget manager draws the frame into the memory
// display's screen image, as the game does every frame.
// store_frame/peer: pixman composes the same layers into an a8r8g8b8 image:
// each drawing call of the frame is recorded once (picture, place, source
// rectangle, scale or transform, colour, blend mode) and replayed with
// pixman_image_composite32, OVER for normal layers and ADD for additive
// ones, scaled and turned layers through pixman transforms, tinted layers
// through a solid mask. Before timing, both draw the frame once and the
// pixels either side changed are compared.
// store_frame_3d: the same frame on the 3-D path (SDL's OpenGL renderer on
// the offscreen video driver), by the wall clock, each frame ending with a
// one-pixel read-back; a measurement without a peer.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchCheck.h"
#include "FrameLayers.h"
#include "game/InstallGame.h"
#include "../tests/support/Offscreen3D.h"
#include "framework/core/Common.h"
#include "framework/core/PakInterface.h"
#include "framework/core/Random.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "game/app/UserManager.h"
#include "game/scene/ParticleManager.h"
#include "game/store/KeeperPoses.h"
#include "game/store/StoreBoard.h"
#include "platform/os/Files.h"

using namespace Vorn;

namespace
{

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The game application, started headless in the built program folder with
// its per-user folders in a scratch folder, its store open.
class StoreFrame
{
public:
    static StoreFrame& Get()
    {
        static StoreFrame sFrame;
        return sFrame;
    }

    bool Ready() const { return mStore != nullptr; }
    const std::string& Error() const { return mError; }
    // What the frame shows ("visitors 1, coins 3, ...").
    const std::string& State() const { return mState; }
    CGameApp& App() { return *mApp; }
    DDImage* Screen() { return mApp->mDDInterface->GetScreenImage(); }

    // The whole frame through the widget manager onto theImage.
    void Draw(Image* theImage)
    {
        WidgetManager* aManager = mApp->mWidgetManager;
        Image* anOld = aManager->GetImage();
        aManager->SetImage(theImage);
        aManager->MarkAllDirty();
        aManager->DrawScreen();
        aManager->SetImage(anOld);
    }

    // What the frame draws, in order.
    const VornBench::LayerRecorder& Layers()
    {
        if (mLayers == nullptr)
        {
            // A first frame lays out what is measured when first drawn (the
            // guide's text): the recorded frame is a later one, as ours is.
            Draw(Screen());
            mLayers = std::make_unique<VornBench::LayerRecorder>(kWidth, kHeight);
            Draw(mLayers.get());
        }
        return *mLayers;
    }

    // Puts everything back before the statics go at exit.
    void Stop()
    {
        if (mApp == nullptr)
            return;
        mLayers.reset();
        mApp->Shutdown();
        delete mApp;
        mApp = nullptr;
        gAppBase = nullptr;
        std::error_code anError;
        std::filesystem::remove_all(mScratch, anError);
    }

private:
    StoreFrame()
    {
        const std::string aContent = std::string(VORN_BINARY_DIR) + "/content";
        if (!Platform::FileExists(aContent + "/main.pak"))
        {
            mError = "build the content first (no " + aContent + "/main.pak)";
            return;
        }
        char aTemplate[] = "/tmp/vorn-bench-XXXXXX";
        if (mkdtemp(aTemplate) == nullptr)
        {
            mError = "no scratch folder";
            return;
        }
        mScratch = aTemplate;
        setenv("XDG_CONFIG_HOME", (mScratch + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (mScratch + "/data").c_str(), 1);
        setenv("VORN_HEADLESS", "1", 1);
        unsetenv("VORN_LEVEL");
        Platform::SetCurrentFolder(aContent);

        mApp = new CGameApp();
        gAppBase = mApp;
        mApp->mOnlyAllowOneCopyToRun = false;
        mApp->mIsWindowed = true;
        mApp->mWidth = kWidth;
        mApp->mHeight = kHeight;
        Vorn::InstallGame(*mApp);
        mApp->Init();
        if (!mApp->mInitialized || mApp->mDDInterface == nullptr || Screen() == nullptr)
        {
            mError = "the application did not start";
            return;
        }
        if (mApp->mWidth != kWidth || mApp->mHeight != kHeight)
        {
            mError = "the application did not take 1024 x 768";
            return;
        }
        OpenStore();
    }

    // A player past the tutorial who owns the aquarium, the central table
    // (where visitors sit and pay), a bench and a lamp, with the keeper's
    // idle phrase waiting; the mouse over the row of offers and on its
    // second offer, after a few seconds of visitors.
    void OpenStore()
    {
        SeedRandom(77);
        ResetKeeperPoses();
        mApp->GetUserManager()->CreateProfile(L"Sample", false);
        CPlayerProfile* aProfile = mApp->GetCurrentProfile();
        aProfile->mMoney = aProfile->mDrawMoney = 260;
        aProfile->mLevel = 3;
        aProfile->SetFlag("start_comix", "started");
        aProfile->SetFlag("start_tutorial_step", "end_tutorial");
        for (auto [aName, aVariant, aCost] : {std::tuple{"aquarium", 3, 350}, std::tuple{"central_table", 2, 250},
                                              std::tuple{"banketka", 2, 160}, std::tuple{"coral_lamp", 1, 150}})
            aProfile->SetPurchase(aName, aVariant, aCost);
        aProfile->SetPendingDialog("data/dialogs/player_no_action/can_buy_0.xml");
        mApp->LoadLevel("data/levels/store/store.xml");
        mStore = dynamic_cast<CStoreBoard*>(mApp->GetCurrentBoard());
        if (mStore == nullptr)
        {
            mError = "the store did not open";
            return;
        }
        CScreenFader::Instance()->FadeIn();
        while (!CScreenFader::Instance()->IsIdle())
            CScreenFader::Instance()->Update();
        // Headless, the window never gets the focus the store waits for.
        mApp->mHasFocus = true;
        mApp->mWidgetManager->mLastMouseX = 500;
        mApp->mWidgetManager->mLastMouseY = 750;
        for (int i = 0; i < 300; i++)
        {
            // Visitors at the central table pay a coin now and then.
            if (i >= 180 && i % 40 == 0)
                mStore->AddCoinFly();
            mStore->Update();
        }
        mStore->ButtonMouseEnter(StoreButton::FirstOffer + 1);
        for (int i = 0; i < 40; i++)
            mStore->Update();
        // The bubbles' emitters a few seconds on (the steps above ran faster
        // than the particles' real-time clock).
        for (int i = 0; i < 300 && gParticleManager != nullptr; i++)
            gParticleManager->UpdateAll(10);
        mState = FormatString("visitors %d, coins %d, description panels %d, guide %s, offer panel at %.0f",
                              mStore->GetVisitorsShown(), int(mStore->GetCoinFlies().size()),
                              int(mStore->GetDescriptionPanels().size()), mStore->GetGuide() != nullptr ? "on" : "off",
                              double(mStore->GetOfferPanelOffset()));
    }

    std::string mError;
    std::string mState;
    std::string mScratch;
    CGameApp* mApp = nullptr;
    CStoreBoard* mStore = nullptr;
    std::unique_ptr<VornBench::LayerRecorder> mLayers;
};

// --- the peer: the recorded layers composed by pixman -----------------------

pixman_color_t PixmanColor(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return pixman_color_t{uint16_t(r * 257), uint16_t(g * 257), uint16_t(b * 257), uint16_t(a * 257)};
}

uint32_t Premultiplied(uint32_t p)
{
    uint32_t a = p >> 24;
    if (a == 255)
        return p;
    uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The frame's layers as pixman operations, every picture premultiplied and
// every mask and transform made once, as a program composing with pixman
// keeps its pictures: drawing a frame is then one composite (two for a
// tinted normal layer) per layer.
class PixmanFrame
{
public:
    PixmanFrame(const std::vector<VornBench::FrameLayer>& theLayers, const uint32_t* theBackground)
        : mPixels(theBackground, theBackground + kWidth * kHeight)
    {
        mDest = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, mPixels.data(), kWidth * 4);
        for (const VornBench::FrameLayer& aLayer : theLayers)
            Prepare(aLayer);
    }
    ~PixmanFrame()
    {
        for (Step& aStep : mSteps)
        {
            if (aStep.mSource != nullptr)
                pixman_image_unref(aStep.mSource);
            if (aStep.mMask != nullptr)
                pixman_image_unref(aStep.mMask);
            if (aStep.mTint != nullptr)
                pixman_image_unref(aStep.mTint);
            if (aStep.mScratch != nullptr)
                pixman_image_unref(aStep.mScratch);
        }
        for (auto& [anImage, aPicture] : mPictures)
            pixman_image_unref(aPicture.mImage);
        pixman_image_unref(mDest);
    }

    void Draw()
    {
        for (const Step& s : mSteps)
        {
            if (s.mFill)
            {
                pixman_image_fill_rectangles(s.mOp, mDest, &s.mFillColor, 1, &s.mFillRect);
                continue;
            }
            if (s.mTint != nullptr)
            {
                // A tinted normal layer: the picture times the colour into
                // scratch, then over the frame at the colour's alpha.
                pixman_image_composite32(PIXMAN_OP_SRC, s.mSource, s.mTint, s.mScratch, s.mSrcX, s.mSrcY, 0, 0, 0,
                                         0, s.mWidth, s.mHeight);
                pixman_image_composite32(s.mOp, s.mScratch, s.mMask, mDest, 0, 0, 0, 0, s.mDestX, s.mDestY,
                                         s.mWidth, s.mHeight);
                continue;
            }
            pixman_image_composite32(s.mOp, s.mSource, s.mMask, mDest, s.mSrcX, s.mSrcY, 0, 0, s.mDestX, s.mDestY,
                                     s.mWidth, s.mHeight);
        }
    }

    const std::vector<uint32_t>& Pixels() const { return mPixels; }
    // Layers of kinds this peer does not compose ("name count, ...").
    std::string Skipped() const
    {
        std::string aText;
        for (const auto& [aName, aCount] : mSkipped)
            aText += (aText.empty() ? "" : ", ") + aName + " " + std::to_string(aCount);
        return aText;
    }
    size_t StepCount() const { return mSteps.size(); }

private:
    struct Picture
    {
        std::vector<uint32_t> mPixels;
        pixman_image_t* mImage = nullptr;
        pixman_format_code_t mFormat = PIXMAN_a8r8g8b8;
        int mWidth = 0, mHeight = 0;
    };
    struct Step
    {
        pixman_op_t mOp = PIXMAN_OP_OVER;
        pixman_image_t* mSource = nullptr; // owned reference
        pixman_image_t* mMask = nullptr;
        pixman_image_t* mTint = nullptr;
        pixman_image_t* mScratch = nullptr;
        int mSrcX = 0, mSrcY = 0, mDestX = 0, mDestY = 0, mWidth = 0, mHeight = 0;
        bool mFill = false;
        pixman_color_t mFillColor{};
        pixman_rectangle16_t mFillRect{};
    };

    // The picture's premultiplied copy, made on first use.
    Picture* PictureOf(Image* theImage)
    {
        auto anIt = mPictures.find(theImage);
        if (anIt != mPictures.end())
            return &anIt->second;
        auto* aMemory = dynamic_cast<MemoryImage*>(theImage);
        const uint32_t* aBits = aMemory != nullptr ? aMemory->GetPixels() : nullptr;
        if (aBits == nullptr || theImage->mWidth <= 0 || theImage->mHeight <= 0)
            return nullptr;
        Picture& aPicture = mPictures[theImage];
        aPicture.mWidth = theImage->mWidth;
        aPicture.mHeight = theImage->mHeight;
        aPicture.mPixels.resize(size_t(aPicture.mWidth) * size_t(aPicture.mHeight));
        bool isOpaque = true;
        for (size_t i = 0; i < aPicture.mPixels.size(); i++)
        {
            aPicture.mPixels[i] = Premultiplied(aBits[i]);
            isOpaque = isOpaque && (aBits[i] >> 24) == 255;
        }
        // An opaque picture is kept without alpha, so that pixman copies
        // it where it would blend.
        aPicture.mFormat = isOpaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8;
        aPicture.mImage = pixman_image_create_bits(aPicture.mFormat, aPicture.mWidth, aPicture.mHeight,
                                                   aPicture.mPixels.data(), aPicture.mWidth * 4);
        return &aPicture;
    }

    // A view of theRect of the picture (pixels outside it are transparent
    // to a transformed read, as they are outside the rectangle to ours).
    pixman_image_t* View(Picture& thePicture, const Rect& theRect)
    {
        Rect r = theRect.Intersection(Rect(0, 0, thePicture.mWidth, thePicture.mHeight));
        if (r.mWidth <= 0 || r.mHeight <= 0)
            return nullptr;
        return pixman_image_create_bits(thePicture.mFormat, r.mWidth, r.mHeight,
                                        thePicture.mPixels.data() + size_t(r.mY) * size_t(thePicture.mWidth) +
                                            size_t(r.mX),
                                        thePicture.mWidth * 4);
    }

    void Skip(const std::string& theName) { mSkipped[theName]++; }

    // The colour as pixman applies it: a solid mask of its alpha for a
    // normal layer (with a scratch image and a per-channel mask when its
    // colour is not white), a per-channel mask for an additive one.
    void SetColour(Step& theStep, const Color& theColor, bool isAdditive)
    {
        auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
        uint32_t r = c(theColor.mRed), g = c(theColor.mGreen), b = c(theColor.mBlue), a = c(theColor.mAlpha);
        if (r == 255 && g == 255 && b == 255 && a == 255)
            return;
        if (isAdditive)
        {
            pixman_color_t aColor = PixmanColor(a * r / 255, a * g / 255, a * b / 255, 255);
            theStep.mMask = pixman_image_create_solid_fill(&aColor);
            pixman_image_set_component_alpha(theStep.mMask, 1);
            return;
        }
        if (a != 255)
        {
            pixman_color_t anAlpha = PixmanColor(0, 0, 0, a);
            theStep.mMask = pixman_image_create_solid_fill(&anAlpha);
        }
        if (r != 255 || g != 255 || b != 255)
        {
            pixman_color_t aTint = PixmanColor(r, g, b, 255);
            theStep.mTint = pixman_image_create_solid_fill(&aTint);
            pixman_image_set_component_alpha(theStep.mTint, 1);
            theStep.mScratch = pixman_image_create_bits(PIXMAN_a8r8g8b8, std::max(theStep.mWidth, 1),
                                                        std::max(theStep.mHeight, 1), nullptr, 0);
        }
    }

    // theBox (destination pixels) cut to the clip rectangle and the frame;
    // false when nothing is left.
    static bool Cut(Rect& theBox, const Rect& theClip)
    {
        theBox = theBox.Intersection(theClip).Intersection(Rect(0, 0, kWidth, kHeight));
        return theBox.mWidth > 0 && theBox.mHeight > 0;
    }

    // A transformed layer: destination pixel centres (x + 0.5, y + 0.5) of
    // theBox map to picture coordinates u = a x + b y + c, v = d x + e y + f
    // of theSource (a view, pixels outside it transparent).
    void AddTransformed(pixman_image_t* theSource, const double theMatrix[6], Rect theBox, bool isLinear,
                        const Color& theColor, int theDrawMode)
    {
        pixman_transform_t aTransform;
        pixman_transform_init_identity(&aTransform);
        for (int k = 0; k < 3; k++)
        {
            aTransform.matrix[0][k] = pixman_double_to_fixed(theMatrix[k]);
            aTransform.matrix[1][k] = pixman_double_to_fixed(theMatrix[3 + k]);
        }
        pixman_image_set_transform(theSource, &aTransform);
        pixman_image_set_filter(theSource, isLinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_set_repeat(theSource, PIXMAN_REPEAT_NONE);
        Step aStep;
        aStep.mOp = theDrawMode == DRAWMODE_ADDITIVE ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
        aStep.mSource = theSource;
        aStep.mSrcX = aStep.mDestX = theBox.mX;
        aStep.mSrcY = aStep.mDestY = theBox.mY;
        aStep.mWidth = theBox.mWidth;
        aStep.mHeight = theBox.mHeight;
        SetColour(aStep, theColor, theDrawMode == DRAWMODE_ADDITIVE);
        mSteps.push_back(aStep);
    }

    void Prepare(const VornBench::FrameLayer& theLayer)
    {
        using Kind = VornBench::FrameLayer::Kind;
        const bool anAdditive = theLayer.mDrawMode == DRAWMODE_ADDITIVE;
        if (theLayer.mKind == Kind::Fill)
        {
            Rect aBox = theLayer.mDest;
            if (!Cut(aBox, Rect(0, 0, kWidth, kHeight)))
                return;
            auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
            uint32_t a = c(theLayer.mColor.mAlpha);
            Step aStep;
            aStep.mFill = true;
            aStep.mOp = anAdditive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
            aStep.mFillColor = PixmanColor(c(theLayer.mColor.mRed) * a / 255, c(theLayer.mColor.mGreen) * a / 255,
                                           c(theLayer.mColor.mBlue) * a / 255, a);
            aStep.mFillRect = pixman_rectangle16_t{int16_t(aBox.mX), int16_t(aBox.mY), uint16_t(aBox.mWidth),
                                                   uint16_t(aBox.mHeight)};
            mSteps.push_back(aStep);
            return;
        }
        Picture* aPicture = theLayer.mImage != nullptr ? PictureOf(theLayer.mImage) : nullptr;
        if (aPicture == nullptr)
        {
            Skip(VornBench::LayerRecorder::KindName(theLayer));
            return;
        }
        switch (theLayer.mKind)
        {
        case Kind::Blit:
        {
            Rect aSrc = theLayer.mSrc.Intersection(Rect(0, 0, aPicture->mWidth, aPicture->mHeight));
            Step aStep;
            aStep.mOp = anAdditive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
            aStep.mSource = pixman_image_ref(aPicture->mImage);
            aStep.mSrcX = aSrc.mX;
            aStep.mSrcY = aSrc.mY;
            aStep.mDestX = int(theLayer.mX) + aSrc.mX - theLayer.mSrc.mX;
            aStep.mDestY = int(theLayer.mY) + aSrc.mY - theLayer.mSrc.mY;
            aStep.mWidth = aSrc.mWidth;
            aStep.mHeight = aSrc.mHeight;
            SetColour(aStep, theLayer.mColor, anAdditive);
            mSteps.push_back(aStep);
            return;
        }
        case Kind::Stretched:
        {
            // Ours samples the smooth stretch at src + j (length - 1) /
            // (count - 1) and the fast one at the pixel whose span holds
            // the destination pixel's centre.
            const Rect& d = theLayer.mDest;
            const Rect& s = theLayer.mSrc;
            Rect aBox = d;
            if (!Cut(aBox, theLayer.mClip) || s.mWidth <= 0 || s.mHeight <= 0)
                return;
            pixman_image_t* aView = View(*aPicture, s);
            if (aView == nullptr)
                return;
            double m[6];
            if (theLayer.mFast)
            {
                double sx = double(s.mWidth) / d.mWidth, sy = double(s.mHeight) / d.mHeight;
                m[0] = sx, m[1] = 0, m[2] = -d.mX * sx;
                m[3] = 0, m[4] = sy, m[5] = -d.mY * sy;
            }
            else
            {
                double sx = d.mWidth > 1 ? double(s.mWidth - 1) / (d.mWidth - 1) : 0;
                double sy = d.mHeight > 1 ? double(s.mHeight - 1) / (d.mHeight - 1) : 0;
                m[0] = sx, m[1] = 0, m[2] = 0.5 - (d.mX + 0.5) * sx;
                m[3] = 0, m[4] = sy, m[5] = 0.5 - (d.mY + 0.5) * sy;
            }
            AddTransformed(aView, m, aBox, !theLayer.mFast, theLayer.mColor, theLayer.mDrawMode);
            if (!theLayer.mFast)
                pixman_image_set_repeat(aView, PIXMAN_REPEAT_PAD);
            return;
        }
        case Kind::Transformed:
        {
            // Ours maps picture point c (from the source rectangle's centre)
            // to T c + (x, y); pixman reads the inverse.
            const auto& t = theLayer.mTransform.m;
            const Rect& s = theLayer.mSrc;
            double a = t[0][0], b = t[0][1], c = t[1][0], d = t[1][1];
            double det = a * d - b * c;
            if (std::fabs(det) < 1e-12)
                return;
            double ox = t[0][2] + theLayer.mX, oy = t[1][2] + theLayer.mY;
            double w2 = s.mWidth / 2.0, h2 = s.mHeight / 2.0;
            double m[6] = {d / det, -b / det, 0, -c / det, a / det, 0};
            m[2] = -(m[0] * ox + m[1] * oy) + w2;
            m[5] = -(m[3] * ox + m[4] * oy) + h2;
            // The box: the four corners carried forward.
            double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
            for (double cx : {-w2, w2})
                for (double cy : {-h2, h2})
                {
                    double x = a * cx + b * cy + ox, y = c * cx + d * cy + oy;
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
            Rect aBox(int(std::floor(x0)), int(std::floor(y0)), 0, 0);
            aBox.mWidth = int(std::ceil(x1)) - aBox.mX;
            aBox.mHeight = int(std::ceil(y1)) - aBox.mY;
            if (!Cut(aBox, theLayer.mClip))
                return;
            pixman_image_t* aView = View(*aPicture, s);
            if (aView == nullptr)
                return;
            AddTransformed(aView, m, aBox, theLayer.mLinear, theLayer.mColor, theLayer.mDrawMode);
            return;
        }
        case Kind::Triangles:
        {
            // Two triangles (a, b, d) and (b, c, d) of one colour make one
            // quad; each quad maps affinely onto the texture.
            const std::vector<TriVertex>& v = theLayer.mVertices;
            for (size_t i = 0; i + 6 <= v.size(); i += 6)
                AddQuad(*aPicture, &v[i], theLayer);
            if (v.size() % 6 != 0)
                Skip("odd_triangles");
            return;
        }
        default:
            Skip(VornBench::LayerRecorder::KindName(theLayer));
            return;
        }
    }

    void AddQuad(Picture& thePicture, const TriVertex* t, const VornBench::FrameLayer& theLayer)
    {
        // t[0..2] = a, b, d; t[3..5] = b, c, d.
        const TriVertex &a = t[0], &b = t[1], &d = t[2], &c = t[4];
        auto same = [](const TriVertex& p, const TriVertex& q) { return p.x == q.x && p.y == q.y; };
        if (!same(t[3], b) || !same(t[5], d) || a.color != c.color)
        {
            Skip("triangles_not_quads");
            return;
        }
        const float tx = theLayer.mX, ty = theLayer.mY;
        const double w = thePicture.mWidth, h = thePicture.mHeight;
        // The texture rectangle in texels, and the quad's box.
        double u0 = std::min({a.u, b.u, c.u, d.u}) * w, u1 = std::max({a.u, b.u, c.u, d.u}) * w;
        double v0 = std::min({a.v, b.v, c.v, d.v}) * h, v1 = std::max({a.v, b.v, c.v, d.v}) * h;
        Rect aTexels(int(std::floor(u0 + 0.5)), int(std::floor(v0 + 0.5)), 0, 0);
        aTexels.mWidth = int(std::floor(u1 + 0.5)) - aTexels.mX;
        aTexels.mHeight = int(std::floor(v1 + 0.5)) - aTexels.mY;
        double x0 = std::min({a.x, b.x, c.x, d.x}) + tx, x1 = std::max({a.x, b.x, c.x, d.x}) + tx;
        double y0 = std::min({a.y, b.y, c.y, d.y}) + ty, y1 = std::max({a.y, b.y, c.y, d.y}) + ty;
        Rect aBox(int(std::floor(x0)), int(std::floor(y0)), 0, 0);
        aBox.mWidth = int(std::ceil(x1)) - aBox.mX;
        aBox.mHeight = int(std::ceil(y1)) - aBox.mY;
        if (!Cut(aBox, theLayer.mClip))
            return;
        pixman_image_t* aView = View(thePicture, aTexels);
        if (aView == nullptr)
            return;
        // The affine map taking a, b, d to their texels (relative to the view).
        double ax = a.x + tx, ay = a.y + ty;
        double e1x = b.x - a.x, e1y = b.y - a.y, e2x = d.x - a.x, e2y = d.y - a.y;
        double det = e1x * e2y - e2x * e1y;
        if (std::fabs(det) < 1e-9)
        {
            pixman_image_unref(aView);
            return;
        }
        double du1 = (b.u - a.u) * w, dv1 = (b.v - a.v) * h, du2 = (d.u - a.u) * w, dv2 = (d.v - a.v) * h;
        // [u v] = [du1 du2; dv1 dv2] * inverse([e1x e2x; e1y e2y]) * (p - a) + uv(a)
        double i00 = e2y / det, i01 = -e2x / det, i10 = -e1y / det, i11 = e1x / det;
        double m[6];
        m[0] = du1 * i00 + du2 * i10;
        m[1] = du1 * i01 + du2 * i11;
        m[3] = dv1 * i00 + dv2 * i10;
        m[4] = dv1 * i01 + dv2 * i11;
        m[2] = a.u * w - aTexels.mX - (m[0] * ax + m[1] * ay);
        m[5] = a.v * h - aTexels.mY - (m[3] * ax + m[4] * ay);
        Color aColor = a.color != 0 ? Color(int((a.color >> 16) & 0xFF), int((a.color >> 8) & 0xFF),
                                            int(a.color & 0xFF), int(a.color >> 24))
                                    : theLayer.mColor;
        AddTransformed(aView, m, aBox, theLayer.mLinear, aColor, theLayer.mDrawMode);
    }

    std::vector<uint32_t> mPixels;
    pixman_image_t* mDest = nullptr;
    std::map<Image*, Picture> mPictures;
    std::vector<Step> mSteps;
    std::map<std::string, int> mSkipped;
};

// --- the cases --------------------------------------------------------------

// The picture both sides start from: opaque noise, so that a side that
// leaves part of the frame undrawn keeps it and fails the check.
const std::vector<uint32_t>& Background()
{
    static const std::vector<uint32_t> sPixels = []
    {
        std::vector<uint32_t> aPixels(size_t(kWidth) * kHeight);
        uint32_t aSeed = 12345;
        for (uint32_t& p : aPixels)
        {
            aSeed = aSeed * 1664525u + 1013904223u;
            p = 0xFF000000u | (aSeed >> 8);
        }
        return aPixels;
    }();
    return sPixels;
}

std::vector<uint32_t> DrawOurs(StoreFrame& theFrame)
{
    theFrame.Layers(); // the first frame drawn, and what it draws
    DDImage* aScreen = theFrame.Screen();
    uint32_t* aBits = aScreen->GetPixels();
    std::copy(Background().begin(), Background().end(), aBits);
    aScreen->MarkPixelsChanged();
    theFrame.Draw(aScreen);
    aBits = aScreen->GetPixels();
    return std::vector<uint32_t>(aBits, aBits + size_t(kWidth) * kHeight);
}

// Both sides draw the frame once from the same picture; the pixels either
// side changed must agree. Prints what the frame is made of.
bool CheckFrame(benchmark::State& theState, StoreFrame& theFrame, std::unique_ptr<PixmanFrame>& thePeer)
{
    if (!theFrame.Ready())
    {
        theState.SkipWithError(theFrame.Error().c_str());
        return false;
    }
    const VornBench::LayerRecorder& aLayers = theFrame.Layers();
    std::vector<uint32_t> aMine = DrawOurs(theFrame);
    thePeer = std::make_unique<PixmanFrame>(aLayers.mLayers, Background().data());
    thePeer->Draw();
    std::vector<uint32_t> aTheirs = thePeer->Pixels();
    for (uint32_t& p : aTheirs)
        p |= 0xFF000000u;
    for (uint32_t& p : aMine)
        p |= 0xFF000000u;
    std::string aNote = theFrame.State() + "; layers: " + aLayers.Summary();
    if (!thePeer->Skipped().empty())
        aNote += "; not composed by pixman: " + thePeer->Skipped();
    // At most a thousandth of the frame may differ: one coin or the bubbles
    // left out is more.
    return BenchCheck::Check(theState, "store_frame", aMine.data(), aTheirs.data(), aMine.size(), 4, 0.999,
                             aNote.c_str(), false, Background().data(), nullptr, kWidth);
}

void StoreFrameOurs(benchmark::State& theState)
{
    StoreFrame& aFrame = StoreFrame::Get();
    std::unique_ptr<PixmanFrame> aPeer;
    if (!CheckFrame(theState, aFrame, aPeer))
        return;
    DDImage* aScreen = aFrame.Screen();
    for (auto _ : theState)
        aFrame.Draw(aScreen);
    theState.SetItemsProcessed(int64_t(theState.iterations()));
}

void StoreFramePeer(benchmark::State& theState)
{
    StoreFrame& aFrame = StoreFrame::Get();
    std::unique_ptr<PixmanFrame> aPeer;
    if (!CheckFrame(theState, aFrame, aPeer))
        return;
    for (auto _ : theState)
        aPeer->Draw();
    theState.SetItemsProcessed(int64_t(theState.iterations()));
}

// The same frame on the 3-D path: an offscreen window with a display that
// draws through SDL's OpenGL renderer; each frame is flushed and one pixel
// read back, so the renderer's queued work is in the time.
void StoreFrame3D(benchmark::State& theState)
{
    StoreFrame& aFrame = StoreFrame::Get();
    if (!aFrame.Ready())
    {
        theState.SkipWithError(aFrame.Error().c_str());
        return;
    }
    VornTest::Offscreen3D a3D;
    std::string aSkip;
    int aResult = a3D.Open(kWidth, kHeight, L"store frame", aSkip);
    if (!aSkip.empty() || aResult != kDDResultOk)
    {
        theState.SkipWithError(aSkip.empty() ? "no 3-D display" : aSkip.c_str());
        return;
    }
    DDInterface* aDisplay = a3D.GetDisplay();
    DDImage* aScreen = aDisplay->GetScreenImage();
    Platform::Device3D* aDevice = aDisplay->mD3DInterface->GetDevice();
    uint32_t aPixel = 0;
    auto aFrameOnce = [&]
    {
        aFrame.Draw(aScreen);
        aDisplay->mD3DInterface->Flush();
        aDevice->ReadPixels(Platform::SurfaceRect{0, 0, 1, 1}, &aPixel);
    };
    // Before timing: the 3-D frame against the software one (the GPU's
    // blends round differently and its samplers differ at edges).
    std::vector<uint32_t> aSoftware = DrawOurs(aFrame);
    aFrameOnce();
    std::vector<uint32_t> aThreeD(size_t(kWidth) * kHeight);
    aDevice->ReadPixels(Platform::SurfaceRect{0, 0, kWidth, kHeight}, aThreeD.data());
    if (!BenchCheck::Check(theState, "store_frame_3d", aThreeD.data(), aSoftware.data(), aThreeD.size(), 24, 0.995,
                           "the 3-D frame beside the software frame", false, nullptr, nullptr, kWidth))
        return;
    for (auto _ : theState)
        aFrameOnce();
    benchmark::DoNotOptimize(aPixel);
    theState.SetItemsProcessed(int64_t(theState.iterations()));
}

} // namespace

BENCHMARK(StoreFrameOurs)->Name("store_frame/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(StoreFramePeer)->Name("store_frame/peer")->Unit(benchmark::kMillisecond);
BENCHMARK(StoreFrame3D)->Name("store_frame_3d")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // The offscreen driver gives the 3-D case its renderer headless; the
    // game's own display stays on the memory back end.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StoreFrame::Get().Stop();
    return 0;
}
