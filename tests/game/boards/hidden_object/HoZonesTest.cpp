// Scene zones: reading both elements, hit tests, the highlight's hover fade
// and flash, the particles' start, interruption, fade and render queue, the
// object zone taking its object's rectangle, and the pooled emitter given
// back with the zone.
#include "HoTestSupport.h"

namespace HoTest
{
namespace
{

// Builds a hidden-object board from a written scene through the fixture, looks zones up by name
// and drives them directly with Update, Flash, Enable and Disable, checking alpha values and
// emitter states step by step. Update(true) is a step with the zone hovered and Update(false) a
// step without it. Ticks and the board's own MouseMove are used only where a check depends on the
// board updating its zones itself. Zone casts whatever FindZone returns, so an unknown name or
// another zone type gives null, and ASSERT_NE guards the lookups a test cannot go on without.
class HoZonesTest : public HoFixture
{
protected:
    CTransfertZone* Zone(const std::string& theName)
    {
        return dynamic_cast<CTransfertZone*>(mBoard->FindZone(theName));
    }
};

TEST_F(HoZonesTest, RectZonesReadTheirAttributes)
{
    // The zone's help_text "1120" is a text id; loading this line is what makes it read "Stuck!"
    // further down.
    mApp->GetTexts()->LoadText(L"1120 Stuck!\n");
    // The note element is not a zone and is skipped, which is why three zones are counted; "door"
    // is both a zone and an object, so with no hilite_name it becomes its own highlight.
    WriteScene(
        "", Thing("glow", 0, 0) + Thing("door", 300, 300) + Thing("knob", 400, 400), "",
        R"(<rect_zone name="door" rect="100 200 300 260" item_name_to_use="CrowBar" help_text="1120" cursor_type="USE"/>
                  <rect_zone name="b" rect="1 2 3" help_pos="7 8" hilite_name="glow" mark_object_as_over="knob" enabled="0"/>
                  <note name="skipped"/>
                  <object_zone name="c" object="knob" help_pos="1 2 3" cursor_type="hand"/>)");
    CHoBoard& aBoard = Make();
    ASSERT_EQ(aBoard.GetZones().size(), 3u);
    CTransfertZone* a = Zone("door");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsRectZone());
    // rect reads left, top, right, bottom: 100 200 300 260 gives x 100, y 200, width 200, height
    // 60, and the help position falls back to its centre, 200, 230.
    EXPECT_EQ(a->GetRect(), Rect(100, 200, 200, 60));
    EXPECT_EQ(a->GetHelpPos().x, 200);
    EXPECT_EQ(a->GetHelpPos().y, 230);
    // The item name is kept lower-cased, CrowBar becoming crowbar; cursor "USE" maps to 4, while
    // "hand" on the object zone gives 0.
    EXPECT_EQ(a->GetItemNameToUse(), "crowbar");
    EXPECT_EQ(a->GetHelpText(), L"Stuck!");
    EXPECT_EQ(a->GetCursorType(), 4);
    EXPECT_TRUE(a->IsEnabled());
    // The zone's name names its highlight object when "hilite_name" gives none.
    EXPECT_EQ(a->GetHiliteObject(), Object("door"));
    // The highlight object starts invisible and takes no clicks, so it is the zone that gets hit.
    EXPECT_EQ(Object("door")->GetAlpha(), 0);
    EXPECT_FALSE(Object("door")->IsCollidable());
    // Each row is a point and whether it lies in the door's rectangle. The right and bottom edges
    // are exclusive: 299,259 hits but x 300 and y 260 miss, as do x 99 and y 199 just outside the
    // left and top.
    struct Hit
    {
        int x, y;
        bool mHit;
    } aHits[] = {{100, 200, true},  {299, 259, true}, {300, 230, false},
                 {200, 260, false}, {99, 230, false}, {200, 199, false}};
    for (const Hit& h : aHits)
    {
        SCOPED_TRACE(testing::Message() << h.x << "," << h.y);
        EXPECT_EQ(a->HitTest(h.x, h.y), h.mHit);
    }
    CTransfertZone* b = Zone("b");
    EXPECT_EQ(b->GetRect(), Rect(0, 0, 0, 0)) << "three numbers are not a rectangle";
    EXPECT_EQ(b->GetHelpPos().x, 7);
    EXPECT_EQ(b->GetHiliteObject(), Object("glow"));
    EXPECT_FALSE(b->IsEnabled());
    EXPECT_EQ(b->GetCursorType(), 0);
    EXPECT_EQ(b->GetMarkedObject(), nullptr) << "resolved on the first update";
    CTransfertZone* c = Zone("c");
    EXPECT_FALSE(c->IsRectZone());
    EXPECT_EQ(c->GetHelpPos().x, -1) << "a wrong count is ignored";
    EXPECT_EQ(c->GetCursorType(), 0);
    // One board tick resolves mark_object_as_over to the object named knob.
    Ticks(1);
    EXPECT_EQ(b->GetMarkedObject(), Object("knob"));
}

TEST_F(HoZonesTest, AHoveredZoneFadesItsHighlightInAndOutAndAFlashHolds)
{
    WriteScene("", Thing("glow", 0, 0), "", R"(<rect_zone name="z" hilite_name="glow" rect="0 0 50 50"/>)");
    Make();
    CTransfertZone* z = Zone("z");
    // Counts hovered updates until the alpha is full: 17 steps of 15 reach 255 exactly. The cap of
    // 100 stops a fade that never finishes from looping forever.
    int aSteps = 0;
    while (z->GetHiliteAlpha() < 255 && aSteps < 100)
    {
        z->Update(true);
        aSteps++;
    }
    EXPECT_EQ(aSteps, 17);
    EXPECT_EQ(Object("glow")->GetAlpha(), 255);
    // One unhovered step takes 15 off, 255 to 240, and the object's alpha follows the zone's. The
    // 20 steps after it more than cover the 16 still needed to reach 0.
    z->Update(false);
    EXPECT_EQ(Object("glow")->GetAlpha(), 240);
    for (int i = 0; i < 20; i++)
        z->Update(false);
    EXPECT_EQ(z->GetHiliteAlpha(), 0);

    // A flash: up by 10 a step, held about 0.7 s whatever the mouse does, down by 10.
    z->Flash();
    std::vector<float> anAlphas;
    // Alternates hovered and unhovered steps to show the flash ignores the mouse. At least five
    // steps run, so the loop does not stop on the alpha of 0 left by the fade-out, and it ends
    // once the alpha is back at 0.
    for (int i = 0; i < 200 && (i < 5 || z->GetHiliteAlpha() > 0); i++)
    {
        z->Update(i % 2 == 0);
        anAlphas.push_back(z->GetHiliteAlpha());
    }
    EXPECT_EQ(anAlphas[0], 10);
    // The alpha climbs 10 a step, so index 25, the 26th step (260 capped at 255), is the first
    // full value.
    size_t aFirstFull = std::find(anAlphas.begin(), anAlphas.end(), 255.0f) - anAlphas.begin();
    EXPECT_EQ(aFirstFull, 25u);
    // The last index still at 255 is found from the back. A spread of 69 to 72 steps allows for a
    // hold of about 0.7 s, give or take a step.
    size_t aLastFull = anAlphas.rend() - std::find(anAlphas.rbegin(), anAlphas.rend(), 255.0f) - 1;
    EXPECT_GE(aLastFull - aFirstFull, 69u);
    EXPECT_LE(aLastFull - aFirstFull, 72u);
    EXPECT_EQ(anAlphas.back(), 0);

    // Disabled, the highlight goes and the zone is never hit.
    z->Disable();
    for (int i = 0; i < 5; i++)
        z->Update(true);
    EXPECT_EQ(z->GetHiliteAlpha(), 0);
    // The five updates before this one were hovered, yet the alpha stayed at 0.
    EXPECT_FALSE(z->HitTest(10, 10));
    EXPECT_TRUE(z->IsDisabled());
}

TEST_F(HoZonesTest, ParticlesStartFadeAndDrawInTheirQueue)
{
    UseParticles();
    // Zone a names "Sparkles" and b "sparkles", and both get an emitter; d names an unknown system
    // and gets none; c gives a queue but no particle system.
    WriteScene("", "", "", R"(<rect_zone name="a" rect="100 200 300 260" particle_system="Sparkles"/>
        <rect_zone name="b" rect="0 0 10 10" particle_system="sparkles" particle_system_pos="40 50" render_queue="3"/>
        <rect_zone name="c" rect="0 0 10 10" render_queue="3"/>
        <rect_zone name="d" rect="0 0 10 10" particle_system="unknown"/>)");
    // Emitters take design pixels (their drawing scales them), whatever the window's scale.
    gScale = 0.5f;
    Make();
    gScale = 1.0f;
    CTransfertZone* a = Zone("a");
    ASSERT_NE(a->GetEmitter(), nullptr);
    // Without render_queue the queue is 254, and without particle_system_pos the emitter sits at
    // the rectangle's centre, 200, 230.
    EXPECT_EQ(a->GetRenderQueue(), 254);
    EXPECT_EQ(a->GetEmitterPos().x, 200);
    EXPECT_EQ(a->GetEmitterPos().y, 230);
    // Although the board was built at a scale of 0.5, the handle reports 200, not 100.
    EXPECT_EQ(a->GetEmitter()->GetHandle()->GetX(), 200) << "placed in design pixels";
    CTransfertZone* b = Zone("b");
    EXPECT_EQ(b->GetRenderQueue(), 3);
    EXPECT_EQ(b->GetEmitterPos().x, 40);
    EXPECT_EQ(Zone("c")->GetRenderQueue(), 254) << "a queue without particles is ignored";
    EXPECT_EQ(Zone("d")->GetEmitter(), nullptr);

    MP_Emitter* e = a->GetEmitter();
    // Stopping the emitter by hand shows that an enabled zone starts it again on its next update.
    e->SetState(MP_Emitter::kStopped);
    a->Update(false);
    EXPECT_EQ(e->GetState(), MP_Emitter::kRunning);
    a->Disable();
    // Disable interrupts the emitter and fades its alpha by 6 a step: 255 becomes 249 after one
    // update, and the 60 steps after it more than cover the 42 needed to reach 0.
    a->Update(false);
    EXPECT_EQ(e->GetState(), MP_Emitter::kInterrupted);
    EXPECT_EQ(a->GetEmitterAlpha(), 249);
    for (int i = 0; i < 60; i++)
        a->Update(false);
    EXPECT_EQ(a->GetEmitterAlpha(), 0);
    e->SetState(MP_Emitter::kStopped);
    a->Enable();
    // After Enable the alpha climbs from 0 by the same 6 a step.
    a->Update(false);
    EXPECT_EQ(e->GetState(), MP_Emitter::kRunning) << "enabled again, it starts at the first update";
    EXPECT_EQ(a->GetEmitterAlpha(), 6);

    // The pooled copies go back with the board's zones, stopped.
    MP_Emitter* f = b->GetEmitter();
    // Destroying the board hands each zone's emitter back to the app's pool. Both e and f must be
    // in its free list, and e, which was running, must now be stopped.
    mBoard.reset();
    const std::vector<MP_Emitter*>& aFree = mApp->GetEmitterPool().GetFree();
    EXPECT_NE(std::find(aFree.begin(), aFree.end(), e), aFree.end());
    EXPECT_NE(std::find(aFree.begin(), aFree.end(), f), aFree.end());
    EXPECT_EQ(e->GetState(), MP_Emitter::kStopped);
}

TEST_F(HoZonesTest, AnObjectZoneTakesItsObjectsRectangleOnceAndIsHitThroughTheHoveredObject)
{
    WriteScene("", Thing("chest", 300, 400), "", R"(<object_zone name="z" object="chest"/>
        <object_zone name="late" object="later"/>)");
    CHoBoard& aBoard = Make();
    auto* z = dynamic_cast<CObjectZone*>(Zone("z"));
    ASSERT_NE(z, nullptr);
    // An object zone has no rectangle until an update finds its object; before that, HitTest fails
    // even for that object.
    EXPECT_FALSE(z->IsSized());
    EXPECT_FALSE(z->HitTest(320, 420, Object("chest"))) << "unsized: no object yet";
    z->Update(false);
    EXPECT_TRUE(z->IsSized());
    // The chest is 40 by 40 at 300,400, so the help position is its centre, 320,420.
    EXPECT_EQ(z->GetRect(), Rect(300, 400, 40, 40));
    EXPECT_EQ(z->GetHelpPos().x, 320);
    EXPECT_EQ(z->GetHelpPos().y, 420);
    // When a hovered object is given the point plays no part, so 0,0 hits for the chest, while a
    // null object never hits.
    EXPECT_TRUE(z->HitTest(0, 0, Object("chest"))) << "the position is not asked";
    EXPECT_FALSE(z->HitTest(320, 420, nullptr));
    // The chest is moved and the zone updated again, but the zone keeps the rectangle it took
    // first.
    Object("chest")->SetCentre(600, 600);
    z->Update(false);
    EXPECT_EQ(z->GetRect(), Rect(300, 400, 40, 40)) << "taken once";
    // The board finds it under the mouse through the object it hovers (the
    // object of the move before: zones are asked first).
    MouseAt(610, 610);
    // The first move only records the chest, now at 600,600, as the hovered object; the second
    // move finds the zone through it.
    aBoard.MouseMove(610, 610);
    EXPECT_EQ(aBoard.GetHoveredObject(), Object("chest"));
    aBoard.MouseMove(610, 610);
    EXPECT_EQ(aBoard.GetHoveredZone(), z);
    // The scene has no object named later, so this zone cannot size itself.
    auto* aLate = dynamic_cast<CObjectZone*>(Zone("late"));
    for (int i = 0; i < 3; i++)
        aLate->Update(false);
    EXPECT_FALSE(aLate->IsSized()) << "tried again at every update";
}

} // namespace
} // namespace HoTest
