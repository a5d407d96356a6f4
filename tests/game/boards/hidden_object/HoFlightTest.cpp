// Collecting and the flights to the HUD: the list bookkeeping, the collect
// animation, delays that hold the flights behind them, the speeds, the
// coin's shrink, the bow, arrivals and what they pay, and the trail emitter
// that the flight keeps until it is done.
#include "HoTestSupport.h"

#include <cmath>

namespace HoTest
{
namespace
{

class HoFlightTest : public HoFixture
{
protected:
    void SetUp() override
    {
        HoFixture::SetUp();
        WriteScene(
            "",
            Thing("a", 600, 400) + Thing("b", 700, 400) + Thing("c", 800, 400) + Thing("shared", 600, 600) +
                Thing("shared", 700, 600) + Thing("money", 900, 700) + Thing("oxygen", 400, 500) +
                Thing("stray", 300, 500),
            R"(<e image_name="a" image_name_1="b" image_name_2="c"/><e image_name="shared"/><e image_name="shared"/>)");
        MakeProfile();
        Make();
    }
    // The number of the update step in which theTest first holds.
    template <class Test> int StepWhen(Test theTest, int theLimit = 3000)
    {
        for (int i = 1; i <= theLimit; i++)
        {
            mBoard->Update();
            if (theTest())
                return i;
        }
        return -1;
    }
};

TEST_F(HoFlightTest, ACollectedObjectPlaysItsAnimationThenFliesToItsLine)
{
    CDrawableObject* a = Object("a");
    mBoard->CollectObject(a, false, false, 0, true);
    EXPECT_EQ(mSounds, (std::vector<std::string>{"sounds/ho_sounds/click_right"}));
    ASSERT_EQ(mBoard->GetFlights().size(), 1u);
    const CCollectFlight& f = mBoard->GetFlights()[0];
    EXPECT_EQ(f.mTargetX, 92);
    EXPECT_EQ(f.mTargetY, 436);
    EXPECT_EQ(f.mStartX, 620);
    EXPECT_EQ(f.mStartY, 420);
    EXPECT_TRUE(f.mWaitingForAnimation);
    ASSERT_NE(mLastAnimation, nullptr);
    EXPECT_EQ(mLastAnimation->mPath, "data/animations/collect.anm");
    EXPECT_FALSE(mLastAnimation->mLooped);
    EXPECT_TRUE(a->IsCollected());
    // The fake animation ends after ten of the object's updates: the flight
    // adds one to the board's every step.
    EXPECT_EQ(StepWhen([&] { return mBoard->GetFlights()[0].mFlying; }), 5);
    EXPECT_EQ(mSounds.back(), "sounds/ho_sounds/object_fly");
    // An ordinary object speeds up by 0.06 a step up to 9.
    std::vector<float> aSpeeds;
    Vector2 aLast = a->GetCentre();
    for (int i = 0; i < 200 && !mBoard->GetFlights()[0].mArrived; i++)
    {
        mBoard->Update();
        Vector2 p = a->GetCentre();
        aSpeeds.push_back(std::hypot(p.x - aLast.x, p.y - aLast.y));
        aLast = p;
    }
    // (The step that starts the flight made its first move of 0.06.)
    ASSERT_GE(aSpeeds.size(), 2u);
    EXPECT_NEAR(aSpeeds[0], 0.12, 1e-4);
    EXPECT_NEAR(aSpeeds[1], 0.18, 1e-4);
    EXPECT_EQ(mBoard->GetEntries()[0].mCompleted, false);
    // Arrived, it fades out at 2.5 a step (twice a step here) and is then removed.
    EXPECT_EQ(a->GetCentre().x, 92);
    EXPECT_EQ(a->GetCentre().y, 436);
    LandAll();
    EXPECT_EQ(mSounds.back(), "sounds/ho_sounds/end_fly");
    EXPECT_TRUE(a->IsInvisible());
    EXPECT_FALSE(mBoard->GetEntries()[0].mCompleted) << "b and c are still to find";

    // From farther away it reaches its top speed of 9.
    CDrawableObject* c = Object("c");
    c->SetCentre(1000, 700);
    mBoard->CollectObject(c, false, false, 0, false);
    float aTop = 0;
    aLast = c->GetCentre();
    while (!mBoard->GetFlights().empty() && !mBoard->GetFlights()[0].mArrived)
    {
        mBoard->Update();
        Vector2 p = c->GetCentre();
        aTop = std::max(aTop, std::hypot(p.x - aLast.x, p.y - aLast.y));
        aLast = p;
    }
    EXPECT_NEAR(aTop, 9, 1e-3);
}

TEST_F(HoFlightTest, AnEntryOfThreeNamesCompletesWhenTheThirdFlightArrives)
{
    mBoard->CollectObject(Object("a"), false, false, 0, false);
    mBoard->CollectObject(Object("b"), false, false, 0, false);
    EXPECT_TRUE(mBoard->IsListedObject(Object("c")));
    mBoard->CollectObject(Object("c"), false, false, 0, false);
    const CHiddenObjectEntry& e = mBoard->GetEntries()[0];
    EXPECT_TRUE(e.mAllFound) << "at the click";
    EXPECT_FALSE(e.mCompleted);
    EXPECT_FALSE(mBoard->IsListedObject(Object("a")));
    EXPECT_TRUE(mBoard->IsNameFound("b"));
    EXPECT_FALSE(mBoard->IsNameFound("shared"));
    LandAll();
    EXPECT_TRUE(mBoard->GetEntries()[0].mCompleted);
}

TEST_F(HoFlightTest, AFlightWhoseAnimationCannotPlayOrEndStillGoes)
{
    // No collect animation to be read: the flight goes at its first step.
    mMissingAnimations = true;
    mBoard->CollectObject(Object("a"), false, false, 0, false);
    EXPECT_EQ(StepWhen([&] { return mBoard->GetFlights()[0].mFlying; }), 1);
    // An animation that never ends holds the flight five seconds at most.
    mMissingAnimations = false;
    mBoard->CollectObject(Object("b"), false, false, 0, false);
    mLastAnimation->mFinishAfter = 1000000;
    EXPECT_NEAR(StepWhen([&] { return mBoard->GetFlights().back().mFlying; }), 500, 1);
}

TEST_F(HoFlightTest, TwoEntriesOfOneNameEachCompleteAtTheirOwnLine)
{
    std::vector<CDrawableObject*> aShared;
    mBoard->FindObjectsNamed("shared", aShared);
    ASSERT_EQ(aShared.size(), 2u);
    mBoard->CollectObject(aShared[0], false, false, 0, false);
    mBoard->CollectObject(aShared[1], false, false, 0, false);
    EXPECT_EQ(mBoard->GetFlights()[0].mTargetY, 436 + 22);
    EXPECT_EQ(mBoard->GetFlights()[1].mTargetY, 436 + 44) << "the second counts for, and flies to, the second entry";
    LandAll();
    EXPECT_TRUE(mBoard->GetEntries()[1].mCompleted);
    EXPECT_TRUE(mBoard->GetEntries()[2].mCompleted);
    // An object no entry holds flies to the first line and completes nothing.
    mBoard->CollectObject(Object("stray"), false, false, 0, false);
    EXPECT_EQ(mBoard->GetFlights()[0].mTargetY, 436);
    LandAll();
    EXPECT_FALSE(mBoard->GetEntries()[0].mCompleted);
}

TEST_F(HoFlightTest, ADelayedFlightStartsOnItsTwoHundredAndFirstStepAndHoldsTheOnesBehind)
{
    mBoard->CollectObject(Object("a"), false, false, 2, false);
    mLastAnimation = nullptr;
    mBoard->CollectObject(Object("b"), false, false, 0, false);
    ASSERT_NE(mLastAnimation, nullptr) << "no delay: the animation at once";
    SceneTest::FakeAnimation* aSecond = mLastAnimation;
    mLastAnimation = nullptr;
    int aStart = StepWhen([&] { return mLastAnimation != nullptr; });
    EXPECT_EQ(aStart, 201);
    ASSERT_NE(aSecond, nullptr);
    EXPECT_TRUE(aSecond->IsFinished()) << "the board's own updates played it";
    EXPECT_FALSE(mBoard->GetFlights()[1].mFlying) << "but the flight is held behind the delayed one";
    EXPECT_TRUE(Object("a")->IsCollected());
    Ticks(1);
    EXPECT_TRUE(mBoard->GetFlights()[1].mFlying);
}

TEST_F(HoFlightTest, ACoinSpeedsUpShrinksNearTheCounterAndPays)
{
    CDrawableObject* m = Object("money");
    mBoard->CollectObject(m, false, true, 0, true);
    const CCollectFlight& f = mBoard->GetFlights()[0];
    EXPECT_EQ(f.mTargetX, 93);
    EXPECT_EQ(f.mTargetY, 90);
    StepWhen([&] { return mBoard->GetFlights()[0].mFlying; });
    float aLastSpeed = 0, aMaxSpeed = 0;
    Vector2 aLast = m->GetCentre();
    bool aShrunk = false;
    while (!mBoard->GetFlights()[0].mArrived)
    {
        mBoard->Update();
        Vector2 p = m->GetCentre();
        aLastSpeed = std::hypot(p.x - aLast.x, p.y - aLast.y);
        aMaxSpeed = std::max(aMaxSpeed, aLastSpeed);
        aLast = p;
        float d = std::hypot(p.x - 93, p.y - 90);
        if (d < 150 && !mBoard->GetFlights()[0].mArrived)
        {
            EXPECT_NEAR(m->GetScale().x, d / 150, 1e-4);
            aShrunk = true;
        }
        else if (d >= 150)
        {
            EXPECT_EQ(m->GetScale().x, 1);
        }
    }
    EXPECT_TRUE(aShrunk);
    EXPECT_NEAR(aMaxSpeed, 15, 1e-3);
    EXPECT_EQ(mSounds.back(), "sounds/ho_sounds/add_coin");
    EXPECT_EQ(mBoard->GetCollectedMoney(), 0) << "paid when it has faded";
    LandAll();
    EXPECT_EQ(mBoard->GetCollectedMoney(), 10);
    EXPECT_EQ(mBoard->GetCollectedCoinIds(), (std::vector<int>{m->GetIndex()}));
    // Oxygen flies to the bar and fills the inflow.
    mBoard->CollectObject(Object("oxygen"), true, false, 0, false);
    EXPECT_EQ(mBoard->GetFlights()[0].mTargetX, 93);
    EXPECT_EQ(mBoard->GetFlights()[0].mTargetY, 290);
    LandAll();
    EXPECT_EQ(mSounds.back(), "sounds/kill_oxygen");
    EXPECT_GT(mBoard->GetOxygenInflow(), 0);
}

TEST_F(HoFlightTest, TheBowIsNoneAtTheEndsAndAHundredHalfWay)
{
    CCollectFlight f;
    CDrawableObject* a = Object("a");
    f.mObject = a;
    f.mStartX = 100;
    f.mStartY = 100;
    f.mTargetX = 500;
    f.mTargetY = 100;
    struct Case
    {
        float x, mProgress, mBowX, mBowY;
    } aCases[] = {{100, 0, 0, 0}, {300, 0.5f, 0, 100}, {500, 1, 0, 0}, {200, 0.25f, 0, 70.7107f}};
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.x);
        a->SetCentre(c.x, 100);
        EXPECT_NEAR(CHoBoard::FlightProgress(f), c.mProgress, 1e-5);
        Vector2 aBow = CHoBoard::FlightBow(f);
        EXPECT_NEAR(aBow.x, c.mBowX, 1e-3);
        EXPECT_NEAR(aBow.y, c.mBowY, 1e-3);
    }
    // Straight up: the bow points sideways.
    f.mTargetX = 100;
    f.mTargetY = -300;
    a->SetCentre(100, -100);
    EXPECT_NEAR(CHoBoard::FlightBow(f).x, 100, 1e-3);
    EXPECT_NEAR(CHoBoard::FlightBow(f).y, 0, 1e-3);
    // A flight that starts where it ends has arrived.
    f.mTargetX = f.mStartX = 100;
    f.mTargetY = f.mStartY = 100;
    a->SetCentre(100, 100);
    EXPECT_EQ(CHoBoard::FlightProgress(f), 1);
    Vector2 aBow = CHoBoard::FlightBow(f);
    EXPECT_TRUE(std::isfinite(aBow.x) && std::isfinite(aBow.y));
    EXPECT_NEAR(aBow.y, 0, 1e-3);
}

TEST_F(HoFlightTest, TheTrailStaysWithItsFlightAndGoesBackAfterwards)
{
    UseParticles();
    mBoard->CollectObject(Object("a"), false, false, 3, false);
    mBoard->CollectObject(Object("money"), false, true, 0, false);
    MP_Emitter* aTrail = mBoard->GetFlights()[0].mEmitter;
    ASSERT_NE(aTrail, nullptr);
    EXPECT_EQ(aTrail->GetName(), "ho_collect");
    EXPECT_EQ(mBoard->GetFlights()[1].mEmitter->GetName(), "collect_oxygen");
    EXPECT_EQ(aTrail->GetState(), MP_Emitter::kStopped);
    // Stopped through a long delay, it stays the flight's: the pool does not
    // hand it out again meanwhile.
    Ticks(250);
    const std::vector<MP_Emitter*>& aFree = mApp->GetEmitterPool().GetFree();
    EXPECT_EQ(std::find(aFree.begin(), aFree.end(), aTrail), aFree.end());
    EXPECT_EQ(mBoard->GetFlights()[0].mEmitter, aTrail);
    StepWhen([&] { return mBoard->GetFlights()[0].mFlying; });
    Ticks(40);
    EXPECT_EQ(aTrail->GetState(), MP_Emitter::kRunning);
    // The trail is where the object is seen, on its bow; drawing does not move it.
    Vector2 c = Object("a")->GetCentre();
    Vector2 aBow = CHoBoard::FlightBow(mBoard->GetFlights()[0]);
    EXPECT_GT(std::hypot(aBow.x, aBow.y), 1);
    EXPECT_NEAR(aTrail->GetHandle()->GetX(), c.x + aBow.x, 1e-3);
    EXPECT_NEAR(aTrail->GetHandle()->GetY(), c.y + aBow.y, 1e-3);
    MemoryImage aScreen;
    aScreen.Create(64, 48);
    {
        Graphics g(&aScreen);
        mBoard->DrawOverlay(&g);
    }
    EXPECT_NEAR(aTrail->GetHandle()->GetX(), c.x + aBow.x, 1e-3);
    LandAll();
    EXPECT_NE(aTrail->GetState(), MP_Emitter::kRunning);
    EXPECT_EQ(mBoard->GetEffectCount(), 2) << "the board's effects let the trails run out";
    aTrail->SetState(MP_Emitter::kStopped);
    mBoard->GetFlights();
    Ticks(202);
    EXPECT_NE(std::find(aFree.begin(), aFree.end(), aTrail), aFree.end());
}

} // namespace
} // namespace HoTest
