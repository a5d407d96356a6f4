#pragma once
// The descriptor command language: a file is a sequence of commands ended by
// ';', each a command name followed by parameters, where a parameter is a
// bare word, a number, a quoted string or a parenthesised list that may nest.
// DescParserW reads a file, splits it into commands, turns each into a tree
// of DataElement values and hands it to the subclass's HandleCommand; it
// keeps the named values (defines) and offers the conversions command
// handlers use to read their parameters.
//
// Wide strings hold UTF-16 units.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Vorn
{

class DataElement
{
public:
    bool mIsList = false;

    DataElement() = default;
    DataElement(const DataElement&) = default;
    DataElement& operator=(const DataElement&) = delete;
    virtual ~DataElement() = default;
    // A new, independent deep copy owned by the caller.
    virtual DataElement* Duplicate() = 0;
};

class SingleDataElementW : public DataElement
{
public:
    // The token as written, quote characters included; escaping
    // backslashes already removed.
    std::wstring mString;

    SingleDataElementW() = default;
    explicit SingleDataElementW(const std::wstring& theString) : mString(theString) {}
    DataElement* Duplicate() override { return new SingleDataElementW(*this); }
};

class ListDataElement : public DataElement
{
public:
    std::vector<DataElement*> mElementVector; // owned

    ListDataElement() { mIsList = true; }
    ListDataElement(const ListDataElement& theList);
    ListDataElement& operator=(const ListDataElement& theList);
    ~ListDataElement() override;
    DataElement* Duplicate() override { return new ListDataElement(*this); }
    void Clear();
};

class DescParserW
{
public:
    // Largest descriptor file read, and deepest list nesting accepted.
    static constexpr size_t kMaxDescriptorBytes = size_t(16) << 20;
    static constexpr int kMaxListDepth = 64;

    std::wstring mError;          // the message last kept by Error
    int mCurrentLineNum = 0;      // line of the command being handled; 0 outside a load
    std::wstring mCurrentLine;    // text of the command being handled; empty outside a load
    std::map<std::wstring, DataElement*> mDefineMap; // upper-cased name -> owned value
    std::set<wchar_t> mCharSet;   // characters declared through the CHARLIST define

    DescParserW() = default;
    DescParserW(const DescParserW&) = delete;
    DescParserW& operator=(const DescParserW&) = delete;

    virtual bool Error(const std::wstring& theError);
    virtual DataElement* GetDefine(const std::wstring& theName);
    virtual bool HandleCommand(const ListDataElement& theParams) = 0;
    virtual ~DescParserW();

    // Reads the file straight from the disk (never the archive) and handles
    // every command; true when all succeeded. A file that cannot be opened
    // fails without a message.
    bool LoadDescriptor(const std::string& theFileName);
    // The same on the bytes of a file (encoding chosen by its first bytes).
    bool LoadDescriptorBytes(const uint8_t* theData, size_t theSize);
    bool ParseDescriptorLine(const std::wstring& theDescriptorLine);
    bool ParseToList(const std::wstring& theString, ListDataElement* theList, bool expectListEnd,
                     size_t* theStringPos = nullptr);

    static bool IsNumberToken(const std::wstring& theToken);
    static std::wstring Unquote(const std::wstring& theQuotedString);
    static std::wstring DataToString(const DataElement* theSource);

    bool Dereference(const ListDataElement* theSource, ListDataElement* theDest);
    bool DataToSingleString(const DataElement* theSource, std::wstring* theString);
    bool DataToStringVector(const DataElement* theSource, std::vector<std::wstring>* theStringVector);
    bool DataToList(const DataElement* theSource, ListDataElement* theValues);
    bool DataToIntVector(const DataElement* theSource, std::vector<int>* theIntVector);
    bool DataToDoubleVector(const DataElement* theSource, std::vector<double>* theDoubleVector);

private:
    bool ParseToListAt(const std::wstring& theString, ListDataElement* theList, bool expectListEnd,
                       size_t& thePos, int theDepth);
    bool DereferenceAt(const ListDataElement* theSource, ListDataElement* theDest, int theDepth);
};

} // namespace Vorn
