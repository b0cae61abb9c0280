#include "presets/PresetsManager.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace PresetTestSupport;

// Another host process writing the same file holds its lock; here a second connection plays it.

TEST (PresetLocking, AWriteThatCannotGetTheLockIsReportedAsFailedAndLeavesNoTrace)
{
    TemporaryFolder folder;
    PresetsManager store (folder.get());
    RawDatabase otherProcess (folder.databaseFile());
    ASSERT_EQ (otherProcess.execute ("BEGIN IMMEDIATE"), SQLITE_OK);

    // Reading still works under another writer's lock; writing waits, then gives up.
    EXPECT_EQ (store.getPresetInfo (1), (PresetInfo { 1, "Crunch Amp NR" }));
    EXPECT_FALSE (store.insertPreset ("Blocked", "Mine", "<Hushline/>"));

    ASSERT_EQ (otherProcess.execute ("ROLLBACK"), SQLITE_OK);
    EXPECT_TRUE (store.getPresetsInCatalog ("Mine").isEmpty());

    // Nothing is stuck: the next write goes through.
    EXPECT_TRUE (store.insertPreset ("Later", "Mine", "<Hushline/>"));
    EXPECT_EQ (toVector (store.getPresetsInCatalog ("Mine")), (std::vector<PresetInfo> { PresetInfo { 5, "Later" } }));
}

TEST (PresetLocking, AWriteWaitsForAShortLockAndThenSucceeds)
{
    TemporaryFolder folder;
    PresetsManager store (folder.get());
    std::promise<void> locked;
    std::atomic<bool> released { false };

    std::thread otherProcess ([file = folder.databaseFile(), &locked, &released] {
        RawDatabase database (file);
        EXPECT_EQ (database.execute ("BEGIN IMMEDIATE; UPDATE presets SET name = 'Renamed' WHERE id = 4"), SQLITE_OK);
        locked.set_value();

        // Held for far less time than the store is prepared to wait.
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        released = true;
        EXPECT_EQ (database.execute ("COMMIT"), SQLITE_OK);
    });

    locked.get_future().wait();
    const bool written = store.insertPreset ("Waited", "Mine", "<Hushline/>");
    const bool returnedAfterTheRelease = released.load();
    otherProcess.join();

    EXPECT_TRUE (written);
    EXPECT_TRUE (returnedAfterTheRelease) << "the write must have waited for the other writer's lock";
    EXPECT_EQ (toVector (store.getPresetsInCatalog ("Mine")), (std::vector<PresetInfo> { PresetInfo { 5, "Waited" } }));
    EXPECT_EQ (store.getPresetInfo (4).name, "Renamed") << "both writes are kept";
}
