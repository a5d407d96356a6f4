// Scene objects from "Object" elements: the attributes, the companion files
// found beside the image (opened, hover and collision images, the opened
// animation, open and close sounds, the moving-object file) and the two
// image sequences (numbered frames and caustic frames).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/core/Common.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameTexts.h"
#include "game/app/ImageCache.h"
#include "game/app/XmlNode.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/StoreFish.h"

namespace Vorn
{

namespace
{

// Numbered frames stop at the first missing number, or here.
constexpr int kMaxSequenceFrames = 999;
// Caustic frames are whole screens (3 MB each): a folder of tiles gives at most this many.
constexpr int kMaxCausticFrames = 64;

// Returns the attribute split on spaces, or an empty list when the attribute is absent.
std::vector<std::string> Words(const CXmlNode& theElement, const char* theName)
{
    std::vector<std::string> aWords;
    if (CXmlAttribute* anAttribute = theElement.FindAttribute(theName))
        SplitOnSpaces(anAttribute->mValue, aWords);
    return aWords;
}

// Gives null when there is no application object.
Image* CachedImage(const std::string& thePath, bool theFallback)
{
    return gAppBase != nullptr ? gAppBase->GetImage(thePath, theFallback) : nullptr;
}

// The base name of a numbered sequence: the file name without its final
// "01", or empty when it does not end so.
std::string SequenceBase(const std::string& theFileName)
{
    // For example, "door01" gives "door". A bare "01" gives an empty string, which LoadSequence
    // and BuildCaustic accept as a special case.
    if (theFileName.size() < 2 || theFileName.compare(theFileName.size() - 2, 2, "01") != 0)
        return std::string();
    return theFileName.substr(0, theFileName.size() - 2);
}

} // namespace

// atof gives 0 for text that is not a number, and NaN becomes 0. Anything else is clamped to plus
// or minus theLimit: "1e9" with a limit of 360000 gives 360000.
float ReadBoundedNumber(const std::string& theText, float theLimit)
{
    double aValue = atof(theText.c_str());
    if (std::isnan(aValue))
        return 0;
    return static_cast<float>(std::clamp(aValue, -static_cast<double>(theLimit), static_cast<double>(theLimit)));
}

// Needs exactly two words. Otherwise it returns false and leaves a and b untouched. Integer mode
// truncates, so "12.7" gives 12. Both outputs are written only after both words are read.
bool ReadNumberPair(const std::string& theText, float& a, float& b, bool asIntegers)
{
    std::vector<std::string> aWords;
    SplitOnSpaces(theText, aWords);
    if (aWords.size() != 2)
        return false;
    float aValues[2];
    for (int i = 0; i < 2; i++)
    {
        const std::string& aWord = aWords[static_cast<size_t>(i)];
        aValues[i] = asIntegers ? std::clamp(static_cast<float>(atoi(aWord.c_str())), -kMaxScenePosition, kMaxScenePosition)
                                : ReadBoundedNumber(aWord, kMaxScenePosition);
    }
    a = aValues[0];
    b = aValues[1];
    return true;
}

void CDrawableObject::LoadMainImage(const std::string& thePath)
{
    // ".emt" anywhere in the path makes the object a particle emitter. It gets the "images/ps"
    // placeholder image and an emitter named after the file.
    if (thePath.find(".emt") != std::string::npos)
    {
        mMainImage = CachedImage("images/ps", true);
        if (gAppBase != nullptr)
            mEmitter = gAppBase->AcquireEmitter(GetFileName(thePath, true));
        return;
    }
    mMainImage = CachedImage(thePath, true);
}

// Marks each pixel 1 when the top byte of its value is above 15, and 0 otherwise. A null or empty
// image gives a 0 by 0 mask, which HitTest's bounds check always refuses.
CDrawableObject::CollisionMask CDrawableObject::BuildCollisionMask(Image* theImage)
{
    CollisionMask aMask;
    if (theImage == nullptr || theImage->mWidth <= 0 || theImage->mHeight <= 0)
        return aMask;
    aMask.mWidth = theImage->mWidth;
    aMask.mHeight = theImage->mHeight;
    aMask.mBytes.assign(static_cast<size_t>(aMask.mWidth) * static_cast<size_t>(aMask.mHeight), 0);
    for (int y = 0; y < aMask.mHeight; y++)
        for (int x = 0; x < aMask.mWidth; x++)
        {
            uint32_t aPixel = 0;
            GetImagePixel(theImage, x, y, aPixel);
            aMask.mBytes[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(aMask.mWidth)] =
                (aPixel >> 24) > 15 ? 1 : 0;
        }
    return aMask;
}

void CDrawableObject::BuildMasks(Image* theCollisionImage)
{
    // A collision image must match the picture it stands for; one of another
    // size is refused and the picture's own alpha is used.
    bool aFits = theCollisionImage != nullptr && mMainImage != nullptr &&
                 theCollisionImage->mWidth == mMainImage->mWidth && theCollisionImage->mHeight == mMainImage->mHeight;
    mCollisionMask = BuildCollisionMask(aFits ? theCollisionImage : mMainImage);
    // When there is no opened image, this gives an empty mask.
    mOpenedCollisionMask = BuildCollisionMask(mOpenedImage);
}

// Recognises three commands and ignores any other words. The two-word forms read their number into
// the delay or the timer.
void CDrawableObject::ApplyCommandWords(const std::vector<std::string>& theWords)
{
    if (theWords.size() == 2 && theWords[0] == "disable_first_n_seconds")
        ParseXmlFloat(theWords[1], mHiddenDelay);
    else if (theWords.size() == 2 && theWords[0] == "disable_after_n_second")
        ParseXmlFloat(theWords[1], mDisableTimer);
    else if (theWords.size() == 1 && theWords[0] == "disable")
        mDisabled = true;
}

void CDrawableObject::ApplySequenceCommand(const std::vector<std::string>& theWords)
{
    if (theWords.size() == 2 && theWords[0] == "build_caustic")
        BuildCaustic(theWords[1]);
    else if (theWords.size() == 1 && theWords[0] == "load_sequence")
        LoadSequence();
}

// Commands run first. The sequence commands wait until mImagePath is set. The opened image is
// loaded before BuildMasks, because BuildMasks reads it. "pos" comes after the image and sequence,
// because it needs their cel size.
void CDrawableObject::LoadFromXml(const CXmlNode& theElement)
{
    std::vector<std::string> aCommand = Words(theElement, "command");
    std::vector<std::string> aCommand2 = Words(theElement, "command_2");
    ApplyCommandWords(aCommand);
    ApplyCommandWords(aCommand2);

    if (CXmlAttribute* anImage = theElement.FindAttribute("image"))
    {
        mImagePath = anImage->mValue;
        std::string aFolder = GetFileFolder(mImagePath, true);
        std::string aFile = GetFileName(mImagePath, true);
        mName = MakeLowerCase(aFile);
        bool isParticles = mImagePath.find(".emt") != std::string::npos;
        LoadMainImage(mImagePath);
        if (!isParticles)
        {
            ApplySequenceCommand(aCommand);
            ApplySequenceCommand(aCommand2);
        }
        std::string anEffect = theElement.GetValue("effect");
        int aMode = anEffect == "blind" ? 1 : anEffect == "water_1" ? 2 : 0;
        SceneObjectLinks& aLinks = GetSceneObjectLinks();
        if (aMode != 0 && aLinks.mMakeWaterEffect && mMainImage != nullptr)
            mWaterEffect = aLinks.mMakeWaterEffect(mMainImage, 7, 12, aMode);

        // Companion images share the picture's folder and file name, with a suffix such as
        // "_opened", "_over" or "_colide".
        mOpenedImage = CachedImage(aFolder + aFile + "_opened", false);
        if (mOpenedImage != nullptr)
        {
            mOpenedHoverImage = CachedImage(aFolder + aFile + "_opened_over", false);
            // Sounds are looked up when either an opened image or an opened animation exists.
            // Calling this twice just rebuilds the same names.
            LoadSoundNames();
        }
        mHoverImage = CachedImage(aFolder + aFile + "_over", false);
        // "images/ho/room1/" gives "data\animations/ho/room1/".
        mOpenedAnimationPath =
            "data\\animations" + (aFolder.size() > 6 ? aFolder.substr(6) : std::string()) + aFile + "_opened.anm";
        if (FileExistsOnDisk(mOpenedAnimationPath))
            LoadSoundNames();
        else
            mOpenedAnimationPath.clear();
        BuildMasks(CachedImage(aFolder + aFile + "_colide", false));
    }

    std::vector<std::string> aColor = Words(theElement, "color");
    // Needs at least four words, each clamped to 0..255. The fourth also becomes mAlpha, so "255
    // 128 0 300" gives alpha 255.
    if (aColor.size() >= 4)
    {
        int aValues[4];
        for (int i = 0; i < 4; i++)
            aValues[i] = std::clamp(atoi(aColor[static_cast<size_t>(i)].c_str()), 0, 255);
        mColor = Color(aValues[0], aValues[1], aValues[2], aValues[3]);
        mAlpha = static_cast<float>(aValues[3]);
    }
    std::string anAnimation = theElement.GetValue("animation");
    if (!anAnimation.empty())
    {
        LoadAnimation(anAnimation, true, mSmoothDrawing, false);
        if (mAnimation != nullptr)
        {
            mAnimation->SetLooped(theElement.GetValue("animation_looped", "1") != "0");
            SetColorAlpha(mAnimation->GetAlpha() * mAlpha);
        }
    }
    mScrollSpeedX = GetXmlFloat(theElement, "scroll_x_speed", mScrollSpeedX);
    if (CXmlAttribute* aCollidable = theElement.FindAttribute("colladable"))
        mCollidable = atoi(aCollidable->mValue.c_str()) != 0;
    std::string aBlend = theElement.GetValue("blend_mode");
    // Any other blend value leaves mBlendMode as it was.
    if (aBlend == "normal")
        mBlendMode = 0;
    else if (aBlend == "additive")
        mBlendMode = 1;
    mScrollSpeedY = GetXmlFloat(theElement, "scroll_y_speed", mScrollSpeedY);

    float x = 0, y = 0;
    // "pos" is the top-left corner, and the centre adds half a cel. For example, pos 100 50 with a
    // 64 by 32 cel gives a centre of 132, 66. The water effect keeps the corner.
    if (ReadNumberPair(theElement.GetValue("pos"), x, y, false))
    {
        Image* aFrameImage = !mFrameSequence.empty() ? mFrameSequence.front() : mMainImage;
        int aWidth = aFrameImage != nullptr ? aFrameImage->mWidth / std::max(1, aFrameImage->mNumCols) : 0;
        int aHeight = aFrameImage != nullptr ? aFrameImage->mHeight / std::max(1, aFrameImage->mNumRows) : 0;
        mCentreX = x;
        mCentreY = y;
        if (mWaterEffect != nullptr)
            mWaterEffect->SetPosition(x, y);
        mCentreX += static_cast<float>(aWidth / 2);
        mCentreY += static_cast<float>(aHeight / 2);
        if (mAnimation != nullptr)
            mAnimation->SetOffset(mCentreX, mCentreY);
        if (mEmitter != nullptr)
            if (SceneEmitters* anEmitters = GetSceneEmitters())
                anEmitters->Move(mEmitter, mCentreX, mCentreY);
    }
    if (CXmlAttribute* anAngle = theElement.FindAttribute("angle"))
        mAngle = ReadBoundedNumber(anAngle->mValue, 360000);
    if (CXmlAttribute* aQueue = theElement.FindAttribute("render_queue"))
    {
        // Queues above the last drawn one would make an object that can be
        // picked but is never seen: such an object goes on the top queue.
        mRenderQueue = std::min(atoi(aQueue->mValue.c_str()), kLastRenderQueue);
    }
    std::vector<std::string> aScale = Words(theElement, "scale");
    // The scale is applied only when there are exactly two words.
    if (aScale.size() == 2)
    {
        mScaleX = ReadBoundedNumber(aScale[0], kMaxSceneScale);
        mScaleY = ReadBoundedNumber(aScale[1], kMaxSceneScale);
    }
    // A store fish is made when the lowercase file name is in gStoreFishNames. Its data file is
    // named after it.
    if (!mName.empty() && gStoreFishNames.count(mName) != 0)
        mStoreFish = std::make_unique<CStoreFish>("data/store_fishes/" + mName + ".xml");
}

// Each sound name is kept, without its ".ogg" extension, only when that file exists on disk.
void CDrawableObject::LoadSoundNames()
{
    mOpenSound = "sounds/open_close/" + mName + "_open";
    mCloseSound = "sounds/open_close/" + mName + "_close";
    if (!FileExistsOnDisk(mOpenSound + ".ogg"))
        mOpenSound.clear();
    if (!FileExistsOnDisk(mCloseSound + ".ogg"))
        mCloseSound.clear();
}

// The image path must end in "01". Frames 01, 02 and so on are loaded until the first missing
// number, so the first frame is the image itself. "%.2i" gives "door100" at k 100. Returns false
// when no frame loads.
bool CDrawableObject::LoadSequence()
{
    std::string aFolder = GetFileFolder(mImagePath, true);
    std::string aBase = SequenceBase(GetFileName(mImagePath, true));
    if (aBase.empty() && GetFileName(mImagePath, true) != "01")
        return false;
    for (int k = 1; k <= kMaxSequenceFrames; k++)
    {
        Image* aFrame = CachedImage(aFolder + aBase + FormatString("%.2i", k), false);
        if (aFrame == nullptr)
            break;
        mFrameSequence.push_back(aFrame);
    }
    return !mFrameSequence.empty();
}

// Each tile is drawn across a design-sized frame in steps of 256 pixels, so 1024 by 768 takes 4 by
// 3 draws. The grey mask is then applied to that frame. mOwnedFrames owns each frame, and
// mFrameSequence holds its pointer, which stays valid after the move.
bool CDrawableObject::BuildCaustic(const std::string& theMaskPath)
{
    std::string aFolder = GetFileFolder(mImagePath, true);
    std::string aBase = SequenceBase(GetFileName(mImagePath, true));
    if (aBase.empty() && GetFileName(mImagePath, true) != "01")
        return false;
    Image* aMask = CachedImage(theMaskPath, true);
    for (int k = 1; k <= kMaxCausticFrames; k++)
    {
        Image* aTile = CachedImage(aFolder + aBase + FormatString("%.2i", k), false);
        if (aTile == nullptr)
            break;
        auto aFrame = std::make_unique<MemoryImage>();
        aFrame->Create(gDesignSize[0], gDesignSize[1]);
        {
            // The Graphics is scoped so that drawing on the frame ends before the mask is applied.
            Graphics g(aFrame.get());
            for (int y = 0; y < gDesignSize[1]; y += 256)
                for (int x = 0; x < gDesignSize[0]; x += 256)
                    g.DrawImage(aTile, x, y);
        }
        if (aMask != nullptr)
            ApplyGreyAlphaMask(aFrame.get(), aMask);
        mFrameSequence.push_back(aFrame.get());
        mOwnedFrames.push_back(std::move(aFrame));
    }
    return !mFrameSequence.empty();
}

} // namespace Vorn
