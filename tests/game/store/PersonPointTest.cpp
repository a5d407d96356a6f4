// The visitor points: reading the settings and the picture folders, the
// number of visitors wanted, the choice of a free point, staying and walking
// on, the central table paying and leaving, bench offsets, and no picture
// shown twice.
#include <cmath>
#include <cstring>

#include "StoreTestSupport.h"

namespace StoreTest
{
namespace
{

// Fixture for the visitor points: Folder makes pictures, Points reads the settings into the global
// gPersonPoints, Attach gives each point a scene object, and StepPoints plays frames. In these
// tests 98 steps fall short of a one-second time and 102 pass it, so one step is about a hundredth
// of a second.
class PersonPointTest : public StoreFixture
{
protected:
    // A folder of visitor pictures: each name with theFrames - 1 idle frames.
    void Folder(const std::string& theFolder, const std::vector<std::string>& theNames, int theFrames = 1)
    {
        for (const std::string& aName : theNames)
            for (int f = 0; f < theFrames; f++)
            {
                // For theFrames 3 and the name "ann" this makes ann, ann_anim_1 and ann_anim_2:
                // the bare name is the first frame, and the numbered ones are the idle frames the
                // point later lists.
                std::string aFile = f == 0 ? aName : aName + "_anim_" + std::to_string(f);
                Picture(theFolder + "/" + aFile, 10, 10);
                // Each picture also gets a file of its own in the scratch folder. The reading test
                // puts a notes.txt beside them and expects it to be left out of the pictures.
                mFolder.Write(theFolder + "/" + aFile + ".png", "");
            }
    }
    void Points(const std::string& theElements)
    {
        std::string aText = "<person_points>" + theElements + "</person_points>";
        // An ASSERT in this helper returns only from Points, so a parse failure skips the reading
        // but the test goes on.
        std::unique_ptr<CXmlNode> aRoot = ParseXmlText(aText.data(), aText.size());
        ASSERT_NE(aRoot, nullptr);
        ReadPersonPoints(aRoot.get());
    }
    // The element's own name does not matter to the reader: the settings case below uses "x" and
    // still gets a point.
    static std::string Point(const std::string& thePath, const std::string& theExtra = "")
    {
        return "<p path=\"" + thePath + "\" " + theExtra + "/>";
    }
    // A scene object for each point, in its folder, attached.
    void Attach(CBaseBoard& theBoard)
    {
        for (auto& aPoint : gPersonPoints)
        {
            std::string aFolder = aPoint->GetFolderPath();
            // Folder paths come back with backslashes, as the first test shows, so they are turned
            // round before building the object's picture path.
            std::replace(aFolder.begin(), aFolder.end(), '\\', '/');
            // front() needs at least one picture, so every point given to Attach must have a
            // folder of pictures.
            const std::string& aFirst = aPoint->GetVisitorImages().front();
            auto* anObject = new CDrawableObject(aFolder + "/" + aFirst, &theBoard);
            theBoard.AddObject(anObject);
            // The object starts disabled; Show enables it at alpha 0 and then fades it in.
            anObject->Disable(true);
            aPoint->SetObject(anObject);
        }
    }
    void StepPoints(int theCount)
    {
        for (int i = 0; i < theCount; i++)
            for (auto& aPoint : gPersonPoints)
            {
                // The point is updated before its object, so a change of picture or fade the point
                // starts takes effect in that same step.
                aPoint->Update();
                if (aPoint->GetObject() != nullptr)
                    aPoint->GetObject()->Update(false);
            }
    }
    // Matches the last part of the folder path, such as "a" for images/p/a, and gives nullptr when
    // no point has that name.
    CPersonPoint* PointNamed(const std::string& theFolder)
    {
        for (auto& aPoint : gPersonPoints)
            if (aPoint->GetFolderName() == theFolder)
                return aPoint.get();
        return nullptr;
    }
};

TEST_F(PersonPointTest, ReadsGroupsTimesAndPictures)
{
    Folder("images/p/aquarium_covers_1", {"ann", "bob"}, 3);
    mFolder.Write("images/p/aquarium_covers_1/notes.txt", "");
    Points(Point("images/p/aquarium_covers_1", "enabled_time_min=\"4\" enabled_time_max=\"4\"") +
           Point("images/p/banketka_1") + Point("images/p/central_table") + Point("images/p/missing/"));
    ASSERT_EQ(gPersonPoints.size(), 4u);
    CPersonPoint& aCovers = *gPersonPoints[0];
    EXPECT_EQ(aCovers.GetFolderPath(), "images\\p\\aquarium_covers_1");
    EXPECT_EQ(aCovers.GetGroup(), "aquarium_covers");
    EXPECT_EQ(aCovers.GetVisitorImages(), (std::vector<std::string>{"ann", "bob"}));
    ASSERT_NE(aCovers.GetIdleFrames("ann"), nullptr);
    EXPECT_EQ(*aCovers.GetIdleFrames("ann"), (std::vector<std::string>{"ann", "ann_anim_1", "ann_anim_2"}));
    EXPECT_FLOAT_EQ(aCovers.GetCurrentStay(), 4);
    EXPECT_EQ(gPersonPoints[1]->GetGroup(), "banketka");
    EXPECT_TRUE(gPersonPoints[2]->IsCentralTable());
    EXPECT_EQ(gCentralTablePoint, gPersonPoints[2].get());
    EXPECT_EQ(gPersonPoints[3]->GetGroup(), "missing");
    EXPECT_TRUE(gPersonPoints[3]->GetVisitorImages().empty()) << "a missing folder gives no pictures";
    // With no times given, a stay is drawn between 10 and 20; equal min and max fix it, here at 4.
    float aStay = gPersonPoints[1]->GetCurrentStay();
    EXPECT_GE(aStay, 10);
    EXPECT_LE(aStay, 20);

    // The settings reader hands its element over, and a reset empties the list.
    const char* kSettings = "<s><person_points><x path=\"images/p/central_table\"/></person_points></s>";
    std::unique_ptr<CXmlNode> aRoot = ParseXmlText(kSettings, strlen(kSettings));
    // Without this hook ReadGameSettings would not pass the person_points element on. It is
    // cleared afterwards so later tests keep their own readers.
    SetPersonPointsReader(&ReadPersonPoints);
    ReadGameSettings(*aRoot, *mApp->GetTexts());
    ASSERT_EQ(gPersonPoints.size(), 1u);
    EXPECT_TRUE(gPersonPoints[0]->IsCentralTable());
    ResetGameSettings();
    EXPECT_TRUE(gPersonPoints.empty());
    EXPECT_EQ(gCentralTablePoint, nullptr);
    SetPersonPointsReader(nullptr);
}

TEST_F(PersonPointTest, TheApplicationDeletesThePointsWhenItGoes)
{
    Folder("images/p/central_table", {"ann"});
    Points(Point("images/p/banketka_1") + Point("images/p/central_table"));
    ASSERT_EQ(gPersonPoints.size(), 2u);
    ASSERT_NE(gCentralTablePoint, nullptr);
    // Dropping the application empties the list and clears the central table pointer, the same as
    // a settings reset does.
    mApp.reset();
    EXPECT_TRUE(gPersonPoints.empty());
    EXPECT_EQ(gCentralTablePoint, nullptr);
}

TEST_F(PersonPointTest, WantedVisitorsFollowTheBoughtPoints)
{
    std::string aPoints;
    for (int i = 0; i < 12; i++)
        aPoints += Point("images/p/g" + std::to_string(i));
    Points(aPoints);
    CPlayerProfile* aProfile = MakeProfile(0);
    struct Case
    {
        int mBought;
        int mWanted;
    } kCases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 1}, {5, 2}, {9, 6}, {12, 6}};
    int aBought = 0;
    for (const Case& c : kCases)
    {
        // Purchases add up from case to case, and the loop buys only the points not yet bought. At
        // three bought points the wanted count is 2, but only 1 while the central table is guided.
        for (; aBought < c.mBought; aBought++)
            aProfile->SetPurchase("g" + std::to_string(aBought), 1, 10);
        SCOPED_TRACE(c.mBought);
        EXPECT_EQ(CountWantedVisitors(), c.mWanted);
        if (c.mBought == 3)
        {
            gCentralTableGuided = true;
            EXPECT_EQ(CountWantedVisitors(), 1) << "the keeper stands apart";
            gCentralTableGuided = false;
        }
    }
}

TEST_F(PersonPointTest, TheCentralTableIsChosenOnlyWhenAllowed)
{
    Folder("images/p/central_table", {"ann"});
    Points(Point("images/p/central_table"));
    CPlayerProfile* aProfile = MakeProfile(0);
    // The argument allows the central table. It is refused while not bought, when not allowed, at
    // 5 visitors, while guided, and once taken.
    EXPECT_EQ(PickPersonPoint(true), nullptr) << "not bought";
    aProfile->SetPurchase("central_table", 1, 10);
    EXPECT_EQ(PickPersonPoint(false), nullptr);
    EXPECT_EQ(PickPersonPoint(true), gCentralTablePoint);
    gVisitorCount = 5;
    EXPECT_EQ(PickPersonPoint(true), nullptr);
    gVisitorCount = 4;
    gCentralTableGuided = true;
    EXPECT_EQ(PickPersonPoint(true), nullptr);
    gCentralTableGuided = false;
    // Show takes the point at once, with no delay, so IsFree turns false before any step.
    gCentralTablePoint->Show(0);
    EXPECT_FALSE(gCentralTablePoint->IsFree());
    EXPECT_EQ(PickPersonPoint(true), nullptr) << "taken";
}

TEST_F(PersonPointTest, AVisitorStaysThenWalksOnToTheOnlyFreePlace)
{
    Folder("images/p/a", {"ann", "bob", "cid"}, 2);
    Folder("images/p/b", {"ann", "bob", "cid"}, 2);
    // Point a stays 1 s and point b 5 s, and only a is bought at first, so b is no place to walk
    // on to.
    Points(Point("images/p/a", "enabled_time_min=\"1\" enabled_time_max=\"1\"") +
           Point("images/p/b", "enabled_time_min=\"5\" enabled_time_max=\"5\""));
    CPlayerProfile* aProfile = MakeProfile(0);
    aProfile->SetPurchase("a", 1, 10);
    CBaseBoard aBoard("scene", false);
    Attach(aBoard);
    CPersonPoint* a = PointNamed("a");
    CPersonPoint* b = PointNamed("b");
    a->Show(0.5f);
    EXPECT_FALSE(a->IsFree());
    EXPECT_TRUE(a->GetObject()->IsEnabled());
    EXPECT_EQ(a->GetObject()->GetAlpha(), 0);
    std::string aVisitor = a->GetCurrentImage();
    // Show(0.5) delays the fade by half a second: alpha is still 0 after 50 steps and above 0
    // after 110.
    StepPoints(50);
    EXPECT_EQ(a->GetObject()->GetAlpha(), 0) << "waits out its delay";
    StepPoints(60);
    EXPECT_GT(a->GetObject()->GetAlpha(), 0);
    // With no other bought place the visitor stays another full stay.
    StepPoints(100);
    EXPECT_FALSE(a->IsFree());
    EXPECT_EQ(b->GetCurrentImage(), "");
    aProfile->SetPurchase("b", 1, 10);
    // Buying b gives the visitor somewhere to go when the next stay ends, and a stays taken until
    // its fade-out is done.
    StepPoints(101);
    EXPECT_TRUE(b->GetObject()->IsEnabled());
    EXPECT_EQ(b->GetCurrentImage(), aVisitor) << "the same visitor walks on";
    EXPECT_TRUE(a->GetObject()->IsFadingOut());
    EXPECT_FALSE(a->IsFree()) << "busy until the fade-out ends";
    StepPoints(100);
    EXPECT_TRUE(a->IsFree());
}

TEST_F(PersonPointTest, TheCentralTablePaysOnceThenHandsOver)
{
    Folder("images/p/central_table", {"ann", "bob"}, 2);
    Folder("images/p/a", {"ann", "bob"});
    // The anim time of one second sets when the table pays: no coin after 98 steps, one coin after
    // 102.
    Points(Point("images/p/central_table", "anim_time_min=\"1\" anim_time_max=\"1\"") + Point("images/p/a"));
    CPlayerProfile* aProfile = MakeProfile(0);
    aProfile->SetPurchase("central_table", 1, 10);
    WriteStore("");
    OpenStore();
    Attach(*mStore);
    gCentralTablePoint->Arrive("ann");
    EXPECT_EQ(gCentralTablePoint->GetObject()->GetName(), "ann") << "no idle frame at the table";
    // Pays after one frame time (1 s, give or take the float sum of steps).
    StepPoints(98);
    EXPECT_TRUE(mStore->GetCoinFlies().empty());
    StepPoints(4);
    EXPECT_EQ(mStore->GetCoinFlies().size(), 1u);
    EXPECT_EQ(gVisitorCount, 1);
    EXPECT_TRUE(gCentralTablePoint->HasPaid());
    // After paying, the object shows the first idle frame, while Arrive showed the bare picture.
    EXPECT_EQ(gCentralTablePoint->GetObject()->GetName(), "ann_anim_1") << "holds out the coin";
    // Nowhere to go: the visitor stays until a place is bought.
    StepPoints(100);
    EXPECT_FALSE(gCentralTablePoint->IsFree());
    EXPECT_EQ(mStore->GetCoinFlies().size(), 1u) << "one coin per visitor";
    aProfile->SetPurchase("a", 1, 10);
    // Buying a lets the table hand over: a different visitor, bob, takes a while the table's
    // object fades out.
    StepPoints(105);
    CPersonPoint* a = PointNamed("a");
    EXPECT_EQ(a->GetCurrentImage(), "bob") << "another visitor takes the place over";
    EXPECT_TRUE(gCentralTablePoint->GetObject()->IsFadingOut());
}

TEST_F(PersonPointTest, NoPictureIsShownTwice)
{
    std::vector<std::string> aNames = {"ann", "bob", "cid", "dan"};
    std::string aPoints;
    for (int i = 0; i < 4; i++)
    {
        // All four points share the same four names, so each Show must pick a name no other point
        // is showing.
        Folder("images/p/g" + std::to_string(i), aNames);
        aPoints += Point("images/p/g" + std::to_string(i));
    }
    Points(aPoints);
    MakeProfile(0);
    CBaseBoard aBoard("scene", false);
    Attach(aBoard);
    std::set<std::string> aShown;
    for (auto& aPoint : gPersonPoints)
    {
        aPoint->Show(0);
        EXPECT_TRUE(aShown.insert(aPoint->GetCurrentImage()).second) << aPoint->GetCurrentImage();
    }
    EXPECT_EQ(CollectUsedPersonImages().size(), 4u);
    // The reset forgets the used pictures and detaches every point's object.
    ResetPersonPoints();
    EXPECT_TRUE(CollectUsedPersonImages().empty());
    for (auto& aPoint : gPersonPoints)
        EXPECT_EQ(aPoint->GetObject(), nullptr);
}

TEST_F(PersonPointTest, BenchVisitorsGlideToTheBenchVariant)
{
    Folder("images/p/banketka_1", {"ann"});
    Folder("images/p/banketka", {"ann"});
    Folder("images/p/chair", {"ann"});
    Points(Point("images/p/banketka_1") + Point("images/p/banketka") + Point("images/p/chair"));
    CPlayerProfile* aProfile = MakeProfile(0);
    CBaseBoard aBoard("scene", false);
    Attach(aBoard);
    StepPoints(5);
    EXPECT_EQ(gPersonPoints[0]->GetBenchOffsetX(), 0) << "no bench bought";
    // The bench is bought as variant 2. Offsets glide rather than jump: after one step point 0 has
    // moved 0.4 along the diagonal towards (4, 4), so x is 0.4 × √0.5 ≈ 0.28, and 30 steps cover
    // the whole 5.66.
    aProfile->SetPurchase("banketka", 2, 10);
    StepPoints(1);
    EXPECT_FLOAT_EQ(gPersonPoints[0]->GetBenchOffsetX(), 0.4f * std::sqrt(0.5f));
    StepPoints(30);
    EXPECT_FLOAT_EQ(gPersonPoints[0]->GetBenchOffsetX(), 4);
    EXPECT_FLOAT_EQ(gPersonPoints[0]->GetBenchOffsetY(), 4);
    EXPECT_FLOAT_EQ(gPersonPoints[1]->GetBenchOffsetX(), -1);
    EXPECT_FLOAT_EQ(gPersonPoints[1]->GetBenchOffsetY(), 7);
    // The chair group has no bench, so its offset stays 0.
    EXPECT_EQ(gPersonPoints[2]->GetBenchOffsetY(), 0);
    // A previewed variant wins over the bought one.
    gBanketkaVariant = 3;
    StepPoints(30);
    EXPECT_FLOAT_EQ(gPersonPoints[0]->GetBenchOffsetY(), 3);
    gBanketkaVariant = 1;
    StepPoints(30);
    EXPECT_FLOAT_EQ(gPersonPoints[1]->GetBenchOffsetX(), 0);
}

} // namespace
} // namespace StoreTest
