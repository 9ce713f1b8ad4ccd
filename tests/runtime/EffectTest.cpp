// Effect classes, effects and banks on a kernel built in-process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "kernel/Kernel.h"
#include "runtime/RuntimeFixtures.h"

using namespace runtime_test;

namespace {

// Member order matters: the kernel is declared after the journal and the counter, so it is
// destroyed before them, and effects deleted in its teardown can still write there. The effect
// classes are locals of the tests and are gone by then.
class RuntimeEffects : public ::testing::Test {
protected:
    Journal journal;
    int alive = 0;
    std::unique_ptr<Kernel> kernel = std::make_unique<Kernel>();
    // The tests call through the interface that modules see and use kernel for fields the
    // interface does not offer.
    KernelInterface* modules = kernel.get();
};

// Lets a failed creation show up as a readable mismatch instead of a crash on a null pointer.
std::string nameOf(Effect* effect) { return effect != nullptr ? effect->instanceName : "(null)"; }

}  // namespace

// A generated name is the caller's spelling plus the first number not yet taken, compared without
// case over the whole table. Fire finds 0 taken and gets 1. FIRE then finds 0, 1 and 2 taken, the
// last by an effect of another class, and gets 3. The next Fire gets 4.
TEST_F(RuntimeEffects, GeneratedNamesTakeTheCallersSpellingAndTheClassKeepsItsOwn) {
    JournalClass fire("fire", &journal);
    JournalClass smoke("smoke", &journal);
    modules->addEffectClass(&fire);
    modules->addEffectClass(&smoke);

    Effect* explicitZero = modules->createEffect("fire", "Fire_0");
    Effect* otherClass = modules->createEffect("smoke", "fire_2");   // names are unique across classes
    Effect* first = modules->createEffect("Fire", nullptr);
    Effect* second = modules->createEffect("FIRE", nullptr);
    Effect* third = modules->createEffect("Fire", nullptr);

    EXPECT_EQ(nameOf(explicitZero), "Fire_0");
    EXPECT_EQ(nameOf(otherClass), "fire_2");
    EXPECT_EQ(nameOf(first), "Fire_1");
    EXPECT_EQ(nameOf(second), "FIRE_3");
    EXPECT_EQ(nameOf(third), "Fire_4");
    for (Effect* effect : {explicitZero, first, second, third}) {
        // className comes from the registered class and not from the spelling in the request,
        // which is why Fire and FIRE both end up as fire.
        EXPECT_STREQ(effect->className, "fire");
        EXPECT_EQ(effect->kernel, modules);
    }
    EXPECT_STREQ(otherClass->className, "smoke");
    EXPECT_EQ(modules->getEffectCount(), 5u);
    // Positions follow the order of creation, so the third effect is at 2. An index equal to the
    // count answers null.
    EXPECT_EQ(modules->getEffect(2), first);
    EXPECT_EQ(modules->getEffect(5), nullptr);
}

TEST_F(RuntimeEffects, ThreeUnnamedEffectsOfOneClass) {
    JournalClass fire("fire", &journal);
    modules->addEffectClass(&fire);
    for (const char* expected : {"Fire_0", "Fire_1", "Fire_2"}) {
        Effect* effect = modules->createEffect("Fire", nullptr);
        ASSERT_NE(effect, nullptr);
        EXPECT_STREQ(effect->instanceName, expected);
        EXPECT_STREQ(effect->className, "fire");
    }
}

TEST_F(RuntimeEffects, DuplicateNamesAreAcceptedAndFindEffectAnswersTheFirst) {
    JournalClass fire("fire", &journal);
    modules->addEffectClass(&fire);
    Effect* first = modules->createEffect("fire", "twin");
    Effect* second = modules->createEffect("fire", "TWIN");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(modules->findEffect("Twin"), first);
    // The whole name has to match: a name that merely begins with an existing one is not found.
    EXPECT_EQ(modules->findEffect("twin_"), nullptr);
    EXPECT_EQ(modules->findEffect(nullptr), nullptr);
}

TEST_F(RuntimeEffects, ClassesAreRegisteredOnceAndTheFirstOfANameIsUsed) {
    JournalClass empty("fire", &journal);
    JournalClass full("FIRE", &journal);
    empty.makesNothing = true;
    modules->addEffectClass(&empty);
    // The same object twice counts once, whereas a different object with the same name gets a
    // place of its own. The list therefore has two entries, and the first one answers for fire.
    modules->addEffectClass(&empty);
    modules->addEffectClass(&full);
    EXPECT_EQ(modules->getEffectClassCount(), 2u);
    EXPECT_EQ(modules->getEffectClass(0), &empty);
    EXPECT_EQ(modules->getEffectClass(1), &full);
    EXPECT_EQ(modules->getEffectClass(2), nullptr);

    // The capture starts after the registrations, so its lines come from the three failed
    // creations. A class that makes nothing is reported just like an unknown one.
    LogCapture log("runtime-effects-classes.txt");
    EXPECT_EQ(modules->createEffect("fire", nullptr), nullptr);   // the first class makes none: no other is tried
    EXPECT_EQ(modules->createEffect("water", nullptr), nullptr);
    EXPECT_EQ(modules->createEffect(nullptr, nullptr), nullptr);
    EXPECT_EQ(full.created, 0);
    EXPECT_EQ(modules->getEffectCount(), 0u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"could not find effect: fire", "could not find effect: water",
                                                     "could not find effect: (null)"}));
}

TEST_F(RuntimeEffects, AFullTableRefusesWithALogLine) {
    // Has no journal: 128 effects are simply counted through alive.
    JournalClass fire("fire", nullptr, &alive);
    modules->addEffectClass(&fire);
    for (uint32_t i = 0; i < Kernel::maximumEffects; ++i) {
        ASSERT_NE(modules->createEffect("fire", nullptr), nullptr);
    }
    // Numbers start at 0, so the last of the 128 places carries 127.
    EXPECT_STREQ(modules->getEffect(127)->instanceName, "fire_127");
    LogCapture log("runtime-effects-full.txt");
    EXPECT_EQ(modules->createEffect("fire", "one too many"), nullptr);
    // Still 128: the table is checked before the class is asked, so no effect is made that would
    // then have no place.
    EXPECT_EQ(fire.created, 128);
    EXPECT_EQ(alive, 128);
    EXPECT_EQ(modules->getEffectCount(), 128u);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"could not create effect fire: all 128 effect places are taken"});
    // Tears the kernel down by hand while the class still exists, so the count can be checked
    // inside the test.
    kernel.reset();
    EXPECT_EQ(alive, 0);
}

TEST_F(RuntimeEffects, LongNamesAreCutToTheirFields) {
    JournalClass longClass("a_class_name_of_twenty", &journal);
    modules->addEffectClass(&longClass);
    Effect* named = modules->createEffect("A_CLASS_NAME_OF_TWENTY", "an instance name of forty characters....");
    ASSERT_NE(named, nullptr);
    // The class field keeps 15 characters and the instance field 31.
    EXPECT_STREQ(named->className, "a_class_name_of");
    EXPECT_STREQ(named->instanceName, "an instance name of forty chara");
    // The stored name is the cut one, so a look-up has to use those 31 characters.
    EXPECT_EQ(modules->findEffect("an instance name of forty chara"), named);

    // Generated names from a 31-character class name: the number always fits.
    std::string widest = "W" + std::string(30, 'x');
    JournalClass wide(widest.c_str(), &journal);
    modules->addEffectClass(&wide);
    std::vector<std::string> generated;
    // Twelve rounds take the number from one digit to two, where the name has to give up one more
    // letter.
    for (int i = 0; i < 12; ++i) {
        Effect* effect = modules->createEffect(widest.c_str(), nullptr);
        ASSERT_NE(effect, nullptr);
        generated.push_back(effect->instanceName);
    }
    // Both results are 31 characters long: 1 + 28 + 2 for _0, and 1 + 27 + 3 for _11. Cutting
    // after the number was added would lose it and make the names equal.
    EXPECT_EQ(generated[0], "W" + std::string(28, 'x') + "_0");
    EXPECT_EQ(generated[11], "W" + std::string(27, 'x') + "_11");

    // A cut class name still finds its class at release.
    modules->releaseEffects();
    EXPECT_EQ(journal.front(), "an instance name of forty chara.deinit");
    // The release line proves that the class was found. Had the 15 stored characters been compared
    // with the full class name, the effect would have gone the way of one without a class.
    EXPECT_EQ(journal[1], "a_class_name_of_twenty.release an instance name of forty chara");
}

TEST_F(RuntimeEffects, Banks) {
    JournalClass fire("fire", &journal);
    modules->addEffectClass(&fire);
    Effect* effect = modules->createEffect("fire", nullptr);
    // Banks 0 to 3 exist. Bank 4, the largest unsigned number and a null effect are each refused
    // with -1, and the counts below show that a refusal stores nothing.
    EXPECT_EQ(modules->addToBank(effect, 3), 0);
    EXPECT_EQ(modules->addToBank(effect, 4), -1);
    EXPECT_EQ(modules->addToBank(effect, ~0u), -1);
    EXPECT_EQ(modules->addToBank(nullptr, 0), -1);
    EXPECT_EQ(kernel->bankCounts[3], 1u);
    EXPECT_EQ(kernel->bankCounts[0], 0u);

    modules->addToBank(effect, 2);
    modules->addToBank(effect, 2);
    modules->clearBank(2);
    modules->clearBank(4);   // ignored
    // After the clearing, the next effect takes position 0, so the two earlier entries are really
    // gone from the count.
    Effect* other = modules->createEffect("fire", nullptr);
    modules->addToBank(other, 2);
    EXPECT_EQ(kernel->bankCounts[2], 1u);
    EXPECT_EQ(kernel->banks[2][0], other);

    LogCapture log("runtime-effects-bank.txt");
    // Starts at 1 because other already holds one place; 127 more entries fill the bank to 128.
    // The same effect may be entered again and again.
    for (uint32_t i = 1; i < Kernel::maximumBankEntries; ++i) {
        ASSERT_EQ(modules->addToBank(effect, 2), 0);
    }
    EXPECT_EQ(modules->addToBank(effect, 2), -1);
    EXPECT_EQ(kernel->bankCounts[2], 128u);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"addToBank: bank 2 is full (128 effects)"});
}

TEST_F(RuntimeEffects, CurrentBankIsClampedToTen) {
    // The number is clamped to 0 to 10 and the call answers 0 even when it had to change it. This
    // range is wider than the four banks that addToBank accepts. Naming std::pair once gives the
    // list its element type, and the bare braces follow it.
    for (auto [given, stored] : {std::pair{11, 10}, {-1, 0}, {7, 7}, {INT32_MIN, 0}, {INT32_MAX, 10}}) {
        EXPECT_EQ(modules->setCurrentBank(given), 0);
        EXPECT_EQ(modules->getCurrentBank(), stored) << given;
    }
}

TEST_F(RuntimeEffects, ReleaseGoesThroughTheClassAndLeavesNothingBehind) {
    JournalClass fire("fire", &journal, &alive);
    modules->addEffectClass(&fire);
    Effect* a = modules->createEffect("fire", "a");
    Effect* b = modules->createEffect("fire", "b");
    Effect* orphan = modules->createEffect("fire", "orphan");
    // Breaks the link by which a release finds the class, to force the path where the kernel
    // deletes the effect itself.
    std::strcpy(orphan->className, "renamed");   // no registered class carries this name
    modules->addToBank(a, 0);
    modules->addToBank(b, 0);
    modules->addToBank(a, 1);
    modules->addToBank(orphan, 1);
    modules->setLoadingEffect(b);

    LogCapture log("runtime-effects-release.txt");
    modules->releaseEffects();
    // Each effect goes through deinit, then the release of its class, then its destructor. The
    // orphan skips the middle step but is still deinitialised and destroyed.
    EXPECT_EQ(journal, (Journal{"a.deinit", "fire.release a", "a.destroyed", "b.deinit", "fire.release b",
                                "b.destroyed", "orphan.deinit", "orphan.destroyed"}));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"releaseEffects: no class renamed for effect orphan, deleted by the kernel"});
    EXPECT_EQ(alive, 0);
    // The count stays at 3 while the entries turn null: a release empties positions and does not
    // close them up, so code that walks the table has to expect null.
    EXPECT_EQ(modules->getEffectCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(modules->getEffect(i), nullptr);
    }
    // Bank entries and the loading effect point at the same objects, so they have to go together
    // with them.
    EXPECT_EQ(kernel->bankCounts[0] + kernel->bankCounts[1], 0u);
    EXPECT_EQ(kernel->loadingEffect, nullptr);
    EXPECT_EQ(modules->findEffect("a"), nullptr);

    // A stale pointer handed to runEffect is not touched.
    modules->runEffect(a);
    // Has to step over the three empty positions and must not reach for the old loading effect.
    modules->loadEffects();

    // Later effects go after the empty positions; their names may repeat.
    Effect* again = modules->createEffect("fire", nullptr);
    EXPECT_EQ(modules->getEffect(3), again);
    EXPECT_STREQ(again->instanceName, "fire_0");
    // Must work even if the heap gave the new effect the address of one released above.
    EXPECT_EQ(modules->addToBank(again, 0), 0);
}

// A class that keeps its one effect in storage of its own, so that after a
// release a live object of the module stands at the released address, as
// the heap often arranges for a module's next effect.
class ReusingClass : public EffectClass {
public:
    // Hands out the same address each time, so just one effect of this class may be alive at once.
    explicit ReusingClass(Journal* journal) : journal(journal) {}
    const char* getName() override { return "reusing"; }
    Effect* create() override { return new (storage) JournalEffect(journal); }
    // Ends the effect's life without freeing memory, because the storage is a member of the class
    // and never came from the heap.
    void release(Effect* effect) override { effect->~Effect(); }
    // Builds the effect without going through the kernel, as a module would with an object of its
    // own.
    Effect* rebuild() { return new (storage) JournalEffect(journal); }

    // A plain byte array may start at any address, so the alignment has to be asked for.
    alignas(JournalEffect) unsigned char storage[sizeof(JournalEffect)];
    Journal* journal;
};

TEST_F(RuntimeEffects, AModulesOwnEffectAtAReleasedAddressIsAccepted) {
    ReusingClass reusing(&journal);
    modules->addEffectClass(&reusing);
    Effect* released = modules->createEffect("reusing", "first");
    modules->releaseEffects();
    // Until a module hands it over again, the address names a released effect.
    modules->runEffect(released);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "first.update 0"), 0);

    Effect* own = reusing.rebuild();
    ASSERT_EQ(own, released);
    std::strcpy(own->instanceName, "own");
    // Handing the pointer over is what makes the address valid again; after this call runEffect
    // and addToBank accept it.
    EXPECT_EQ(modules->setLoadingEffect(own), 0);
    EXPECT_EQ(kernel->loadingEffect, own);
    EXPECT_EQ(modules->addToBank(own, 1), 0);
    EXPECT_EQ(kernel->bankCounts[1], 1u);
    journal.clear();
    modules->runEffect(own);
    modules->loadEffects();
    // runEffect gives an update and a render, and loadEffects an init because the effect is the
    // loading effect. It has no place in the table.
    EXPECT_EQ(journal, (Journal{"own.update 0", "own.render", "own.init"}));
    // The table has no entry for this object, so the test that built it also destroys it.
    own->~Effect();
}

TEST_F(RuntimeEffects, LoadEffectsInitialisesTheLoadingEffectFirstAndOnce) {
    JournalClass fire("fire", &journal);
    modules->addEffectClass(&fire);
    modules->createEffect("fire", "first");
    Effect* loader = modules->createEffect("fire", "loader");
    modules->createEffect("fire", "last");
    modules->setLoadingEffect(loader);
    // Any value other than 0 would do; it makes the reset of the clock by loadEffects visible.
    kernel->time = 12.5f;

    LogCapture log("runtime-effects-load.txt");
    modules->loadEffects();
    // The loader stands at position 1 but is initialised before position 0, and the walk over the
    // table then passes it by. The log has lines for positions 0 and 2 and none for the loader.
    EXPECT_EQ(journal, (Journal{"loader.init", "first.init", "last.init"}));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Loading effect  0:[first][fire]", "Loading effect  2:[last][fire]"}));
    EXPECT_EQ(modules->getTime(), 0.0f);
}

TEST_F(RuntimeEffects, ALoadingEffectOutsideTheTableIsInitialisedToo) {
    JournalEffect outside(&journal);
    std::strcpy(outside.instanceName, "outside");
    // The effect lives on the test's stack and was never created through the kernel, so the table
    // walk alone would miss it.
    modules->setLoadingEffect(&outside);
    modules->loadEffects();
    EXPECT_EQ(journal, Journal{"outside.init"});
}

TEST_F(RuntimeEffects, TeardownDeinitsAndDeletesEveryEffect) {
    JournalClass fire("fire", &journal, &alive);
    modules->addEffectClass(&fire);
    modules->createEffect("fire", "a");
    modules->createEffect("fire", "b");
    kernel.reset();
    // No fire.release lines: unlike releaseEffects, the teardown deletes the effects itself
    // without asking their class, so it does not depend on classes that may already be gone.
    EXPECT_EQ(journal, (Journal{"a.deinit", "a.destroyed", "b.deinit", "b.destroyed"}));
    EXPECT_EQ(alive, 0);
}
