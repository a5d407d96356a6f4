#pragma once
// The framework's streaming XML reader: it hands out one element at a time
// (start tag with its attributes, end tag, text, processing instruction or
// comment) and keeps the path of the open start tags as its "section". The
// resource manager reads its declarations with it.
//
// The input is UTF-8, or UTF-16 with a byte-order mark, held in memory. The
// reader bounds what outside data can make it hold: the nesting depth, the
// attributes of one tag and the length of one element; going past a bound
// is an error like any other, and no element is returned with an error.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Vorn
{

class XmlReaderElement
{
public:
    enum Type
    {
        TYPE_NONE = 0,
        TYPE_START = 1,
        TYPE_END = 2,
        TYPE_TEXT = 3,
        TYPE_INSTRUCTION = 4,
        TYPE_COMMENT = 5,
    };

    Type mType = TYPE_NONE;
    std::wstring mSection;     // the reader's section when the element began
    std::wstring mValue;       // tag name, text, or first word of an instruction
    std::wstring mInstruction; // rest of an instruction, or a comment's body
    std::map<std::wstring, std::wstring> mAttributes;
    std::vector<std::pair<std::wstring, std::wstring>> mAttributeList; // document order

    // Stores the value under the name (a repeated name gets the new value)
    // and, unless the name is exactly "/", appends the pair to the list.
    void AddAttribute(const std::wstring& theName, const std::wstring& theValue);
    void Reset(const std::wstring& theSection);

private:
    friend class XmlReader;
    using AttributeMap = std::map<std::wstring, std::wstring>;
    using MapEntry = AttributeMap::value_type;

    // A pair appended to the list for the reader to write over (its strings
    // hold what an earlier element left, and the room for it); then the map
    // made from the whole list, as AddAttribute would make it pair by pair.
    std::pair<std::wstring, std::wstring>& AppendListPair();
    void MapFromList();
    // Stores the value under the name in the map and the entry in mMapOrder.
    void StoreInOrder(const std::wstring& theName, const std::wstring& theValue);
    // Takes the kept map and list of an earlier tag whose names, in the
    // order they were stored, are theCount names for which
    // theIsName(k, aName) holds; the list then holds those names, and the
    // values are the reader's to set in the list, then in the map
    // (SetMapValuesFromList). False if none.
    template <typename IsName>
    bool TakeKeptTag(size_t theCount, const IsName& theIsName);
    void SetMapValuesFromList();
    // Whether the map holds exactly the entries mMapOrder names.
    bool MapIsItsOrder() const;
    void KeepTag();

    // The map nodes and list pairs of earlier elements, kept with their
    // strings' room for the next ones, so that reading a document does not
    // allocate for every attribute.
    std::vector<AttributeMap::node_type> mSpareNodes;
    std::vector<std::pair<std::wstring, std::wstring>> mSparePairs;
    // The map's entries in the order their names were stored (a repeated
    // name once each time), and the maps and lists of the last few tags with
    // theirs: documents repeat the same tags, and a tag whose names come in
    // the order of a kept one's takes its map and list and only sets their
    // values. The entries are compared only by address until the map has
    // been checked to hold exactly them, since a caller may have changed the
    // map in between; a kept list is checked when it is taken.
    std::vector<MapEntry*> mMapOrder;
    size_t mOrderDistinct = 0; // the different entries in mMapOrder
    struct KeptTag
    {
        AttributeMap mMap;
        std::vector<MapEntry*> mOrder;
        size_t mOrderDistinct = 0;
        std::vector<std::pair<std::wstring, std::wstring>> mList;
    };
    std::vector<KeptTag> mKeptTags;  // the latest last
    std::vector<KeptTag> mEmptyTags; // containers with room, for the next
};

class XmlReader
{
public:
    static constexpr int kMaxDepth = 256;
    static constexpr size_t kMaxAttributes = 1024;
    static constexpr size_t kMaxElementChars = 1u << 20;
    static constexpr size_t kMaxFileBytes = 64u << 20;

    XmlReader() = default;
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // Reads the whole file (at most kMaxFileBytes); false when it cannot.
    bool OpenFile(const std::string& theFileName);
    // Takes the bytes of a document (a copy, or the string itself when it
    // is handed over); theName is used in messages.
    void OpenBuffer(std::string theBytes, const std::string& theName = "");
    bool IsOpen() const { return mOpen; }

    // The next element; false at the end of the input or on an error.
    bool ReadElement(XmlReaderElement& theElement);

    int GetLineNumber() const { return mLineNum; }
    const std::string& GetFileName() const { return mFileName; }
    void SetError(const std::wstring& theText);
    bool HasFailed() const { return mHasFailed; }
    const std::wstring& GetErrorText() const { return mErrorText; }
    const std::wstring& GetSection() const { return mSection; }
    // Comments are skipped unless asked for.
    void AllowComments(bool allow) { mKeepComments = allow; }
    // Tests turn off the readers' shortcuts (plain elements read in one
    // pass, runs of plain characters taken at once, the end of a self-closing
    // tag given without reading it back) to compare them with the
    // character-by-character reading.
    static void SetFastPaths(bool theFast);

private:
    enum class CharResult
    {
        Char,
        End,
        Invalid
    };
    CharResult NextChar(wchar_t& theChar);
    CharResult DecodeChar(wchar_t& theChar);
    void PutBack(const std::wstring& theText);
    bool ReadPlainElement(XmlReaderElement& theElement);

    std::string mFileName;
    std::wstring mErrorText;
    bool mHasFailed = false;
    int mLineNum = 1;
    bool mKeepComments = false;
    std::wstring mPutBack; // read from the back
    std::wstring mSection;
    int mDepth = 0;

    bool mOpen = false;
    std::string mData;
    size_t mPos = 0;
    enum class Encoding
    {
        Utf8,
        Utf16LE,
        Utf16BE
    } mEncoding = Encoding::Utf8;
    wchar_t mPendingLowSurrogate = 0;
    bool mPendingEnd = false; // the next element is the end of the last, self-closing, tag
    // Where a plain start tag's attribute names and values stand in mData,
    // and whether each holds an '&' to decode.
    struct PlainAttribute
    {
        size_t mName, mNameEnd, mValue, mValueEnd;
        bool mNameEntities, mEntities;
    };
    std::vector<PlainAttribute> mPlainAttributes;
};

} // namespace Vorn
