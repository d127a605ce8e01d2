// The four shipped tables as the loading screen reads them: the first byte
// picks the table, the rest is its text; the other three stay the shipped
// ones. Any text either loads into tables the game can use or throws one
// DataError of one line naming the file, leaving every table empty.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "fuzz/FuzzCheck.h"
#include "services/DataManager.h"

namespace {

namespace fs = std::filesystem;
// The order is shared with g_shipped: a first byte of 6 gives index 2, the task table, in both.
const char* const kTables[] = {"layout", "skill", "task", "holiday"};
fs::path g_dir;
std::string g_shipped[4];

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on to load it.
void Write(const std::string& table, const std::string& text) {
    std::ofstream(g_dir / "Jsons" / (table + ".json"), std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);
    // The process id keeps harnesses running at the same time from overwriting each other's
    // tables.
    g_dir = fs::temp_directory_path() / ("junqi-fuzz-tables-" + std::to_string(::getpid()));
    fs::create_directories(g_dir / "Jsons");
    for (int i = 0; i < 4; ++i) {
        std::ifstream in(fs::path(JUNQI_DATA_DIR) / "Jsons" / (std::string(kTables[i]) + ".json"),
                         std::ios::binary);
        g_shipped[i].assign(std::istreambuf_iterator<char>(in), {});
        Write(kTables[i], g_shipped[i]);
    }
    // From here the loader reads the copies, so the shipped files are only ever read.
    engine::Resources::SetDataDirs({g_dir.string()});
    // The error_code overload reports a failed removal without throwing; an exception leaving an
    // exit handler would terminate the process.
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_dir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte there is no table to pick, and size - 1 below would wrap around.
    if (size == 0) return 0;
    const std::string table = kTables[data[0] % 4];
    const fs::path file = g_dir / "Jsons" / (table + ".json");
    const std::string& shipped = g_shipped[data[0] % 4];
    Write(table, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    DataManager& dm = DataManager::Instance();
    try {
        // Init runs again on the same instance for each input, so it has to replace what the last
        // one loaded: appending would break the exact sizes checked below.
        dm.Init();
        FUZZ_CHECK(!dm.layoutList.empty());
        for (const auto& layout : dm.layoutList) {
            FUZZ_CHECK(layout.size() == 6);
            for (const auto& row : layout) {
                FUZZ_CHECK(row.size() == 5);
                for (int32_t kind : row) FUZZ_CHECK(kind >= 0 && kind <= 12);
            }
        }
        FUZZ_CHECK(dm.skillDataList.size() == 8);
        for (size_t i = 0; i < dm.skillDataList.size(); ++i) {
            // An entry's id equals its position, so a skill can be looked up by using its id as
            // the index.
            FUZZ_CHECK(dm.skillDataList[i].id == static_cast<int32_t>(i));
            FUZZ_CHECK(dm.skillDataList[i].maxLevel >= 1);
        }
        FUZZ_CHECK(dm.dayTaskDataList.size() == 5);
        FUZZ_CHECK(dm.achieveTaskDataList.size() >= 7 && dm.achieveTaskDataList.size() <= 8);
        // A task without values would leave no valid stage to index, not even stage 0.
        for (const auto& list : {dm.dayTaskDataList, dm.achieveTaskDataList})
            for (const auto& task : list) FUZZ_CHECK(!task.value.empty());
        for (const auto& day : dm.holidayList) FUZZ_CHECK(day.size() == 10);
    } catch (const DataError& e) {
        std::string what = e.what();
        FUZZ_CHECK(what.find('\n') == std::string::npos);
        // The other three tables hold shipped text, so the error must name the one file written
        // for this input.
        FUZZ_CHECK(what.rfind(file.string() + ": ", 0) == 0);
        FUZZ_CHECK(what.size() < 1024);
        FUZZ_CHECK(dm.layoutList.empty() && dm.skillDataList.empty() &&
                   dm.dayTaskDataList.empty() && dm.holidayList.empty());
    }
    // Reached after a load and after a DataError alike, so the next input again starts from four
    // shipped tables.
    Write(table, shipped);
    return 0;
}
