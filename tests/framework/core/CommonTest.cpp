/*
 * Checks the core helper library with GoogleTest: formatting, conversion between UTF-8 and UTF-16,
 * case folding, entity decoding, number parsing, path arithmetic, disk helpers, UTF-16 text
 * reading, the app-data folder, result-code names and a recursive lock. Pure functions are checked
 * through tables of input and expected output walked in a loop, so a new case is one more row.
 * Disk tests derive from DiskTest, which gives each test its own fresh temporary root and removes
 * it afterwards. Inside such tests, Path builds names under that root and Write creates files
 * there. The two shared constants hold one text in both encodings, so each conversion can be
 * checked against the other.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <unistd.h>

#include "framework/core/Common.h"
#include "framework/core/ResultCodes.h"

using namespace Vorn;
namespace fs = std::filesystem;

namespace
{
// "Жук 😀" as UTF-16 units and as UTF-8 bytes: Cyrillic plus a character
// past the BMP (a surrogate pair).
const std::wstring kBeetleWide = {0x0416, 0x0443, 0x043A, L' ', 0xD83D, 0xDE00};
// Must stay byte for byte the UTF-8 form of kBeetleWide: several tests compare the two directly,
// in both directions.
const std::string kBeetleUtf8 = "\xD0\x96\xD1\x83\xD0\xBA \xF0\x9F\x98\x80";

// A scratch folder removed after each test.
class DiskTest : public testing::Test
{
protected:
    // The folder name joins the gtest random seed with the current steady-clock tick count, so
    // each test gets a new root that no earlier run left behind.
    void SetUp() override
    {
        mRoot = fs::temp_directory_path() /
                ("vorn-common-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        // The throwing overload is used, so a root that cannot be made fails the test before its
        // body runs.
        fs::create_directories(mRoot);
    }
    void TearDown() override
    {
        // The error_code overload reports a failed removal here instead of throwing out of
        // TearDown.
        std::error_code anError;
        fs::remove_all(mRoot, anError);
    }
    // Path("") yields the root followed by a separator, which is why callers can append a wide
    // name straight onto it.
    std::string Path(const std::string& theRelative) const { return (mRoot / theRelative).string(); }
    void Write(const std::string& theRelative, const std::string& theBytes) const
    {
        // Parent folders are created first, so callers can write nested relative paths in one
        // call.
        fs::path p = mRoot / theRelative;
        fs::create_directories(p.parent_path());
        // Binary mode keeps "\r\n" and UTF-16 bytes unchanged; the temporary stream is flushed and
        // closed at the end of this statement, before the test reads the file.
        std::ofstream(p, std::ios::binary) << theBytes;
    }

    // Unique per test; it is removed whole in TearDown, including everything tests create beneath
    // it.
    fs::path mRoot;
};
} // namespace

// ---------------------------------------------------------------------------
// Formatting

TEST(Format, NarrowResultsOfAnyLength)
{
    // Covers a mix of conversions and an empty result, which must come back as an empty string.
    EXPECT_EQ(FormatString("%d-%s-%.2f", 42, "x", 2.5), "42-x-2.50");
    EXPECT_EQ(FormatString("%s", ""), "");
    std::string aLong(500, 'q');
    EXPECT_EQ(FormatString("%s", aLong.c_str()), aLong);
    // Two million characters; the result must equal the input length plus the two angle brackets,
    // so the output has no length cap.
    std::string aHuge(2000000, 'z'); // longer than any fixed buffer
    EXPECT_EQ(FormatString("<%s>", aHuge.c_str()).size(), aHuge.size() + 2);
}

TEST(Format, WideConversionsKeepUtf16)
{
    // Each row is formatted as the array is built; the loop below only compares results.
    struct Case { std::wstring expected; std::wstring got; } cases[] = {
        {L"n=42 x=ff X=FF o=17", FormatWString(L"n=%d x=%x X=%X o=%o", 42, 255, 255, 15)},
        {L"[   7][7   ][007]", FormatWString(L"[%4d][%-4d][%03d]", 7, 7, 7)},
        {L"[  3.14][-2.5e+00]", FormatWString(L"[%6.2f][%.1e]", 3.14159, -2.5)},
        {L"100%", FormatWString(L"%d%%", 100)},
        {L"[  ab]", FormatWString(L"[%*ls]", 4, L"ab")},
        {L"[ab  ]", FormatWString(L"[%-4s]", "ab")},
        {L"abc", FormatWString(L"%.3ls", L"abcdef")},
        {L"-9223372036854775807 18446744073709551615", FormatWString(L"%lld %llu", -9223372036854775807LL, ~0ULL)},
        {L"42 65535", FormatWString(L"%zu %hu", size_t(42), 65535)},
        {L"A\u00e9", FormatWString(L"%c%lc", 'A', wint_t(0xE9))},
        {std::wstring({0xD83D, 0xDE00}), FormatWString(L"%lc", wint_t(0x1F600))},
        // Wide arguments pass through unit by unit, narrow ones as UTF-8.
        {L"<" + kBeetleWide + L">", FormatWString(L"<%ls>", kBeetleWide.c_str())},
        {L"<" + kBeetleWide + L">", FormatWString(L"<%s>", kBeetleUtf8.c_str())},
        {L"(null)", FormatWString(L"%ls", static_cast<const wchar_t*>(nullptr))},
        {L"%", FormatWString(L"%")},
    };
    // A failing row reports both strings, since the row itself carries no name.
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);

    std::wstring aLong(500, L'w');
    // A 500-unit argument checks that wide output is not cut at a small buffer size either.
    EXPECT_EQ(FormatWString(L"%ls", aLong.c_str()), aLong);
    // "%n" never writes through its argument.
    int aCount = 77;
    // The result ends at "ab" and aCount keeps its value of 77.
    EXPECT_EQ(FormatWString(L"ab%n", &aCount), L"ab");
    EXPECT_EQ(aCount, 77);
}

TEST(Format, CommasEveryThreeDigits)
{
    // Numbers below zero give an empty string rather than a signed result.
    struct Case { int n; const wchar_t* text; } cases[] = {
        {0, L"0"}, {999, L"999"}, {1000, L"1,000"}, {1234567, L"1,234,567"},
        {100000, L"100,000"}, {2147483647, L"2,147,483,647"}, {-5, L""}, {-1000, L""},
    };
    // The number is streamed into the failure message so the failing row can be seen.
    for (const Case& c : cases)
        EXPECT_EQ(FormatWithCommas(c.n), c.text) << c.n;
}

// ---------------------------------------------------------------------------
// Conversion and case

TEST(Convert, Utf8AndUtf16RoundTripNonLatinText)
{
    // The exact mapping in both directions, including the surrogate pair for the character past
    // the BMP.
    EXPECT_EQ(StringToWString(kBeetleUtf8), kBeetleWide);
    EXPECT_EQ(WStringToString(kBeetleWide), kBeetleUtf8);
    // Each text must survive narrow to wide to narrow unchanged; the empty string is included.
    const char* texts[] = {"plain ascii", "caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xF0\x90\x8D\x88x", ""};
    for (const char* t : texts)
        EXPECT_EQ(WStringToString(StringToWString(t)), t) << t;
    EXPECT_EQ(StringToWString("\xF0\x90\x8D\x88").size(), 2u); // U+10348 is a surrogate pair
    // ToWideString takes narrow and wide input alike; ToNarrowString produces UTF-8.
    EXPECT_EQ(ToWideString(std::string("ab")), L"ab");
    EXPECT_EQ(ToWideString(std::wstring(L"ab")), L"ab");
    EXPECT_EQ(ToNarrowString(kBeetleWide), kBeetleUtf8);
}

// Any byte that fails UTF-8 decoding becomes one UTF-16 unit of the same value, so the text keeps
// its length information and no replacement characters appear.
TEST(Convert, MalformedInputNeverLosesOrInventsData)
{
    // Bytes that are no UTF-8 become the unit of the same value.
    EXPECT_EQ(StringToWString("a\xE9z"), std::wstring({L'a', 0xE9, L'z'}));
    EXPECT_EQ(StringToWString("\xC0\xAF"), std::wstring({0xC0, 0xAF})); // overlong
    EXPECT_EQ(StringToWString("\xED\xA0\x80"), std::wstring({0xED, 0xA0, 0x80})); // encoded surrogate
    EXPECT_EQ(StringToWString("\xF0\x9F\x98"), std::wstring({0xF0, 0x9F, 0x98})); // truncated
    // Unpaired surrogates cannot be converted: the whole text gives "".
    EXPECT_EQ(WStringToString(std::wstring({L'a', 0xD83D})), "");
    EXPECT_EQ(WStringToString(std::wstring({0xDE00, L'a'})), "");
    EXPECT_EQ(WStringToString(std::wstring({0xD83D, L'a'})), "");
    // A value past the last code point counts as unconvertible, like a lone surrogate.
    EXPECT_EQ(WStringToString(std::wstring({L'a', wchar_t(0x110000)})), "");
    // A 32-bit element written as a wide literal still names its character.
    EXPECT_EQ(WStringToString(std::wstring(1, wchar_t(0x1F600))), "\xF0\x9F\x98\x80");
}

TEST(Convert, CaseFolding)
{
    // The narrow forms change only ASCII letters; digits, underscores, dots and both separators
    // pass through.
    EXPECT_EQ(StringToUpper("images/Fish_01.PNG"), "IMAGES/FISH_01.PNG");
    EXPECT_EQ(StringToLower("Data\\Levels\\A.XML"), "data\\levels\\a.xml");
    // MakeLowerCase behaves like StringToLower on ASCII input.
    EXPECT_EQ(MakeLowerCase("MiXeD"), "mixed");
    // UTF-8 bytes are left alone by the narrow forms.
    EXPECT_EQ(StringToUpper(kBeetleUtf8), kBeetleUtf8);

    // The rows cover Latin-1, Latin Extended-A, Greek (including final sigma and an accented
    // vowel) and Cyrillic; a letter without a single-unit capital stays as it is.
    struct Case { std::wstring in, out; } cases[] = {
        {L"define_Name", L"DEFINE_NAME"},
        {L"\u00e9t\u00e9 \u00ff", L"\u00c9T\u00c9 \u0178"},
        {L"\u017elu\u0165 \u0142\u00f3d\u017a", L"\u017dLU\u0164 \u0141\u00d3D\u0179"},
        {L"\u03b1\u03b2\u03b3 \u03c2 \u03ac", L"\u0391\u0392\u0393 \u03a3 \u0386"},
        {L"\u043f\u0440\u0438\u0432\u0435\u0442 \u0451", L"\u041f\u0420\u0418\u0412\u0415\u0422 \u0401"},
        {L"\u00df \u00f7", L"\u00df \u00f7"}, // no single-unit upper case
        {kBeetleWide, {0x0416, 0x0423, 0x041A, L' ', 0xD83D, 0xDE00}}, // surrogates untouched
    };
    // Each row is upper-cased whole and compared to its expected text.
    for (const Case& c : cases)
        EXPECT_EQ(WStringToUpper(c.in), c.out);
}

TEST(Convert, TrimAndFind)
{
    // Space, tab, CR, LF, vertical tab and form feed are stripped from both ends; the inner space
    // stays.
    EXPECT_EQ(TrimString(" \t\r\n a b \v\f "), "a b");
    EXPECT_EQ(TrimString("   "), "");
    EXPECT_EQ(TrimString(""), "");

    // FindNoCase returns the index of the first case-insensitive match or -1. An empty pattern
    // matches at 0, but only in non-empty text. "aaab" against "AAB" gives 1, so a partial match
    // at 0 does not hide the match at 1.
    struct Case { const char* text; const char* pattern; int index; } cases[] = {
        {"Hello World", "WORLD", 6}, {"Hello", "", 0}, {"", "", -1}, {"", "a", -1},
        {"abc", "abcd", -1}, {"aaab", "AAB", 1}, {"images/a.PNG", ".png", 8}, {"xyz", "q", -1},
    };
    // Both text and pattern go into the failure message.
    for (const Case& c : cases)
        EXPECT_EQ(FindNoCase(c.text, c.pattern), c.index) << c.text << " / " << c.pattern;
}

TEST(Convert, XmlDecodeEntities)
{
    // Unknown or empty entities collapse to a bare '&'. Trace of "a&b&lt;": the '&' at index 1
    // runs to the only ';', so "b&lt" is one unknown name. The result is then "a&".
    struct Case { std::wstring in, out; } cases[] = {
        {L"a&lt;b&amp;c&cr;", L"a<b&c\n"},
        {L"&zz;x", L"&x"},
        {L"a&b", L"a&b"},
        {L"&gt;&quot;&apos;&nbsp;", L">\"' "},
        {L"&amp;lt;", L"&lt;"}, // a decoded '&' is not decoded again
        {L"x&;y", L"x&y"},
        {L"a&b&lt;", L"a&"}, // the first '&' takes everything up to the ';'
        {kBeetleWide + L"&lt;", kBeetleWide + L"<"},
        // Decoded over the text itself: what follows each entity moves down.
        {L"&lt;&gt;ab&amp;&amp;cd&zz;ef&", L"<>ab&&cd&ef&"},
        {L"a;&b", L"a;&b"},
        {L"", L""},
    };
    // Each row is decoded once and compared to its expected text.
    for (const Case& c : cases)
        EXPECT_EQ(XmlDecode(c.in), c.out);

    // A long run of '&' with no ';' after it stays as it is, in one pass
    // (searching for a ';' from every '&' would take minutes here).
    std::wstring aRun(size_t(1) << 22, L'&');
    // 4194304 '&' characters after one entity; decoding must finish quickly and return the run
    // unchanged.
    EXPECT_EQ(XmlDecode(L"&lt;" + aRun), L"<" + aRun);
}

// ---------------------------------------------------------------------------
// Numbers

TEST(Numbers, IntegersDecimalAndHexadecimal)
{
    // The value is written even on failure, as 0 (the 1234 placed first is always replaced). Input
    // is never trimmed or given a '+'. Values wrap without overflow checks, so "0xffffffff" yields
    // -1. A sign alone or "0x" alone parses as 0, and "-x5" is read as -5 while "-0x5" fails.
    struct Case { const char* text; bool ok; int value; } cases[] = {
        {"0", true, 0}, {"12", true, 12}, {"-12", true, -12}, {"0x1F", true, 31}, {"0X1f", true, 31},
        {"0xffffffff", true, -1}, {"2147483648", true, int(0x80000000u)}, // wraps, no overflow check
        {"-", true, 0}, {"0x", true, 0}, {"-x5", true, -5},
        {"-0x5", false, 0}, {"12a", false, 0}, {"x5", false, 0}, {"", false, 0}, {" 1", false, 0},
        {"1x", false, 0}, {"0x1g", false, 0}, {"+1", false, 0},
    };
    // The same table is run through the narrow and the wide parser, so both must agree row by row.
    for (const Case& c : cases)
    {
        int aValue = 1234;
        EXPECT_EQ(StringToInt(c.text, aValue), c.ok) << c.text;
        EXPECT_EQ(aValue, c.value) << c.text;
        int aWideValue = 1234;
        EXPECT_EQ(WStringToInt(StringToWString(c.text), aWideValue), c.ok) << c.text;
        EXPECT_EQ(aWideValue, c.value) << c.text;
    }
    int aValue = 5;
    // A digit outside ASCII is refused, and the value is still reset to 0.
    EXPECT_FALSE(WStringToInt(std::wstring({L'1', 0x0661}), aValue)); // Arabic-Indic digit
    EXPECT_EQ(aValue, 0);
}

TEST(Numbers, Doubles)
{
    // Only optional '-', digits and one '.' are accepted, so exponents and commas fail; "." alone
    // is 0. A failure writes 0 over the 99 placed first.
    struct Case { const wchar_t* text; bool ok; double value; } cases[] = {
        {L"2.5", true, 2.5}, {L"-.5", true, -0.5}, {L"10", true, 10}, {L".", true, 0}, {L"0.125", true, 0.125},
        {L"1e3", false, 0}, {L"1.2.3", false, 0}, {L"", false, 0}, {L"1,5", false, 0}, {L"--1", false, 0},
    };
    for (const Case& c : cases)
    {
        double aValue = 99;
        EXPECT_EQ(WStringToDouble(c.text, aValue), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(aValue, c.value) << c.text;
    }
}

// ---------------------------------------------------------------------------
// Paths

TEST(Paths, NamesAndFolders)
{
    // With noExt set only the last extension is dropped ("y.tar.gz" gives "y.tar"). A dot inside a
    // folder name is ignored. A name that is only an extension, or a path ending in a separator,
    // gives "".
    struct NameCase { const char* path; bool noExt; const char* name; } names[] = {
        {"data/img/a.png", false, "a.png"}, {"data/img/a.png", true, "a"}, {"a.b/c", true, "c"},
        {"a.b/c", false, "c"}, {"abc", true, "abc"}, {"abc", false, "abc"}, {"x\\y.tar.gz", true, "y.tar"},
        {"dir/", false, ""}, {".hidden", true, ""},
    };
    for (const NameCase& c : names)
        EXPECT_EQ(GetFileName(c.path, c.noExt), c.name) << c.path;

    // The folder is the text before the last separator of either kind; true keeps that separator,
    // and a bare file name gives "" either way.
    EXPECT_EQ(GetFileFolder("data\\img/a.png"), "data\\img");
    EXPECT_EQ(GetFileFolder("data\\img/a.png", true), "data\\img/");
    EXPECT_EQ(GetFileFolder("a.png", true), "");
    // The wide form splits on the last separator too and keeps non-ASCII folder names whole.
    EXPECT_EQ(GetFileFolderW(L"fonts\\" + kBeetleWide + L"/f.txt"), L"fonts\\" + kBeetleWide);
    EXPECT_EQ(GetFileFolderW(L"f.txt"), L"");

    // Exactly one trailing separator is removed, so a doubled backslash keeps one.
    EXPECT_EQ(RemoveTrailingSlash("a/b/"), "a/b");
    EXPECT_EQ(RemoveTrailingSlash("a\\b\\\\"), "a\\b\\");
    EXPECT_EQ(RemoveTrailingSlash(""), "");
    EXPECT_EQ(RemoveTrailingSlashW(L"a\\"), L"a");
    EXPECT_EQ(RemoveTrailingSlashW(L"a"), L"a");
    // A backslash is appended unless the text already ends with a separator; empty text stays
    // empty.
    EXPECT_EQ(AddTrailingSlash("a"), "a\\");
    EXPECT_EQ(AddTrailingSlash("a/"), "a/");
    EXPECT_EQ(AddTrailingSlash(""), "");
}

TEST(Paths, ResolveRelativePath)
{
    // Trace of "../img/a.png" on "data\\fonts\\": the trailing separator goes, "../" drops
    // "fonts", and since a backslash appears, the join gives "data\\img\\a.png". A drive path is
    // returned unchanged, and a leading '/' keeps only the base's drive. "./" is dropped. Leading
    // "../" are consumed only while the base has a level to remove; leftovers stay in front.
    struct Case { const char* rel; const char* base; const char* result; } cases[] = {
        {"images/a.png", "fonts/main", "fonts/main/images/a.png"},
        {"../img/a.png", "data\\fonts\\", "data\\img\\a.png"},
        {"c:\\x.png", "fonts", "c:\\x.png"},
        {"../../x", "a/b/", "x"},
        {"x", "", "x"},
        {"/x", "c:\\a\\b", "c:\\x"},
        {"./a/b.png", "f", "f/a/b.png"},
        {"../x", "../", "../../x"},
        {"../../../x", "a/b", "../x"}, // consuming stops once the base is empty
        {"a\\b", "x/y", "x\\y\\a\\b"}, // a backslash anywhere chooses it
        {"sub/../x", "base", "base/sub/../x"}, // consuming stops after a name
        {"x.png", "fonts", "fonts/x.png"},
    };
    // The failure message names both inputs of the row.
    for (const Case& c : cases)
        EXPECT_EQ(ResolveRelativePath(c.rel, c.base), c.result) << c.rel << " against " << c.base;
}

// ---------------------------------------------------------------------------
// Disk helpers

TEST_F(DiskTest, ExistenceAndDatesIgnoreLetterCaseAndSeparatorKind)
{
    // The file is written with mixed case; the lookups below change case and separator kind.
    Write("Data/Levels/Store.xml", "<x/>");
    EXPECT_TRUE(FileExistsOnDisk(Path("Data/Levels/Store.xml")));
    EXPECT_TRUE(FileExistsOnDisk(Path("data\\levels\\store.XML")));
    // Folders count as existing, with or without a trailing separator; empty text is false.
    EXPECT_TRUE(FileExistsOnDisk(Path("data/levels"))); // folders count
    EXPECT_TRUE(FileExistsOnDisk(Path("data/levels/")));
    EXPECT_FALSE(FileExistsOnDisk(Path("data/levels/missing.xml")));
    EXPECT_FALSE(FileExistsOnDisk(Path("nothing/store.xml")));
    EXPECT_FALSE(FileExistsOnDisk(""));

    // The folder name on disk is the UTF-8 form; the lookup below uses the wide form with a
    // different separator and letter case.
    Write(WStringToString(kBeetleWide) + "/f.txt", "1");
    EXPECT_TRUE(FileExistsOnDiskW(StringToWString(Path("")) + kBeetleWide + L"\\F.TXT"));

    // 2001-09-09 01:46:40 UTC.
    fs::path aFile = Path("Data/Levels/Store.xml");
    // A fixed count of 1000000000 seconds since the epoch, converted to the file clock so the
    // helper can be checked for the same number back.
    auto aSys = std::chrono::sys_seconds(std::chrono::seconds(1000000000));
    fs::last_write_time(aFile, std::chrono::file_clock::from_sys(aSys));
    // GetFileDate reports seconds since the epoch, and finds the file despite the changed letter
    // case; a missing file gives 0.
    EXPECT_EQ(GetFileDate(Path("data/levels/store.xml")), 1000000000u);
    EXPECT_EQ(GetFileDate(Path("missing")), 0u);
}

TEST_F(DiskTest, CreateDirectoriesMakesEveryLevel)
{
    // The wide path mixes both separators and ends in a non-ASCII name; every missing level must
    // be created.
    std::wstring aBase = StringToWString(mRoot.string());
    CreateDirectories(aBase + L"\\one/two\\" + kBeetleWide);
    EXPECT_TRUE(fs::is_directory(mRoot / "one" / "two" / WStringToString(kBeetleWide)));
    // Existing folders are no failure, and their letter case is kept.
    fs::create_directories(mRoot / "Cached");
    CreateDirectories(aBase + L"/cached/sounds/");
    EXPECT_TRUE(fs::is_directory(mRoot / "Cached" / "sounds"));
    EXPECT_FALSE(fs::exists(mRoot / "cached"));
}

TEST_F(DiskTest, DeleteDirectoryTreeRemovesEverythingButFollowsNoLinks)
{
    // Three levels of files, an empty folder, and a link from inside the tree to a folder outside
    // it.
    Write("tree/a.txt", "a");
    Write("tree/sub/b.txt", "b");
    Write("tree/sub/deeper/c.txt", "c");
    fs::create_directories(mRoot / "tree" / "empty");
    Write("outside/keep.txt", "keep");
    fs::create_directory_symlink(mRoot / "outside", mRoot / "tree" / "link");

    // The name is given in capitals with a trailing backslash and must still find "tree".
    EXPECT_TRUE(DeleteDirectoryTree(Path("TREE\\")));
    EXPECT_FALSE(fs::exists(mRoot / "tree"));
    // The link is removed as an entry; the files it pointed to stay.
    EXPECT_TRUE(fs::exists(mRoot / "outside" / "keep.txt"));

    // Each refusal returns false: a missing folder, a path too short to delete, and a plain file,
    // which must survive.
    EXPECT_FALSE(DeleteDirectoryTree(Path("tree")));  // gone: nothing found
    EXPECT_FALSE(DeleteDirectoryTree("a"));           // too short
    Write("file.txt", "x");
    EXPECT_FALSE(DeleteDirectoryTree(Path("file.txt"))); // not a folder
    EXPECT_TRUE(fs::exists(mRoot / "file.txt"));
}

TEST_F(DiskTest, DeleteDirectoryTreeReportsWhatItCouldNotRemove)
{
    // Permission bits do not stop root, so the locked folder could be emptied and the check would
    // mean nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    Write("tree/locked/x.txt", "x");
    Write("tree/free.txt", "y");
    // Read and execute without write: entries inside "locked" cannot be removed.
    fs::permissions(mRoot / "tree" / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // False because x.txt (and so "locked" and "tree") remain.
    EXPECT_FALSE(DeleteDirectoryTree(Path("tree")));
    // The walk went on past the failure.
    EXPECT_FALSE(fs::exists(mRoot / "tree" / "free.txt"));
    // Write access is restored so TearDown can remove the whole root.
    fs::permissions(mRoot / "tree" / "locked", fs::perms::owner_all);
}

// ---------------------------------------------------------------------------
// UTF-16 text files

namespace
{
// Each unit is written low byte first, keeping only its low 16 bits; the optional FF FE pair is
// the little-endian byte-order mark.
std::string Utf16Le(const std::wstring& theText, bool theMark)
{
    std::string aBytes = theMark ? std::string("\xFF\xFE", 2) : std::string();
    for (wchar_t c : theText)
    {
        aBytes += char(c & 0xFF);
        aBytes += char((c >> 8) & 0xFF);
    }
    return aBytes;
}

// The decoders take a byte vector; this copies each char as an unsigned byte.
std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}
}

TEST(Utf16Text, MarksLineEndsAndSurrogatePairs)
{
    // CRLF becomes LF; a lone CR, and a CR not followed by LF, stay as they are.
    const std::wstring aText = L"1 " + kBeetleWide + L"\r\n-1 title\r\nlone\rcr\n";
    const std::wstring aExpected = L"1 " + kBeetleWide + L"\n-1 title\nlone\rcr\n";

    // High byte first after an FE FF mark, the big-endian form of the same text.
    std::string aBigEndian("\xFE\xFF", 2);
    for (wchar_t c : aText)
    {
        aBigEndian += char((c >> 8) & 0xFF);
        aBigEndian += char(c & 0xFF);
    }
    // Without a mark the bytes are read as little-endian. A trailing odd byte is dropped, and a
    // mark alone or no bytes at all give empty text.
    struct Case { const char* what; std::string bytes; std::wstring text; } cases[] = {
        {"little-endian with mark", Utf16Le(aText, true), aExpected},
        {"little-endian without mark", Utf16Le(aText, false), aExpected},
        {"big-endian with mark", aBigEndian, aExpected},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + WStringToString(aText), aExpected},
        {"odd last byte", Utf16Le(L"ab", true) + "x", L"ab"},
        {"mark only", "\xFF\xFE", L""},
        {"empty", "", L""},
        {"CR at the very end", Utf16Le(L"a\r", true), L"a\r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeUtf16Text(Bytes(c.bytes)), c.text) << c.what;

    // A closed file yields -1 from GetUnit.
    Utf16TextFile aFile;
    EXPECT_FALSE(aFile.IsOpen());
    EXPECT_EQ(aFile.GetUnit(), -1);
    aFile.OpenBytes(Bytes(Utf16Le(L"\xFFFFz\r\n", true)));
    // Units come back as int, so 0xFFFF stays distinct from the end marker -1.
    EXPECT_EQ(aFile.GetUnit(), 0xFFFF); // a real unit, distinct from the end
    EXPECT_EQ(aFile.GetUnit(), int(L'z'));
    // ReadRest returns what is left, with CRLF already folded to LF.
    EXPECT_EQ(aFile.ReadRest(), L"\n");
    EXPECT_TRUE(aFile.IsEof());
    // At the end, as when closed, GetUnit gives -1.
    EXPECT_EQ(aFile.GetUnit(), -1);
}

TEST_F(DiskTest, Utf16TextFilesFromDisk)
{
    const std::wstring aText = L"10 " + kBeetleWide + L"\r\n";
    // Written with one letter case, read below through a lower-case name and a backslash.
    Write(WStringToString(kBeetleWide) + "/GameTexts.txt", Utf16Le(aText, true));

    std::wstring aRead;
    std::wstring aPath = StringToWString(Path("")) + kBeetleWide + L"\\gametexts.txt";
    ASSERT_TRUE(ReadUtf16TextFile(aPath, aRead));
    EXPECT_EQ(aRead, L"10 " + kBeetleWide + L"\n");

    Utf16TextFile aFile;
    ASSERT_TRUE(aFile.Open(aPath));
    EXPECT_EQ(aFile.GetUnit(), int(L'1'));
    // Close returns the object to the closed state, where GetUnit is -1 again.
    aFile.Close();
    EXPECT_EQ(aFile.GetUnit(), -1);

    // A failed read leaves the output empty, not holding the earlier text.
    EXPECT_FALSE(ReadUtf16TextFile(Path("missing.txt"), aRead));
    EXPECT_TRUE(aRead.empty());
    // Path("") names the root folder, which must be refused.
    EXPECT_FALSE(aFile.Open(Path("")));  // a folder is no text file
    EXPECT_FALSE(aFile.IsOpen());

    // Oversized files are refused rather than read into memory.
    std::ofstream(mRoot / "huge.txt", std::ios::binary).close();
    fs::resize_file(mRoot / "huge.txt", kMaxTextFileBytes + 2);
    EXPECT_FALSE(ReadUtf16TextFile(Path("huge.txt"), aRead));
}

// ---------------------------------------------------------------------------
// System

TEST(System, AppDataFolderEndsWithASeparator)
{
    // A separator, a backslash, is appended only when the text does not already end with one;
    // empty stays empty.
    SetAppDataFolder(L"/home/u/.local/share/Vorn/" + kBeetleWide);
    EXPECT_EQ(GetAppDataFolder(), L"/home/u/.local/share/Vorn/" + kBeetleWide + L"\\");
    SetAppDataFolder(L"/x/");
    EXPECT_EQ(GetAppDataFolder(), L"/x/");
    SetAppDataFolder(L"");
    EXPECT_EQ(GetAppDataFolder(), L"");
    // On this platform these queries give fixed answers.
    EXPECT_FALSE(IsWin9x());
    EXPECT_TRUE(IsVistaOrLater());
}

TEST(System, ResultNames)
{
    // The name is found from the raw 32-bit code as well as the named constant.
    EXPECT_EQ(GetDirectXErrorString(int32_t(0x887601C2u)), "DDERR_SURFACELOST");
    EXPECT_EQ(GetDirectXErrorString(DDERR_SURFACELOST), "DDERR_SURFACELOST");
    // Unknown codes are shown in lower-case hex without a prefix; 0 gives "0".
    EXPECT_EQ(GetDirectXErrorString(0x12345), "12345");
    EXPECT_EQ(GetDirectXErrorString(int32_t(0xDEADBEEFu)), "deadbeef");
    EXPECT_EQ(GetDirectXErrorString(DD_OK), "0");
    // Generic codes are named once.
    EXPECT_EQ(GetDirectXErrorString(E_FAIL), "DSERR_GENERIC");
    EXPECT_EQ(GetDirectXErrorString(E_NOTIMPL), "DDERR_UNSUPPORTED");
    EXPECT_EQ(GetDirectXErrorString(E_INVALIDARG), "DDERR_INVALIDPARAMS");
    EXPECT_EQ(GetDirectXErrorString(DDERR_OUTOFMEMORY), "E_OUTOFMEMORY");
    EXPECT_EQ(GetDirectXErrorString(E_NOINTERFACE), "DSERR_NOINTERFACE");

    // Every name of the table is distinct, has a distinct code and is found again.
    struct Row { const char* name; int32_t code; };
// The X-macro turns every entry of the shared table into a Row, so the loop covers the whole
// table.
#define VORN_ROW(name, value) {#name, value},
    const Row aRows[] = {VORN_RESULT_CODES(VORN_ROW)};
#undef VORN_ROW
    std::set<std::string> aNames;
    std::set<int32_t> aCodes;
    for (const Row& r : aRows)
    {
        aNames.insert(r.name);
        aCodes.insert(r.code);
        EXPECT_EQ(GetDirectXErrorString(r.code), r.name);
        EXPECT_EQ(GetDirectXErrorCode(r.name), r.code);
    }
    // With both sets at the row count, no name and no code appears twice, so both lookups can be
    // exact.
    EXPECT_EQ(aNames.size(), 193u);
    EXPECT_EQ(aCodes.size(), 193u);
    // An unknown name yields 0.
    EXPECT_EQ(GetDirectXErrorCode("NOT_A_NAME"), 0);
}

TEST(System, CriticalSectionIsRecursiveAndExcludesOtherThreads)
{
    CriticalSection aSection;
    std::atomic<bool> aTaken{false};
    {
        // Two nested guards on one thread: the section is entered twice without blocking.
        AutoCrit anOuter(aSection);
        AutoCrit anInner(aSection);
        // Another thread must fail to enter while the section is held; join makes the result
        // visible before the check.
        std::thread anOther([&] { aTaken = aSection.TryEnter(); });
        anOther.join();
        EXPECT_FALSE(aTaken.load());
    }
    // After both guards are gone another thread can enter; it leaves again so the section is not
    // left held.
    std::thread anOther([&] {
        aTaken = aSection.TryEnter();
        if (aTaken)
            aSection.Leave();
    });
    anOther.join();
    EXPECT_TRUE(aTaken.load());
}
