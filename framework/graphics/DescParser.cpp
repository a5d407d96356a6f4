// The descriptor command language: reading files, tokenising commands,
// resolving defines and converting parameters.
#include "framework/graphics/DescParser.h"

#include "framework/core/Common.h"
#include "platform/os/Files.h"

namespace Vorn
{

// Deep copy: each element is duplicated, so the new list owns its own elements and deleting either
// list leaves the other intact.
ListDataElement::ListDataElement(const ListDataElement& theList) : DataElement(theList)
{
    mIsList = true;
    mElementVector.reserve(theList.mElementVector.size());
    for (DataElement* anElement : theList.mElementVector)
        mElementVector.push_back(anElement->Duplicate());
}

ListDataElement& ListDataElement::operator=(const ListDataElement& theList)
{
    // Without this check, Clear would delete the source's elements before they could be
    // duplicated.
    if (this == &theList)
        return *this;
    // Elements already held are deleted first, so the result holds only copies of theList's
    // elements.
    Clear();
    for (DataElement* anElement : theList.mElementVector)
        mElementVector.push_back(anElement->Duplicate());
    return *this;
}

ListDataElement::~ListDataElement()
{
    Clear();
}

// The list owns its elements: every one is deleted here, and the vector is emptied so nothing is
// deleted twice.
void ListDataElement::Clear()
{
    for (DataElement* anElement : mElementVector)
        delete anElement;
    mElementVector.clear();
}

DescParserW::~DescParserW()
{
    // The define map owns each stored value, so the values are deleted with the parser.
    for (auto& anEntry : mDefineMap)
        delete anEntry.second;
    mDefineMap.clear();
}

// Always gives false, so a failing step can store its message and fail in one statement, as in
// return Error(...).
bool DescParserW::Error(const std::wstring& theError)
{
    mError = theError;
    return false;
}

DataElement* DescParserW::GetDefine(const std::wstring& theName)
{
    // The name is upper-cased before lookup, so "foo" and "FOO" find the same entry. The map keeps
    // ownership, and null means no define.
    auto anIt = mDefineMap.find(WStringToUpper(theName));
    return anIt == mDefineMap.end() ? nullptr : anIt->second;
}

// The whole file is read at once, capped at kMaxDescriptorBytes. If the read fails, the result is
// false and mError stays empty.
bool DescParserW::LoadDescriptor(const std::string& theFileName)
{
    mError.clear();
    mCurrentLineNum = 0;
    std::vector<uint8_t> aData;
    if (!Platform::ReadWholeFile(theFileName, aData, kMaxDescriptorBytes))
        return false;
    return LoadDescriptorBytes(aData.data(), aData.size());
}

// Splits the text into commands and hands each to ParseDescriptorLine. A command ends at a
// semicolon outside quotes, or at the end of the data. Comments and leading blanks are dropped,
// and the first failing command stops the load.
bool DescParserW::LoadDescriptorBytes(const uint8_t* theData, size_t theSize)
{
    mError.clear();
    mCurrentLineNum = 0;
    mCurrentLine.clear();

    // Encoding from the first two bytes: FF FE little-endian UTF-16, FE FF
    // big-endian UTF-16, anything else 8-bit text (each byte one character).
    int anEncoding = 0; // 0 bytes, 1 UTF-16 LE, 2 UTF-16 BE
    size_t aPos = 0;
    if (theSize >= 2 && theData[0] == 0xFF && theData[1] == 0xFE)
    {
        anEncoding = 1;
        aPos = 2;
    }
    else if (theSize >= 2 && theData[0] == 0xFE && theData[1] == 0xFF)
    {
        anEncoding = 2;
        aPos = 2;
    }
    // Yields one character per call. In UTF-16 a lone trailing byte is ignored, and a 0xFFFF unit
    // ends the text. For example, FF FE 41 00 gives the single character 'A'.
    auto aNextChar = [&](wchar_t& c) -> bool {
        if (anEncoding == 0)
        {
            if (aPos >= theSize)
                return false;
            c = wchar_t(theData[aPos++]);
            return true;
        }
        if (aPos + 1 >= theSize)
            return false;
        uint16_t aUnit = anEncoding == 1 ? uint16_t(theData[aPos] | (theData[aPos + 1] << 8))
                                         : uint16_t((theData[aPos] << 8) | theData[aPos + 1]);
        aPos += 2;
        if (aUnit == 0xFFFF)
            return false;
        c = wchar_t(aUnit);
        return true;
    };

    bool aSuccess = true;
    int aLineFeeds = 0;
    bool atCommandStart = true;
    bool atLineStart = true;
    bool inComment = false;
    bool inSingle = false;
    bool inDouble = false;
    bool escapePending = false;

    auto anAdd = [&](wchar_t c) {
        if (mCurrentLine.empty())
            mCurrentLineNum = aLineFeeds + 1;
        mCurrentLine += c;
    };
    // An empty command (such as ";;") is skipped rather than parsed. The quote and escape state is
    // reset so it cannot leak into the next command.
    auto anEndCommand = [&]() -> bool {
        bool anOk = true;
        if (!mCurrentLine.empty())
            anOk = ParseDescriptorLine(mCurrentLine);
        mCurrentLine.clear();
        atCommandStart = true;
        inSingle = inDouble = escapePending = false;
        return anOk;
    };

    wchar_t c = 0;
    while (aNextChar(c))
    {
        // Carriage returns are dropped everywhere, even inside quotes, so CR LF files parse like
        // LF files.
        if (c == 13)
            continue;
        // A comment runs to the end of its line, and the line feed that ends it is still counted.
        if (inComment)
        {
            if (c == 10)
            {
                aLineFeeds++;
                inComment = false;
                atLineStart = true;
            }
            continue;
        }
        // The backslash is kept here because ParseToListAt handles escapes itself and drops the
        // backslash there.
        if (escapePending)
        {
            // Inside quotes the backslash and the escaped character both stay.
            escapePending = false;
            anAdd(L'\\');
            anAdd(c);
            if (c == 10)
            {
                aLineFeeds++;
                atLineStart = true;
            }
            continue;
        }
        // Runs before the quote state is looked at. A '#' is a comment only as the first non-blank
        // on a line, so after a ';' mid-line it is part of the next command.
        if (atCommandStart || atLineStart)
        {
            if (c == L' ' || c == L'\t' || c == 10)
            {
                if (c == 10)
                {
                    aLineFeeds++;
                    atLineStart = true;
                }
                continue;
            }
            if (atLineStart && c == L'#')
            {
                inComment = true;
                continue;
            }
            atCommandStart = false;
            atLineStart = false;
        }
        // Line feeds inside a command are kept, so a command may span lines; ParseToListAt treats
        // them as separators.
        if (c == 10)
        {
            anAdd(c);
            aLineFeeds++;
            atLineStart = true;
            continue;
        }
        if (c == L'\'' && !inDouble)
        {
            inSingle = !inSingle;
            anAdd(c);
        }
        else if (c == L'"' && !inSingle)
        {
            inDouble = !inDouble;
            anAdd(c);
        }
        else if (c == L'\\' && (inSingle || inDouble))
        {
            // Outside quotes a backslash falls through to the plain branch below and is kept for
            // ParseToListAt.
            escapePending = true;
        }
        else if (c == L';' && !inSingle && !inDouble)
        {
            // The failing command has already set mError; parsing stops without reading further
            // text.
            if (!anEndCommand())
            {
                aSuccess = false;
                break;
            }
        }
        else
        {
            anAdd(c);
        }
    }
    // The last command needs no closing semicolon, but it is not parsed once an earlier command
    // has failed.
    if (aSuccess && !anEndCommand())
        aSuccess = false;

    // Cleared so that errors reported after the load do not show a stale line.
    mCurrentLine.clear();
    mCurrentLineNum = 0;
    return aSuccess;
}

bool DescParserW::ParseDescriptorLine(const std::wstring& theDescriptorLine)
{
    ListDataElement aParams;
    // Quoted tokens are kept with their quotes; defines are not resolved here.
    if (!ParseToList(theDescriptorLine, &aParams, false, nullptr))
        return false;
    // A command of only separators, such as ",", is accepted and does nothing.
    if (aParams.mElementVector.empty())
        return true;
    if (aParams.mElementVector[0]->mIsList)
        return Error(L"Missing Command");
    return HandleCommand(aParams);
}

bool DescParserW::ParseToList(const std::wstring& theString, ListDataElement* theList, bool expectListEnd,
                              size_t* theStringPos)
{
    // The position is both read and written back when given, so a caller can resume after a nested
    // list.
    size_t aPos = theStringPos != nullptr ? *theStringPos : 0;
    bool aResult = ParseToListAt(theString, theList, expectListEnd, aPos, 0);
    if (theStringPos != nullptr)
        *theStringPos = aPos;
    return aResult;
}

// Splits text into tokens at spaces, tabs, line feeds and commas, and makes nested lists from
// parentheses. For example, Define A (1, "x y") gives Define, A and a list holding 1 and "x y". On
// failure, elements already built stay in theList, which owns them.
bool DescParserW::ParseToListAt(const std::wstring& theString, ListDataElement* theList, bool expectListEnd,
                                size_t& thePos, int theDepth)
{
    bool inSingle = false;
    bool inDouble = false;
    bool escapePending = false;
    SingleDataElementW* anOpenToken = nullptr;
    auto anAdd = [&](wchar_t c) {
        if (anOpenToken == nullptr)
        {
            anOpenToken = new SingleDataElementW();
            theList->mElementVector.push_back(anOpenToken);
        }
        anOpenToken->mString += c;
    };

    while (thePos < theString.size())
    {
        wchar_t c = theString[thePos++];
        // A backslash escapes the next character anywhere. The backslash is dropped, so an escaped
        // quote does not toggle the quote state.
        if (escapePending)
        {
            escapePending = false;
            anAdd(c);
        }
        else if (c == L'\'' && !inDouble)
        {
            inSingle = !inSingle;
            anAdd(c);
        }
        else if (c == L'"' && !inSingle)
        {
            inDouble = !inDouble;
            anAdd(c);
        }
        else if (c == L'\\')
        {
            escapePending = true;
        }
        else if (inSingle || inDouble)
        {
            anAdd(c);
        }
        else if (c == L')')
        {
            // This ends the nested call, and thePos is already past the ')' for the caller.
            if (expectListEnd)
                return true;
            return Error(L"Unexpected List End");
        }
        else if (c == L'(')
        {
            // A parenthesis stuck to a token, as in abc(, is refused.
            if (anOpenToken != nullptr)
                return Error(L"Unexpected List Start");
            // Nesting beyond the limit is refused rather than recursed into.
            if (theDepth + 1 >= kMaxListDepth)
                return Error(L"Unterminated List");
            ListDataElement* aChild = new ListDataElement();
            theList->mElementVector.push_back(aChild);
            if (!ParseToListAt(theString, aChild, true, thePos, theDepth + 1))
                return false;
            // After a nested list, the next character starts a new token.
            anOpenToken = nullptr;
        }
        else if (c == L' ' || c == L'\t' || c == L'\n' || c == L',')
        {
            anOpenToken = nullptr;
        }
        else
        {
            anAdd(c);
        }
    }
    if (inSingle)
        return Error(L"Unterminated Single Quotes");
    if (inDouble)
        return Error(L"Unterminated Double Quotes");
    if (expectListEnd)
        return Error(L"Unterminated List");
    return true;
}

// Only the first character is checked, so "-abc" counts as a number, and quoted strings do too;
// Dereference passes such tokens through unresolved.
bool DescParserW::IsNumberToken(const std::wstring& theToken)
{
    if (theToken.empty())
        return false;
    wchar_t c = theToken[0];
    return (c >= L'0' && c <= L'9') || c == L'-' || c == L'+' || c == L'\'' || c == L'"';
}

// Removes each quote of the opening kind; a doubled quote leaves one. For example, 'it''s' gives
// it's: the quote at 4 follows the one at 3 and is kept. Quotes of the other kind stay, and
// unquoted text is returned unchanged.
std::wstring DescParserW::Unquote(const std::wstring& theQuotedString)
{
    if (theQuotedString.empty() || (theQuotedString[0] != L'\'' && theQuotedString[0] != L'"'))
        return theQuotedString;
    const wchar_t aQuote = theQuotedString[0];
    std::wstring aResult;
    aResult.reserve(theQuotedString.size());
    for (size_t i = 0; i < theQuotedString.size(); i++)
    {
        wchar_t c = theQuotedString[i];
        // A quote is kept only when it directly follows another one.
        if (c != aQuote || (i > 0 && theQuotedString[i - 1] == aQuote))
            aResult += c;
    }
    return aResult;
}

// Appends to theDest without clearing it. Quoted tokens are unquoted, number-like tokens are
// copied, and any other word is replaced by its define's value. Nested lists are copied
// recursively.
bool DescParserW::Dereference(const ListDataElement* theSource, ListDataElement* theDest)
{
    return DereferenceAt(theSource, theDest, 0);
}

bool DescParserW::DereferenceAt(const ListDataElement* theSource, ListDataElement* theDest, int theDepth)
{
    for (DataElement* anElement : theSource->mElementVector)
    {
        if (anElement->mIsList)
        {
            // Failing at the depth limit sets no mError, unlike an unknown name.
            if (theDepth + 1 >= kMaxListDepth)
                return false;
            ListDataElement* aChild = new ListDataElement();
            theDest->mElementVector.push_back(aChild);
            if (!DereferenceAt(static_cast<ListDataElement*>(anElement), aChild, theDepth + 1))
                return false;
            continue;
        }
        const std::wstring& aText = static_cast<SingleDataElementW*>(anElement)->mString;
        if (aText.empty())
            continue;
        if (aText[0] == L'\'' || aText[0] == L'"')
        {
            theDest->mElementVector.push_back(new SingleDataElementW(Unquote(aText)));
        }
        else if (IsNumberToken(aText))
        {
            theDest->mElementVector.push_back(new SingleDataElementW(aText));
        }
        else
        {
            DataElement* aDefine = GetDefine(aText);
            if (aDefine == nullptr)
                return Error(L"Unable to Dereference \"" + aText + L"\"");
            // The define's value is duplicated so theDest owns it; a list-valued define is
            // inserted as one nested element.
            theDest->mElementVector.push_back(aDefine->Duplicate());
        }
    }
    return true;
}

// Lists are shown as "(a, b)", nested ones recursively, and tokens keep their quotes. For null,
// the result is an empty string.
std::wstring DescParserW::DataToString(const DataElement* theSource)
{
    if (theSource == nullptr)
        return std::wstring();
    if (!theSource->mIsList)
        return static_cast<const SingleDataElementW*>(theSource)->mString;
    const ListDataElement* aList = static_cast<const ListDataElement*>(theSource);
    std::wstring aResult = L"(";
    for (size_t i = 0; i < aList->mElementVector.size(); i++)
    {
        if (i > 0)
            aResult += L", ";
        aResult += DataToString(aList->mElementVector[i]);
    }
    aResult += L")";
    return aResult;
}

// A token that names a define takes the define's value; any other token is unquoted itself. A
// list, or a list-valued define, gives false with mError untouched.
bool DescParserW::DataToSingleString(const DataElement* theSource, std::wstring* theString)
{
    theString->clear();
    if (theSource->mIsList)
        return false;
    const std::wstring& aText = static_cast<const SingleDataElementW*>(theSource)->mString;
    if (DataElement* aDefine = GetDefine(aText))
    {
        if (aDefine->mIsList)
            return false;
        *theString = Unquote(static_cast<SingleDataElementW*>(aDefine)->mString);
    }
    else
    {
        *theString = Unquote(aText);
    }
    return true;
}

// A list is dereferenced; a single token must name a list-valued define. Any nested list element
// empties the vector and fails.
bool DescParserW::DataToStringVector(const DataElement* theSource, std::vector<std::wstring>* theStringVector)
{
    theStringVector->clear();
    ListDataElement aTemp;
    const ListDataElement* aList = nullptr;
    if (theSource->mIsList)
    {
        if (!Dereference(static_cast<const ListDataElement*>(theSource), &aTemp))
            return false;
        aList = &aTemp;
    }
    else
    {
        const std::wstring& aText = static_cast<const SingleDataElementW*>(theSource)->mString;
        DataElement* aDefine = GetDefine(aText);
        if (aDefine == nullptr)
            return Error(L"Unable to Dereference \"" + aText + L"\"");
        if (!aDefine->mIsList)
            return false;
        aList = static_cast<ListDataElement*>(aDefine); // stored already dereferenced
    }
    for (DataElement* anElement : aList->mElementVector)
    {
        if (anElement->mIsList)
        {
            theStringVector->clear();
            return false;
        }
        theStringVector->push_back(static_cast<SingleDataElementW*>(anElement)->mString);
    }
    return true;
}

bool DescParserW::DataToList(const DataElement* theSource, ListDataElement* theValues)
{
    // This path appends to theValues, while a define name below replaces its contents through
    // assignment.
    if (theSource->mIsList)
        return Dereference(static_cast<const ListDataElement*>(theSource), theValues);
    DataElement* aDefine = GetDefine(static_cast<const SingleDataElementW*>(theSource)->mString);
    if (aDefine == nullptr || !aDefine->mIsList)
        return false;
    *theValues = *static_cast<ListDataElement*>(aDefine);
    return true;
}

// Each string must convert with WStringToInt. On the first failure the result is false, and values
// converted before it stay in the vector.
bool DescParserW::DataToIntVector(const DataElement* theSource, std::vector<int>* theIntVector)
{
    theIntVector->clear();
    std::vector<std::wstring> aStrings;
    if (!DataToStringVector(theSource, &aStrings))
        return false;
    for (const std::wstring& aText : aStrings)
    {
        int aValue = 0;
        if (!WStringToInt(aText, aValue))
            return false;
        theIntVector->push_back(aValue);
    }
    return true;
}

// Works like DataToIntVector, using WStringToDouble, and likewise leaves earlier values in place
// on failure.
bool DescParserW::DataToDoubleVector(const DataElement* theSource, std::vector<double>* theDoubleVector)
{
    theDoubleVector->clear();
    std::vector<std::wstring> aStrings;
    if (!DataToStringVector(theSource, &aStrings))
        return false;
    for (const std::wstring& aText : aStrings)
    {
        double aValue = 0;
        if (!WStringToDouble(aText, aValue))
            return false;
        theDoubleVector->push_back(aValue);
    }
    return true;
}

} // namespace Vorn
