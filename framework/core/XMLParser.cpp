// The streaming XML reader: input decoding (UTF-8 or UTF-16) and the
// character-by-character tokenizer that builds one element per call.
#include "framework/core/XMLParser.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "framework/core/Common.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"

namespace Vorn
{

namespace
{

// How many earlier elements' maps are kept, and the largest kept.
constexpr size_t kKeptMaps = 8;
constexpr size_t kMaxKeptMapSize = 32;

} // namespace

void XmlReaderElement::AddAttribute(const std::wstring& theName, const std::wstring& theValue)
{
    StoreInOrder(theName, theValue);
    if (theName.size() == 1 && theName[0] == L'/')
        return;
    auto& aPair = AppendListPair();
    aPair.first = theName;
    aPair.second = theValue;
}

void XmlReaderElement::StoreInOrder(const std::wstring& theName, const std::wstring& theValue)
{
    bool anInserted;
    if (mSpareNodes.empty())
    {
        auto aResult = mAttributes.insert_or_assign(theName, theValue);
        mMapOrder.push_back(&*aResult.first);
        anInserted = aResult.second;
    }
    else
    {
        auto aNode = std::move(mSpareNodes.back());
        mSpareNodes.pop_back();
        aNode.key() = theName;
        aNode.mapped() = theValue;
        auto aResult = mAttributes.insert(std::move(aNode));
        if (!aResult.inserted)
        {
            aResult.position->second = theValue;
            mSpareNodes.push_back(std::move(aResult.node));
        }
        mMapOrder.push_back(&*aResult.position);
        anInserted = aResult.inserted;
    }
    // A new entry is a different one; an entry already stored is one when a
    // caller put it in the map (never counted too few: see MapIsItsOrder).
    // Past the size of a kept map the count no longer matters, and a tag
    // repeating one name many times is not searched for each.
    if (anInserted || mMapOrder.size() > kMaxKeptMapSize ||
        std::find(mMapOrder.begin(), mMapOrder.end() - 1, mMapOrder.back()) == mMapOrder.end() - 1)
        mOrderDistinct++;
}

std::pair<std::wstring, std::wstring>& XmlReaderElement::AppendListPair()
{
    if (mSparePairs.empty())
        return mAttributeList.emplace_back();
    mAttributeList.push_back(std::move(mSparePairs.back()));
    mSparePairs.pop_back();
    return mAttributeList.back();
}

void XmlReaderElement::MapFromList()
{
    for (const auto& aPair : mAttributeList)
        StoreInOrder(aPair.first, aPair.second);
}

template <typename IsName>
bool XmlReaderElement::TakeKeptTag(size_t theCount, const IsName& theIsName)
{
    if (theCount == 0 || !mAttributes.empty() || !mMapOrder.empty() || !mAttributeList.empty())
        return false;
    for (size_t k = mKeptTags.size(); k-- > 0;)
    {
        KeptTag& aKept = mKeptTags[k];
        if (aKept.mOrder.size() != theCount)
            continue;
        size_t i = 0;
        while (i < theCount && theIsName(i, aKept.mOrder[i]->first))
            i++;
        if (i < theCount)
            continue;
        mAttributes.swap(aKept.mMap);
        mMapOrder.swap(aKept.mOrder);
        mAttributeList.swap(aKept.mList);
        mOrderDistinct = aKept.mOrderDistinct;
        mEmptyTags.push_back(std::move(aKept));
        mKeptTags.erase(mKeptTags.begin() + ptrdiff_t(k));
        // The list as the caller left it: only what differs is written.
        mAttributeList.resize(theCount);
        for (i = 0; i < theCount; i++)
            if (!theIsName(i, mAttributeList[i].first))
                mAttributeList[i].first = mMapOrder[i]->first;
        return true;
    }
    return false;
}

void XmlReaderElement::SetMapValuesFromList()
{
    // A repeated name's entry is set again: the last value stays.
    for (size_t i = 0; i < mMapOrder.size(); i++)
        mMapOrder[i]->second = mAttributeList[i].second;
}

bool XmlReaderElement::MapIsItsOrder() const
{
    // The map's entries are all in the order, and as many as the order's
    // different ones: then the order names no entry a caller has erased.
    // (mOrderDistinct may count an entry twice when a new one takes the
    // place of an erased one; that only keeps a map from being kept.)
    if (mOrderDistinct != mAttributes.size())
        return false;
    for (const MapEntry& anEntry : mAttributes)
        if (std::find(mMapOrder.begin(), mMapOrder.end(), &anEntry) == mMapOrder.end())
            return false;
    return true;
}

void XmlReaderElement::KeepTag()
{
    if (mKeptTags.size() == kKeptMaps)
    {
        // The oldest gives its nodes and pairs to the spares.
        KeptTag& anOldest = mKeptTags.front();
        while (!anOldest.mMap.empty())
            mSpareNodes.push_back(anOldest.mMap.extract(anOldest.mMap.begin()));
        for (auto& aPair : anOldest.mList)
            mSparePairs.push_back(std::move(aPair));
        anOldest.mList.clear();
        anOldest.mOrder.clear();
        mEmptyTags.push_back(std::move(anOldest));
        mKeptTags.erase(mKeptTags.begin());
    }
    if (mEmptyTags.empty())
        mEmptyTags.emplace_back();
    KeptTag aKept = std::move(mEmptyTags.back());
    mEmptyTags.pop_back();
    mAttributes.swap(aKept.mMap);
    mMapOrder.swap(aKept.mOrder);
    mAttributeList.swap(aKept.mList);
    aKept.mOrderDistinct = mOrderDistinct;
    mKeptTags.push_back(std::move(aKept));
}

void XmlReaderElement::Reset(const std::wstring& theSection)
{
    mType = TYPE_NONE;
    mSection = theSection;
    mValue.clear();
    mInstruction.clear();
    if (!mAttributes.empty() && mMapOrder.size() <= kMaxKeptMapSize && mAttributeList.size() <= kMaxKeptMapSize &&
        MapIsItsOrder())
        KeepTag();
    while (!mAttributes.empty())
        mSpareNodes.push_back(mAttributes.extract(mAttributes.begin()));
    mMapOrder.clear();
    mOrderDistinct = 0;
    for (auto& aPair : mAttributeList)
        mSparePairs.push_back(std::move(aPair));
    mAttributeList.clear();
}

bool XmlReader::OpenFile(const std::string& theFileName)
{
    mOpen = false;
    std::vector<uint8_t> aBytes;
    if (!Platform::ReadWholeFile(theFileName, aBytes, kMaxFileBytes))
        return false;
    OpenBuffer(std::string(aBytes.begin(), aBytes.end()), theFileName);
    return true;
}

void XmlReader::OpenBuffer(std::string theBytes, const std::string& theName)
{
    mData = std::move(theBytes);
    mFileName = theName;
    mPos = 0;
    mOpen = true;
    mHasFailed = false;
    mErrorText.clear();
    mLineNum = 1;
    mPutBack.clear();
    mSection.clear();
    mDepth = 0;
    mPendingLowSurrogate = 0;
    mPendingEnd = false;
    mEncoding = Encoding::Utf8;
    auto aByte = [&](size_t i) { return static_cast<uint8_t>(mData[i]); };
    if (mData.size() >= 2 && aByte(0) == 0xFF && aByte(1) == 0xFE)
    {
        mEncoding = Encoding::Utf16LE;
        mPos = 2;
    }
    else if (mData.size() >= 2 && aByte(0) == 0xFE && aByte(1) == 0xFF)
    {
        mEncoding = Encoding::Utf16BE;
        mPos = 2;
    }
    else if (mData.size() >= 3 && aByte(0) == 0xEF && aByte(1) == 0xBB && aByte(2) == 0xBF)
        mPos = 3;
}

void XmlReader::SetError(const std::wstring& theText)
{
    mHasFailed = true;
    mErrorText = theText;
}

void XmlReader::PutBack(const std::wstring& theText)
{
    for (size_t i = theText.size(); i-- > 0;)
        mPutBack += theText[i];
}

XmlReader::CharResult XmlReader::DecodeChar(wchar_t& theChar)
{
    if (mPendingLowSurrogate != 0)
    {
        theChar = mPendingLowSurrogate;
        mPendingLowSurrogate = 0;
        return CharResult::Char;
    }
    const size_t aSize = mData.size();
    if (mPos >= aSize)
        return CharResult::End;
    if (mEncoding != Encoding::Utf8)
    {
        if (mPos + 2 > aSize)
        {
            mPos = aSize;
            return CharResult::Invalid;
        }
        uint8_t a = static_cast<uint8_t>(mData[mPos]);
        uint8_t b = static_cast<uint8_t>(mData[mPos + 1]);
        mPos += 2;
        theChar = static_cast<wchar_t>(mEncoding == Encoding::Utf16LE ? (a | (b << 8)) : ((a << 8) | b));
        return CharResult::Char;
    }
    uint32_t c = static_cast<uint8_t>(mData[mPos]);
    if (c < 0x80)
    {
        mPos++;
        theChar = static_cast<wchar_t>(c);
        return CharResult::Char;
    }
    size_t aLength;
    c = DecodeUtf8Char(mData, mPos, aLength);
    mPos += aLength;
    if (c == kUtf8Invalid)
        return CharResult::Invalid;
    if (c >= 0x10000)
    {
        c -= 0x10000;
        theChar = static_cast<wchar_t>(0xD800 + (c >> 10));
        mPendingLowSurrogate = static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        return CharResult::Char;
    }
    theChar = static_cast<wchar_t>(c);
    return CharResult::Char;
}

// Inlined into the tokenizer's loop, which calls it for every character.
[[gnu::always_inline]] inline XmlReader::CharResult XmlReader::NextChar(wchar_t& theChar)
{
    // The common case first: an ASCII byte of UTF-8, nothing put back or
    // pending.
    if (mPos < mData.size() && mEncoding == Encoding::Utf8 && mPutBack.empty() && mPendingLowSurrogate == 0)
    {
        const uint8_t aByte = static_cast<uint8_t>(mData[mPos]);
        if (aByte < 0x80)
        {
            mPos++;
            theChar = static_cast<wchar_t>(aByte);
            if (theChar == L'\n')
                mLineNum++;
            return CharResult::Char;
        }
    }
    if (!mPutBack.empty())
    {
        theChar = mPutBack.back();
        mPutBack.pop_back();
    }
    else
    {
        CharResult aResult = DecodeChar(theChar);
        if (aResult != CharResult::Char)
            return aResult;
    }
    if (theChar == L'\n')
        mLineNum++;
    return CharResult::Char;
}

namespace
{

// Only the C locale's white space of the first 256 characters counts: a
// character further up whose low byte looks like a blank is a letter.
inline bool IsXmlSpace(wchar_t c) { return c == L' ' || (c >= 9 && c <= 13); }

// Byte classes of UTF-8 input for the runs the tokenizer takes at once:
// kPlain, ASCII characters that are appended wherever they stand in a name
// or an unquoted value (not '"', '<', '>', '/', '='); kBlank, the blanks;
// kWord, what else text takes as it is ('/', '=').
enum ByteClass : uint8_t
{
    kOther = 0,
    kPlain = 1,
    kBlank = 2,
    kWord = 4,
};

constexpr std::array<uint8_t, 256> MakeByteClasses()
{
    std::array<uint8_t, 256> aClasses{};
    for (int c = 0x21; c < 0x7F; c++)
        aClasses[size_t(c)] = kPlain;
    for (char c : {'"', '<', '>', '/', '='})
        aClasses[size_t(c)] = kOther;
    aClasses['/'] = kWord;
    aClasses['='] = kWord;
    for (int c : {int(' '), 9, 10, 11, 12, 13})
        aClasses[size_t(c)] = kBlank;
    return aClasses;
}

constexpr std::array<uint8_t, 256> kByteClasses = MakeByteClasses();

// Widens theCount ASCII bytes to as many characters.
inline void WidenAscii(wchar_t* theTo, const char* theFrom, size_t theCount)
{
    static_assert(sizeof(wchar_t) == 4);
#if defined(__SSE2__)
    const __m128i aZero = _mm_setzero_si128();
    for (; theCount >= 16; theCount -= 16, theFrom += 16, theTo += 16)
    {
        const __m128i aBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(theFrom));
        const __m128i aLow = _mm_unpacklo_epi8(aBytes, aZero);
        const __m128i aHigh = _mm_unpackhi_epi8(aBytes, aZero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(theTo), _mm_unpacklo_epi16(aLow, aZero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(theTo + 4), _mm_unpackhi_epi16(aLow, aZero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(theTo + 8), _mm_unpacklo_epi16(aHigh, aZero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(theTo + 12), _mm_unpackhi_epi16(aHigh, aZero));
    }
    if (theCount >= 8)
    {
        const __m128i aLow = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(theFrom)), aZero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(theTo), _mm_unpacklo_epi16(aLow, aZero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(theTo + 4), _mm_unpackhi_epi16(aLow, aZero));
        theCount -= 8;
        theFrom += 8;
        theTo += 8;
    }
#endif
    for (; theCount != 0; theCount--)
        *theTo++ = static_cast<wchar_t>(static_cast<uint8_t>(*theFrom++));
}

// Appends bytes [theFirst, theLast) (ASCII) to theText, one character each.
void AppendAscii(std::wstring& theText, const char* theFirst, const char* theLast)
{
    const size_t anOld = theText.size();
    theText.resize(anOld + size_t(theLast - theFirst));
    WidenAscii(theText.data() + anOld, theFirst, size_t(theLast - theFirst));
}

// Makes theText the bytes [theFirst, theLast) (ASCII); a string already
// about as long is only written over.
inline void AssignAscii(std::wstring& theText, const char* theFirst, const char* theLast)
{
    theText.resize(size_t(theLast - theFirst));
    WidenAscii(theText.data(), theFirst, size_t(theLast - theFirst));
}

// Where the quoted value starting at theFirst ends (its closing quote, or
// the first byte it cannot hold: outside printable ASCII), at most
// theLast; theEntities is set when an '&' comes before.
inline const char* QuotedValueEnd(const char* theFirst, const char* theLast, bool& theEntities)
{
    const char* p = theFirst;
#if defined(__SSE2__)
    const __m128i aQuote = _mm_set1_epi8('"');
    const __m128i anAmp = _mm_set1_epi8('&');
    const __m128i aDel = _mm_set1_epi8(0x7F);
    const __m128i aBlank = _mm_set1_epi8(0x20);
    for (; theLast - p >= 16; p += 16)
    {
        const __m128i aBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Signed, bytes from 0x80 up are below the blank too.
        const __m128i aStop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(aBytes, aQuote), _mm_cmpeq_epi8(aBytes, aDel)),
                                           _mm_cmplt_epi8(aBytes, aBlank));
        const unsigned aStops = unsigned(_mm_movemask_epi8(aStop));
        const unsigned anAmps = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(aBytes, anAmp)));
        if (aStops != 0)
        {
            const unsigned aFirst = unsigned(__builtin_ctz(aStops));
            theEntities |= (anAmps & ((1u << aFirst) - 1)) != 0;
            return p + aFirst;
        }
        theEntities |= anAmps != 0;
    }
#endif
    for (; p != theLast && *p != '"' && *p >= 0x20 && *p < 0x7F; p++)
        theEntities |= *p == '&';
    return p;
}

std::atomic<bool> gFastPaths{true};

// A tag name whose end tag, read back, gives the same name and closes its
// section: printable ASCII without '/' (the section's separator), '&'
// (decoded again), quotes or brackets, short enough for the element bound.
bool IsPlainName(const std::wstring& theName)
{
    if (theName.empty() || theName.size() + 3 > XmlReader::kMaxElementChars)
        return false;
    for (wchar_t c : theName)
        if (c > 0x7E || c == L'&' || !(kByteClasses[static_cast<uint8_t>(c)] & kPlain))
            return false;
    return true;
}

// Whether theText is the ASCII bytes [theFirst, theLast).
bool IsAscii(const std::wstring& theText, const char* theFirst, const char* theLast)
{
    const size_t aCount = size_t(theLast - theFirst);
    if (theText.size() != aCount)
        return false;
    const wchar_t* const aChars = theText.data();
#if defined(__SSE2__)
    // Four characters at a time, the last four overlapping the ones before.
    if (aCount >= 4)
    {
        const __m128i aZero = _mm_setzero_si128();
        auto aSame = [&](size_t k)
        {
            int32_t aBytes;
            std::memcpy(&aBytes, theFirst + k, 4);
            const __m128i aWide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(aBytes), aZero), aZero);
            const __m128i aText = _mm_loadu_si128(reinterpret_cast<const __m128i*>(aChars + k));
            return _mm_movemask_epi8(_mm_cmpeq_epi32(aWide, aText)) == 0xFFFF;
        };
        for (size_t k = 0; k + 4 < aCount; k += 4)
            if (!aSame(k))
                return false;
        return aSame(aCount - 4);
    }
#endif
    for (size_t k = 0; k < aCount; k++)
        if (aChars[k] != static_cast<wchar_t>(static_cast<uint8_t>(theFirst[k])))
            return false;
    return true;
}

bool EndsWith(const std::wstring& theText, const wchar_t* theTail, size_t theTailLen)
{
    return theText.size() >= theTailLen && theText.compare(theText.size() - theTailLen, theTailLen, theTail) == 0;
}

} // namespace

// The elements most documents are made of, each read in one pass over its
// bytes of UTF-8: a start tag whose name and attribute names are plain
// ASCII, each attribute written name="value" with a printable ASCII value;
// an end tag that closes the innermost section; a text of printable ASCII
// (no quotes) up to the next '<'. They come out as the character-by-
// character reading makes them. Anything else, or anything that would meet
// a bound or an error, is left to that reading: false, nothing consumed.
bool XmlReader::ReadPlainElement(XmlReaderElement& theElement)
{
    using T = XmlReaderElement;
    const char* const aData = mData.data();
    // Every element read here ends (its '>', or the '<' after a text)
    // within the element's bound, counted from where the reading starts.
    const size_t aLimit = std::min(mData.size(), mPos + kMaxElementChars);
    auto aClass = [&](size_t i) { return kByteClasses[static_cast<uint8_t>(aData[i])]; };
    size_t i = mPos;
    int aLines = 0;
    auto aSkipBlanks = [&]
    {
        while (i < aLimit && aClass(i) == kBlank)
            aLines += aData[i++] == '\n' ? 1 : 0;
    };
    aSkipBlanks();
    if (i + 1 >= aLimit)
        return false;

    if (aData[i] != '<')
    {
        // Words joined by one blank wherever blanks stood between them:
        // taken as they stand, then, unless each such run was one ' ',
        // each run made one blank.
        const size_t aFirst = i;
        size_t aLast = i;
        bool anEntities = false;
        bool aSingleSpaces = true;
        for (;;)
        {
            const size_t aWord = i;
            while (i < aLimit && (aClass(i) & (kPlain | kWord)) != 0)
                anEntities |= aData[i++] == '&';
            if (i == aWord)
                return false;
            aLast = i;
            aSkipBlanks();
            if (i < aLimit && aData[i] == '<')
                break;
            aSingleSpaces &= i == aLast + 1 && aData[aLast] == ' ';
        }
        std::wstring& aText = theElement.mValue;
        AssignAscii(aText, aData + aFirst, aData + aLast);
        if (!aSingleSpaces)
        {
            size_t aTo = 0;
            for (size_t k = 0; k < aText.size(); k++)
            {
                const bool aBlank = aClass(aFirst + k) == kBlank;
                if (!aBlank)
                    aText[aTo++] = aText[k];
                else if (aClass(aFirst + k - 1) != kBlank) // the text starts with a word
                    aText[aTo++] = L' ';
            }
            aText.resize(aTo);
        }
        if (anEntities)
            XmlDecodeInPlace(aText);
        theElement.mType = T::TYPE_TEXT;
        mPos = i;
        mLineNum += aLines;
        return true;
    }

    i++;
    auto aTakeName = [&]
    {
        while (i < aLimit && aClass(i) == kPlain && aData[i] != '&')
            i++;
    };
    if (aData[i] == '/')
    {
        const size_t aName = ++i;
        aTakeName();
        if (i == aName || i >= aLimit || aData[i] != '>' || mSection.empty())
            return false;
        const size_t aSlash = mSection.rfind(L'/');
        const size_t aLastStart = aSlash == std::wstring::npos ? 0 : aSlash + 1;
        if (mSection.size() - aLastStart != i - aName)
            return false;
        for (size_t k = 0; k < i - aName; k++)
            if (mSection[aLastStart + k] != static_cast<wchar_t>(static_cast<uint8_t>(aData[aName + k])))
                return false;
        theElement.mType = T::TYPE_END;
        AppendAscii(theElement.mValue, aData + aName, aData + i);
        mSection.resize(aSlash == std::wstring::npos ? 0 : aSlash);
        mDepth--;
        mPos = i + 1;
        mLineNum += aLines;
        return true;
    }

    if (aData[i] == '!' || aData[i] == '?' || mDepth >= kMaxDepth)
        return false;
    const size_t aName = i;
    aTakeName();
    if (i == aName)
        return false;
    const size_t aNameEnd = i;
    mPlainAttributes.clear();
    bool selfClosing = false;
    for (;;)
    {
        if (i >= aLimit)
            return false;
        if (aData[i] == '>')
        {
            i++;
            break;
        }
        if (aData[i] == '/')
        {
            if (i + 1 >= aLimit || aData[i + 1] != '>')
                return false;
            selfClosing = true;
            i += 2;
            break;
        }
        // The name, and each attribute, ends at a blank or at the tag's end.
        if (aClass(i) != kBlank)
            return false;
        aSkipBlanks();
        if (i >= aLimit || aData[i] == '>' || aData[i] == '/')
            continue;
        PlainAttribute anAttribute;
        anAttribute.mName = i;
        anAttribute.mNameEntities = false;
        while (i < aLimit && aClass(i) == kPlain)
            anAttribute.mNameEntities |= aData[i++] == '&';
        if (i == anAttribute.mName || i + 1 >= aLimit || aData[i] != '=' || aData[i + 1] != '"')
            return false;
        anAttribute.mNameEnd = i;
        i += 2;
        anAttribute.mValue = i;
        anAttribute.mEntities = false;
        i = size_t(QuotedValueEnd(aData + i, aData + aLimit, anAttribute.mEntities) - aData);
        if (i >= aLimit || aData[i] != '"' || mPlainAttributes.size() >= kMaxAttributes)
            return false;
        anAttribute.mValueEnd = i++;
        mPlainAttributes.push_back(anAttribute);
    }

    theElement.mType = T::TYPE_START;
    std::wstring& aTagName = theElement.mValue;
    AppendAscii(aTagName, aData + aName, aData + aNameEnd);
    // Names without entities may be those of a kept tag: then only the
    // values are written.
    bool aNameEntities = false;
    for (const PlainAttribute& a : mPlainAttributes)
        aNameEntities |= a.mNameEntities;
    if (!aNameEntities && theElement.TakeKeptTag(mPlainAttributes.size(),
                                                 [&](size_t k, const std::wstring& theName)
                                                 {
                                                     const PlainAttribute& a = mPlainAttributes[k];
                                                     return IsAscii(theName, aData + a.mName, aData + a.mNameEnd);
                                                 }))
    {
        for (size_t k = 0; k < mPlainAttributes.size(); k++)
        {
            const PlainAttribute& a = mPlainAttributes[k];
            std::wstring& aValue = theElement.mAttributeList[k].second;
            AssignAscii(aValue, aData + a.mValue, aData + a.mValueEnd);
            if (a.mEntities)
                XmlDecodeInPlace(aValue);
        }
        theElement.SetMapValuesFromList();
    }
    else
    {
        for (const PlainAttribute& a : mPlainAttributes)
        {
            auto& aPair = theElement.AppendListPair();
            AssignAscii(aPair.first, aData + a.mName, aData + a.mNameEnd);
            AssignAscii(aPair.second, aData + a.mValue, aData + a.mValueEnd);
            if (a.mNameEntities)
                XmlDecodeInPlace(aPair.first);
            if (a.mEntities)
                XmlDecodeInPlace(aPair.second);
        }
        theElement.MapFromList();
    }
    if (selfClosing)
    {
        if (IsPlainName(aTagName))
            mPendingEnd = true;
        else
            PutBack(L"</" + aTagName + L">");
    }
    if (!mSection.empty())
        mSection += L'/';
    mSection += aTagName;
    mDepth++;
    mPos = i;
    mLineNum += aLines;
    return true;
}

bool XmlReader::ReadElement(XmlReaderElement& theElement)
{
    if (!mOpen || mHasFailed)
        return false;

    for (;;)
    {
        theElement.Reset(mSection);
        using T = XmlReaderElement;
        if (mPendingEnd)
        {
            // The end of a self-closing tag with a plain name, which closes
            // the innermost section (the tag's own).
            mPendingEnd = false;
            theElement.mType = T::TYPE_END;
            const size_t aSlash = mSection.rfind(L'/');
            theElement.mValue.assign(mSection, aSlash == std::wstring::npos ? 0 : aSlash + 1);
            mSection.resize(aSlash == std::wstring::npos ? 0 : aSlash);
            mDepth--;
            return true;
        }
        if (gFastPaths && mEncoding == Encoding::Utf8 && mPendingLowSurrogate == 0 && mPutBack.empty() &&
            ReadPlainElement(theElement))
            return true;

        bool inQuote = false;
        bool pendingBlank = false;
        bool justOpened = false;   // the character after '<'
        bool inAttributes = false; // a start tag past its name
        bool inAttrValue = false;  // past the '=' of the pending attribute
        bool attrQuoted = false;   // the pending attribute's value was quoted
        bool trailingSlash = false; // the last character of the tag was an unquoted '/'
        bool commentOpened = false; // "<!--" just read: one blank after it opens the body
        std::wstring anAttrName;
        std::wstring anAttrValue;
        size_t aLength = 0;

        auto storeAttribute = [&]() -> bool
        {
            if (!anAttrName.empty() && !(anAttrName.size() == 1 && anAttrName[0] == L'/'))
            {
                if (theElement.mAttributes.size() >= kMaxAttributes)
                {
                    SetError(L"Too Many Attributes");
                    return false;
                }
                XmlDecodeInPlace(anAttrName);
                XmlDecodeInPlace(anAttrValue);
                theElement.AddAttribute(anAttrName, anAttrValue);
            }
            anAttrName.clear();
            anAttrValue.clear();
            inAttrValue = false;
            attrQuoted = false;
            return true;
        };

        bool complete = false;
        while (!complete)
        {
            // Inside a quoted attribute value every character but the
            // closing quote is appended as it is: a run of ASCII bytes of
            // UTF-8 (no line end, within the element's bound) is taken at
            // once, as the loop below would take it character by character.
            if (inQuote && inAttrValue && inAttributes && theElement.mType == T::TYPE_START &&
                mEncoding == Encoding::Utf8 && mPendingLowSurrogate == 0 && mPutBack.empty())
            {
                const size_t aLimit = std::min(mData.size(), mPos + (kMaxElementChars - aLength));
                size_t anEnd = mPos;
                while (anEnd < aLimit)
                {
                    const uint8_t aByte = static_cast<uint8_t>(mData[anEnd]);
                    if (aByte >= 0x80 || aByte == '"' || aByte == '\n')
                        break;
                    anEnd++;
                }
                if (anEnd > mPos)
                {
                    const size_t anOld = anAttrValue.size();
                    anAttrValue.resize(anOld + (anEnd - mPos));
                    for (size_t i = mPos; i < anEnd; i++)
                        anAttrValue[anOld + (i - mPos)] = static_cast<wchar_t>(static_cast<uint8_t>(mData[i]));
                    aLength += anEnd - mPos;
                    mPos = anEnd;
                    justOpened = false;
                    trailingSlash = false;
                    pendingBlank = false;
                    continue;
                }
            }
            // Outside quotes, a run of plain ASCII bytes of UTF-8 in a tag
            // name (past its first character, and not one that may open a
            // comment), an attribute's name or unquoted value, a text or an
            // end tag is taken at once, as the loop below would take it
            // character by character; in texts and end tags the blanks
            // between go with it, each run of them one blank.
            if (gFastPaths && !inQuote && !justOpened && mEncoding == Encoding::Utf8 && mPendingLowSurrogate == 0 &&
                mPutBack.empty())
            {
                std::wstring* aTarget = nullptr;
                const bool isText = theElement.mType == T::TYPE_TEXT || theElement.mType == T::TYPE_END;
                if (isText)
                    aTarget = &theElement.mValue;
                else if (theElement.mType == T::TYPE_START && !inAttributes)
                {
                    if (!theElement.mValue.empty() && theElement.mValue[0] != L'!')
                        aTarget = &theElement.mValue;
                }
                else if (theElement.mType == T::TYPE_START && !pendingBlank)
                    aTarget = inAttrValue ? &anAttrValue : &anAttrName;
                if (aTarget != nullptr)
                {
                    const char* const aData = mData.data();
                    const size_t aLimit = std::min(mData.size(), mPos + (kMaxElementChars - aLength));
                    const uint8_t aTaken = isText ? (kPlain | kWord) : kPlain;
                    size_t i = mPos;
                    for (;;)
                    {
                        size_t aStart = i;
                        while (i < aLimit && (kByteClasses[static_cast<uint8_t>(aData[i])] & aTaken) != 0)
                            i++;
                        if (i > aStart)
                        {
                            if (pendingBlank)
                                *aTarget += L' ';
                            pendingBlank = false;
                            AppendAscii(*aTarget, aData + aStart, aData + i);
                        }
                        if (!isText)
                            break;
                        aStart = i;
                        while (i < aLimit && kByteClasses[static_cast<uint8_t>(aData[i])] == kBlank)
                            mLineNum += aData[i++] == '\n' ? 1 : 0;
                        if (i == aStart)
                            break;
                        if (!aTarget->empty())
                            pendingBlank = true;
                    }
                    if (i > mPos)
                    {
                        aLength += i - mPos;
                        mPos = i;
                        trailingSlash = false;
                        continue;
                    }
                }
            }
            wchar_t c;
            CharResult aResult = NextChar(c);
            if (aResult != CharResult::Char)
            {
                // Input stops at an illegal character as at its end: an
                // element under way reports the end it did not reach.
                if (aResult == CharResult::Invalid)
                    SetError(L"Illegal Character");
                if (theElement.mType != T::TYPE_NONE)
                    SetError(L"Unexpected End of File");
                return false;
            }
            if (++aLength > kMaxElementChars)
            {
                SetError(L"Element Too Long");
                return false;
            }

            if (theElement.mType == T::TYPE_COMMENT)
            {
                bool isOpeningBlank = commentOpened && IsXmlSpace(c);
                commentOpened = false;
                if (isOpeningBlank)
                    continue;
                theElement.mInstruction += c;
                if (c == L'>' && theElement.mInstruction.size() > 2 &&
                    EndsWith(theElement.mInstruction, L"-->", 3))
                {
                    theElement.mInstruction.resize(theElement.mInstruction.size() - 3);
                    complete = true;
                }
                continue;
            }
            if (theElement.mType == T::TYPE_INSTRUCTION)
            {
                std::wstring& aTarget = (!theElement.mInstruction.empty() || IsXmlSpace(c))
                                            ? theElement.mInstruction
                                            : theElement.mValue;
                aTarget += c;
                if (c == L'>' && EndsWith(aTarget, L"?>", 2))
                {
                    aTarget.resize(aTarget.size() - 2);
                    complete = true;
                }
                continue;
            }

            bool ordinary = false;
            if (c == L'"')
            {
                inQuote = !inQuote;
                if (theElement.mType == T::TYPE_TEXT || theElement.mType == T::TYPE_NONE)
                    ordinary = true;
                else
                {
                    justOpened = false;
                    trailingSlash = false;
                    if (!inQuote && inAttrValue)
                        attrQuoted = true;
                    // An opening quote right after a blank ends a finished
                    // attribute the way its first character would.
                    if (inQuote && pendingBlank && theElement.mType == T::TYPE_START && inAttributes &&
                        ((!inAttrValue && !anAttrName.empty()) || (inAttrValue && (!anAttrValue.empty() || attrQuoted))))
                    {
                        if (!storeAttribute())
                            return false;
                    }
                    if (theElement.mType == T::TYPE_START && !theElement.mValue.empty())
                        inAttributes = true;
                    pendingBlank = false;
                }
            }
            else if (inQuote)
                ordinary = true;
            else if (c == L'<')
            {
                if (theElement.mType == T::TYPE_TEXT)
                {
                    PutBack(L"<");
                    complete = true;
                }
                else if (theElement.mType == T::TYPE_NONE)
                {
                    theElement.mType = T::TYPE_START;
                    justOpened = true;
                }
                else
                {
                    SetError(L"Unexpected '<'");
                    return false;
                }
            }
            else if (c == L'>')
            {
                if (theElement.mType == T::TYPE_END)
                {
                    XmlDecodeInPlace(theElement.mValue);
                    size_t aSlash = mSection.rfind(L'/');
                    const size_t aLastStart = aSlash == std::wstring::npos ? 0 : aSlash + 1;
                    if (mSection.empty())
                    {
                        SetError(L"Unexpected End");
                        return false;
                    }
                    if (mSection.compare(aLastStart, std::wstring::npos, theElement.mValue) != 0)
                    {
                        SetError(L"End '" + theElement.mValue + L"' Doesn't Match Start '" +
                                 mSection.substr(aLastStart) + L"'");
                        return false;
                    }
                    mSection.resize(aSlash == std::wstring::npos ? 0 : aSlash);
                    mDepth--;
                    complete = true;
                }
                else if (theElement.mType == T::TYPE_START)
                {
                    // Only a '/' written outside quotes closes the tag: a
                    // quoted value ending in '/' keeps it.
                    bool selfClosing = false;
                    if (trailingSlash)
                    {
                        std::wstring& aHolder = !inAttributes ? theElement.mValue
                                                : inAttrValue ? anAttrValue
                                                              : anAttrName;
                        if (!aHolder.empty() && aHolder.back() == L'/')
                        {
                            aHolder.pop_back();
                            selfClosing = true;
                        }
                    }
                    if (!storeAttribute())
                        return false;
                    XmlDecodeInPlace(theElement.mValue);
                    if (selfClosing)
                    {
                        // A plain name's end tag is given by the next call
                        // without reading it back; any other is put back
                        // and read as written.
                        if (gFastPaths && mPutBack.empty() && IsPlainName(theElement.mValue))
                            mPendingEnd = true;
                        else
                            PutBack(L"</" + theElement.mValue + L">");
                    }
                    if (mDepth >= kMaxDepth)
                    {
                        SetError(L"Too Deeply Nested");
                        return false;
                    }
                    if (!mSection.empty())
                        mSection += L'/';
                    mSection += theElement.mValue;
                    mDepth++;
                    complete = true;
                }
                else
                {
                    SetError(L"Unexpected '>'");
                    return false;
                }
            }
            else if (justOpened && c == L'/')
            {
                theElement.mType = T::TYPE_END;
                justOpened = false;
            }
            else if (justOpened && c == L'?')
            {
                theElement.mType = T::TYPE_INSTRUCTION;
                justOpened = false;
            }
            else if (IsXmlSpace(c))
            {
                justOpened = false;
                trailingSlash = false;
                if (!theElement.mValue.empty())
                {
                    pendingBlank = true;
                    if (theElement.mType == T::TYPE_START)
                        inAttributes = true;
                }
            }
            else if (c <= 0x20)
            {
                SetError(L"Illegal Character");
                return false;
            }
            else
                ordinary = true;

            if (!ordinary)
                continue;

            justOpened = false;
            switch (theElement.mType)
            {
            case T::TYPE_NONE:
                theElement.mType = T::TYPE_TEXT;
                theElement.mValue += c;
                break;
            case T::TYPE_START:
                trailingSlash = c == L'/' && !inQuote;
                if (!inAttributes)
                {
                    theElement.mValue += c;
                    // "<!--" opens a comment whether or not a blank follows.
                    const std::wstring& aName = theElement.mValue;
                    if (aName.size() == 3 && aName[0] == L'!' && aName[1] == L'-' && aName[2] == L'-')
                    {
                        theElement.mType = T::TYPE_COMMENT;
                        commentOpened = true;
                    }
                    break;
                }
                if (c == L'=' && !inQuote && !inAttrValue)
                    inAttrValue = true;
                else if (pendingBlank && ((!inAttrValue && !anAttrName.empty()) ||
                                          (inAttrValue && (!anAttrValue.empty() || attrQuoted))))
                {
                    if (!storeAttribute())
                        return false;
                    anAttrName += c;
                }
                else if (inAttrValue)
                    anAttrValue += c;
                else
                    anAttrName += c;
                pendingBlank = false;
                break;
            default: // text and end tags: runs of white space become one blank
                if (pendingBlank)
                    theElement.mValue += L' ';
                pendingBlank = false;
                theElement.mValue += c;
                break;
            }
        }

        if (theElement.mType == T::TYPE_TEXT)
            XmlDecodeInPlace(theElement.mValue);
        if (theElement.mType == T::TYPE_COMMENT && !mKeepComments)
            continue;
        return true;
    }
}

void XmlReader::SetFastPaths(bool theFast)
{
    gFastPaths = theFast;
}

} // namespace Vorn
