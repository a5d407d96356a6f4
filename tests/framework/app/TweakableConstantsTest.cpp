// Tweakable constants: registration from markers, and the reparse that
// reads new values from a changed source file, or warns.
#include <gtest/gtest.h>

#include "framework/app/TweakableConstants.h"
#include "support/ScratchFolder.h"

using namespace Vorn;

// With no records there is nothing to reparse. Each call returns false and the warning lists
// "none" as the files parsed.
TEST(TweakableConstants, WithNoneRegisteredTheKeyOnlyWarns)
{
    ResetModValues();
    EXPECT_FALSE(ReparseModValues());
    EXPECT_EQ(GetModValMessage(), "WARNING: No file changes detected.  Files parsed: \r\n  none");
    EXPECT_FALSE(ReparseModValues());
    EXPECT_NE(GetModValMessage().find("none"), std::string::npos);
}

// A marker is "VORNMODVAL", a file, a counter, a comma and a line. The tests expect null when the
// ",line" part or the file part is missing, or when another prefix is used. The same marker twice
// gives back the same record.
TEST(TweakableConstants, MarkersWithoutCounterAndLineAreIgnored)
{
    ResetModValues();
    EXPECT_EQ(RegisterModVal("VORNMODVALgame.cpp"), nullptr);
    EXPECT_EQ(RegisterModVal("VORNMODVAL12,40"), nullptr);
    EXPECT_EQ(RegisterModVal("OTHERgame.cpp0,3"), nullptr);
    ModValRecord* aRecord = RegisterModVal("VORNMODVALgame.cpp0,3");
    ASSERT_NE(aRecord, nullptr);
    EXPECT_EQ(RegisterModVal("VORNMODVALgame.cpp0,3"), aRecord);
    EXPECT_FALSE(aRecord->mChanged);
}

TEST(TweakableConstants, ANewerSourceGivesItsValues)
{
    ResetModValues();
    ScratchFolder aScratch;
    std::string aPath = aScratch.Path("tweaks.cpp");
    aScratch.Write("tweaks.cpp", "// M(99) in a comment is no constant\n"
                                 "int a = M(0x1F);\n"
                                 "double b = M(2.5f); const char* s = \"M(7)\";\n"
                                 "const char* c = M1(\"say \\\"hi\\\"\\n\");\n"
                                 "/* M(1)\n"
                                 "   still a comment */ int d = M(-12);\n");
    // Counters 0 to 3 number the four real constants in file order, and each line is where that
    // constant sits.
    const struct
    {
        int mCounter;
        int mLine;
    } kMarkers[] = {{0, 2}, {1, 3}, {2, 4}, {3, 6}};
    ModValRecord* aRecords[4];
    for (int i = 0; i < 4; i++)
        aRecords[i] = RegisterModVal(("VORNMODVAL" + aPath + std::to_string(kMarkers[i].mCounter) + "," +
                                      std::to_string(kMarkers[i].mLine))
                                         .c_str());
    // The test program is older than the file just written.
    EXPECT_TRUE(ReparseModValues());
    EXPECT_TRUE(aRecords[0]->mChanged);
    // The hex 0x1F is read as 31.
    EXPECT_EQ(aRecords[0]->mInt, 31);
    EXPECT_DOUBLE_EQ(aRecords[1]->mDouble, 2.5);
    EXPECT_EQ(aRecords[2]->mString, "say \"hi\"\n");
    EXPECT_EQ(aRecords[3]->mInt, -12);
    // Once a record has changed, ModValue returns the reparsed 31 instead of the 5 passed to it.
    EXPECT_EQ(ModValue(aRecords[0], 5), 31);
    // Nothing newer since: the warning names the file.
    EXPECT_FALSE(ReparseModValues());
    EXPECT_NE(GetModValMessage().find(aPath), std::string::npos);
}

TEST(TweakableConstants, ParseFailuresAreReported)
{
    const struct
    {
        const char* mSource;
        int mLine;
        const char* mMessage;
    } kCases[] = {
        {"int a = M(x);\n", 1, "on line 1.  Parsing Error."},
        {"int a = M(\"\\q\");\n", 1, "on line 1.  Parsing Error."},
        {"int a = M(1);\n/* open\n", 1, "on line 2: Error parsing c comment"},
        {"int a = M(1);\nconst char* s = \"open \\\n", 1, "on line 2: Error parsing quotes"},
    };
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mSource);
        ResetModValues();
        ScratchFolder aScratch;
        std::string aPath = aScratch.Path("bad.cpp");
        aScratch.Write("bad.cpp", aCase.mSource);
        RegisterModVal(("VORNMODVAL" + aPath + "0," + std::to_string(aCase.mLine)).c_str());
        EXPECT_FALSE(ReparseModValues());
        EXPECT_NE(GetModValMessage().find(aCase.mMessage), std::string::npos) << GetModValMessage();
    }
    ResetModValues();
    // A file that cannot be opened gives an error naming its path instead of a parse message.
    RegisterModVal("VORNMODVAL/no/such/file.cpp0,1");
    EXPECT_FALSE(ReparseModValues());
    EXPECT_EQ(GetModValMessage(), "ERROR: Unable to open /no/such/file.cpp for reparsing.");
    // The records are shared between tests, so the list is cleared at the end as each test clears
    // it at its start.
    ResetModValues();
}
