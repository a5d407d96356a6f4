// The resource manager: reading declarations, loading and releasing groups,
// and the lookups.
#include "framework/app/ResourceManager.h"

#include <algorithm>
#include <cctype>
#include <cwchar>
#include <memory>

#include "framework/app/VornAppBase.h"
#include "framework/core/Common.h"
#include "framework/core/XMLParser.h"
#include "framework/display/DDImage.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "framework/sound/SoundManager.h"

namespace Vorn
{

namespace
{

// Reads a base-10 number up to the first non-digit; text with no leading number gives 0.
int WToI(const std::wstring& theText) { return static_cast<int>(std::wcstol(theText.c_str(), nullptr, 10)); }

// This checks presence only, so an attribute with an empty value still counts as set.
bool Has(const XmlReaderElement& theElement, const wchar_t* theName)
{
    return theElement.mAttributes.find(theName) != theElement.mAttributes.end();
}

// A missing attribute and an empty one both come back as an empty string.
std::string Narrow(const XmlReaderElement& theElement, const wchar_t* theName)
{
    auto it = theElement.mAttributes.find(theName);
    return it == theElement.mAttributes.end() ? std::string() : WStringToString(it->second);
}

// "1,2,3": a number at the start and after every comma.
void ReadIntList(const std::wstring& theText, std::vector<int32_t>& theList)
{
    // The list is cleared first, so a redefinition replaces it instead of adding to it.
    theList.clear();
    size_t aPos = 0;
    for (;;)
    {
        // WToI stops at the comma, so each entry reads only its own field. "1,,3" gives 1, 0, 3,
        // and empty text gives a single 0.
        theList.push_back(WToI(theText.substr(aPos)));
        size_t aComma = theText.find(L',', aPos);
        if (aComma == std::wstring::npos)
            break;
        aPos = aComma + 1;
    }
}

} // namespace

// Bytes are compared after tolower, and the unsigned char cast keeps tolower's argument in range.
// When one string is a prefix of the other, the shorter sorts first, so "ab" < "ABC". Strings that
// differ only in case are equivalent.
bool NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++)
    {
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

void ResourceManager::SoundRes::ReleaseItem()
{
    // The id is reset even when nothing was released, so a second release does nothing and
    // LoadNext treats the sound as not loaded.
    if (mSoundId != -1 && mSoundManager != nullptr)
        mSoundManager->ReleaseSound(mSoundId);
    mSoundId = -1;
}

void ResourceManager::FontRes::ReleaseItem()
{
    // Both pointers are nulled after deletion, so repeated releases are harmless and LoadNext
    // loads the font again.
    delete mFont;
    mFont = nullptr;
    delete mImage;
    mImage = nullptr;
}

ResourceManager::ResourceManager(VornAppBase* theApp) : mApp(theApp) {}

ResourceManager::~ResourceManager()
{
    // Every resource of the three maps is released and then deleted, which empties the maps.
    for (ResMap* aMap : {&mImageMap, &mSoundMap, &mFontMap})
    {
        for (auto& [anId, aRes] : *aMap)
        {
            aRes->ReleaseItem();
            delete aRes;
        }
        aMap->clear();
    }
}

bool ResourceManager::SetError(const std::string& theText)
{
    // Only the first error is kept. Every path returns false, so callers can write return
    // SetError(...).
    if (mHasFailed)
        return false;
    mHasFailed = true;
    mError = theText;
    if (mXMLReader != nullptr)
    {
        // Line and file are added only while a reader is attached, which is during ParseResources.
        if (mXMLReader->GetLineNumber() > 0)
            mError += " on Line " + std::to_string(mXMLReader->GetLineNumber());
        if (!mXMLReader->GetFileName().empty())
            mError += " in File '" + mXMLReader->GetFileName() + "'";
    }
    return false;
}

void ResourceManager::ClearError()
{
    mHasFailed = false;
    mError.clear();
}

Font* ResourceManager::FindFont(const std::string& theId)
{
    // Returns null both for an undeclared id and for a font that is declared but not loaded.
    auto it = mFontMap.find(theId);
    return it == mFontMap.end() ? nullptr : static_cast<FontRes*>(it->second)->mFont;
}

// ---------------------------------------------------------------------------
// Declarations

bool ResourceManager::ReadCommonAttributes(XmlReaderElement& theElement, BaseRes* theRes, ResMap& theMap)
{
    // The flag is reset so that AddOrRedefine can tell a duplicate id apart from any other failure
    // of this call.
    mHadAlreadyDefinedError = false;
    std::string aPath = Narrow(theElement, L"path");
    if (aPath.empty())
        return SetError("No path specified.");
    theRes->mXMLAttributes = theElement.mAttributes;
    theRes->mFromProgram = false;
    // A path starting with '!' is kept without the default path, for example "!sys:…" or "!ref:…".
    // "!program" marks a resource that LoadNext skips.
    if (aPath[0] == '!')
    {
        theRes->mPath = aPath;
        if (aPath == "!program")
            theRes->mFromProgram = true;
    }
    else
        theRes->mPath = mDefaultPath + aPath;

    // Without an id attribute, the id comes from the path through GetFileName. The prefix is added
    // in both cases.
    if (Has(theElement, L"id"))
        theRes->mId = mDefaultIdPrefix + Narrow(theElement, L"id");
    else
        theRes->mId = mDefaultIdPrefix + GetFileName(theRes->mPath, true);
    theRes->mResGroup = mCurResGroup;

    // emplace keeps any entry already under this id. The new resource joins the current group list
    // only when it was added to the map.
    if (!theMap.emplace(theRes->mId, theRes).second)
    {
        mHadAlreadyDefinedError = true;
        return SetError("Resource already defined.");
    }
    if (mCurResGroupList != nullptr)
        mCurResGroupList->push_back(theRes);
    return true;
}

// Takes ownership of theRes. It returns theRes when theRes was added. When the id is taken and
// redefinition is allowed, it deletes theRes and returns the old resource with the new path and
// attributes copied in. Otherwise it deletes theRes and returns null. The caller then sets its own
// fields on whatever comes back. An old resource keeps its group, its list entry and any item
// already loaded.
ResourceManager::BaseRes* ResourceManager::AddOrRedefine(XmlReaderElement& theElement, BaseRes* theRes, ResMap& theMap)
{
    if (ReadCommonAttributes(theElement, theRes, theMap))
        return theRes;
    // Errors other than a duplicate id, such as a missing path, are not cleared.
    if (mHadAlreadyDefinedError && mAllowAlreadyDefinedResources)
    {
        ClearError();
        // The entry is known to exist, because emplace failed on this id.
        BaseRes* anOld = theMap[theRes->mId];
        anOld->mPath = theRes->mPath;
        anOld->mXMLAttributes = theRes->mXMLAttributes;
        delete theRes;
        return anOld;
    }
    delete theRes;
    return nullptr;
}

bool ResourceManager::ReadSoundElement(XmlReaderElement& theElement)
{
    auto* aRes = static_cast<SoundRes*>(AddOrRedefine(theElement, new SoundRes, mSoundMap));
    if (aRes == nullptr)
        return false;
    if (Has(theElement, L"volume"))
        aRes->mVolume = std::wcstod(theElement.mAttributes[L"volume"].c_str(), nullptr);
    if (Has(theElement, L"pan"))
        aRes->mPanning = WToI(theElement.mAttributes[L"pan"]);
    return true;
}

bool ResourceManager::ReadImageElement(XmlReaderElement& theElement)
{
    auto* aRes = static_cast<ImageRes*>(AddOrRedefine(theElement, new ImageRes, mImageMap));
    if (aRes == nullptr)
        return false;
    auto& a = theElement.mAttributes;
    // Palettizing is on unless "nopal" is present.
    aRes->mPalletize = !Has(theElement, L"nopal");
    aRes->mA4R4G4B4 = Has(theElement, L"a4r4g4b4");
    aRes->mA8R8G8B8 = Has(theElement, L"a8r8g8b8");
    aRes->mDDSurface = Has(theElement, L"ddsurface");
    // "nobits" always purges the pixel bits. "nobits3d" and "nobits2d" purge them only with or
    // without 3D acceleration, and they need an app to ask.
    aRes->mPurgeBits = Has(theElement, L"nobits") ||
                       (mApp != nullptr && Has(theElement, L"nobits3d") && mApp->Is3DAccelerated()) ||
                       (mApp != nullptr && Has(theElement, L"nobits2d") && !mApp->Is3DAccelerated());
    aRes->mMinimizeSubdivisions = Has(theElement, L"minsubdivide");
    // The alpha image path always gets the default path, with no '!' handling as the main path
    // has.
    aRes->mAlphaImage = Has(theElement, L"alphaimage") ? mDefaultPath + Narrow(theElement, L"alphaimage") : "";
    // The colour is read as hex, so "FF00FF" gives 0xFF00FF; when absent it is 0xFFFFFF.
    aRes->mAlphaColor = Has(theElement, L"alphacolor")
                            ? static_cast<uint32_t>(std::wcstoul(a[L"alphacolor"].c_str(), nullptr, 16))
                            : 0xFFFFFF;
    aRes->mVariant = Narrow(theElement, L"variant");
    aRes->mAlphaGridImage = Has(theElement, L"alphagrid") ? mDefaultPath + Narrow(theElement, L"alphagrid") : "";
    // A cel grid of less than one row or column would divide by zero when
    // drawn: such a value counts as 1.
    aRes->mRows = std::max(1, Has(theElement, L"rows") ? WToI(a[L"rows"]) : 1);
    aRes->mCols = std::max(1, Has(theElement, L"cols") ? WToI(a[L"cols"]) : 1);

    CelAnimation& anAnim = aRes->mAnimInfo;
    // The animation is reset, so a redefined image does not keep settings from its earlier
    // declaration.
    anAnim = CelAnimation();
    if (Has(theElement, L"anim"))
    {
        // Type names match in any case. An unknown type fails the read while the resource stays
        // registered.
        std::string aType = StringToLower(Narrow(theElement, L"anim"));
        if (aType == "none")
            anAnim.mAnimType = CelAnimation::AnimType_None;
        else if (aType == "once")
            anAnim.mAnimType = CelAnimation::AnimType_Once;
        else if (aType == "loop")
            anAnim.mAnimType = CelAnimation::AnimType_Loop;
        else if (aType == "pingpong")
            anAnim.mAnimType = CelAnimation::AnimType_PingPong;
        else
            return SetError("Invalid animation type.");
    }
    if (Has(theElement, L"framedelay"))
        anAnim.mFrameDelay = WToI(a[L"framedelay"]);
    int aBeginDelay = Has(theElement, L"begindelay") ? WToI(a[L"begindelay"]) : 0;
    int anEndDelay = Has(theElement, L"enddelay") ? WToI(a[L"enddelay"]) : 0;
    if (Has(theElement, L"perframedelay"))
        ReadIntList(a[L"perframedelay"], anAnim.mPerFrameDelay);
    if (Has(theElement, L"framemap"))
        ReadIntList(a[L"framemap"], anAnim.mFrameMap);
    if (anAnim.mAnimType != CelAnimation::AnimType_None)
    {
        // A cel grid of outside data: its frame count stays within a sheet
        // of any sensible size.
        int aFrames = std::max(aRes->mRows, aRes->mCols);
        // The frame count is the larger of rows and columns, so a 1×8 strip gives 8 frames.
        // Oversized delay or frame-map lists are rejected with the same message as a bad type.
        if (aFrames < 1 || aFrames > 4096 || anAnim.mPerFrameDelay.size() > 4096 || anAnim.mFrameMap.size() > 4096)
            return SetError("Invalid animation type.");
        // The begin and end delays are used only here.
        anAnim.SetUp(aFrames, aBeginDelay, anEndDelay);
    }
    return true;
}

bool ResourceManager::ReadFontElement(XmlReaderElement& theElement)
{
    auto* aRes = static_cast<FontRes*>(AddOrRedefine(theElement, new FontRes, mFontMap));
    if (aRes == nullptr)
        return false;
    aRes->mImagePath = Narrow(theElement, L"image");
    aRes->mTags = Narrow(theElement, L"tags");
    // compare on a path shorter than five characters just compares the whole path, so it cannot go
    // out of range.
    aRes->mSysFont = aRes->mPath.compare(0, 5, "!sys:") == 0;
    if (aRes->mSysFont)
    {
        // A missing size reads as -1, so a system font without a size of at least 1 is an error.
        aRes->mSize = Has(theElement, L"size") ? WToI(theElement.mAttributes[L"size"]) : -1;
        if (aRes->mSize < 1)
            return SetError("SysFont needs point size");
        aRes->mBold = Has(theElement, L"bold");
        aRes->mItalic = Has(theElement, L"italic");
        aRes->mShadow = Has(theElement, L"shadow");
        aRes->mUnderline = Has(theElement, L"underline");
    }
    return true;
}

bool ResourceManager::ReadDefaultsElement(XmlReaderElement& theElement)
{
    if (Has(theElement, L"path"))
    {
        mDefaultPath = Narrow(theElement, L"path");
        // A trailing slash or backslash is swapped for one '/', so "images\" becomes "images/". An
        // empty value becomes "/".
        if (!mDefaultPath.empty() && (mDefaultPath.back() == '\\' || mDefaultPath.back() == '/'))
            mDefaultPath.pop_back();
        mDefaultPath += '/';
    }
    if (Has(theElement, L"idprefix"))
    {
        mDefaultIdPrefix = Narrow(theElement, L"idprefix");
        // The id prefix loses a trailing separator, and none is added back.
        if (!mDefaultIdPrefix.empty() && (mDefaultIdPrefix.back() == '\\' || mDefaultIdPrefix.back() == '/'))
            mDefaultIdPrefix.pop_back();
    }
    return true;
}

// Reads the children of one Resources element up to its end tag. Each child must be a known tag
// followed at once by its own end, so text or a nested element is an error. Reaching the end of
// input before the group's end tag is also an error.
bool ResourceManager::ReadGroupElements()
{
    if (mXMLReader == nullptr)
        return false;
    XmlReaderElement anElement;
    while (mXMLReader->ReadElement(anElement))
    {
        if (anElement.mType == XmlReaderElement::TYPE_START)
        {
            bool anOk;
            if (anElement.mValue == L"Image")
                anOk = ReadImageElement(anElement);
            else if (anElement.mValue == L"Sound")
                anOk = ReadSoundElement(anElement);
            else if (anElement.mValue == L"Font")
                anOk = ReadFontElement(anElement);
            else if (anElement.mValue == L"SetDefaults")
                anOk = ReadDefaultsElement(anElement);
            else
                return SetError("Invalid Section '" + WStringToString(anElement.mValue) + "'");
            if (!anOk)
                return false;
            // This read takes the child's closing tag. If input ends here, the loop exits to the
            // reporting below.
            if (!mXMLReader->ReadElement(anElement))
                break;
            if (anElement.mType != XmlReaderElement::TYPE_END)
                return SetError("Unexpected element found.");
        }
        else if (anElement.mType == XmlReaderElement::TYPE_TEXT)
            return SetError("Element Not Expected '" + WStringToString(anElement.mValue) + "'");
        else if (anElement.mType == XmlReaderElement::TYPE_END)
            return true;
    }
    // A reader failure is reported with the reader's own text, apart from a plain early end of
    // file.
    if (mXMLReader->HasFailed())
        return SetError(WStringToString(mXMLReader->GetErrorText()));
    return SetError("Unexpected End of File");
}

// The root must be ResourceManifest. Each Resources element inside it needs an id and feeds the
// list for that id in mResGroupMap; a repeated id adds to the same list. Default path and prefix
// reset for every group. The lambda lets the cleanup below run on every return path.
bool ResourceManager::ParseResources(XmlReader* theReader)
{
    mXMLReader = theReader;
    bool anOk = [&] {
        XmlReaderElement anElement;
        bool inManifest = false;
        bool sawManifest = false;
        while (mXMLReader->ReadElement(anElement))
        {
            if (anElement.mType == XmlReaderElement::TYPE_START)
            {
                if (!inManifest)
                {
                    // Outside a manifest only ResourceManifest may start, so after its end tag
                    // another manifest can follow.
                    if (anElement.mValue != L"ResourceManifest")
                        return SetError("Expecting ResourceManifest tag");
                    inManifest = true;
                    sawManifest = true;
                    continue;
                }
                if (anElement.mValue != L"Resources")
                    return SetError("Invalid Section '" + WStringToString(anElement.mValue) + "'");
                std::string aGroup = Narrow(anElement, L"id");
                if (aGroup.empty())
                    return SetError("No id specified.");
                mCurResGroup = aGroup;
                mCurResGroupList = &mResGroupMap[aGroup];
                mDefaultPath.clear();
                mDefaultIdPrefix.clear();
                if (!ReadGroupElements())
                    return false;
            }
            else if (anElement.mType == XmlReaderElement::TYPE_TEXT)
                return SetError("Element Not Expected '" + WStringToString(anElement.mValue) + "'");
            else if (anElement.mType == XmlReaderElement::TYPE_END)
                inManifest = false;
        }
        if (mXMLReader->HasFailed())
            return SetError(WStringToString(mXMLReader->GetErrorText()));
        if (!sawManifest)
            return SetError("Expecting ResourceManifest tag");
        // Returns false when an earlier error was already held, even if this parse met none.
        return !mHasFailed;
    }();
    // The reader is a caller's object and is not kept. Once it is dropped, later errors carry no
    // line or file.
    mCurResGroupList = nullptr;
    mXMLReader = nullptr;
    return anOk;
}

bool ResourceManager::ParseResourcesFile(const std::string& theFileName)
{
    XmlReader aReader;
    if (!aReader.OpenFile(theFileName))
        return SetError("Resource file not found: " + theFileName);
    return ParseResources(&aReader);
}

// ---------------------------------------------------------------------------
// Loading

bool ResourceManager::LoadImageResource(ImageRes* theRes)
{
    // isNew is true only when this call created the shared image. The alpha edits below then run
    // once, even if several resources share that image.
    if (mApp == nullptr)
        return SetError("Failed to load image: " + theRes->mPath);
    bool isNew = false;
    // The alpha colour is set only for the acquire call, then put back to its default.
    gAlphaImageColor = theRes->mAlphaColor;
    SharedImageRef aRef = mApp->AcquireSharedImage(theRes->mPath, theRes->mVariant, &isNew);
    gAlphaImageColor = 0xFFFFFF;
    // Pixel access needs a MemoryImage; any other image type fails the load.
    auto* anImage = dynamic_cast<MemoryImage*>(aRef.GetImage());
    if (anImage == nullptr)
        return SetError("Failed to load image: " + theRes->mPath);

    if (isNew && !theRes->mAlphaImage.empty())
    {
        std::unique_ptr<ImageLib::Image> anAlpha(ImageLib::GetImage(theRes->mAlphaImage, true));
        if (anAlpha == nullptr)
            return SetError("Failed to load image: " + theRes->mAlphaImage);
        if (anAlpha->mWidth != anImage->mWidth || anAlpha->mHeight != anImage->mHeight)
            return SetError("AlphaImage size mismatch between " + theRes->mPath + " and " + theRes->mAlphaImage);
        uint32_t* aBits = anImage->GetPixels();
        if (aBits != nullptr)
        {
            for (size_t i = 0; i < anImage->GetPixelCount(); i++)
                aBits[i] = (aBits[i] & 0x00FFFFFF) | ((anAlpha->mBits[i] & 0xFF) << 24);
            anImage->MarkPixelsChanged();
        }
    }
    if (isNew && !theRes->mAlphaGridImage.empty())
    {
        std::unique_ptr<ImageLib::Image> aGrid(ImageLib::GetImage(theRes->mAlphaGridImage, true));
        if (aGrid == nullptr)
            return SetError("Failed to load image: " + theRes->mAlphaGridImage);
        // Cel size uses integer division. A 256×128 sheet with 4 columns and 2 rows has 64×64
        // cels, so the grid image must be 64×64.
        int aCelWidth = theRes->mCols > 0 ? anImage->mWidth / theRes->mCols : 0;
        int aCelHeight = theRes->mRows > 0 ? anImage->mHeight / theRes->mRows : 0;
        if (aGrid->mWidth != aCelWidth || aGrid->mHeight != aCelHeight)
            return SetError("GridAlphaImage size mismatch between " + theRes->mPath + " and " +
                            theRes->mAlphaGridImage);
        uint32_t* aBits = anImage->GetPixels();
        if (aBits != nullptr)
        {
            // The one grid image is applied to every cel. Pixels left over by the integer division
            // keep their alpha.
            for (int aRow = 0; aRow < theRes->mRows; aRow++)
                for (int aCol = 0; aCol < theRes->mCols; aCol++)
                    for (int y = 0; y < aCelHeight; y++)
                        for (int x = 0; x < aCelWidth; x++)
                        {
                            uint32_t& aPixel =
                                aBits[size_t(aRow * aCelHeight + y) * size_t(anImage->mWidth) + size_t(aCol * aCelWidth + x)];
                            aPixel = (aPixel & 0x00FFFFFF) | ((aGrid->mBits[size_t(y) * size_t(aCelWidth) + size_t(x)] & 0xFF) << 24);
                        }
            anImage->MarkPixelsChanged();
        }
    }

    anImage->CommitPixels();
    anImage->mPurgeBits = theRes->mPurgeBits;
    if (theRes->mDDSurface)
    {
        anImage->CommitPixels();
        // Only an opaque DDImage is asked for a surface, and its bits are then purged.
        if (auto* aDDImage = dynamic_cast<DDImage*>(anImage); aDDImage != nullptr && !anImage->mHasAlpha)
        {
            aDDImage->mWantDDSurface = true;
            anImage->mPurgeBits = true;
        }
    }
    if (theRes->mPalletize)
    {
        // A DDImage that already has a surface only gets flagged; any other image is palettized
        // now.
        auto* aDDImage = dynamic_cast<DDImage*>(anImage);
        if (aDDImage != nullptr && aDDImage->mSurface != nullptr)
            anImage->mWantPal = true;
        else
            anImage->Palettize();
    }
    if (theRes->mMinimizeSubdivisions)
        anImage->mD3DFlags |= 1;
    if (theRes->mA4R4G4B4)
        anImage->mD3DFlags |= 4;
    if (theRes->mA8R8G8B8)
        anImage->mD3DFlags |= 8;
    // A copy of the animation replaces any the shared image already had.
    if (theRes->mAnimInfo.mAnimType != CelAnimation::AnimType_None)
    {
        delete anImage->mCelAnimation;
        anImage->mCelAnimation = new CelAnimation(theRes->mAnimInfo);
    }
    anImage->mNumRows = theRes->mRows;
    anImage->mNumCols = theRes->mCols;
    // Purging comes after every pixel edit above.
    if (anImage->mPurgeBits)
        anImage->PurgePixels();

    // LoadNext treats an image resource as loaded once this ref holds an image.
    theRes->mImage = aRef;
    ResourceLoaded(theRes);
    return true;
}

bool ResourceManager::LoadSoundResource(SoundRes* theRes)
{
    SoundManager* aManager = mApp != nullptr ? mApp->mSoundManager : nullptr;
    int anId = aManager != nullptr ? aManager->FindFreeId() : -1;
    // Fails when there is no app, no sound manager or no free id.
    if (anId < 0)
        return SetError("Out of free sound ids");
    if (!aManager->LoadSound(anId, theRes->mPath))
        return SetError("Failed to load sound: " + theRes->mPath);
    // A negative volume or zero panning leaves the sound manager's base values untouched.
    if (theRes->mVolume >= 0)
        aManager->SetBaseVolume(anId, theRes->mVolume);
    if (theRes->mPanning != 0)
        aManager->SetBasePan(anId, theRes->mPanning);
    // The id and manager are stored only after success; ReleaseItem needs both.
    theRes->mSoundId = anId;
    theRes->mSoundManager = aManager;
    ResourceLoaded(theRes);
    return true;
}

bool ResourceManager::LoadFontResource(FontRes* theRes)
{
    // The font source is chosen in order: a "!sys:" path, an image attribute, a "!ref:" path, then
    // the path itself as an image font.
    Font* aFont = nullptr;
    if (theRes->mSysFont)
    {
        auto* aSysFont = new SysFont(theRes->mPath.substr(5), theRes->mSize, theRes->mBold, theRes->mItalic,
                                     theRes->mUnderline);
        aSysFont->mDrawShadow = theRes->mShadow;
        aFont = aSysFont;
    }
    else if (!theRes->mImagePath.empty())
    {
        Image* anImage = mApp != nullptr ? mApp->LoadImage(theRes->mImagePath, true) : nullptr;
        if (anImage == nullptr)
            return SetError("Failed to load image: " + theRes->mImagePath);
        // The resource owns this image, and ReleaseItem deletes it.
        delete theRes->mImage;
        theRes->mImage = anImage;
        aFont = new ImageFont(anImage, theRes->mPath);
    }
    else if (theRes->mPath.compare(0, 5, "!ref:") == 0)
    {
        std::string aName = theRes->mPath.substr(5);
        // The name after "!ref:" is looked up as a full id with no prefix. It must name a font
        // already loaded, or FindFont returns null.
        Font* aRef = FindFont(aName);
        if (aRef == nullptr)
            return SetError("Ref font not found: " + aName);
        aFont = aRef->Duplicate();
    }
    else
        aFont = new ImageFont(mApp, theRes->mPath);

    // Image fonts, including a duplicated one, must have initialised font data; system fonts skip
    // this check.
    if (auto* anImageFont = dynamic_cast<ImageFont*>(aFont))
    {
        if (anImageFont->mFontData == nullptr || !anImageFont->mFontData->mInitialized)
        {
            delete aFont;
            return SetError("Failed to load font: " + theRes->mPath);
        }
        if (!theRes->mTags.empty())
        {
            std::string aTag;
            // The appended comma flushes the last tag. Commas and whitespace both separate tags,
            // so "a, b" gives "a" and "b".
            for (char c : theRes->mTags + ",")
            {
                if (c == ',' || c == ' ' || c == '\r' || c == '\n' || c == '\t')
                {
                    if (!aTag.empty())
                        anImageFont->AddTag(aTag);
                    aTag.clear();
                }
                else
                    aTag += c;
            }
            anImageFont->EnsurePrepared();
        }
    }
    // LoadNext loads only fonts whose pointer is null, so the delete normally frees nothing.
    delete theRes->mFont;
    theRes->mFont = aFont;
    ResourceLoaded(theRes);
    return true;
}

void ResourceManager::BeginGroupLoad(const std::string& theGroup)
{
    mCurResGroup = theGroup;
    auto it = mResGroupMap.find(theGroup);
    mEmptyList.clear();
    // An unknown group gets an empty list, so the first LoadNext returns false. The iterator walks
    // the live list, which must not change during the load.
    mCurResGroupList = it == mResGroupMap.end() ? &mEmptyList : &it->second;
    mCurResGroupListItr = mCurResGroupList->begin();
}

bool ResourceManager::LoadNext()
{
    // Loads at most one resource per call and returns true after a success. It returns false at
    // the end of the group or on failure, and mHasFailed tells the two apart. Program-supplied and
    // already loaded resources are skipped.
    if (mHasFailed || mCurResGroupList == nullptr)
        return false;
    while (mCurResGroupListItr != mCurResGroupList->end())
    {
        BaseRes* aRes = *mCurResGroupListItr++;
        if (aRes->mFromProgram)
            continue;
        switch (aRes->mType)
        {
        case ResType_Image:
        {
            auto* anImageRes = static_cast<ImageRes*>(aRes);
            if (anImageRes->mImage.GetImage() != nullptr)
                continue;
            return LoadImageResource(anImageRes);
        }
        case ResType_Sound:
        {
            auto* aSoundRes = static_cast<SoundRes*>(aRes);
            if (aSoundRes->mSoundId != -1)
                continue;
            return LoadSoundResource(aSoundRes);
        }
        case ResType_Font:
        {
            auto* aFontRes = static_cast<FontRes*>(aRes);
            if (aFontRes->mFont != nullptr)
                continue;
            return LoadFontResource(aFontRes);
        }
        }
    }
    return false;
}

bool ResourceManager::LoadGroup(const std::string& theGroup)
{
    // The previous error is cleared, so an earlier failure does not block this load.
    ClearError();
    BeginGroupLoad(theGroup);
    while (LoadNext())
    {
    }
    mCurResGroupList = nullptr;
    // Loading stops at the first failing resource. Resources loaded before it stay loaded, but the
    // group is not recorded.
    if (mHasFailed)
        return false;
    mLoadedGroups.insert(theGroup);
    return true;
}

void ResourceManager::ReleaseMapGroup(ResMap& theMap, const std::string& theGroup)
{
    // Group names match without regard to case, as they do when loaded.
    NoCaseLess aLess;
    // An empty group name releases every resource in the map. Otherwise two NoCaseLess calls test
    // for equality without regard to case.
    for (auto& [anId, aRes] : theMap)
        if (theGroup.empty() || (!aLess(aRes->mResGroup, theGroup) && !aLess(theGroup, aRes->mResGroup)))
            aRes->ReleaseItem();
}

void ResourceManager::ReleaseGroup(const std::string& theGroup)
{
    ReleaseMapGroup(mImageMap, theGroup);
    ReleaseMapGroup(mSoundMap, theGroup);
    ReleaseMapGroup(mFontMap, theGroup);
    // Only an entry matching theGroup leaves mLoadedGroups. With an empty name every resource is
    // released, but the set keeps its other entries.
    mLoadedGroups.erase(theGroup);
}

// ---------------------------------------------------------------------------
// Lookups

SharedImageRef ResourceManager::GetImageOrThrow(const std::string& theId)
{
    // Returns the image when loaded. A "!program" resource returns an empty ref when missing
    // program resources are allowed. An undeclared id, or any other unloaded resource, records the
    // error and throws.
    auto it = mImageMap.find(theId);
    if (it != mImageMap.end())
    {
        auto* aRes = static_cast<ImageRes*>(it->second);
        if (aRes->mImage.GetImage() != nullptr)
            return aRes->mImage;
        if (mAllowMissingProgramResources && aRes->mFromProgram)
            return SharedImageRef();
    }
    // The first error is kept; the exception names this lookup.
    SetError("Image resource not found: " + theId);
    throw ResourceManagerException("Image resource not found: " + theId);
}

int ResourceManager::GetSoundOrThrow(const std::string& theId)
{
    // Same rules as the image lookup, with -1 for an allowed missing program sound.
    auto it = mSoundMap.find(theId);
    if (it != mSoundMap.end())
    {
        auto* aRes = static_cast<SoundRes*>(it->second);
        if (aRes->mSoundId != -1)
            return aRes->mSoundId;
        if (mAllowMissingProgramResources && aRes->mFromProgram)
            return -1;
    }
    // The first error is kept; the exception names this lookup.
    SetError("Sound resource not found: " + theId);
    throw ResourceManagerException("Sound resource not found: " + theId);
}

Font* ResourceManager::GetFontOrThrow(const std::string& theId)
{
    // Same rules as the image lookup, with null for an allowed missing program font.
    auto it = mFontMap.find(theId);
    if (it != mFontMap.end())
    {
        auto* aRes = static_cast<FontRes*>(it->second);
        if (aRes->mFont != nullptr)
            return aRes->mFont;
        if (mAllowMissingProgramResources && aRes->mFromProgram)
            return nullptr;
    }
    // The first error is kept; the exception names this lookup.
    SetError("Font resource not found: " + theId);
    throw ResourceManagerException("Font resource not found: " + theId);
}

} // namespace Vorn
