// Font descriptors: the layer and character records, the descriptor
// commands, and fonts made from a glyph strip and a widths file.
#include "framework/graphics/FontData.h"

#include <memory>

#include "framework/core/Common.h"
#include "framework/app/VornAppBase.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/os/Files.h"

namespace Vorn
{

// ---------------------------------------------------------------------------
// Records

CharData::CharData(const CharData& theCharData)
    : mImageRect(theCharData.mImageRect), mOffsetX(theCharData.mOffsetX), mOffsetY(theCharData.mOffsetY),
      mWidth(theCharData.mWidth), mOrder(theCharData.mOrder)
{
    // The source's 256 kerning tables are copied one by one, so the copy owns its own tables and
    // shares none with the source; absent tables stay null.
    if (theCharData.mKerning)
    {
        mKerning = std::make_unique<std::array<std::unique_ptr<KerningTable>, 256>>();
        for (size_t i = 0; i < 256; i++)
            if ((*theCharData.mKerning)[i])
                (*mKerning)[i] = std::make_unique<KerningTable>(*(*theCharData.mKerning)[i]);
    }
}

CharData& CharData::operator=(const CharData& theCharData)
{
    if (this != &theCharData)
    {
        // The whole copy is built before any member changes, so if an allocation throws, this
        // record keeps its old values.
        CharData aCopy(theCharData);
        mImageRect = aCopy.mImageRect;
        mOffsetX = aCopy.mOffsetX;
        mOffsetY = aCopy.mOffsetY;
        mWidth = aCopy.mWidth;
        mOrder = aCopy.mOrder;
        mKerning = std::move(aCopy.mKerning);
    }
    return *this;
}

void CharData::SetKerning(wchar_t theNext, int8_t theValue)
{
    // wchar_t may be wider than 16 bits; a next character above 0xFFFF has no slot in the 256 by
    // 256 layout and its kerning is dropped without a message.
    if (theNext > 0xFFFF)
        return;
    if (!mKerning)
        mKerning = std::make_unique<std::array<std::unique_ptr<KerningTable>, 256>>();
    // The high byte of the next character picks the table and the low byte the entry, e.g. U+0141
    // goes to table 0x01, entry 0x41; a table is only created the first time one of its 256
    // characters gets a value.
    std::unique_ptr<KerningTable>& aTable = (*mKerning)[size_t(theNext) >> 8];
    if (!aTable)
        aTable = std::make_unique<KerningTable>(KerningTable{});
    (*aTable)[size_t(theNext) & 0xFF] = theValue;
}

FontLayer::FontLayer(const FontLayer& theFontLayer)
    : mFontData(theFontLayer.mFontData), mRequiredTags(theFontLayer.mRequiredTags),
      mExcludedTags(theFontLayer.mExcludedTags), mColorMult(theFontLayer.mColorMult),
      mColorAdd(theFontLayer.mColorAdd), mImage(theFontLayer.mImage), mDrawMode(theFontLayer.mDrawMode),
      mOffsetX(theFontLayer.mOffsetX), mOffsetY(theFontLayer.mOffsetY), mSpacing(theFontLayer.mSpacing),
      mMinPointSize(theFontLayer.mMinPointSize), mMaxPointSize(theFontLayer.mMaxPointSize),
      mPointSize(theFontLayer.mPointSize), mAscent(theFontLayer.mAscent),
      mAscentPadding(theFontLayer.mAscentPadding), mHeight(theFontLayer.mHeight),
      mLineSpacingOffset(theFontLayer.mLineSpacingOffset), mBaseOrder(theFontLayer.mBaseOrder)
{
    // Each allocated block of 256 character records is copied, so the new layer can be changed
    // without touching the source layer.
    for (size_t i = 0; i < 256; i++)
        if (theFontLayer.mCharData[i])
            mCharData[i] = std::make_unique<CharDataBlock>(*theFontLayer.mCharData[i]);
}

CharData* FontLayer::ForceCharData(wchar_t theChar)
{
    // Callers treat the null result for characters above 0xFFFF as a parameter type error.
    if (theChar > 0xFFFF)
        return nullptr;
    // Same layout as kerning: 'A' (0x41) lands in block 0, slot 0x41; creating a block makes all
    // 256 of its records, which the height scan of LAYERSETIMAGEMAP later visits.
    std::unique_ptr<CharDataBlock>& aBlock = mCharData[size_t(theChar) >> 8];
    if (!aBlock)
        aBlock = std::make_unique<CharDataBlock>();
    return &(*aBlock)[size_t(theChar) & 0xFF];
}

// ---------------------------------------------------------------------------
// Loading

FontData::FontData()
{
    // The map starts as identity, each byte to itself, until SETCHARMAP or the case folding of
    // LoadFromImage changes entries.
    for (size_t i = 0; i < 256; i++)
        mCharMap[i] = uint8_t(i);
}

FontData::~FontData()
{
    // Only images loaded by LAYERSETIMAGE are in this map and deleted here; an image handed to
    // LoadFromImage is not put in it.
    for (auto& anEntry : mImageMap)
        delete anEntry.second;
    mImageMap.clear();
}

void FontData::Release()
{
    // The last Release deletes the object, so it must have been created with new and must not be
    // used after that call.
    if (--mRefCount <= 0)
        delete this;
}

bool FontData::BeginLoad(VornAppBase* theApp, const std::string& thePath)
{
    // A font data object loads once; a second load returns false and leaves the loaded state as it
    // is.
    if (mInitialized)
        return false;
    mApp = theApp;
    mSourceFile = thePath;
    // Error puts this header in front of every message it shows.
    mFontErrorHeader = "Font Descriptor Error in " + thePath + "\r\n";
    return true;
}

bool FontData::Load(VornAppBase* theApp, const std::string& theFontDescFileName)
{
    if (!BeginLoad(theApp, theFontDescFileName))
        return false;
    // The return value only says that loading was attempted; whether the descriptor succeeded is
    // kept in mInitialized.
    mInitialized = LoadDescriptor(theFontDescFileName);
    return true;
}

bool FontData::LoadBytes(VornAppBase* theApp, const std::string& thePath, const uint8_t* theData, size_t theSize)
{
    if (!BeginLoad(theApp, thePath))
        return false;
    mInitialized = LoadDescriptorBytes(theData, theSize);
    return true;
}

MemoryImage* FontData::LoadGlyphImage(const std::string& thePath)
{
    // The decoded picture is freed when this function returns, after TakePicture has given its
    // pixels to the new image.
    std::unique_ptr<ImageLib::Image> aPicture(ImageLib::GetImage(thePath, true));
    if (!aPicture)
        return nullptr;
    // The glyph image belongs to the application's image set, so display
    // changes reach it like any loaded picture.
    MemoryImage* anImage = new MemoryImage(static_cast<MemoryImageSet*>(mApp));
    anImage->mFilePath = thePath;
    anImage->TakePicture(*aPicture, true);
    return anImage;
}

// The application is reached through its virtual error pop-up only, so this
// library needs nothing of the application's own code (the run-time type
// check of a sanitized build would ask for it).
__attribute__((no_sanitize("vptr"))) bool FontData::Error(const std::wstring& theError)
{
    // The base keeps the plain message in mError; the full report below adds the file header and
    // the command.
    DescParserW::Error(theError);
    // Built without a fixed buffer: long messages and commands stay whole.
    std::string aText = mFontErrorHeader + WStringToString(theError);
    // The line number and command text are added only while a descriptor command is being handled.
    if (!mCurrentLine.empty())
        aText += " on Line " + std::to_string(mCurrentLineNum) + ":\r\n\r\n" + WStringToString(mCurrentLine);
    mLastErrorReport = aText;
    if (mApp != nullptr)
        mApp->ShowErrorPopup(StringToWString(aText));
    // Always false, so a handler can report and fail in one statement with return Error(...).
    return false;
}

bool FontData::GetLayer(FontLayer*& theLayer, const DataElement* theElement)
{
    // A list is refused without a message; the handlers' ReadLayer turns that into the type error
    // report.
    if (theElement->mIsList)
        return false;
    // Names are looked up upper-cased, as CREATELAYER stores them, so layer names are matched
    // without regard to case.
    auto anIt = mFontLayerMap.find(WStringToUpper(static_cast<const SingleDataElementW*>(theElement)->mString));
    if (anIt == mFontLayerMap.end())
    {
        theLayer = nullptr;
        return Error(L"Undefined Layer");
    }
    theLayer = anIt->second;
    return true;
}

bool FontData::ReadInt(const DataElement* theElement, int& theValue)
{
    // Integers are read as written: no define lookup, no unquoting.
    if (theElement->mIsList)
        return false;
    // The word must be an integer as written, so a quoted number or a define name fails here.
    return WStringToInt(static_cast<const SingleDataElementW*>(theElement)->mString, theValue);
}

bool FontData::ReadRect(const DataElement* theElement, size_t theCount, std::vector<int>& theValues)
{
    // Cleared first; after a failure theValues may hold the numbers read before the bad element.
    theValues.clear();
    if (!theElement->mIsList)
        return false;
    const ListDataElement* aList = static_cast<const ListDataElement*>(theElement);
    if (aList->mElementVector.size() != theCount)
        return false;
    for (DataElement* aChild : aList->mElementVector)
    {
        int aValue = 0;
        // With theCount 4, (10 20 30 40) gives {10, 20, 30, 40}, while (10 20), a nested list or a
        // non-number fails.
        if (aChild->mIsList || !WStringToInt(static_cast<SingleDataElementW*>(aChild)->mString, aValue))
            return false;
        theValues.push_back(aValue);
    }
    return true;
}

bool FontData::HandleCommand(const ListDataElement& theParams)
{
    const std::vector<DataElement*>& p = theParams.mElementVector;
    // The command name is compared upper-cased, so commands are case-insensitive.
    const std::wstring aCmd = WStringToUpper(static_cast<SingleDataElementW*>(p[0])->mString);
    const size_t aCount = p.size();
    // Bad parameters set these flags instead of returning, so the valid parts of a command are
    // still applied and one message is reported at the end; a wrong parameter count returns at
    // once.
    bool aTypeError = false;
    bool aSizeMismatch = false;

    auto Expect = [&](size_t theCount) {
        // Reports and fails; the caller returns straight away without touching any state.
        if (aCount != theCount)
            return Error(L"Invalid Number of Parameters");
        return true;
    };
    auto Name = [&](const DataElement* e, std::wstring& theName) {
        if (e->mIsList)
            return false;
        theName = WStringToUpper(static_cast<const SingleDataElementW*>(e)->mString);
        return true;
    };
    auto SingleChar = [](const std::wstring& s) { return s.size() == 1; };
    // Replaces (or creates) a define with an owned value.
    auto StoreDefine = [&](const std::wstring& theName, DataElement* theValue) {
        auto anIt = mDefineMap.find(theName);
        if (anIt != mDefineMap.end())
        {
            delete anIt->second;
            anIt->second = theValue;
        }
        else
        {
            mDefineMap[theName] = theValue;
        }
    };
    // Reads the layer parameter p[1]; an unknown layer is also a type error.
    FontLayer* aLayer = nullptr;
    auto ReadLayer = [&]() {
        if (!GetLayer(aLayer, p[1]))
        {
            aTypeError = true;
            return false;
        }
        return true;
    };
    // Two parallel lists of strings and of something else.
    std::vector<std::wstring> aChars;
    // Both lists are converted before either result is checked, and a length difference is only
    // reported once both converted.
    auto ReadCharsAnd = [&](auto theReadOther, auto& theOther) {
        bool aFirst = DataToStringVector(p[2], &aChars);
        bool aSecond = theReadOther(p[3], theOther);
        if (!aFirst || !aSecond)
        {
            aTypeError = true;
            return false;
        }
        if (aChars.size() != theOther.size())
        {
            aSizeMismatch = true;
            return false;
        }
        return true;
    };
    auto ReadIntList = [&](const DataElement* e, std::vector<int>& v) { return DataToIntVector(e, &v); };

    if (aCmd == L"DEFINE")
    {
        if (!Expect(3))
            return false;
        std::wstring aName;
        // The short-circuit means the cast runs only on a single word; a name that is a number
        // token, as in DEFINE 12 ..., is a type error.
        if (!Name(p[1], aName) || IsNumberToken(static_cast<SingleDataElementW*>(p[1])->mString))
        {
            aTypeError = true;
        }
        else
        {
            // Only the first CHARLIST fills mCharSet; each element three characters long as
            // stored, a quote, one character and a quote, adds its middle character, and other
            // elements are skipped.
            if (aName == L"CHARLIST" && mCharSet.empty() && p[2]->mIsList)
            {
                for (DataElement* e : static_cast<ListDataElement*>(p[2])->mElementVector)
                {
                    if (e->mIsList)
                        continue;
                    const std::wstring& s = static_cast<SingleDataElementW*>(e)->mString;
                    if (s.size() == 3)
                        mCharSet.insert(s[1]);
                }
            }
            // The old value is removed before the new one is resolved, so if Dereference fails the
            // name is left undefined rather than keeping its old value.
            auto anOld = mDefineMap.find(aName);
            if (anOld != mDefineMap.end())
            {
                delete anOld->second;
                mDefineMap.erase(anOld);
            }
            // A list is stored with defines inside it resolved, a single word naming a define
            // stores a copy of that define's value, and any other word is stored as written.
            if (p[2]->mIsList)
            {
                auto aValue = std::make_unique<ListDataElement>();
                if (!Dereference(static_cast<ListDataElement*>(p[2]), aValue.get()))
                    return false;
                // StoreDefine takes ownership, so the pointer is released only as it is handed
                // over.
                StoreDefine(aName, aValue.release());
            }
            else if (DataElement* aDefine = GetDefine(static_cast<SingleDataElementW*>(p[2])->mString))
            {
                StoreDefine(aName, aDefine->Duplicate());
            }
            else
            {
                StoreDefine(aName, p[2]->Duplicate());
            }
        }
    }
    else if (aCmd == L"CREATEHORZSPANRECTLIST")
    {
        if (!Expect(4))
            return false;
        std::wstring aName;
        std::vector<int> aRect;
        std::vector<int> aWidths;
        bool aNameOk = Name(p[1], aName);
        bool aRectOk = DataToIntVector(p[2], &aRect) && aRect.size() == 4;
        bool aWidthsOk = DataToIntVector(p[3], &aWidths);
        if (!aNameOk || !aRectOk || !aWidthsOk)
        {
            aTypeError = true;
        }
        else
        {
            // Rectangles are laid side by side from the given x: rect (10 5 0 16) with widths (3
            // 4) gives ((10 5 3 16) (13 5 4 16)).
            auto aList = std::make_unique<ListDataElement>();
            // Kept in 64 bits so a long run of widths cannot overflow while summing; to_wstring
            // writes the full value.
            int64_t aX = aRect[0];
            for (int aWidth : aWidths)
            {
                ListDataElement* anEntry = new ListDataElement();
                anEntry->mElementVector.push_back(new SingleDataElementW(std::to_wstring(aX)));
                anEntry->mElementVector.push_back(new SingleDataElementW(std::to_wstring(aRect[1])));
                anEntry->mElementVector.push_back(new SingleDataElementW(std::to_wstring(aWidth)));
                anEntry->mElementVector.push_back(new SingleDataElementW(std::to_wstring(aRect[3])));
                aList->mElementVector.push_back(anEntry);
                aX += aWidth;
            }
            StoreDefine(aName, aList.release());
        }
    }
    else if (aCmd == L"SETDEFAULTPOINTSIZE")
    {
        if (!Expect(2))
            return false;
        if (!ReadInt(p[1], mDefaultPointSize))
            aTypeError = true;
    }
    else if (aCmd == L"SETCHARMAP")
    {
        if (!Expect(3))
            return false;
        std::vector<std::wstring> aFrom;
        std::vector<std::wstring> aTo;
        bool aFromOk = DataToStringVector(p[1], &aFrom);
        bool aToOk = DataToStringVector(p[2], &aTo);
        if (!aFromOk || !aToOk)
            aTypeError = true;
        else if (aFrom.size() != aTo.size())
            aSizeMismatch = true;
        else
            for (size_t i = 0; i < aFrom.size(); i++)
            {
                // An entry that is not exactly one character is flagged and skipped, and the other
                // pairs are still applied.
                if (!SingleChar(aFrom[i]) || !SingleChar(aTo[i]))
                {
                    aTypeError = true;
                    continue;
                }
                // Both sides are cut to their low byte, so the map covers 256 codes only: a source
                // character U+0141 writes the slot of 0x41.
                mCharMap[size_t(aFrom[i][0]) & 0xFF] = uint8_t(aTo[i][0] & 0xFF);
            }
    }
    else if (aCmd == L"CREATELAYER" || aCmd == L"CREATELAYERFROM")
    {
        bool aFrom = aCmd == L"CREATELAYERFROM";
        if (!Expect(aFrom ? 3 : 2))
            return false;
        std::wstring aName;
        FontLayer* aSource = nullptr;
        // The name is checked first, then the source layer, then for a duplicate; the first
        // failing check decides the outcome.
        if (!Name(p[1], aName))
            aTypeError = true;
        else if (aFrom && !GetLayer(aSource, p[2]))
            aTypeError = true;
        else if (mFontLayerMap.count(aName) != 0)
            // Reported, and the duplicate is not made: a layer that later
            // commands could never reach must not draw either.
            Error(L"Layer Already Exists");
        else
        {
            if (aFrom)
                mFontLayerList.push_back(FontLayer(*aSource));
            else
                mFontLayerList.push_back(FontLayer(this));
            mFontLayerMap[aName] = &mFontLayerList.back();
        }
    }
    else if (aCmd == L"LAYERREQUIRETAGS" || aCmd == L"LAYEREXCLUDETAGS")
    {
        if (!Expect(3))
            return false;
        std::vector<std::wstring> aTags;
        // The layer is read before the tags are converted, so both problems still end in the
        // single type error report.
        bool aLayerOk = ReadLayer();
        if (!DataToStringVector(p[2], &aTags))
            aTypeError = true;
        else if (aLayerOk)
        {
            std::vector<std::wstring>& aTarget =
                aCmd == L"LAYERREQUIRETAGS" ? aLayer->mRequiredTags : aLayer->mExcludedTags;
            for (const std::wstring& aTag : aTags)
                aTarget.push_back(WStringToUpper(aTag));
        }
    }
    else if (aCmd == L"LAYERPOINTRANGE")
    {
        if (!Expect(4))
            return false;
        int aMin = 0, aMax = 0;
        bool aLayerOk = ReadLayer();
        if (!ReadInt(p[2], aMin) || !ReadInt(p[3], aMax))
            aTypeError = true;
        else if (aLayerOk)
        {
            aLayer->mMinPointSize = aMin;
            aLayer->mMaxPointSize = aMax;
        }
    }
    else if (aCmd == L"LAYERSETPOINTSIZE" || aCmd == L"LAYERSETDRAWMODE" || aCmd == L"LAYERSETASCENT" ||
             aCmd == L"LAYERSETASCENTPADDING" || aCmd == L"LAYERSETLINESPACINGOFFSET" ||
             aCmd == L"LAYERSETSPACING" || aCmd == L"LAYERSETBASEORDER")
    {
        if (!Expect(3))
            return false;
        int aValue = 0;
        bool aLayerOk = ReadLayer();
        // The draw mode accepts only 0 or 1; any other number is a type error and nothing is set.
        if (!ReadInt(p[2], aValue) || (aCmd == L"LAYERSETDRAWMODE" && aValue != 0 && aValue != 1))
            aTypeError = true;
        else if (aLayerOk)
        {
            if (aCmd == L"LAYERSETPOINTSIZE")
                aLayer->mPointSize = aValue;
            else if (aCmd == L"LAYERSETDRAWMODE")
                aLayer->mDrawMode = aValue;
            else if (aCmd == L"LAYERSETASCENT")
                aLayer->mAscent = aValue;
            else if (aCmd == L"LAYERSETASCENTPADDING")
                aLayer->mAscentPadding = aValue;
            else if (aCmd == L"LAYERSETLINESPACINGOFFSET")
                aLayer->mLineSpacingOffset = aValue;
            else if (aCmd == L"LAYERSETSPACING")
                aLayer->mSpacing = aValue;
            else
                aLayer->mBaseOrder = aValue;
        }
    }
    else if (aCmd == L"LAYERSETIMAGE")
    {
        if (!Expect(3))
            return false;
        std::wstring aFile;
        bool aLayerOk = ReadLayer();
        if (!DataToSingleString(p[2], &aFile))
            aTypeError = true;
        else if (aLayerOk)
        {
            // The file is resolved against the descriptor's folder; the map is keyed by the
            // resolved path, so layers naming the same file share one image, loaded once.
            std::string aPath =
                ResolveRelativePath(WStringToString(aFile), RemoveTrailingSlash(GetFileFolder(mSourceFile)));
            auto anIt = mImageMap.find(aPath);
            if (anIt != mImageMap.end())
            {
                aLayer->mImage = anIt->second;
            }
            else
            {
                MemoryImage* anImage = LoadGlyphImage(aPath);
                // A load failure ends the command immediately with its own message instead of the
                // type error report.
                if (anImage == nullptr)
                    return Error(L"Failed to Load Image");
                // Palettize runs only when an image is first loaded, not for a cached one.
                anImage->Palettize();
                mImageMap[aPath] = anImage;
                aLayer->mImage = anImage;
            }
        }
    }
    else if (aCmd == L"LAYERSETCOLORMULT" || aCmd == L"LAYERSETCOLORADD")
    {
        if (!Expect(3))
            return false;
        std::vector<double> aValues;
        bool aLayerOk = ReadLayer();
        if (!DataToDoubleVector(p[2], &aValues) || aValues.size() != 4)
            aTypeError = true;
        else if (aLayerOk)
        {
            // value x 255 truncated; far-out values held within the int range
            auto aChannel = [](double theValue) {
                // E.g. 0.5 gives 127.5 and then 127, 1.0 gives 255, and 1e12 is held at INT32_MAX.
                double aScaled = theValue * 255.0;
                return aScaled >= 2147483647.0 ? INT32_MAX : aScaled <= -2147483648.0 ? INT32_MIN : int(aScaled);
            };
            Color aColor(aChannel(aValues[0]), aChannel(aValues[1]), aChannel(aValues[2]), aChannel(aValues[3]));
            if (aCmd == L"LAYERSETCOLORMULT")
                aLayer->mColorMult = aColor;
            else
                aLayer->mColorAdd = aColor;
        }
    }
    else if (aCmd == L"LAYERSETOFFSET")
    {
        if (!Expect(3))
            return false;
        std::vector<int> aValues;
        bool aLayerOk = ReadLayer();
        if (!DataToIntVector(p[2], &aValues) || aValues.size() != 2)
            aTypeError = true;
        else if (aLayerOk)
        {
            aLayer->mOffsetX = aValues[0];
            aLayer->mOffsetY = aValues[1];
        }
    }
    else if (aCmd == L"LAYERSETCHARWIDTHS" || aCmd == L"LAYERSETCHARORDERS")
    {
        if (!Expect(4))
            return false;
        std::vector<int> aValues;
        bool aLayerOk = ReadLayer();
        // Characters and numbers pair by position: ("a" "b") with (5 6) gives a the value 5 and b
        // the value 6; entries longer than one character are flagged and skipped.
        if (ReadCharsAnd(ReadIntList, aValues) && aLayerOk)
            for (size_t i = 0; i < aChars.size(); i++)
            {
                if (!SingleChar(aChars[i]))
                {
                    aTypeError = true;
                    continue;
                }
                // Creates the record if needed; null only for a character above 0xFFFF.
                CharData* aData = aLayer->ForceCharData(aChars[i][0]);
                if (aData == nullptr)
                    aTypeError = true;
                else if (aCmd == L"LAYERSETCHARWIDTHS")
                    aData->mWidth = aValues[i];
                else
                    aData->mOrder = aValues[i];
            }
    }
    else if (aCmd == L"LAYERSETKERNINGPAIRS")
    {
        if (!Expect(4))
            return false;
        std::vector<int> aValues;
        bool aLayerOk = ReadLayer();
        if (ReadCharsAnd(ReadIntList, aValues) && aLayerOk)
            for (size_t i = 0; i < aChars.size(); i++)
            {
                // Each pair is exactly two characters, the first owning the record and the second
                // being the next character: "AV" with -2 stores -2 in A's kerning for V.
                if (aChars[i].size() != 2)
                {
                    aTypeError = true;
                    continue;
                }
                // A pair whose first character has no records is skipped;
                // the pairs after it are still applied.
                CharData* aData = aLayer->GetCharData(aChars[i][0]);
                if (aData != nullptr)
                    aData->SetKerning(aChars[i][1], int8_t(uint8_t(aValues[i] & 0xFF)));
            }
    }
    else if (aCmd == L"LAYERSETIMAGEMAP" || aCmd == L"LAYERSETCHAROFFSETS")
    {
        if (!Expect(4))
            return false;
        bool isMap = aCmd == L"LAYERSETIMAGEMAP";
        ListDataElement aValues;
        bool aLayerOk = ReadLayer();
        bool aCharsOk = DataToStringVector(p[2], &aChars);
        // Characters and values are both converted before either is checked, so one type error
        // report covers both.
        bool aValuesOk = DataToList(p[3], &aValues);
        if (!aCharsOk || !aValuesOk)
            aTypeError = true;
        else if (aChars.size() != aValues.mElementVector.size())
            aSizeMismatch = true;
        else if (aLayerOk)
        {
            if (isMap && aLayer->mImage == nullptr)
                return Error(L"Layer image not set");
            std::vector<int> aNumbers;
            for (size_t i = 0; i < aChars.size(); i++)
            {
                // An image map entry needs four integers, x, y, width and height; an offset entry
                // needs two, x and y.
                if (!SingleChar(aChars[i]) || !ReadRect(aValues.mElementVector[i], isMap ? 4 : 2, aNumbers))
                {
                    aTypeError = true;
                    continue;
                }
                CharData* aData = aLayer->ForceCharData(aChars[i][0]);
                if (aData == nullptr)
                {
                    aTypeError = true;
                    continue;
                }
                if (!isMap)
                {
                    aData->mOffsetX = aNumbers[0];
                    aData->mOffsetY = aNumbers[1];
                    continue;
                }
                Rect aRect(aNumbers[0], aNumbers[1], aNumbers[2], aNumbers[3]);
                // The sums are taken in 64 bits so x plus width cannot overflow: on an image 100
                // wide, (90 0 20 10) fails because 110 exceeds 100; entries before the failing one
                // stay applied.
                if (aRect.mX < 0 || aRect.mY < 0 || int64_t(aRect.mX) + aRect.mWidth > aLayer->mImage->mWidth ||
                    int64_t(aRect.mY) + aRect.mHeight > aLayer->mImage->mHeight)
                    return Error(L"Image rectangle out of bounds");
                aData->mImageRect = aRect;
            }
            if (isMap)
            {
                // The layer height is the largest image height plus y offset over every record in
                // every allocated block, mapped or not, clamped to INT32_MAX: a glyph 20 high at
                // offset 3 gives 23; it never goes below 0.
                int64_t aHeight = 0;
                for (const auto& aBlock : aLayer->mCharData)
                    if (aBlock)
                        for (const CharData& aData : *aBlock)
                            aHeight = std::max(aHeight, int64_t(aData.mImageRect.mHeight) + aData.mOffsetY);
                aLayer->mHeight = int(std::min<int64_t>(aHeight, INT32_MAX));
            }
        }
    }
    else
    {
        return Error(L"Unknown Command");
    }

    // A type error is reported ahead of a size mismatch, so a command shows at most one of the two
    // messages.
    if (aTypeError)
        return Error(L"Invalid Paramater Type");
    if (aSizeMismatch)
        return Error(L"List Size Mismatch");
    return true;
}

// ---------------------------------------------------------------------------
// A font from a glyph strip

namespace
{
// Whitespace-separated tokens of a small text file, read as a C++ stream
// reads them: once a read fails, every later read fails too.
class TokenReader
{
public:
    explicit TokenReader(std::vector<uint8_t> theData) : mData(std::move(theData)) {}

    bool ReadInt(int& theValue)
    {
        if (mFailed)
            return false;
        SkipBlanks();
        size_t aStart = mPos;
        bool aNegative = false;
        // The sign is taken before the digits; a sign with no digits after it fails and puts the
        // position back.
        if (mPos < mData.size() && (mData[mPos] == '-' || mData[mPos] == '+'))
            aNegative = mData[mPos++] == '-';
        int64_t aValue = 0;
        size_t aDigits = 0;
        while (mPos < mData.size() && mData[mPos] >= '0' && mData[mPos] <= '9')
        {
            // Once the value reaches 2^31, further digits are consumed but ignored, so the sum
            // cannot overflow; "99999999999" gives INT32_MAX and "-99999999999" gives -INT32_MAX.
            if (aValue < (int64_t(1) << 31))
                aValue = aValue * 10 + (mData[mPos] - '0');
            mPos++;
            aDigits++;
        }
        if (aDigits == 0)
        {
            // The failure is permanent: the flag makes every later ReadInt and ReadChar fail at
            // once.
            mPos = aStart;
            mFailed = true;
            return false;
        }
        if (aValue > INT32_MAX)
            aValue = INT32_MAX;
        theValue = int(aNegative ? -aValue : aValue);
        return true;
    }

    bool ReadChar(uint8_t& theChar)
    {
        if (mFailed)
            return false;
        SkipBlanks();
        if (mPos >= mData.size())
        {
            mFailed = true;
            return false;
        }
        // Any non-blank byte is a character here, digits included.
        theChar = mData[mPos++];
        return true;
    }

private:
    void SkipBlanks()
    {
        // Blanks are the space and bytes 9 to 13, the tab through the carriage return.
        while (mPos < mData.size() && (mData[mPos] == ' ' || (mData[mPos] >= 9 && mData[mPos] <= 13)))
            mPos++;
    }

    std::vector<uint8_t> mData;
    size_t mPos = 0;
    bool mFailed = false;
};
} // namespace

bool FontData::LoadFromImage(Image* theFontImage, const std::string& theWidthsFileName)
{
    if (mInitialized || theFontImage == nullptr)
        return false;
    std::vector<uint8_t> aBytes;
    // The widths file is read whole up to kMaxDescriptorBytes; if it cannot be read, no layer is
    // made and the font stays unloaded.
    if (!Platform::ReadWholeFile(theWidthsFileName, aBytes, kMaxDescriptorBytes))
        return false;

    // The image font has a single layer, registered under the empty name.
    mFontLayerList.push_back(FontLayer(this));
    FontLayer* aLayer = &mFontLayerList.back();
    mFontLayerMap[L""] = aLayer;
    aLayer->mImage = theFontImage;
    // Height and ascent start at the image height; the second number in the file replaces the
    // ascent.
    aLayer->mHeight = theFontImage->mHeight;
    aLayer->mAscent = theFontImage->mHeight;
    mSourceFile = theWidthsFileName;
    mFontErrorHeader = "Font Descriptor Error in " + theWidthsFileName + "\r\n";

    TokenReader aReader(std::move(aBytes));
    int aValue = 0;
    // The file holds the space width, the ascent, then character and width pairs: "4 12 A 7 B 6"
    // gives space 4, ascent 12, A at x 0 width 7 and B at x 7 width 6.
    CharData* aSpace = aLayer->ForceCharData(L' ');
    if (aReader.ReadInt(aValue))
        aSpace->mWidth = aValue;
    if (aReader.ReadInt(aValue))
        aLayer->mAscent = aValue;

    int aX = 0;
    uint8_t aChar = 0;
    while (aReader.ReadChar(aChar))
    {
        int aWidth = 0;
        // A character with no width after it ends the list; the characters read before it are
        // kept.
        if (!aReader.ReadInt(aWidth))
            break;
        CharData* aData = aLayer->ForceCharData(wchar_t(aChar));
        // Glyphs follow each other from left to right in file order, each as tall as the whole
        // image.
        aData->mImageRect = Rect(aX, 0, aWidth, theFontImage->mHeight);
        aData->mWidth = aWidth;
        aX += aWidth;
    }

    // A letter with no width in one case is mapped to the other case: if only 'a' has a width, 'A'
    // maps to 'a'; a record with width 0 counts as missing.
    for (wchar_t c = L'A'; c <= L'Z'; c++)
    {
        wchar_t aLower = wchar_t(c - L'A' + L'a');
        CharData* anUpper = aLayer->GetCharData(c);
        CharData* aLowerData = aLayer->GetCharData(aLower);
        int anUpperWidth = anUpper != nullptr ? anUpper->mWidth : 0;
        int aLowerWidth = aLowerData != nullptr ? aLowerData->mWidth : 0;
        if (anUpperWidth == 0 && aLowerWidth != 0)
            mCharMap[size_t(c)] = uint8_t(aLower);
        if (aLowerWidth == 0 && anUpperWidth != 0)
            mCharMap[size_t(aLower)] = uint8_t(c);
    }
    // The font counts as loaded even when the widths list ended early or a number was missing.
    mInitialized = true;
    return true;
}

} // namespace Vorn
