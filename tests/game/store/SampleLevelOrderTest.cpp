// The order in which a new player meets the sample game's levels, as the
// store's start button picks them from the real settings: the level list,
// then the after-game levels at random. Every stop is finished (a won level,
// or a race lost or won: both move the player on); a level that ends with a
// letter with two buttons is answered either way. Whatever the answer and
// whatever the random picks, the reef race never comes twice in a row, nor a
// second time before the player has met level_1, and "Gladly!" leads straight
// to the race the letter promises.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SampleStoreFixture.h"

#include "game/app/GameHelpers.h"
#include "game/app/XmlNode.h"

namespace
{

using namespace Vorn;

const std::string kReefRace = "data/levels/swap_boards/competition_1.xml";
const std::string kLevel1 = "data/levels/swap_boards/level_1.xml";

// The letter a level hands over once finished (-1 for none), read from the
// level file as the boards read it.
int LetterAfter(const std::string& thePath)
{
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(std::string(VORN_SOURCE_DIR) + "/content/" + thePath);
    EXPECT_NE(aRoot, nullptr) << thePath;
    if (aRoot == nullptr)
        return -1;
    // A level that starts a level of its own does not move the player along
    // the list; the walk below does not model it.
    EXPECT_EQ(aRoot->FindAttribute("next_level_to_start"), nullptr) << thePath;
    std::string aLetter = aRoot->GetValue("letter_text_id_after_win");
    return aLetter.empty() ? -1 : std::stoi(aLetter);
}

class SampleLevelOrderTest : public VornTest::SampleStoreFixture
{
protected:
    // The levels the start button opens, stop after stop, for one answer to
    // the letters and one seed of the random picks.
    std::vector<std::string> Walk(bool theAccept, uint32_t theSeed, int theStops)
    {
        SeedRandom(theSeed);
        mProfile->mLevel = 0;
        std::vector<std::string> aMet;
        for (int i = 0; i < theStops; i++)
        {
            std::string aPath = mStore->ChooseNextLevel();
            aMet.push_back(aPath);
            // A finished level raises the player's level by one; the second
            // button of a letter with buttons raises it once more.
            mProfile->mLevel++;
            auto aLetter = mLetters.find(aPath);
            if (aLetter == mLetters.end())
                aLetter = mLetters.emplace(aPath, LetterAfter(aPath)).first;
            if (theAccept && IsButtonLetter(aLetter->second))
                mProfile->mLevel++;
        }
        return aMet;
    }

    std::map<std::string, int> mLetters;
};

TEST_F(SampleLevelOrderTest, TheReefRaceNeverRepeatsBeforeLevel1WhicheverTheLetterAnswer)
{
    OpenStore();
    ASSERT_FALSE(gLevels.empty());
    for (bool anAccept : {false, true})
    {
        for (uint32_t aSeed = 1; aSeed <= 200; aSeed++)
        {
            std::vector<std::string> aMet = Walk(anAccept, aSeed, static_cast<int>(gLevels.size()) + 12);
            SCOPED_TRACE(std::string(anAccept ? "Gladly!" : "Not now") + ", seed " + std::to_string(aSeed));
            bool aLevel1Met = false;
            int aRacesHere = 0;
            for (size_t i = 0; i < aMet.size(); i++)
            {
                if (aMet[i] == kReefRace)
                {
                    EXPECT_TRUE(i == 0 || aMet[i - 1] != kReefRace) << "the race again at stop " << i + 1;
                    EXPECT_TRUE(aRacesHere == 0 || aLevel1Met) << "a second race before level_1 at stop " << i + 1;
                    aRacesHere++;
                }
                aLevel1Met = aLevel1Met || aMet[i] == kLevel1;
                EXPECT_FALSE(aMet[i].empty()) << "the store found nothing to play at stop " << i + 1;
            }
            EXPECT_GE(aRacesHere, 1) << "the player never meets the reef race";
        }
    }
}

TEST_F(SampleLevelOrderTest, GladlyLeadsStraightToTheRaceAndNotNowToLevel1First)
{
    OpenStore();
    // The stop after the one whose letter invites to the race.
    for (bool anAccept : {false, true})
    {
        SCOPED_TRACE(anAccept ? "Gladly!" : "Not now");
        std::vector<std::string> aMet = Walk(anAccept, 7, static_cast<int>(gLevels.size()));
        size_t aLetterStop = aMet.size();
        for (size_t i = 0; i < aMet.size() && aLetterStop == aMet.size(); i++)
            if (IsButtonLetter(mLetters[aMet[i]]))
                aLetterStop = i;
        ASSERT_LT(aLetterStop + 2, aMet.size()) << "a letter with buttons comes on the list";
        if (anAccept)
            EXPECT_EQ(aMet[aLetterStop + 1], kReefRace);
        else
        {
            EXPECT_EQ(aMet[aLetterStop + 1], kLevel1);
            EXPECT_EQ(aMet[aLetterStop + 2], kReefRace);
        }
    }
}

} // namespace
